#include "util/launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "util/files.h"

extern char** environ;

namespace veldra::util {
namespace {

// Owns posix_spawn's attribute and file-action objects for one start.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::expected<void, std::string> open_with_program(const std::string& program,
                                                   const std::string& path) {
  SpawnSetup s;
  // A new session keeps the launcher (and what it opens) alive and out of our terminal's
  // job control; the default signal mask and dispositions undo anything our threads set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setflags(&s.attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                             nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ);
  if (rc != 0) return std::unexpected(os_error_text(rc));
  // Reap the launcher when it ends so it never lingers as a zombie; nobody waits for it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::expected<void, std::string> open_with_desktop(const std::string& path) {
  return open_with_program(kDesktopLauncher, path);
}

}  // namespace veldra::util
