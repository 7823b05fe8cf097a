#include "llm/llm_scanner.h"

namespace veldra::llm {

// Placeholder until the span scanner replaces it: the AI layer finds nothing yet.
std::vector<pipeline::PiiEntity> scan(LlmRuntime&, std::string_view, std::uint32_t,
                                      const std::vector<std::pair<std::size_t, std::size_t>>&,
                                      const ProgressFn*) {
  return {};
}

}  // namespace veldra::llm
