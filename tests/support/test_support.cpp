/*
 * Supports the C++ tests with temporary folders, a private Tesseract data folder, an in-process
 * application whose emitted events are recorded, and ways of running the built veldra binary.
 * TempDir underlies the others: TestApp starts its application state in one, and
 * OnlySpanishOcrData links a single language file into one. run_veldra and spawn_veldra share
 * VeldraCommand, which builds the argument and environment vectors with XDG_DATA_HOME pointing at
 * the caller's folder. run_veldra feeds stdin and collects both output streams on threads, then
 * reaps the child; spawn_veldra leaves reaping to the caller.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "context/startup.h"

// The process environment, copied into each child's environment.
extern char** environ;

namespace veldra::testing {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; failure throws,
// so a TempDir always has a real folder.
TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "veldra-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added back before removal so folders a test made unreadable or
  // unwritable can still be deleted; errors go to ec so the destructor never throws.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Links only spa.traineddata from the installed data folder, or from the fixed default path when
// TESSDATA_PREFIX is unset, and points TESSDATA_PREFIX at the private folder.
OnlySpanishOcrData::OnlySpanishOcrData() {
  const char* installed = std::getenv("TESSDATA_PREFIX");
  if (installed) saved_ = installed;
  const fs::path data = installed ? fs::path(installed) : "/usr/share/tesseract-ocr/5/tessdata";
  fs::create_symlink(data / "spa.traineddata", dir_.path() / "spa.traineddata");
  setenv("TESSDATA_PREFIX", dir_.path().c_str(), 1);
}

OnlySpanishOcrData::~OnlySpanishOcrData() {
  // Restores the earlier value, or removes the variable if there was none.
  saved_ ? setenv("TESSDATA_PREFIX", saved_->c_str(), 1) : unsetenv("TESSDATA_PREFIX");
}

TestApp::TestApp() {
  auto state = start_up_in(home_.path() / kAppIdentifier);
  if (!state) throw std::runtime_error(state.error());
  state_ = std::move(*state);
  commands::AppHandle app;
  // Emits may arrive while events() is being read, so both take mu_.
  app.emit = [this](std::string_view event, const commands::OJson& payload) {
    std::lock_guard lock(mu_);
    events_.emplace_back(std::string(event), payload);
  };
  dispatcher_ = std::make_unique<commands::Dispatcher>(*state_, app, 4, 2);
}

// Stops the dispatcher first, while the state and event list it uses still exist.
TestApp::~TestApp() { dispatcher_.reset(); }

commands::Result TestApp::call(const std::string& name, const std::string& json_args) {
  return dispatcher_->call(name, commands::Json::parse(json_args));
}

// Returns a copy taken under the lock.
std::vector<std::pair<std::string, commands::OJson>> TestApp::events() {
  std::lock_guard lock(mu_);
  return events_;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_all(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

// Reads until end of file or a read error, then closes the descriptor.
std::string drain(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

// The binary's argument and environment vectors, with XDG_DATA_HOME pointing at `xdg`.
struct VeldraCommand {
  // The char* vectors are filled only after the string vectors are complete, so the pointers they
  // hold stay valid.
  VeldraCommand(const std::vector<std::string>& args, const fs::path& xdg) {
    argv_s.push_back(VELDRA_BINARY);
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Any inherited XDG_DATA_HOME is dropped so the child sees only the one given.
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("XDG_DATA_HOME=")) continue;
      env_s.emplace_back(*e);
    }
    env_s.push_back("XDG_DATA_HOME=" + xdg.string());
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> argv_s, env_s;
  std::vector<char*> argv, envp;
};

}  // namespace

ProcessResult run_veldra(const std::vector<std::string>& args, const fs::path& xdg,
                         const std::string& input) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these descriptors out of the child; the dup2 actions give the child plain 0, 1
  // and 2 without that flag.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);

  VeldraCommand cmd(args, xdg);
  pid_t pid;
  int rc = posix_spawn(&pid, cmd.argv[0], &fa, nullptr, cmd.argv.data(), cmd.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent closes the child's ends so its reads reach end of file once the child has closed
  // its outputs.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) throw std::runtime_error("posix_spawn failed");

  // Writing stdin on its own thread while stdout and stderr are read on others keeps the child and
  // parent from both waiting on a full pipe.
  std::thread feeder([&] {
    const char* p = input.data();
    size_t left = input.size();
    while (left > 0) {
      ssize_t n = write(in_pipe[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    close(in_pipe[1]);
  });
  ProcessResult r;
  std::thread err_reader([&] { r.err = drain(err_pipe[0]); });
  r.out = drain(out_pipe[0]);
  err_reader.join();
  feeder.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports status -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

pid_t spawn_veldra(const std::vector<std::string>& args, const fs::path& xdg, int* out) {
  int out_pipe[2] = {-1, -1};
  if (out && pipe2(out_pipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd : {0, 1, 2}) {
    if (fd == 1 && out) {
      posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    } else {
      // Streams not captured are opened on /dev/null: read-only for stdin, write-only for the
      // outputs.
      posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  VeldraCommand cmd(args, xdg);
  pid_t pid;
  const int rc = posix_spawn(&pid, cmd.argv[0], &fa, nullptr, cmd.argv.data(), cmd.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (out) {
    // The write end is closed here so the caller's reads end when the child exits.
    close(out_pipe[1]);
    *out = out_pipe[0];
  }
  if (rc != 0) throw std::runtime_error("posix_spawn failed");
  return pid;
}

}  // namespace veldra::testing
