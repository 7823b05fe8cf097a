#pragma once
// The seam between the pipeline and a detection layer that lives above this folder (the AI
// layer). A layer reads one page's text, the page's number and the byte ranges the earlier
// layers already claimed, and returns its own findings: none of them intersects a claimed
// range or another of its findings. Trouble inside a layer only reduces what it finds; an
// exception it lets escape passes through the pipeline to the pipeline's caller.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pipeline/claims.h"
#include "pipeline/types.h"

namespace veldra::pipeline {

class Layer {
 public:
  virtual ~Layer() = default;

  // Findings in any order, each with this layer's detection_layer name.
  virtual std::vector<PiiEntity> scan(std::string_view text, std::uint32_t page,
                                      const std::vector<ClaimedRange>& claimed) = 0;
};

}  // namespace veldra::pipeline
