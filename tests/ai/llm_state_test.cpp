// The one door to the loaded model: LlmState::with_runtime.

#include "ai/llm_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ai/model_manager.h"
#include "support/test_support.h"
#include "tiny_model.h"

namespace veldra {
namespace {

// A load failure records a test failure and returns null instead of stopping the test.
std::unique_ptr<llm::LlmRuntime> tiny_runtime(const testing::TempDir& dir) {
  testing::make_tiny_model(dir.path() / "models");
  auto runtime = llm::load_model(dir.path());
  EXPECT_TRUE(runtime.has_value()) << runtime.error();
  return runtime ? std::move(*runtime) : nullptr;
}

TEST(LlmStateRuntime, RunsOnTheLoadedModelAndRetiresItAfterAFailure) {
  testing::TempDir dir;
  llm::LlmState state;
  int calls = 0;
  const auto count = [&calls](llm::LlmRuntime&) { ++calls; };

  // No model: nothing runs, yet the attempt counts as a use for the idle timer.
  EXPECT_EQ(state.with_runtime(count), false);
  EXPECT_EQ(calls, 0);
  EXPECT_GT(state.last_used_secs.load(), 0u);
  // No device is reported before any install.
  EXPECT_EQ(state.loaded_device(), std::nullopt);

  state.install(tiny_runtime(dir));
  EXPECT_EQ(state.with_runtime(count), true);
  EXPECT_EQ(calls, 1);

  struct Case {
    const char* name;
    std::function<void(llm::LlmRuntime&)> fail;
    const char* error;
  };
  // A std::exception passes on its message; any other thrown value becomes "unknown failure".
  const Case cases[] = {
      {"std::exception", [](llm::LlmRuntime&) { throw std::runtime_error("half-way"); },
       "half-way"},
      {"anything else", [](llm::LlmRuntime&) { throw 7; }, "unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = state.with_runtime(c.fail);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    // The model stays in place (its status still shows it) but is never used again.
    EXPECT_FALSE(state.is_model_loaded());
    EXPECT_EQ(state.loaded_device(), "CPU");
    EXPECT_EQ(state.with_runtime(count), false);
    // calls stays 1: the retired model is never run again.
    EXPECT_EQ(calls, 1);
    // A fresh model carries nothing of the failure.
    state.install(tiny_runtime(dir));
    EXPECT_EQ(state.with_runtime(count), true);
    EXPECT_EQ(calls, 2);
    // Reset to 1 so the next case's counts hold.
    calls = 1;
  }
}

TEST(LlmStateRuntime, OneUserAtATime) {
  testing::TempDir dir;
  llm::LlmState state;
  state.install(tiny_runtime(dir));
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> runs{0};
  std::vector<std::thread> users;
  // Four threads call five times each; `inside` passes 1 only if two callbacks run at once, and
  // the 1 ms sleep widens the window for that.
  for (int t = 0; t < 4; ++t) {
    users.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        (void)state.with_runtime([&](llm::LlmRuntime&) {
          if (++inside > 1) overlapped = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          --inside;
          ++runs;
        });
      }
    });
  }
  for (std::thread& u : users) u.join();
  // 20 is 4 threads times 5 calls, so no call was skipped.
  EXPECT_EQ(runs.load(), 20);
  EXPECT_FALSE(overlapped.load());
}

}  // namespace
}  // namespace veldra
