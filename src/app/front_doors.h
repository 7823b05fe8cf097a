#pragma once
// The binary's command-line front doors. All of them, like the window and the browser
// transport in shell/, call the same command table.

#include <expected>
#include <string>

namespace veldra {

// veldra invoke <command> [json-args]
int run_invoke(int argc, char** argv);
// veldra detect: JSON lines {"pages": [...]} on stdin, one JSON line of findings out per line;
// veldra detect [--ocr [--ocr-language L]] FILE...: one line per PDF or DOCX file.
int run_detect(int argc, char** argv);
// veldra redact [options] FILE...: store, scan, approve, export and check each file.
int run_redact(int argc, char** argv);

// The lowest confidence kept for a --sensitivity value, a whole number from 0 to 100
// (detection::min_confidence_of_sensitivity); fails with that rule's text.
std::expected<double, std::string> sensitivity_bar(const std::string& value);

// Checks an --ocr-language value: one of the interface's languages (en, pt, es), which scanned
// pages are read in first; fails with the usage text's reason.
std::expected<void, std::string> check_ocr_language(const std::string& value);

}  // namespace veldra
