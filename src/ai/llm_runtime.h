#pragma once
// A loaded model: the inference session built from the GLiNER model file and the tokenizer
// built from its tokenizer file. It is used by one scan at a time (LlmState's runtime lock).

#include <memory>
#include <string>

#include "ai/onnx_engine.h"
#include "ai/tokenizer.h"

namespace veldra::llm {

struct LlmRuntime {
  std::unique_ptr<OnnxSession> session;
  Tokenizer tokenizer;
  // Where inference runs; always the processor.
  std::string device = "CPU";
};

}  // namespace veldra::llm
