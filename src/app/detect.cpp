// veldra detect: checks detection on a corpus. Each input line is a JSON object
// {"pages": ["…", …]}; each output line holds the rule layers' final findings of every page,
// with UTF-8 byte offsets. A line that cannot be read gets {"error": "…"} in its place, so
// output lines stay paired with input lines, and the exit status becomes 1.
//
// veldra detect [--ocr] FILE...: the same for PDF and DOCX files, one line per file
// {"file", "pages": [...], "parts": [...], "ocrPages": [...]} with the pages as the backend
// reads them and, under "parts", the texts kept outside them (a DOCX's headers, notes,
// comments, properties, ...; a PDF's annotations, form fields, bookmarks, metadata), each
// {"part", "number", "findings"}; with --ocr, PDF pages without text are read by OCR (listed in
// "ocrPages", their findings with the "ocrConfidence" of their least sure word), else they are
// listed in "pagesWithoutText" and have no findings. A DOCX whose body is only pictures lists
// its page 0 there too.
//
// --ocr-language (en, the default, pt or es) is the language scanned pages are read in first,
// as the interface's language is (document/ocr_languages.h).
//
// --jurisdiction, --sensitivity and --layers choose what the scan keeps, as the settings do
// (detection/pipeline.h); by default every pack and layer runs and nothing is dropped.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/front_doors.h"
#include "commands/channel.h"
#include "detection/pipeline.h"
#include "document/docx_parts.h"
#include "document/ocr_languages.h"
#include "document/pdf_page_model.h"
#include "document/pdf_parts.h"
#include "util/files.h"

namespace veldra {
namespace {

using OJson = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: veldra detect [--jurisdiction CODE] [--sensitivity N] [--layers LIST]\n"
    "                     [--ocr [--ocr-language en|pt|es]] [FILE...]\n"
    "  --jurisdiction CODE  global (every pattern pack, the default), us, eu, br or de\n"
    "  --sensitivity N      0 (every finding, the default) to 100 (only checked identifiers)\n"
    "  --layers LIST        the layers to run, comma-separated: regex, heuristic, validated,\n"
    "                       names\n"
    "  --ocr                read PDF pages without text by OCR\n"
    "  --ocr-language L     read them in L first, then English and Portuguese: en (the\n"
    "                       default), pt or es\n";

// `names` carries the names of the document's earlier pages and parts to this one.
OJson findings_of(const std::string& text, std::uint32_t index,
                  const detection::ScanSettings& settings, detection::DocumentNames& names) {
  OJson findings = OJson::array();
  for (const auto& e : detection::run_pipeline(text, index, settings, nullptr, &names)) {
    findings.push_back(OJson{{"category", pipeline::to_string(e.category)},
                             {"start", e.start_offset},
                             {"end", e.end_offset},
                             {"text", e.original_text},
                             {"confidence", e.confidence},
                             {"layer", e.detection_layer}});
  }
  return findings;
}

OJson part_of(const document::PageText& p, const detection::ScanSettings& settings,
              detection::DocumentNames& names) {
  return OJson{{"part", p.part},
               {"number", p.part_number ? OJson(p.part_number) : OJson()},
               {"findings", findings_of(p.text, p.page_number, settings, names)}};
}

std::string describe_file(const std::string& file, const document::ReadOptions& read,
                          const detection::ScanSettings& settings, bool* ok) {
  *ok = false;
  OJson out{{"file", file}};
  OJson pages = OJson::array();
  OJson parts = OJson::array();
  OJson ocr_pages = OJson::array();
  OJson without_text = OJson::array();
  detection::DocumentNames names;
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto bytes = util::read_file(file);
  if (!bytes) return OJson{{"file", file}, {"error", bytes.error()}}.dump();
  if (ext == ".docx") {
    auto docx = document::docx_parts::extract_docx_parts_from_bytes(*bytes);
    if (!docx) return OJson{{"file", file}, {"error", docx.error()}}.dump();
    for (const auto& p : *docx) {
      if (p.part == "body") {
        if (p.only_pictures) without_text.push_back(p.page_number);
        pages.push_back(findings_of(p.text, p.page_number, settings, names));
      } else {
        parts.push_back(part_of(p, settings, names));
      }
    }
  } else {
    std::uint32_t count = 0;
    auto r = document::for_each_pdf_page(
        *bytes,
        [&](document::PdfPage&& page, std::uint32_t) -> std::expected<void, std::string> {
          if (page.ocr) ocr_pages.push_back(page.page_number);
          if (!page.has_text_layer) without_text.push_back(page.page_number);
          OJson findings = findings_of(page.text, page.page_number, settings, names);
          for (OJson& f : findings) {
            const auto confidence =
                document::ocr_confidence(page.ocr_words, f.value("start", 0u), f.value("end", 0u));
            if (confidence) f["ocrConfidence"] = *confidence;
          }
          pages.push_back(std::move(findings));
          ++count;
          return {};
        },
        read);
    if (!r) return OJson{{"file", file}, {"error", r.error()}}.dump();
    auto outside = document::read_pdf_parts(*bytes, count);
    if (!outside) return OJson{{"file", file}, {"error", outside.error()}}.dump();
    for (const auto& p : *outside) parts.push_back(part_of(p, settings, names));
  }
  out["pages"] = std::move(pages);
  out["parts"] = std::move(parts);
  out["ocrPages"] = std::move(ocr_pages);
  out["pagesWithoutText"] = std::move(without_text);
  *ok = true;
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string describe_line(const std::string& line, const detection::ScanSettings& settings,
                          bool* ok) {
  *ok = false;
  nlohmann::json input = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (input.is_discarded()) return OJson{{"error", "invalid JSON"}}.dump();
  if (!input.is_object() || !input.contains("pages") || !input["pages"].is_array()) {
    return OJson{{"error", "expected an object with a \"pages\" array"}}.dump();
  }
  OJson pages = OJson::array();
  detection::DocumentNames names;
  std::uint32_t index = 0;
  for (const auto& page : input["pages"]) {
    if (!page.is_string()) return OJson{{"error", "every page must be a string"}}.dump();
    pages.push_back(findings_of(page.get_ref<const std::string&>(), index, settings, names));
    ++index;
  }
  *ok = true;
  return commands::json_text(OJson{{"pages", std::move(pages)}});
}

}  // namespace

std::expected<double, std::string> sensitivity_bar(const std::string& value) {
  std::size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != value.size()) {
    return detection::min_confidence_of_sensitivity(-1);  // its error text
  }
  return detection::min_confidence_of_sensitivity(n);
}

std::expected<void, std::string> check_ocr_language(const std::string& value) {
  if (document::is_interface_language(value)) return {};
  return std::unexpected("--ocr-language is en, pt or es");
}

int run_detect(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  int status = 0;
  document::ReadOptions read{.ocr = false};
  std::vector<std::string> files;
  detection::ScanSettings settings = detection::default_settings();
  auto usage = [](const std::string& why) {
    std::cerr << "veldra detect: " << why << "\n" << kUsage;
    return 2;
  };
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ocr") {
      read.ocr = true;
    } else if (arg == "--jurisdiction" || arg == "--sensitivity" || arg == "--layers" ||
               arg == "--ocr-language") {
      if (i + 1 >= argc) return usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--ocr-language") {
        if (auto checked = check_ocr_language(value); !checked) return usage(checked.error());
        read.language = value;
      } else if (arg == "--jurisdiction") {
        auto packs = detection::packs_of_jurisdiction(value);
        if (!packs) return usage(packs.error());
        settings.jurisdictions = std::move(*packs);
      } else if (arg == "--sensitivity") {
        auto bar = sensitivity_bar(value);
        if (!bar) return usage(bar.error());
        settings.min_confidence = *bar;
      } else {
        auto layers = detection::layers_of_list(value);
        if (!layers) return usage(layers.error());
        settings.layers = std::move(*layers);
      }
    } else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg.starts_with("--")) {
      return usage("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (!files.empty()) {
    for (const std::string& file : files) {
      bool ok;
      std::cout << describe_file(file, read, settings, &ok) << '\n' << std::flush;
      if (!ok) status = 1;
    }
    return status;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    bool ok;
    std::cout << describe_line(line, settings, &ok) << '\n' << std::flush;
    if (!ok) status = 1;
  }
  return status;
}

}  // namespace veldra
