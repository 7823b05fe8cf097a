#pragma once
// LlmState is the process-wide state of the AI detection layer: whether it is switched on,
// the loaded model (present means loaded) behind its own lock, the download flags, and the
// last time a scan used the model, which the idle timer reads. Commands share it through a
// shared_ptr so background work can outlive a command. The model is reached only through
// `with_runtime`, which owns the locking rules: one user at a time, marked as used, and never
// used again once a run failed part-way.
//
// The idle timer is one thread per state, started by the first successful load: every
// `check_every` it unloads the model once it has not been used for `idle_limit`. The state
// stops and joins it when destroyed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ai/hub_client.h"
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
  bool is_model_loaded();

  // The device of the loaded model, usable or not; none when no model is loaded. Takes the
  // runtime lock briefly and does not count as a use.
  std::optional<std::string> loaded_device();

  // Marks the model as used (before waiting, so the idle timer keeps it for this caller), then
  // runs `fn` on it while holding the runtime lock. Returns false without calling `fn` when
  // no usable model is loaded. When `fn` throws, the model is marked broken (it may be
  // half-way through a run), no later call uses it until a fresh model is installed, and the
  // error comes back as its text.
  std::expected<bool, std::string> with_runtime(const std::function<void(LlmRuntime&)>& fn);

  // Puts a freshly loaded model in place of any earlier one, switches AI detection on, marks
  // the model as just used and starts the idle timer if it is not running yet.
  void install(std::unique_ptr<LlmRuntime> loaded);

  // Starts the idle timer unless it already runs; returns true when this call started it.
  bool start_idle_timer();

  // Download progress of the model files, 0.0 to 1.0, guarded by progress_mu.
  std::mutex progress_mu;
  double download_progress = 0.0;
  // Why the last download failed, guarded by progress_mu; none while one runs or after one
  // succeeded.
  std::optional<FetchError> download_failure;

  // Whole seconds since the Unix epoch of the last load or use; 0 means not in use.
  std::atomic<std::uint64_t> last_used_secs{0};
  std::atomic<bool> enabled{false};
  std::atomic<bool> downloading{false};
  std::atomic<bool> idle_timer_started{false};

 private:
  void idle_loop();
  // One check of the timer: unloads the model when it has been idle long enough.
  void unload_if_idle();

  // The loaded model, guarded by runtime_mu_. Scans hold the lock for one page.
  std::mutex runtime_mu_;
  std::unique_ptr<LlmRuntime> runtime_;
  // Set, under runtime_mu_, when a user failed part-way through a run; the runtime may be in
  // any state, so nobody uses it again.
  bool runtime_broken_ = false;

  const IdleTimings timings_;
  std::mutex timer_mu_;
  std::condition_variable timer_cv_;
  bool stopping_ = false;
  std::thread timer_;
};

}  // namespace veldra::llm
