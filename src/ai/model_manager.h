#pragma once
// The GLiNER model's files in the data directory's "models" folder: whether they are there,
// fetching them once from the public model hub, and loading them into a runtime.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/hub_client.h"
#include "ai/llm_runtime.h"
#include "ai/llm_state.h"

namespace veldra::llm {

inline constexpr const char* kModelRepo = "onnx-community/gliner_large-v2.1";
inline constexpr const char* kModelFile = "gliner_large_v2.1.onnx";
inline constexpr const char* kTokenizerFile = "gliner_tokenizer.json";
inline constexpr const char* kConfigFile = "gliner_config.json";

std::filesystem::path models_dir(const std::filesystem::path& app_data_dir);

// True when both the model file and the tokenizer file exist. Creates nothing.
bool is_model_available(const std::filesystem::path& app_data_dir);

// Fetches the tokenizer, the configuration (optional) and the model into the models folder,
// reporting coarse progress in `state`. Blocks for the whole download. A failure names the step
// in its text and keeps the reason the hub client gave (no network, a full disk, a damaged
// file); copying into the models folder fails for a full disk the same way.
std::expected<void, FetchError> download_model(const std::filesystem::path& app_data_dir,
                                               LlmState& state);

// Builds the inference session and the tokenizer. Blocks; the model takes seconds to load.
std::expected<std::unique_ptr<LlmRuntime>, std::string> load_model(
    const std::filesystem::path& app_data_dir);

}  // namespace veldra::llm
