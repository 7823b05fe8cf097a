#pragma once
// The layered detection of one page: regex rows first, then heuristics, validated identifiers
// and names (the rule layers), then the layer handed in, if any (the AI layer). Each layer skips
// every range an earlier layer or an earlier rule claimed, so the merged list never overlaps; there
// is no other merge step. Nothing here fails and nothing is kept between calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/layer.h"
#include "pipeline/types.h"

namespace veldra::detection {

// Regex findings (sorted by start), then heuristic findings, validated identifiers (each in
// discovery order) and names (by start).
std::vector<pipeline::PiiEntity> run_rule_layers(std::string_view text, std::uint32_t page,
                                                 const std::vector<std::string>& jurisdictions);

// The page's final findings, sorted by start_offset (stable). `ai_layer` may be null; it runs
// after the rule layers with their findings claimed.
std::vector<pipeline::PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                              const std::vector<std::string>& jurisdictions,
                                              pipeline::Layer* ai_layer);

}  // namespace veldra::detection
