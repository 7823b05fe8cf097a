#pragma once
// A started application on a temporary data directory for benchmarks of whole commands.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "context/startup.h"

namespace veldra::bench {

// Runs `body` with a started application and a dispatcher on a temporary data directory,
// removed afterwards.
template <class Body>
void with_scratch_app(benchmark::State& state, const Body& body) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "veldra-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path home = tmpl;
  {
    auto app = veldra::start_up_in(home / "data");
    if (!app) {
      state.SkipWithError(app.error().c_str());
      std::filesystem::remove_all(home);
      return;
    }
    veldra::commands::AppHandle handle;
    handle.emit = [](std::string_view, const veldra::commands::OJson&) {};
    veldra::commands::Dispatcher dispatcher(**app, handle, 1, 1);
    body(**app, dispatcher);
  }
  std::filesystem::remove_all(home);
}

}  // namespace veldra::bench
