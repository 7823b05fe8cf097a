#pragma once
// Helpers shared by the C++ tests: a temporary data directory with a started AppState, a
// dispatcher that records events, and running the real binary.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/dispatcher.h"
#include "context/app_state.h"

namespace veldra::testing {

// A fresh folder under the system temp dir, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// While it lives, Tesseract (here and in the binaries the tests start) finds the Spanish
// language data and no other: a page read with a list that starts with "spa" is read, one
// whose list holds no "spa" fails to load, which shows which languages a reading asked for.
class OnlySpanishOcrData {
 public:
  OnlySpanishOcrData();
  ~OnlySpanishOcrData();

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};

// A started application in a temporary XDG_DATA_HOME, with a dispatcher whose events are
// recorded.
class TestApp {
 public:
  TestApp();
  ~TestApp();

  AppState& state() { return *state_; }
  const std::filesystem::path& data_dir() const { return state_->app_data_dir; }
  const std::filesystem::path& xdg_home() const { return home_.path(); }
  commands::Dispatcher& dispatcher() { return *dispatcher_; }

  // Runs a command synchronously; args given as JSON text.
  commands::Result call(const std::string& name, const std::string& json_args = "{}");

  std::vector<std::pair<std::string, commands::OJson>> events();

 private:
  TempDir home_;
  std::unique_ptr<AppState> state_;
  std::mutex mu_;
  std::vector<std::pair<std::string, commands::OJson>> events_;
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built veldra binary with `args`, feeding `input` on stdin, with XDG_DATA_HOME set.
ProcessResult run_veldra(const std::vector<std::string>& args, const std::filesystem::path& xdg,
                         const std::string& input = "");

// Starts the built veldra binary like run_veldra, without waiting for it: its standard streams
// are /dev/null, except its output when `out` is given, which then receives the reading end of
// a pipe (the caller closes it). The caller reaps the process.
pid_t spawn_veldra(const std::vector<std::string>& args, const std::filesystem::path& xdg,
                   int* out = nullptr);

std::string read_all(const std::filesystem::path& p);
void write_all(const std::filesystem::path& p, const std::string& bytes);

}  // namespace veldra::testing
