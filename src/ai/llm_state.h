#pragma once
// LlmState is the process-wide state of the AI detection layer: whether it is switched on,
// the loaded model (present means loaded) behind its own lock, the download flags, and the
// last time a scan used the model, which the idle timer reads. Commands share it through a
// shared_ptr so background work can outlive a command.
//
// The idle timer is one thread per state, started by the first successful load: every
// `check_every` it unloads the model once it has not been used for `idle_limit`. The state
// stops and joins it when destroyed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "ai/llm_runtime.h"

namespace veldra::llm {

struct IdleTimings {
  std::chrono::milliseconds check_every{10'000};
  std::chrono::seconds idle_limit{30};
};

// Whole seconds since the Unix epoch; 0 when the clock reads earlier.
std::uint64_t unix_seconds();

class LlmState {
 public:
  explicit LlmState(IdleTimings timings = {});
  ~LlmState();
  LlmState(const LlmState&) = delete;
  LlmState& operator=(const LlmState&) = delete;

  // True when a usable model is loaded. Takes the runtime lock briefly.
  bool is_model_loaded() {
    std::lock_guard lock(runtime_mu);
    return runtime != nullptr && !runtime_broken;
  }

  // Puts a freshly loaded model in place of any earlier one, switches AI detection on, marks
  // the model as just used and starts the idle timer if it is not running yet.
  void install(std::unique_ptr<LlmRuntime> loaded);

  // Starts the idle timer unless it already runs; returns true when this call started it.
  bool start_idle_timer();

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

 private:
  void idle_loop();
  // One check of the timer: unloads the model when it has been idle long enough.
  void unload_if_idle();

  const IdleTimings timings_;
  std::mutex timer_mu_;
  std::condition_variable timer_cv_;
  bool stopping_ = false;
  std::thread timer_;
};

}  // namespace veldra::llm
