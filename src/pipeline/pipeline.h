#pragma once
// The layered detection of one page: regex rows first, then heuristics, then (when a loaded
// model is handed in) the AI span scanner. Each layer skips every range an earlier layer or
// an earlier rule claimed, so the merged list never overlaps; there is no other merge step.
// Nothing here can fail and nothing is kept between calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "llm/llm_scanner.h"
#include "pipeline/types.h"

namespace veldra::llm {
struct LlmRuntime;
}

namespace veldra::pipeline {

// The codes the scan passes: every pattern pack.
const std::vector<std::string>& all_jurisdictions();

// Regex findings (sorted by start) followed by heuristic findings (in discovery order).
std::vector<PiiEntity> run_layers_1_2(std::string_view text, std::uint32_t page,
                                      const std::vector<std::string>& jurisdictions);

// The page's final findings, sorted by start_offset (stable). `runtime` may be null; the
// caller holds the runtime's lock for the whole call. `progress` is used only with a runtime.
std::vector<PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                    const std::vector<std::string>& jurisdictions,
                                    llm::LlmRuntime* runtime, const llm::ProgressFn* progress);

}  // namespace veldra::pipeline
