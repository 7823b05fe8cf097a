// veldra detect: checks detection on a corpus. Each input line is a JSON object
// {"pages": ["…", …]}; each output line holds the rule layers' final findings of every page,
// with UTF-8 byte offsets. A line that cannot be read gets {"error": "…"} in its place, so
// output lines stay paired with input lines, and the exit status becomes 1.
//
// veldra detect [--ocr] FILE...: the same for PDF and DOCX files, one line per file
// {"file", "pages": [...], "ocrPages": [...]} with the pages as the backend reads them; with
// --ocr, PDF pages without text are read by OCR (listed in "ocrPages"), else they are listed in
// "pagesWithoutText" and have no findings.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/front_doors.h"
#include "commands/channel.h"
#include "detection/pipeline.h"
#include "document/docx_parser.h"
#include "document/pdf_page_model.h"
#include "pipeline/regex_scanner.h"
#include "util/files.h"

namespace veldra {
namespace {

using OJson = nlohmann::ordered_json;

OJson findings_of(const std::string& text, std::uint32_t index) {
  OJson findings = OJson::array();
  for (const auto& e :
       detection::run_pipeline(text, index, pipeline::all_jurisdictions(), nullptr)) {
    findings.push_back(OJson{{"category", pipeline::to_string(e.category)},
                             {"start", e.start_offset},
                             {"end", e.end_offset},
                             {"text", e.original_text},
                             {"confidence", e.confidence},
                             {"layer", e.detection_layer}});
  }
  return findings;
}

std::string describe_file(const std::string& file, bool ocr, bool* ok) {
  *ok = false;
  OJson out{{"file", file}};
  OJson pages = OJson::array();
  OJson ocr_pages = OJson::array();
  OJson without_text = OJson::array();
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".docx") {
    auto docx = document::docx_parser::extract_docx_text(file);
    if (!docx) return OJson{{"file", file}, {"error", docx.error()}}.dump();
    std::uint32_t index = 0;
    for (const auto& p : *docx) pages.push_back(findings_of(p.text, index++));
  } else {
    auto bytes = util::read_file(file);
    if (!bytes) return OJson{{"file", file}, {"error", bytes.error()}}.dump();
    auto r = document::for_each_pdf_page(
        *bytes,
        [&](document::PdfPage&& page, std::uint32_t) -> std::expected<void, std::string> {
          if (page.ocr) ocr_pages.push_back(page.page_number);
          if (!page.has_text_layer) without_text.push_back(page.page_number);
          pages.push_back(findings_of(page.text, page.page_number));
          return {};
        },
        document::ReadOptions{.ocr = ocr});
    if (!r) return OJson{{"file", file}, {"error", r.error()}}.dump();
  }
  out["pages"] = std::move(pages);
  out["ocrPages"] = std::move(ocr_pages);
  out["pagesWithoutText"] = std::move(without_text);
  *ok = true;
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe_line(const std::string& line, bool* ok) {
  *ok = false;
  nlohmann::json input = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (input.is_discarded()) return OJson{{"error", "invalid JSON"}}.dump();
  if (!input.is_object() || !input.contains("pages") || !input["pages"].is_array()) {
    return OJson{{"error", "expected an object with a \"pages\" array"}}.dump();
  }
  OJson pages = OJson::array();
  std::uint32_t index = 0;
  for (const auto& page : input["pages"]) {
    if (!page.is_string()) return OJson{{"error", "every page must be a string"}}.dump();
    pages.push_back(findings_of(page.get_ref<const std::string&>(), index));
    ++index;
  }
  *ok = true;
  return commands::json_text(OJson{{"pages", std::move(pages)}});
}

}  // namespace

int run_detect(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  int status = 0;
  bool ocr = false;
  std::vector<std::string> files;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ocr") {
      ocr = true;
    } else if (arg.starts_with("--")) {
      std::cerr << "usage: veldra detect [--ocr] [FILE...]\n";
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (!files.empty()) {
    for (const std::string& file : files) {
      bool ok;
      std::cout << describe_file(file, ocr, &ok) << '\n' << std::flush;
      if (!ok) status = 1;
    }
    return status;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    bool ok;
    std::cout << describe_line(line, &ok) << '\n' << std::flush;
    if (!ok) status = 1;
  }
  return status;
}

}  // namespace veldra
