// A process killed part way through a scan or an export must leave a database that holds
// together, no "complete" document without a whole clean copy, and nothing a restart keeps.
// Each case freezes the process (SIGSTOP) once its work is visibly under way, confirms that it
// still is, and only then kills it, so the kill lands inside the work and never after it.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <thread>

#include "context/startup.h"
#include "document/pdf_pages.h"
#include "support/test_support.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::run_veldra;
using veldra::testing::TempDir;

// Enough pages that reading, scanning and checking each take a while on a slow machine.
constexpr int kPages = 100;

std::string contract_pdf() {
  std::vector<testing::PageSpec> pages;
  for (int i = 0; i < kPages; ++i) {
    std::string content = "BT /F1 11 Tf 72 740 Td 14 TL (Page " + std::to_string(i) +
                          ": agreement with Maria Silva, maria.silva@example.com) Tj T* "
                          "(Phone 555-123-4567, SSN 123-45-6789, 12 Main Street) Tj T* ";
    for (int line = 0; line < 30; ++line) {
      content += "(The parties agree to the terms set out in the schedule below.) Tj T* ";
    }
    pages.push_back({content + "ET"});
  }
  return testing::make_pdf(pages);
}

// The rows of a query against the data directory's database, each column as text ("" for
// NULL). A fresh connection each time: the killed process may have left a write-ahead log that
// opening replays.
using Rows = std::vector<std::vector<std::string>>;
Rows query(const fs::path& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  Rows rows;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db_path << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 10'000);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = sqlite3_column_text(stmt, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::string scalar(const fs::path& db_path, const std::string& sql) {
  const Rows rows = query(db_path, sql);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// Pages of a PDF that opens without any repair; none when it does not.
std::optional<std::size_t> strict_page_count(const fs::path& pdf) {
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.setAttemptRecovery(false);
    q.processFile(pdf.c_str());
    if (q.anyWarnings()) return std::nullopt;
    return QPDFPageDocumentHelper(q).getAllPages().size();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Names starting with "." in model/ and in clean/<id>/: work a process began and has not
// finished.
std::vector<fs::path> unfinished_work(const fs::path& data) {
  std::vector<fs::path> found;
  auto collect = [&found](const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().starts_with(".")) found.push_back(it->path());
    }
  };
  collect(data / "model");
  std::error_code ec;
  for (fs::directory_iterator it(data / "clean", ec), end; !ec && it != end; it.increment(ec)) {
    collect(it->path());
  }
  return found;
}

bool poll(const std::function<bool()>& done) {
  // A bound for a hung process, not a measure of speed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct KillPoint {
  const char* name;
  const char* command;
  // The document has been scanned, approved and exported once before the command runs.
  bool exported_before;
  // The kill leaves files of unfinished work behind.
  bool leaves_files;
  // The command's work is under way and not yet done.
  std::function<bool(const fs::path& data, const std::string& id)> under_way;
};

void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.name; }

bool has_unfinished_model(const fs::path& data, const std::string& id) {
  for (const fs::path& p : unfinished_work(data)) {
    if (p.parent_path().filename() == "model" &&
        p.filename().string().starts_with("." + id + ".part")) {
      std::error_code ec;
      if (!fs::is_empty(p, ec) && !ec) return true;
    }
  }
  return false;
}

bool storing_findings(const fs::path& data, const std::string& id) {
  const fs::path db = data / "veldra.db";
  return scalar(db, "SELECT status FROM documents WHERE id = '" + id + "'") == "processing" &&
         scalar(db, "SELECT count(*) FROM document_pages WHERE document_id = '" + id + "'") != "0";
}

bool writing_copy(const fs::path& data, const std::string& id) {
  for (const fs::path& p : unfinished_work(data)) {
    if (p.parent_path().filename() == id) return true;
  }
  return false;
}

const KillPoint kKillPoints[] = {
    {"scan, reading the pages", "scan_document", false, true, has_unfinished_model},
    {"scan, storing findings", "scan_document", false, false, storing_findings},
    {"export, checking the copy", "export_clean", true, true, writing_copy},
};

nlohmann::json invoke(const fs::path& xdg, const std::string& command, const nlohmann::json& args) {
  auto r = run_veldra({"invoke", command, args.dump()}, xdg);
  EXPECT_EQ(r.status, 0) << command << ": " << r.err;
  return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
}

// What any interrupted process must leave: a consistent database, rows only of documents that
// exist, and every "complete" document's recorded copy whole.
void expect_nothing_broken(const fs::path& data, const std::string& when) {
  const fs::path db = data / "veldra.db";
  EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok") << when;
  EXPECT_TRUE(query(db, "PRAGMA foreign_key_check").empty()) << when;
  for (const auto& row :
       query(db, "SELECT id, clean_path, page_count FROM documents WHERE status = 'complete'")) {
    EXPECT_EQ(strict_page_count(row[1]), std::stoul(row[2]))
        << when << ": the clean copy of " << row[0] << " at " << row[1] << " is not whole";
  }
}

class KilledMidway : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledMidway, LeavesNothingBrokenAndARestartCleansUp) {
  const KillPoint& point = GetParam();
  TempDir xdg, src;
  const fs::path data = xdg.path() / kAppIdentifier;
  const fs::path pdf = src.path() / "contract.pdf";
  testing::write_all(pdf, contract_pdf());
  const std::string id =
      invoke(xdg.path(), "upload_document", {{"filePath", pdf.string()}, {"pageCount", kPages}})
          .get<std::string>();
  if (point.exported_before) {
    invoke(xdg.path(), "scan_document", {{"id", id}});
    invoke(xdg.path(), "bulk_approve", {{"documentId", id}});
    invoke(xdg.path(), "export_clean", {{"id", id}});
  }
  const std::string before = scalar(data / "veldra.db", "SELECT clean_path FROM documents");

  // The process is frozen where it was seen at work, so the kill cannot miss the work by
  // finishing first; a process that finished between the look and the freeze is run again.
  bool killed_midway = false;
  for (int attempt = 0; attempt < 3 && !killed_midway; ++attempt) {
    const pid_t pid = testing::spawn_veldra(
        {"invoke", point.command, nlohmann::json{{"id", id}}.dump()}, xdg.path());
    int status = 0;
    bool exited = false;
    poll([&] {
      exited = waitpid(pid, &status, WNOHANG) == pid;
      return exited || point.under_way(data, id);
    });
    if (exited) continue;
    kill(pid, SIGSTOP);
    killed_midway = point.under_way(data, id);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << point.name;
  }
  ASSERT_TRUE(killed_midway) << point.name << ": never seen at work";

  expect_nothing_broken(data, "after the kill");
  EXPECT_EQ(scalar(data / "veldra.db", "SELECT clean_path FROM documents"), before)
      << "the killed export replaced the recorded copy";

  // Work left unfinished by a dead process is removed at the next start-up: its name tells
  // which process wrote it.
  const std::vector<fs::path> leftovers = unfinished_work(data);
  EXPECT_EQ(leftovers.empty(), !point.leaves_files);
  invoke(xdg.path(), "get_history", {{"offset", 0}, {"limit", 10}});
  for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p << " survived a restart";

  // The document can be worked on again, and doing so neither duplicates nor loses anything.
  invoke(xdg.path(), "scan_document", {{"id", id}});
  invoke(xdg.path(), "bulk_approve", {{"documentId", id}});
  invoke(xdg.path(), "export_clean", {{"id", id}});
  const fs::path db = data / "veldra.db";
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM document_pages"), std::to_string(kPages));
  EXPECT_TRUE(query(db,
                    "SELECT page, start_offset FROM redactions GROUP BY document_id, page, "
                    "start_offset, end_offset HAVING count(*) > 1")
                  .empty())
      << "findings stored twice";
  EXPECT_EQ(scalar(db, "SELECT status FROM documents"), "complete");
  expect_nothing_broken(data, "after the work was done again");
  EXPECT_TRUE(unfinished_work(data).empty());
}

INSTANTIATE_TEST_SUITE_P(KillNine, KilledMidway, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace veldra
