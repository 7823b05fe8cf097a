// The AI model commands: status, download, load and the on/off switch.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <future>

#include "ai/model_manager.h"
#include "commands/dispatcher.h"
#include "commands/error_code.h"
#include "context/app_state.h"

namespace veldra::commands {

namespace {

// A failed download as the interface shows it: the reasons the person can act on have codes
// of their own (their words need no detail); any other is coded by its text.
OJson download_error_json(const llm::FetchError& e) {
  // Starts from the generic error JSON for the text. For a reason the person can act on, the
  // detail entry is removed and the code set below; kOther keeps what error_json produced.
  OJson out = error_json(e.text);
  if (e.reason != llm::FetchFailure::kOther) out.erase("detail");
  switch (e.reason) {
    case llm::FetchFailure::kNoNetwork:
      out["code"] = "no_network";
      break;
    case llm::FetchFailure::kDiskFull:
      out["code"] = "disk_full";
      break;
    case llm::FetchFailure::kDamaged:
      out["code"] = "model_damaged";
      break;
    case llm::FetchFailure::kOther:
      break;
  }
  return out;
}

Result llm_status(Call& call) {
  llm::LlmState& llm = *call.state.llm_state;
  // progress_mu is the lock the download task holds when it records a failure and
  // llm_download_model holds when it clears one. Both values are copied under it, so the JSON is
  // built after the lock is released.
  double progress;
  OJson download_error;
  {
    std::lock_guard lock(llm.progress_mu);
    progress = llm.download_progress;
    if (llm.download_failure) download_error = download_error_json(*llm.download_failure);
  }
  // With no runtime installed this is empty, which is reported as loaded false and device "N/A".
  const std::optional<std::string> device = llm.loaded_device();
  OJson status = OJson::object();
  status["available"] = llm::is_model_available(call.state.app_data_dir);
  status["enabled"] = llm.enabled.load();
  status["downloading"] = llm.downloading.load();
  status["downloadProgress"] = progress;
  // Why the last download failed ({code, message}), or null.
  status["downloadError"] = std::move(download_error);
  status["loaded"] = device.has_value();
  status["device"] = device.value_or("N/A");
  return status;
}

Result llm_download_model(Call& call) {
  std::shared_ptr<llm::LlmState> llm = call.state.llm_state;
  bool idle = false;
  // compare_exchange_strong turns downloading from false to true in one step, so of two concurrent
  // calls only one starts a task; the other sees true and is refused.
  if (!llm->downloading.compare_exchange_strong(idle, true)) {
    return std::unexpected("Download already in progress");
  }
  {
    std::lock_guard lock(llm->progress_mu);
    // The last attempt's failure is cleared before the new one starts, so status does not show it
    // while this attempt runs.
    llm->download_failure.reset();
  }
  // The shared_ptr is captured by value so the state outlives the task. The command returns at
  // once, and the outcome is seen only through llm_status.
  call.blocking.submit([dir = call.state.app_data_dir, llm] {
    std::optional<llm::FetchError> failed;
    // A returned FetchError and a thrown exception both end as download_failure. An exception
    // counts as kOther, so its detail is kept when shown.
    try {
      if (auto r = llm::download_model(dir, *llm); !r) failed = std::move(r.error());
    } catch (const std::exception& e) {
      failed = llm::FetchError{llm::FetchFailure::kOther,
                               fmt::format("Failed to download model: {}", e.what())};
    }
    if (failed) {
      spdlog::error("Model download failed: {}", failed->text);
      std::lock_guard lock(llm->progress_mu);
      llm->download_failure = std::move(failed);
    }
    // Cleared only after any failure is recorded, which also lets the next download start.
    llm->downloading = false;
  });
  return OJson(nullptr);
}

Result llm_load_model(Call& call) {
  // The packaged_task carries the load's result, or an exception it throws, back to this thread
  // through the future. It is held by shared_ptr, so the submitted lambda carries only a pointer
  // to it.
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
    // Unlike the download, this command waits here until the worker finishes. An exception thrown
    // by the task is rethrown by get.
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
  // Only the flag is set; whether a model is available or loaded is not checked.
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
