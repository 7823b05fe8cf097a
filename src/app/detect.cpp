// veldra detect: checks detection on a corpus. Each input line is a JSON object
// {"pages": ["…", …]}; each output line holds the rule layers' final findings of every page,
// with UTF-8 byte offsets. A line that cannot be read gets {"error": "…"} in its place, so
// output lines stay paired with input lines, and the exit status becomes 1.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/front_doors.h"
#include "commands/channel.h"
#include "detection/pipeline.h"
#include "pipeline/regex_scanner.h"

namespace veldra {
namespace {

using OJson = nlohmann::ordered_json;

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
    const std::string& text = page.get_ref<const std::string&>();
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
    pages.push_back(std::move(findings));
    ++index;
  }
  *ok = true;
  return commands::json_text(OJson{{"pages", std::move(pages)}});
}

}  // namespace

int run_detect() {
  std::ios::sync_with_stdio(false);
  int status = 0;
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
