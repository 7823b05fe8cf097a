// veldra serve [--port N]
#include <signal.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/front_doors.h"
#include "app/startup.h"
#include "shell/front_door_support.h"
#include "shell/http_bridge.h"

namespace veldra {

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

int run_serve(int argc, char** argv) {
  std::uint16_t port = 0;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::uint16_t> parsed;
    if (arg == "--port" && i + 1 < argc) {
      parsed = parse_port(argv[++i]);
    } else if (arg.starts_with("--port=")) {
      parsed = parse_port(arg.substr(7));
    }
    if (!parsed) {
      std::cerr << "usage: veldra serve [--port N]   (N from 0 to 65535; 0 picks a free port)\n";
      return 2;
    }
    port = *parsed;
  }

  // Block the stop signals before any thread starts so that only sigwait below sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto state = start_up();
  if (!state) shell::fatal(state.error());
  shell::HttpBridge bridge(**state, port, shell::desktop_opener());
  if (auto r = bridge.start(); !r) shell::fatal(r.error());
  std::cout << "Veldra is serving the interface at " << bridge.address() << std::endl;

  int sig = 0;
  sigwait(&stop_signals, &sig);
  bridge.stop();
  return 0;
}

}  // namespace veldra
