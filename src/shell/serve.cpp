// veldra serve [--port N]
#include "shell/serve.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include "context/startup.h"
#include "shell/front_door_support.h"
#include "shell/http_bridge.h"

namespace veldra::shell {

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

int stop_pipe[2] = {-1, -1};

// How long a stop waits for running commands.
constexpr auto kStopGrace = std::chrono::milliseconds(800);

void note_stop(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] auto written = write(stop_pipe[1], &byte, 1);
  errno = saved;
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

  // A handler, not a blocked mask with sigwait: libraries loaded with the executable (the web
  // engine's JavaScript runtime among them) start threads before main runs, and those threads
  // would take a process-wide SIGTERM with its default action. The handler only writes one
  // byte, which is safe in any thread; the main thread waits for it.
  if (pipe2(stop_pipe, O_CLOEXEC) != 0)
    fatal(std::string("cannot create a pipe: ") + std::strerror(errno));
  struct sigaction on_stop {};
  on_stop.sa_handler = note_stop;
  on_stop.sa_flags = SA_RESTART;
  sigemptyset(&on_stop.sa_mask);
  sigaction(SIGINT, &on_stop, nullptr);
  sigaction(SIGTERM, &on_stop, nullptr);

  auto state = start_up();
  if (!state) fatal(state.error());
  HttpBridge bridge(**state, port, desktop_opener());
  if (auto r = bridge.start(); !r) fatal(r.error());
  std::cout << "Veldra is serving the interface at " << bridge.address() << std::endl;

  char byte = 0;
  while (read(stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // Scans and exports stop at their next page. Work that cannot stop so soon (one huge page)
  // is not waited for: everything is written to temporary names and committed by SQLite, so
  // leaving mid-way loses only that work, and start-up clears what it left behind.
  (*state)->work->cancel_all();
  std::thread([] {
    std::this_thread::sleep_for(kStopGrace);
    std::cerr << "Veldra stopped without waiting for work still running." << std::endl;
    std::_Exit(0);
  }).detach();
  bridge.stop();
  return 0;
}

}  // namespace veldra::shell
