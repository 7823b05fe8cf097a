/*
 * Tests the command channel: how Args reads typed values out of a JSON object and the exact texts
 * of its errors, and how the Dispatcher routes named commands to workers and hands back results.
 * Args tests parse a small object and read keys one at a time. Dispatcher tests use TestApp, or
 * build their own Dispatcher over the app state with an AppHandle whose hooks observe or block the
 * work. Results arrive through callbacks on other threads, so each test waits on promises that
 * those callbacks fill.
 */
#include "commands/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "support/test_support.h"

namespace veldra::commands {
namespace {

using veldra::testing::TestApp;

TEST(Args, DecodesEachArgumentType) {
  // Values sit at the edges of each type. u is 2^32-1, the largest u32. l is -(2^53+1), which a
  // double cannot hold exactly, so i64 must read the integer without passing through floating
  // point.
  Json obj = Json::parse(R"({"s": "x", "n": null, "i": -5, "u": 4294967295, "l": -9007199254740993,
                             "b": true, "a": ["p", "q"]})");
  Args a("cmd", obj);
  EXPECT_EQ(a.str("s"), "x");
  // opt_str gives nullopt both for an explicit null and for an absent key, yet a present
  // non-string value still throws (see the case with 7 below).
  EXPECT_EQ(a.opt_str("n"), std::nullopt);
  EXPECT_EQ(a.opt_str("absent"), std::nullopt);
  EXPECT_EQ(a.opt_str("s"), "x");
  EXPECT_EQ(a.i32("i"), -5);
  EXPECT_EQ(a.u32("u"), 4294967295u);
  EXPECT_EQ(a.i64("l"), -9007199254740993LL);
  EXPECT_TRUE(a.boolean("b"));
  EXPECT_EQ(a.str_array("a"), (std::vector<std::string>{"p", "q"}));
}

TEST(Args, RejectsWithTheChannelTexts) {
  struct Case {
    const char* json;
    std::function<void(const Args&)> read;
    const char* text;
  };
  // Each case pairs an object, one read and the exact message. The i32 cases sit one past
  // INT32_MAX and one below INT32_MIN, and the u32 cases just outside 0..4294967295; these give
  // "invalid value", while a wrong JSON kind such as 1.5 or "3" gives "invalid type".
  const Case cases[] = {
      {R"({})", [](const Args& a) { a.str("id"); }, "command cmd missing required key id"},
      {R"({"id": null})", [](const Args& a) { a.str("id"); },
       "invalid args `id` for command `cmd`: invalid type: null, expected a string"},
      {R"({"n": 1.5})", [](const Args& a) { a.i32("n"); },
       "invalid args `n` for command `cmd`: invalid type: floating point `1.5`, expected i32"},
      {R"({"n": 2147483648})", [](const Args& a) { a.i32("n"); },
       "invalid args `n` for command `cmd`: invalid value: integer `2147483648`, expected i32"},
      {R"({"n": -2147483649})", [](const Args& a) { a.i32("n"); },
       "invalid args `n` for command `cmd`: invalid value: integer `-2147483649`, expected i32"},
      {R"({"n": -1})", [](const Args& a) { a.u32("n"); },
       "invalid args `n` for command `cmd`: invalid value: integer `-1`, expected u32"},
      {R"({"n": 4294967296})", [](const Args& a) { a.u32("n"); },
       "invalid args `n` for command `cmd`: invalid value: integer `4294967296`, expected u32"},
      {R"({"n": "3"})", [](const Args& a) { a.i64("n"); },
       "invalid args `n` for command `cmd`: invalid type: string \"3\", expected i64"},
      {R"({"b": 1})", [](const Args& a) { a.boolean("b"); },
       "invalid args `b` for command `cmd`: invalid type: integer `1`, expected a boolean"},
      {R"({"s": 7})", [](const Args& a) { a.opt_str("s"); },
       "invalid args `s` for command `cmd`: invalid type: integer `7`, expected a string"},
      {R"({"a": ["x", 2]})", [](const Args& a) { a.str_array("a"); },
       "invalid args `a` for command `cmd`: invalid type: integer `2`, expected a string"},
      {R"({"a": {}})", [](const Args& a) { a.str_array("a"); },
       "invalid args `a` for command `cmd`: invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    Json obj = Json::parse(c.json);
    Args a("cmd", obj);
    // A read that returns normally fails the case; any exception other than ArgError escapes the
    // loop and fails the whole test.
    try {
      c.read(a);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ArgError& e) {
      EXPECT_EQ(e.text, c.text) << c.json;
    }
  }
}

TEST(Dispatcher, UnknownNameIsNotHandledAndRunsNothing) {
  TestApp app;
  std::atomic<bool> ran{false};
  // An unknown name makes dispatch return false without ever calling the callback, and app.call
  // reports the name in its error.
  EXPECT_FALSE(
      app.dispatcher().dispatch("no_such_command", Json::object(), [&](Result) { ran = true; }));
  auto r = app.call("no_such_command");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "command no_such_command not found");
  EXPECT_FALSE(ran);
}

TEST(Dispatcher, RunsCallsOnWorkersAndDeliversErrorsAsPlainStrings) {
  TestApp app;
  std::vector<std::promise<Result>> promises(10);
  // All ten calls are queued before any result is awaited. Each callback writes only its own
  // promise, which stays in place because the vector is never resized.
  for (auto& p : promises) {
    ASSERT_TRUE(app.dispatcher().dispatch("get_document", Json{{"id", "missing"}},
                                          [&p](Result r) { p.set_value(std::move(r)); }));
  }
  for (auto& p : promises) {
    Result r = p.get_future().get();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Document not found");
  }
}

// A scan held up (its progress event waits) leaves the other commands free: with one worker for
// each pool, the history still answers; a second scan waits for the first.
TEST(Dispatcher, DocumentWorkRunsBesideTheOtherCommands) {
  TestApp app;
  ASSERT_TRUE(app.state().db.insert_document("doc", "c.pdf", "pdf", "h", 0, "/x").has_value());
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> scanning;
  std::atomic<int> events{0};
  AppHandle handle;
  // Only the first event blocks: it signals that the scan has started, then holds that worker
  // until release is set.
  handle.emit = [&](std::string_view, const OJson&) {
    if (events++ == 0) {
      scanning.set_value();
      released.wait();
    }
  };
  // The numeric arguments give each pool a single worker, as the comment above describes, so a
  // shared worker would make the history wait.
  Dispatcher d(app.state(), handle, 1, 1, 1);
  std::promise<Result> scan, history;
  ASSERT_TRUE(d.dispatch("scan_document_text", Json{{"id", "doc"}, {"pages", {"Ana"}}},
                         [&](Result r) { scan.set_value(std::move(r)); }));
  // Waiting here ensures the scan already holds its worker before the history is dispatched.
  scanning.get_future().wait();
  ASSERT_TRUE(d.dispatch("get_history", Json{{"offset", 0}, {"limit", 5}},
                         [&](Result r) { history.set_value(std::move(r)); }));
  // On a worker shared with the scan the history would wait until the scan is released; the
  // minute is only there so such a failure ends instead of hanging.
  auto answer = history.get_future();
  const bool answered = answer.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  // Release comes before the assertion so that the blocked scan always finishes, even when the
  // history timed out and the test fails.
  release.set_value();
  ASSERT_TRUE(answered) << "the history waited for the scan";
  Result h = answer.get();
  ASSERT_TRUE(h.has_value()) << h.error();
  // One row, the "doc" inserted at the start.
  EXPECT_EQ(h->size(), 1u);
  EXPECT_TRUE(scan.get_future().get().has_value());
  // is_document_work is static and classifies names without a dispatcher: export_clean belongs to
  // document work, get_history does not.
  EXPECT_TRUE(Dispatcher::is_document_work("export_clean"));
  EXPECT_FALSE(Dispatcher::is_document_work("get_history"));
}

}  // namespace
}  // namespace veldra::commands
