#pragma once
// The layered detection of one page: regex rows first, then heuristics, validated identifiers
// and names (the rule layers), then the layer handed in, if any (the AI layer). Each layer skips
// every range an earlier layer or an earlier rule claimed, so the merged list never overlaps; there
// is no other merge step. Nothing here fails; what a document's pages lend each other is kept
// by the caller in a DocumentNames.

#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/layer.h"
#include "pipeline/types.h"

namespace veldra::detection {

// What a scan keeps, as the person set it in the settings or on the command line.
struct ScanSettings {
  // The regex layer's pattern packs (pipeline::all_jurisdictions() holds every code).
  std::vector<std::string> jurisdictions;
  // Findings below this confidence are dropped once every layer has run, so a finding left
  // out still keeps later layers off its text, as it did before.
  double min_confidence = 0;
  // The layers that run, by detection_layer name ("regex", "heuristic", "validated", "names",
  // "llm");
  // empty runs them all.
  std::vector<std::string> layers;

  bool runs(std::string_view layer) const;
};

// Every pack, no threshold, every layer: what a scan does when nothing is chosen.
ScanSettings default_settings();

// The packs of a jurisdiction as the settings name it: "global" is every pack, any other code
// ("us", "eu", "br", "de") the global pack and its own. Fails with "Unknown jurisdiction: {}".
std::expected<std::vector<std::string>, std::string> packs_of_jurisdiction(std::string_view code);

// The lowest confidence kept at a sensitivity from 0 to 100: 0 keeps every finding, and each
// step raises the bar evenly up to 0.95 at 100, the confidence of the specified patterns and
// of identifiers whose check digits or structure were verified, so only those remain. Fails
// outside 0 to 100 with "Sensitivity is a whole number from 0 to 100".
std::expected<double, std::string> min_confidence_of_sensitivity(double sensitivity);

// Layer names from a comma-separated list ("regex,heuristic"). Fails with "Unknown layer: {}"
// (the AI layer, "llm", is a name too) or when the list names none.
std::expected<std::vector<std::string>, std::string> layers_of_list(std::string_view list);

// The person names found on the pages of one document scanned so far. A surname standing
// alone is a name once its full name is found anywhere before it in the document ("Laura
// Bennett" on page 1, "Bennett shall" on page 5), so a scan hands the same DocumentNames to
// each page in turn. One per document; not shared between threads.
struct DocumentNames {
  std::set<std::string> names;
};

// Regex findings (sorted by start), then heuristic findings, validated identifiers (each in
// discovery order) and names (by start), then the identifiers and names that only read across
// one of the page's paragraph breaks (line_breaks.h).
std::vector<pipeline::PiiEntity> run_rule_layers(std::string_view text, std::uint32_t page,
                                                 const std::vector<std::string>& jurisdictions);

// The page's final findings, sorted by start_offset (stable). `ai_layer` may be null; it runs
// after the rule layers with their findings claimed.
std::vector<pipeline::PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                              const std::vector<std::string>& jurisdictions,
                                              pipeline::Layer* ai_layer);

// The same with the person's settings: only the chosen layers run (the AI layer only when
// handed in and chosen), and findings below the lowest confidence are left out. With
// `document`, the name layer also finds the surnames of names its earlier pages held, and this
// page's names are added to it (those below the lowest confidence too: they are still names).
std::vector<pipeline::PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                              const ScanSettings& settings,
                                              pipeline::Layer* ai_layer,
                                              DocumentNames* document = nullptr);

}  // namespace veldra::detection
