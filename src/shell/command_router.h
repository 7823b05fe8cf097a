#pragma once
// One command call as a transport receives it: the command's name and the JSON text of its
// arguments in, one outcome out. The window (a script message) and the loopback HTTP bridge
// (POST /ipc/<command>) both route their calls through here, so the arguments are decoded and
// the result or the error is wrapped the same way for both; each transport only puts the
// outcome into its own form.
//
// An empty argument text means no arguments ({}); any other must be a JSON object. The
// command runs on the dispatcher's workers.

#include <functional>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"

namespace veldra::shell {

struct CallOutcome {
  enum class Kind {
    kValue,           // the command's result, in `value`
    kFailed,          // the command's error text, in `error`
    kBadArguments,    // the arguments are no JSON object; nothing ran
    kUnknownCommand,  // no command has this name; nothing ran
  };
  Kind kind = Kind::kValue;
  commands::OJson value;
  std::string error;
};

// Starts the call. `done` gets the outcome on a worker thread once the command has run, or on
// the calling thread when nothing ran.
void route_call(commands::Dispatcher& dispatcher, std::string name, std::string_view args,
                std::function<void(CallOutcome)> done);

// The window's reply to a script message: {"ok":true,"value":…} or
// {"ok":false,"error":{"code":…,"message":…}} (commands/error_code.h).
commands::OJson ok_envelope(commands::OJson value);
commands::OJson error_envelope(const std::string& error);
commands::OJson envelope(const CallOutcome& outcome);

}  // namespace veldra::shell
