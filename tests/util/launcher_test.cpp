/*
 * Tests the program launcher by putting a shell script in place of the real opener; the script
 * writes a report of how it was started. The first test checks that the path arrives as a single
 * argument with no shell expansion, that standard streams point to /dev/null, and that the child
 * leads its own session. The second test checks the error text when the program cannot be found.
 */
#include "util/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace veldra::util {
namespace {

namespace fs = std::filesystem;

// Waits (without asserting on time) for the launcher stand-in to finish its report.
std::string wait_for(const fs::path& done, const fs::path& report) {
  // Polls up to 1000 times at 10 ms, about ten seconds, then reads the report whether or not it
  // finished; done is created only after the report is written.
  for (int i = 0; i < 1000 && !fs::exists(done); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testing::read_all(report);
}

TEST(Launcher, PassesThePathAsOneArgumentWithNoShellAndNoStandardStreams) {
  testing::TempDir dir;
  const fs::path report = dir.path() / "report";
  const fs::path done = dir.path() / "done";
  const fs::path script = dir.path() / "fake-open";
  testing::write_all(script,
                     "#!/bin/sh\n"
                     "out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
                     "{ echo \"argc=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done;\n"
                     "  echo \"stdin=$(readlink /proc/self/fd/0)\";\n"
                     "  echo \"stdout=$out stderr=$err\";\n"
                     "  echo \"sid=$(ps -o sid= -p $$ | tr -d ' ') pid=$$\"; } > '" +
                         report.string() + "'\ntouch '" + done.string() + "'\n");
  // Without execute permission the launcher could not run the script.
  fs::permissions(script, fs::perms::owner_all);
  const fs::path marker = dir.path() / "injected";
  // The path is full of shell syntax, so any shell that parsed it would create the marker file.
  const std::string path =
      "/tmp/a file; touch " + marker.string() + " $(touch " + marker.string() + ").pdf";

  auto r = open_with_program(script.string(), path);
  ASSERT_TRUE(r.has_value()) << r.error();
  const std::string out = wait_for(done, report);
  EXPECT_NE(out.find("argc=1\narg=" + path + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stdin=/dev/null\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stdout=/dev/null stderr=/dev/null\n"), std::string::npos) << out;
  // Its own session: the session id is its own process id.
  auto sid = out.find("sid=");
  auto pid = out.find(" pid=");
  ASSERT_NE(sid, std::string::npos);
  // Offset 4 skips "sid=" and offset 5 skips " pid="; the two extracted numbers must be equal.
  EXPECT_EQ(out.substr(sid + 4, pid - sid - 4), out.substr(pid + 5, out.find('\n', pid) - pid - 5));
  EXPECT_FALSE(fs::exists(marker));
}

TEST(Launcher, ReportsAProgramThatCannotBeStarted) {
  auto r = open_with_program("veldra-no-such-launcher", "/tmp/x.pdf");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
  EXPECT_STREQ(kDesktopLauncher, "xdg-open");
}

}  // namespace
}  // namespace veldra::util
