#pragma once
// LlmState is the process-wide state of the AI detection layer: whether it is switched on,
// the loaded model (present means loaded) behind its own lock, and the last time a scan used
// it, which the idle timer reads. Commands share it through a shared_ptr so background work
// can outlive a command.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "llm/llm_runtime.h"

namespace veldra::llm {

class LlmState {
 public:
  LlmState() = default;
  LlmState(const LlmState&) = delete;
  LlmState& operator=(const LlmState&) = delete;

  // True when a usable model is loaded. Takes the runtime lock briefly.
  bool is_model_loaded() {
    std::lock_guard lock(runtime_mu);
    return runtime != nullptr && !runtime_broken;
  }

  // The loaded model, guarded by runtime_mu. Scans hold the lock for one page.
  std::mutex runtime_mu;
  std::unique_ptr<LlmRuntime> runtime;
  // Set, under runtime_mu, when a holder of the lock failed part-way through using the
  // runtime; the runtime may be in any state, so scans stop using it.
  bool runtime_broken = false;

  // Download progress of the model files, 0.0 to 1.0, guarded by progress_mu.
  std::mutex progress_mu;
  double download_progress = 0.0;

  // Whole seconds since the Unix epoch of the last load or use; 0 means not in use.
  std::atomic<std::uint64_t> last_used_secs{0};
  std::atomic<bool> enabled{false};
  std::atomic<bool> downloading{false};
  std::atomic<bool> idle_timer_started{false};
};

}  // namespace veldra::llm
