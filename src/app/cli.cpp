/*
 * Runs one named command without a window: parses the optional JSON arguments, starts up the
 * application state, points the handle's events at stderr as one JSON line each, and prints the
 * dispatcher's result on stdout. Usage and JSON errors exit 2, while startup and command failures
 * exit 1.
 */
#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "app/front_doors.h"
#include "commands/dispatcher.h"
#include "context/startup.h"
#include "util/launcher.h"

namespace veldra {

int run_invoke(int argc, char** argv) {
  if (argc < 1) {
    std::cerr << "usage: veldra invoke <command> [json-args]\n";
    return 2;
  }
  const std::string name = argv[0];
  commands::Json args = commands::Json::object();
  if (argc >= 2) {
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    args = commands::Json::parse(argv[1], nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
      std::cerr << "invalid JSON arguments\n";
      return 2;
    }
  }
  auto state = start_up();
  if (!state) {
    std::cerr << state.error() << "\n";
    return 1;
  }
  // Holding this lock while writing keeps each event line whole if emit is called from several
  // threads.
  std::mutex err_mu;
  commands::AppHandle app;
  app.emit = [&](std::string_view event, const commands::OJson& payload) {
    std::lock_guard lock(err_mu);
    commands::OJson line = {{"event", event}, {"payload", payload}};
    std::cerr << commands::json_text(line) << "\n";
  };
  app.open_path = util::open_with_desktop;
  commands::Dispatcher dispatcher(**state, app, 1, 1);
  auto result = dispatcher.call(name, args);
  if (!result) {
    std::cerr << result.error() << "\n";
    return 1;
  }
  std::cout << commands::json_text(*result) << "\n";
  return 0;
}

}  // namespace veldra
