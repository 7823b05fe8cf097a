/*
 * Decodes a call's argument text into one JSON object, hands it to the dispatcher, and folds every
 * way the call can end into a single CallOutcome. The envelope functions then turn an outcome into
 * the window's reply. Only kValue becomes an ok reply; all the other kinds become an error reply.
 */
#include "shell/command_router.h"

#include <utility>

#include "commands/error_code.h"

namespace veldra::shell {

void route_call(commands::Dispatcher& dispatcher, std::string name, std::string_view args,
                std::function<void(CallOutcome)> done) {
  // Captures `done` by reference, which is sound only because it is used before route_call
  // returns; the value is null and the text is the reason.
  auto refuse = [&](CallOutcome::Kind kind, std::string error) {
    done(CallOutcome{kind, nullptr, std::move(error)});
  };
  commands::Json arguments = commands::Json::object();
  if (!args.empty()) {
    // With exceptions off, malformed text comes back as a discarded value instead of throwing.
    arguments = commands::Json::parse(args, nullptr, /*allow_exceptions=*/false);
    if (arguments.is_discarded())
      return refuse(CallOutcome::Kind::kBadArguments, "invalid JSON arguments");
  }
  // Text such as "[1,2]" or "5" parses but is still refused here.
  if (!arguments.is_object()) {
    return refuse(CallOutcome::Kind::kBadArguments, "arguments must be a JSON object");
  }
  const bool started =
      dispatcher.dispatch(name, std::move(arguments), [done](commands::Result result) {
        if (result) {
          done(CallOutcome{CallOutcome::Kind::kValue, std::move(*result), {}});
        } else {
          done(CallOutcome{CallOutcome::Kind::kFailed, nullptr, std::move(result.error())});
        }
      });
  // A false return means nothing started, so the refusal is reported on the calling thread.
  if (!started) {
    refuse(CallOutcome::Kind::kUnknownCommand, commands::Dispatcher::not_found_text(name));
  }
}

commands::OJson ok_envelope(commands::OJson value) {
  return commands::OJson{{"ok", true}, {"value", std::move(value)}};
}

commands::OJson error_envelope(const std::string& error) {
  return commands::OJson{{"ok", false}, {"error", commands::error_json(error)}};
}

commands::OJson envelope(const CallOutcome& outcome) {
  // kFailed, kBadArguments and kUnknownCommand all pass only their text on.
  if (outcome.kind == CallOutcome::Kind::kValue) return ok_envelope(outcome.value);
  return error_envelope(outcome.error);
}

}  // namespace veldra::shell
