/*
 * Manages the GLiNER files in a "models" folder under the app data directory. is_model_available
 * checks for the two required files, download_model fetches them from the hub and installs each
 * through install_file, and load_model turns them into an LlmRuntime. Download progress is
 * published into LlmState under its progress lock only at fixed points: 0, 0.02, 0.05, 0.1 and
 * 1.0. Failures become FetchError values whose text names the step; copy failures count as a full
 * disk when the OS error text matches.
 */
#include "ai/model_manager.h"

#include <fmt/format.h>
#include <fmt/std.h>
#include <spdlog/spdlog.h>

#include <cerrno>

#include "ai/hub_client.h"
#include "util/files.h"

namespace veldra::llm {

namespace fs = std::filesystem;

fs::path models_dir(const fs::path& app_data_dir) { return app_data_dir / "models"; }

bool is_model_available(const fs::path& app_data_dir) {
  std::error_code ec;
  const fs::path dir = models_dir(app_data_dir);
  // With an error code, fs::exists returns false instead of throwing, so a folder that cannot be
  // read counts as no model.
  return fs::exists(dir / kModelFile, ec) && fs::exists(dir / kTokenizerFile, ec);
}

namespace {

void set_progress(LlmState& state, double value) {
  std::lock_guard lock(state.progress_mu);
  state.download_progress = value;
}

// Copies through a temporary name, so an interrupted copy never leaves a truncated file
// under the name that makes the model count as available.
std::expected<void, std::string> install_file(const fs::path& from, const fs::path& to) {
  // The suffix goes on the full target name in the same folder, e.g. gliner_tokenizer.json is
  // copied to gliner_tokenizer.json.part and then renamed.
  const fs::path partial = to.string() + ".part";
  if (auto r = util::copy_file(from, partial); !r) return r;
  std::error_code ec;
  fs::rename(partial, to, ec);
  if (ec) {
    fs::remove(partial, ec);
    return std::unexpected(util::error_text(ec));
  }
  return {};
}

// A step that failed, named, with the reason kept.
FetchError step_failed(const char* step, FetchError e) {
  // The hub client's reason is passed through unchanged, so callers can still tell a missing
  // network from a full disk after the text gains its step name.
  return {e.reason, fmt::format("{}: {}", step, e.text)};
}

// A copy into the models folder that failed; one the file system refused for want of space
// says so (the text ends in the system's words for it).
FetchError copy_failed(const char* step, const std::string& error) {
  // The copy helpers report only text, so the classification works by searching that text for the
  // system's message for each of ENOSPC, EDQUOT and EFBIG; any one match is enough.
  bool full = false;
  for (int code : {ENOSPC, EDQUOT, EFBIG}) {
    full = full || error.find(util::os_error_text(code)) != std::string::npos;
  }
  return {full ? FetchFailure::kDiskFull : FetchFailure::kOther,
          fmt::format("{}: {}", step, error)};
}

}  // namespace

std::expected<void, FetchError> download_model(const fs::path& app_data_dir, LlmState& state) {
  const fs::path dir = models_dir(app_data_dir);
  if (auto r = util::create_dirs(dir); !r) {
    return std::unexpected(copy_failed("Failed to create models dir", r.error()));
  }
  // Progress is reset before anything can fail, so a retry does not show the value a previous
  // attempt left behind.
  set_progress(state, 0.0);
  auto client = HubClient::create();
  if (!client) {
    return std::unexpected(
        FetchError{FetchFailure::kOther, fmt::format("Failed to init HF API: {}", client.error())});
  }
  spdlog::info("Downloading GLiNER tokenizer from {}", kModelRepo);

  set_progress(state, 0.02);
  auto tokenizer = client->get(kModelRepo, "tokenizer.json");
  if (!tokenizer) {
    return std::unexpected(step_failed("Failed to download tokenizer", tokenizer.error()));
  }
  if (auto r = install_file(*tokenizer, dir / kTokenizerFile); !r) {
    return std::unexpected(copy_failed("Failed to copy tokenizer", r.error()));
  }

  // The configuration is kept for reference only; the download goes on without it.
  set_progress(state, 0.05);
  // A failed fetch or copy of the configuration is ignored, because neither is_model_available nor
  // load_model reads this file.
  if (auto config = client->get(kModelRepo, "gliner_config.json")) {
    (void)install_file(*config, dir / kConfigFile);
  }

  set_progress(state, 0.1);
  spdlog::info("Downloading GLiNER ONNX model (~440MB) from {}", kModelRepo);
  // The model is fetched last. If an earlier step fails, this download writes no model file, so
  // is_model_available stays false unless an earlier model file is already in place.
  auto model = client->get(kModelRepo, "onnx/model.onnx");
  if (!model) return std::unexpected(step_failed("Failed to download model", model.error()));
  if (auto r = install_file(*model, dir / kModelFile); !r) {
    return std::unexpected(copy_failed("Failed to copy model", r.error()));
  }

  // Progress stays at 0.1 for the whole model transfer and jumps to 1.0 only once the model file
  // is in place.
  set_progress(state, 1.0);
  spdlog::info("GLiNER model download complete");
  return {};
}

std::expected<std::unique_ptr<LlmRuntime>, std::string> load_model(const fs::path& app_data_dir) {
  const fs::path dir = models_dir(app_data_dir);
  const fs::path model_path = dir / kModelFile;
  const fs::path tokenizer_path = dir / kTokenizerFile;
  std::error_code ec;
  // Both files are checked before the engine is touched, so a missing file produces a "download it
  // first" message rather than an engine error.
  if (!fs::exists(model_path, ec)) {
    return std::unexpected("GLiNER model file not found. Please download it first.");
  }
  if (!fs::exists(tokenizer_path, ec)) {
    return std::unexpected("Tokenizer file not found. Please download it first.");
  }

  spdlog::info("Loading GLiNER ONNX session from {:?}", model_path.string());
  auto session = OnnxSession::open(model_path);
  if (!session) {
    switch (session.error().stage) {
      case SessionError::kBuilder:
        return std::unexpected(
            fmt::format("Failed to create session builder: {}", session.error().text));
      case SessionError::kOptLevel:
        return std::unexpected(fmt::format("Failed to set opt level: {}", session.error().text));
      case SessionError::kLoad:
        return std::unexpected(fmt::format("Failed to load ONNX model: {}", session.error().text));
    }
  }

  spdlog::info("Loading tokenizer from {:?}", tokenizer_path.string());
  // The tokenizer file is read whole as text and parsed by Tokenizer::from_json; a read failure
  // and a parse failure share the same prefix.
  auto text = util::read_file(tokenizer_path);
  if (!text) return std::unexpected(fmt::format("Failed to load tokenizer: {}", text.error()));
  auto tokenizer = Tokenizer::from_json(*text);
  if (!tokenizer) {
    return std::unexpected(fmt::format("Failed to load tokenizer: {}", tokenizer.error()));
  }

  spdlog::info("GLiNER model loaded successfully on {}", "CPU");
  // The device is fixed to "CPU", the same value LlmRuntime has by default.
  auto runtime =
      std::make_unique<LlmRuntime>(LlmRuntime{std::move(*session), std::move(*tokenizer), "CPU"});
  return runtime;
}

}  // namespace veldra::llm
