#pragma once
// The AI layer of the detection pipeline: runs the loaded span model over one page and
// returns its findings as entities with detection_layer "llm". It never reports a range that
// intersects `claimed` (the earlier layers' findings) or another of its own findings, and it
// never fails: errors inside only reduce what it finds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "llm/llm_runtime.h"
#include "pipeline/types.h"

namespace veldra::llm {

// Progress while a page is scanned: a count and a phase text ("chunk {}/{}", "done").
using ProgressFn = std::function<void(std::uint64_t count, const std::string& phase)>;

// `claimed` holds byte ranges [start, end) already reported on this page. `progress` may be
// null. The caller holds the runtime lock for the whole call.
std::vector<pipeline::PiiEntity> scan(
    LlmRuntime& runtime, std::string_view text, std::uint32_t page,
    const std::vector<std::pair<std::size_t, std::size_t>>& claimed, const ProgressFn* progress);

}  // namespace veldra::llm
