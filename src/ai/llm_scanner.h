#pragma once
// The AI layer of the detection pipeline: runs the loaded span model over one page and
// returns its findings as entities with detection_layer "llm". It never reports a range that
// intersects `claimed` (the earlier layers' findings) or another of its own findings, and it
// never fails: errors inside only reduce what it finds.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/llm_runtime.h"
#include "pipeline/claims.h"
#include "pipeline/layer.h"
#include "pipeline/types.h"

namespace veldra::llm {

// Progress while a page is scanned: before each chunk its index and "chunk {index + 1}/{n}";
// at the end the number of findings and "done".
using ProgressFn = std::function<void(std::uint64_t chunk_index, const std::string& phase)>;

// `claimed` holds byte ranges [start, end) already reported on this page. `progress` may be
// null. The caller holds the runtime lock for the whole call.
std::vector<pipeline::PiiEntity> scan(LlmRuntime& runtime, std::string_view text,
                                      std::uint32_t page,
                                      const std::vector<pipeline::ClaimedRange>& claimed,
                                      const ProgressFn* progress);

// `scan` behind the pipeline's layer seam, over one runtime whose lock the caller holds for
// as long as the layer is used.
class AiLayer final : public pipeline::Layer {
 public:
  AiLayer(LlmRuntime& runtime, const ProgressFn* progress)
      : runtime_(runtime), progress_(progress) {}

  std::vector<pipeline::PiiEntity> scan(
      std::string_view text, std::uint32_t page,
      const std::vector<pipeline::ClaimedRange>& claimed) override {
    return llm::scan(runtime_, text, page, claimed, progress_);
  }

 private:
  LlmRuntime& runtime_;
  const ProgressFn* progress_;
};

}  // namespace veldra::llm
