#include "ai/llm_state.h"

#include <spdlog/spdlog.h>

namespace veldra::llm {

std::uint64_t unix_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

LlmState::LlmState(IdleTimings timings) : timings_(timings) {}

LlmState::~LlmState() {
  {
    std::lock_guard lock(timer_mu_);
    stopping_ = true;
  }
  timer_cv_.notify_all();
  if (timer_.joinable()) timer_.join();
}

bool LlmState::is_model_loaded() {
  std::lock_guard lock(runtime_mu_);
  return runtime_ != nullptr && !runtime_broken_;
}

std::optional<std::string> LlmState::loaded_device() {
  std::lock_guard lock(runtime_mu_);
  if (!runtime_) return std::nullopt;
  return runtime_->device;
}

std::expected<bool, std::string> LlmState::with_runtime(
    const std::function<void(LlmRuntime&)>& fn) {
  last_used_secs = unix_seconds();
  std::lock_guard lock(runtime_mu_);
  if (runtime_broken_ || !runtime_) return false;
  try {
    fn(*runtime_);
    return true;
  } catch (const std::exception& e) {
    runtime_broken_ = true;
    return std::unexpected(std::string(e.what()));
  } catch (...) {
    runtime_broken_ = true;
    return std::unexpected(std::string("unknown failure"));
  }
}

void LlmState::install(std::unique_ptr<LlmRuntime> loaded) {
  std::unique_ptr<LlmRuntime> previous;
  {
    std::lock_guard lock(runtime_mu_);
    previous = std::move(runtime_);
    runtime_ = std::move(loaded);
    // A fresh model carries nothing of a failure inside the one it replaces.
    runtime_broken_ = false;
  }
  // The earlier model is freed outside the lock, so a waiting scan starts sooner.
  previous.reset();
  enabled = true;
  last_used_secs = unix_seconds();
  start_idle_timer();
}

bool LlmState::start_idle_timer() {
  bool expected = false;
  if (!idle_timer_started.compare_exchange_strong(expected, true)) return false;
  std::lock_guard lock(timer_mu_);
  timer_ = std::thread([this] { idle_loop(); });
  return true;
}

void LlmState::idle_loop() {
  std::unique_lock lock(timer_mu_);
  while (!timer_cv_.wait_for(lock, timings_.check_every, [this] { return stopping_; })) {
    lock.unlock();
    unload_if_idle();
    lock.lock();
  }
}

void LlmState::unload_if_idle() {
  const std::uint64_t last = last_used_secs.load();
  if (last == 0) return;
  const std::uint64_t now = unix_seconds();
  if (now == 0) return;
  const std::uint64_t idle = now > last ? now - last : 0;
  const auto limit = static_cast<std::uint64_t>(timings_.idle_limit.count());
  if (idle < limit) return;
  std::unique_ptr<LlmRuntime> dropped;
  {
    std::lock_guard lock(runtime_mu_);
    // A scan marks the model as used before it waits for this lock; look again so a page
    // that was about to run does not lose its model.
    const std::uint64_t again = last_used_secs.load();
    if (again == 0 || (now > again ? now - again : 0) < limit) return;
    dropped = std::move(runtime_);
    // Cleared with the unload, so nobody sees an unloaded model that still counts as in use.
    if (dropped) last_used_secs = 0;
  }
  if (!dropped) return;
  dropped.reset();
  spdlog::info("LLM model unloaded after {}s idle", limit);
}

}  // namespace veldra::llm
