// Both transports route their calls through route_call; these cases pin the outcome and the
// window's {ok, value} envelope for each way a call can end.
#include "shell/command_router.h"

#include <gtest/gtest.h>

#include <future>

#include "support/test_support.h"

namespace veldra::shell {
namespace {

// Turns the callback-based route_call into a plain return value, so each case can compare a
// finished outcome.
CallOutcome call(commands::Dispatcher& dispatcher, const std::string& name,
                 const std::string& args) {
  // The lambda holds this promise by reference; that is sound only because future.get() below
  // blocks until the callback has set the value.
  std::promise<CallOutcome> promise;
  auto future = promise.get_future();
  route_call(dispatcher, name, args,
             [&promise](CallOutcome outcome) { promise.set_value(std::move(outcome)); });
  return future.get();
}

// Each case pins both the outcome kind and the exact serialized envelope, so key order and message
// text matter as well as the result.
TEST(CommandRouter, WrapsTheResultOrTheErrorOfEveryCall) {
  testing::TestApp app;
  using Kind = CallOutcome::Kind;
  struct Case {
    const char* command;
    const char* args;
    Kind kind;
    const char* envelope;
  };
  // Both unknown-command cases carry arguments: with "{}" the outcome is kUnknownCommand, but with
  // "null" it is kBadArguments, so arguments are checked before the command is looked up. The
  // empty string passed to get_entity_summary is accepted and yields a value.
  const Case cases[] = {
      {"get_history", R"({"offset":0,"limit":10})", Kind::kValue, R"({"ok":true,"value":[]})"},
      {"get_entity_summary", "", Kind::kValue, R"({"ok":true,"value":[]})"},
      {"get_history", "{}", Kind::kFailed,
       R"({"ok":false,"error":{"code":"invalid_arguments","message":"command get_history missing required key offset"}})"},
      {"get_document", R"({"id":"0b5a5c1e-0000-4000-8000-000000000000"})", Kind::kFailed,
       R"({"ok":false,"error":{"code":"document_not_found","message":"Document not found"}})"},
      {"no_such_command", "{}", Kind::kUnknownCommand,
       R"({"ok":false,"error":{"code":"unknown_command","message":"command no_such_command not found"}})"},
      {"get_history", "{not json", Kind::kBadArguments,
       R"({"ok":false,"error":{"code":"invalid_arguments","message":"invalid JSON arguments"}})"},
      {"get_history", "[1]", Kind::kBadArguments,
       R"({"ok":false,"error":{"code":"invalid_arguments","message":"arguments must be a JSON object"}})"},
      {"no_such_command", "null", Kind::kBadArguments,
       R"({"ok":false,"error":{"code":"invalid_arguments","message":"arguments must be a JSON object"}})"},
  };
  for (const Case& c : cases) {
    const CallOutcome outcome = call(app.dispatcher(), c.command, c.args);
    EXPECT_EQ(outcome.kind, c.kind) << c.command << " " << c.args;
    // envelope() builds the {ok, value} or {ok:false, error:{code, message}} JSON that the window
    // sees. dump() has no indentation, so the compared strings are compact.
    EXPECT_EQ(envelope(outcome).dump(), c.envelope) << c.command << " " << c.args;
  }
}

}  // namespace
}  // namespace veldra::shell
