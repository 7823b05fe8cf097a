// The AI model commands: status, download, load and the on/off switch.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <future>

#include "ai/model_manager.h"
#include "commands/dispatcher.h"
#include "context/app_state.h"

namespace veldra::commands {

namespace {

Result llm_status(Call& call) {
  llm::LlmState& llm = *call.state.llm_state;
  double progress;
  {
    std::lock_guard lock(llm.progress_mu);
    progress = llm.download_progress;
  }
  const std::optional<std::string> device = llm.loaded_device();
  OJson status = OJson::object();
  status["available"] = llm::is_model_available(call.state.app_data_dir);
  status["enabled"] = llm.enabled.load();
  status["downloading"] = llm.downloading.load();
  status["downloadProgress"] = progress;
  status["loaded"] = device.has_value();
  status["device"] = device.value_or("N/A");
  return status;
}

Result llm_download_model(Call& call) {
  std::shared_ptr<llm::LlmState> llm = call.state.llm_state;
  bool idle = false;
  if (!llm->downloading.compare_exchange_strong(idle, true)) {
    return std::unexpected("Download already in progress");
  }
  call.blocking.submit([dir = call.state.app_data_dir, llm] {
    try {
      if (auto r = llm::download_model(dir, *llm); !r) {
        spdlog::error("Model download failed: {}", r.error());
      }
    } catch (const std::exception& e) {
      spdlog::error("Model download failed: {}", e.what());
    }
    llm->downloading = false;
  });
  return OJson(nullptr);
}

Result llm_load_model(Call& call) {
  auto task = std::make_shared<std::packaged_task<std::expected<void, std::string>()>>(
      [dir = call.state.app_data_dir,
       llm = call.state.llm_state]() -> std::expected<void, std::string> {
        auto runtime = llm::load_model(dir);
        if (!runtime) return std::unexpected(runtime.error());
        llm->install(std::move(*runtime));
        return {};
      });
  auto done = task->get_future();
  call.blocking.submit([task] { (*task)(); });
  try {
    auto r = done.get();
    if (!r) return std::unexpected(r.error());
  } catch (const std::exception& e) {
    // The loading task threw (out of memory, say) instead of returning its error.
    return std::unexpected(fmt::format("Failed to load model: {}", e.what()));
  }
  return OJson(nullptr);
}

Result llm_set_enabled(Call& call) {
  const bool enabled = call.args.boolean("enabled");
  call.state.llm_state->enabled = enabled;
  return OJson(nullptr);
}

}  // namespace

void register_llm_commands(CommandTable& table) {
  table["llm_status"] = llm_status;
  table["llm_download_model"] = llm_download_model;
  table["llm_load_model"] = llm_load_model;
  table["llm_set_enabled"] = llm_set_enabled;
}

}  // namespace veldra::commands
