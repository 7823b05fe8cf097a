#pragma once
// A loaded model: the inference session and its tokenizer.

#include <string>

namespace veldra::llm {

struct LlmRuntime {
  std::string device = "CPU";
};

}  // namespace veldra::llm
