/*
 * Tests the start-up path: resolve_data_dir picks the data directory from the environment, and
 * start_up_in opens or creates the database in a given directory. It also checks that start_up_in
 * removes files named after no document and stale partial outputs, and that it reports fatal
 * errors with fixed message prefixes. Tests that start twice in one directory let the first
 * state's scope end before the second start opens the same database.
 */
#include "context/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/test_support.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::TempDir;

// An absolute XDG_DATA_HOME wins; a relative one is ignored in favour of HOME/.local/share; with
// neither set there is no directory.
TEST(Startup, DataDirFollowsXdgThenHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied because setenv may invalidate the pointers getenv returned; they are
  // restored at the end so later tests in the process see the original environment.
  std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";

  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(*resolve_data_dir(), fs::path("/srv/data") / kAppIdentifier);
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(*resolve_data_dir(), fs::path("/home/u/.local/share") / kAppIdentifier);
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(resolve_data_dir().has_value());

  old_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

TEST(Startup, FirstStartCreatesTheDatabaseAndASecondKeepsRows) {
  TempDir home;
  // The directory and its missing parent are both created by start-up.
  const fs::path dir = home.path() / "nested" / "veldra";
  {
    // This state is destroyed at the closing brace, before the second start opens the same
    // directory.
    auto state = start_up_in(dir);
    ASSERT_TRUE(state.has_value()) << state.error();
    ASSERT_TRUE((*state)->db.insert_document("d", "a.pdf", "pdf", "h", 0, "/p"));
    EXPECT_FALSE((*state)->llm_state->is_model_loaded());
  }
  EXPECT_TRUE(fs::exists(dir / "veldra.db"));
  // No documents folder is made at start-up; it appears only with the first stored upload.
  EXPECT_FALSE(fs::exists(dir / "documents"));
  auto again = start_up_in(dir);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE((*again)->db.get_document("d")->has_value());
}

TEST(Startup, FilesOfNoDocumentAreRemoved) {
  TempDir home;
  const fs::path dir = home.path() / "veldra";
  {
    auto state = start_up_in(dir);
    ASSERT_TRUE(state.has_value()) << state.error();
    ASSERT_TRUE((*state)->db.insert_document("kept", "a.pdf", "pdf", "h", 0, "/p"));
  }
  using veldra::testing::write_all;
  // Files count as a document's by name: text/<id>_<n>.txt, model/<id> and clean/<id>; "gone" has
  // no row, so its files are orphans, while "kept" has one.
  for (const char* folder : {"text", "model", "clean"}) fs::create_directories(dir / folder);
  const std::vector<fs::path> orphans = {dir / "text" / "gone_0.txt", dir / "text" / "gone_12.txt",
                                         dir / "model" / "gone", dir / "clean" / "gone"};
  const std::vector<fs::path> kept = {dir / "text" / "kept_0.txt", dir / "model" / "kept" / "0.bin",
                                      dir / "clean" / "kept" / "a_redacted.pdf",
                                      // Not named after a document: not ours to judge.
                                      dir / "text" / "readme.md", dir / "clean" / "a_redacted.pdf"};
  write_all(orphans[0], "Maria Silva");
  write_all(orphans[1], "Maria Silva");
  fs::create_directories(orphans[2]);
  write_all(orphans[2] / "0.bin", "page");
  fs::create_directories(orphans[3]);
  write_all(orphans[3] / "b_redacted.pdf", "clean");
  for (const fs::path& p : kept) {
    fs::create_directories(p.parent_path());
    write_all(p, "x");
  }

  // What a process killed mid-way left: unfinished page models and clean copies of a process
  // that has ended go at once; those of a live one (this test's) stay until they are old; those
  // whose name does not tell the process go when old.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended) + "-x", live = std::to_string(getpid()) + "-y";
  // The partial outputs cover every rule: numbered without a pid, one old and one young; one of
  // the ended process; one of this live process; and one naming this process too but made two
  // hours old, so age alone removes it.
  const fs::path old_part = dir / "model" / ".kept.part-1",
                 young_part = dir / "model" / ".kept.part-2",
                 dead_part = dir / "model" / (".kept.part-" + dead),
                 live_part = dir / "model" / (".kept.part-" + live),
                 old_live_part = dir / "model" / (".kept.part-" + live + "z");
  const fs::path old_copy = dir / "clean" / "kept" / ".export-1.part",
                 young_copy = dir / "clean" / "kept" / ".export-2.part",
                 dead_copy = dir / "clean" / "kept" / (".export-" + dead + ".part"),
                 live_copy = dir / "clean" / "kept" / (".export-" + live + ".part");
  for (const fs::path& p : {old_part, young_part, dead_part, live_part, old_live_part}) {
    fs::create_directories(p);
    write_all(p / "0.json", "Maria Silva");
  }
  for (const fs::path& p : {old_copy, young_copy, dead_copy, live_copy}) write_all(p, "half a PDF");
  // Only the three paths given this time count as old; every other partial output was written just
  // now.
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::last_write_time(old_part, two_hours_ago);
  fs::last_write_time(old_copy, two_hours_ago);
  fs::last_write_time(old_live_part, two_hours_ago);

  auto again = start_up_in(dir);
  ASSERT_TRUE(again.has_value()) << again.error();
  for (const fs::path& p : orphans) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  for (const fs::path& p : {old_part, old_copy, dead_part, dead_copy, old_live_part}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
  for (const fs::path& p : {young_part, young_copy, live_part, live_copy}) {
    EXPECT_TRUE(fs::exists(p)) << p;
  }
}

// The second case makes the database path a directory, so the directory step succeeds and the
// database step fails.
TEST(Startup, FatalMessages) {
  // A path through a regular file fails even for root, who ignores permission bits.
  TempDir home;
  veldra::testing::write_all(home.path() / "file", "x");
  auto blocked = start_up_in(home.path() / "file" / "veldra");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_TRUE(blocked.error().starts_with("Failed to create app data directory"))
      << blocked.error();

  fs::create_directories(home.path() / "db-is-dir" / "veldra.db");
  auto bad_db = start_up_in(home.path() / "db-is-dir");
  ASSERT_FALSE(bad_db.has_value());
  EXPECT_TRUE(bad_db.error().starts_with("Failed to initialize database")) << bad_db.error();
}

}  // namespace
}  // namespace veldra
