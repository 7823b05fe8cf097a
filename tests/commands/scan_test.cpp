/*
 * Exercises scan_document_text end to end. The command takes a document id and its page texts, and
 * for each page stores the raw and cleaned text in document_pages and in a text file under the
 * data directory. It also writes one redaction and one separate entity row per finding, emits one
 * scan-progress event per page, and at the end moves the document to "review" with its counts and
 * an audit entry. Other tests cover refusals before anything is stored, file system and database
 * failures partway through, rescans that keep review decisions, and a running scan stopped from
 * another thread. The helpers count rows and read the audit log with direct SQLite queries.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context/startup.h"
#include "support/test_support.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;
using veldra::testing::read_all;
using veldra::testing::TestApp;

// Counts a table's rows with a direct query. n stays 0 if no row comes back, and a failing
// connection call is recorded as a test failure. The table name is pasted into the SQL, so callers
// pass only literal names.
std::size_t row_count(storage::Database& db, const char* table) {
  std::size_t n = 0;
  auto r = db.with_conn([&](sqlite3* c) -> storage::DbResult<void> {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) n = static_cast<std::size_t>(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    return {};
  });
  EXPECT_TRUE(r.has_value());
  return n;
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db().insert_document("doc", "c.pdf", "pdf", "hash", 0, "/x/doc.enc").has_value());
  }
  storage::Database& db() { return app_.state().db; }

  Result scan(const std::string& id, const std::vector<std::string>& pages) {
    return app_.call("scan_document_text", Json{{"id", id}, {"pages", pages}}.dump());
  }
  std::size_t count(const char* table) { return row_count(db(), table); }
  // Returns one "action: details" string per audit row, in insertion order.
  std::vector<std::string> audit_details() {
    std::vector<std::string> out;
    (void)db().with_conn([&](sqlite3* c) -> storage::DbResult<void> {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(c, "SELECT action || ': ' || details FROM audit_log ORDER BY id", -1, &s,
                         nullptr);
      while (sqlite3_step(s) == SQLITE_ROW) {
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      }
      sqlite3_finalize(s);
      return {};
    });
    return out;
  }
  storage::DocumentRow document() { return db().get_document("doc").value().value(); }
  // Defined further down, after the tests that do not need a second thread.
  std::thread long_scan(std::optional<Result>& result);

  TestApp app_;
};

TEST_F(ScanTest, OnePhoneNumberIsStoredTwiceWithCleanedTextAndOneEvent) {
  auto r = scan("doc", {"Call 555-123-4567 now"});
  ASSERT_TRUE(r.has_value()) << r.error();
  // The reply is the number of findings stored.
  EXPECT_EQ(*r, 1);

  auto pages = db().get_document_pages("doc").value();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].raw_text, "Call 555-123-4567 now");
  EXPECT_EQ(pages[0].cleaned_text, "Call [REDACTED PHONE] now");
  // The page file "<id>_<page>.txt" holds the raw text, not the cleaned one.
  EXPECT_EQ(read_all(app_.data_dir() / "text" / "doc_0.txt"), "Call 555-123-4567 now");

  auto redactions = db().get_redactions("doc").value();
  ASSERT_EQ(redactions.size(), 1u);
  const auto& x = redactions[0];
  EXPECT_EQ(x.status, "pending");
  EXPECT_EQ(x.category, "PhoneNumber");
  EXPECT_EQ(x.original_text, "555-123-4567");
  EXPECT_EQ(x.replacement, "[REDACTED PHONE]");
  EXPECT_EQ(x.detection_layer, "regex");
  // Pattern matches carry the "regex" layer with confidence 0.95.
  EXPECT_DOUBLE_EQ(x.confidence, 0.95);
  // "Call " is 5 bytes and the number is 12, so the match spans 5 to 17 with an exclusive end.
  EXPECT_EQ(std::make_pair(x.start_offset, x.end_offset), std::make_pair(5, 17));

  auto entities = db().get_entities_by_document("doc").value();
  ASSERT_EQ(entities.size(), 1u);
  // The entity is its own row with its own id, not the redaction's.
  EXPECT_NE(entities[0].id, x.id);
  EXPECT_EQ(entities[0].normalized_text, "555-123-4567");
  EXPECT_EQ(std::make_pair(entities[0].start_offset, entities[0].end_offset),
            std::make_pair(5, 17));

  auto events = app_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "scan-progress");
  // One event per page, and the payload's keys stay in the order they were inserted.
  EXPECT_EQ(
      events[0].second.dump(),
      R"({"documentId":"doc","page":0,"totalPages":1,"llmActive":false,"phase":"heuristic"})");

  auto doc = document();
  EXPECT_EQ(doc.status, "review");
  EXPECT_EQ(doc.pii_count, 1);
  EXPECT_EQ(doc.page_count, 1);
  EXPECT_EQ(audit_details().back(), "scan_complete: Found 1 PII entities across 1 pages");
}

// The scan lends the names of a document's earlier pages to its later ones: a surname
// standing alone on page 3 is stored as a finding because page 1 named the person in full.
TEST_F(ScanTest, ASurnameAloneIsFoundOnALaterPageOfItsFullName) {
  // Page 1 holds nothing to find, so exactly two findings are expected.
  auto r = scan("doc", {"Signed by Laura M. Bennett, Manager.", "Schedule B",
                        "Bennett shall keep the records."});
  ASSERT_TRUE(r.has_value()) << r.error();
  std::vector<std::pair<int, std::string>> found;
  const auto redactions = db().get_redactions("doc").value();
  for (const auto& x : redactions) {
    found.emplace_back(x.page, x.original_text);
  }
  // Sorted so that the comparison depends only on page and text.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::pair<int, std::string>>{{0, "Laura M. Bennett"}, {2, "Bennett"}}));
}

TEST_F(ScanTest, PagesAreScannedInOrderWithTheirOwnOffsetsAndCleanedTexts) {
  const std::vector<std::string> pages = {
      "Nada aqui.", "Contato: José Silva, Diretor; e-mail jose@silva.com.br ou 555.123.4567",
      "Endereço: Rua Augusta, 1500, sala 3 . Fim"};
  auto r = scan("doc", pages);
  ASSERT_TRUE(r.has_value()) << r.error();
  // Four findings: the name, the address and the phone number on page 1, and the street address on
  // page 2.
  EXPECT_EQ(*r, 4);

  auto stored = db().get_document_pages("doc").value();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].cleaned_text, "Nada aqui.");
  EXPECT_EQ(stored[1].cleaned_text,
            "Contato: [REDACTED NAME], Diretor; e-mail [REDACTED EMAIL] ou [REDACTED PHONE]");
  // The address match "Rua Augusta, 1500, sala 3 " takes its trailing blank with it, so "sala 3 .
  // Fim" becomes "[REDACTED ADDRESS]. Fim".
  EXPECT_EQ(stored[2].cleaned_text, "Endereço: [REDACTED ADDRESS]. Fim");

  auto redactions = db().get_redactions("doc").value();
  ASSERT_EQ(redactions.size(), 4u);
  for (const auto& x : redactions) {
    // substr counts bytes, so offsets are byte positions within each page's own UTF-8 text; this
    // matters after "José" and "Endereço".
    EXPECT_EQ(pages[x.page].substr(x.start_offset, x.end_offset - x.start_offset), x.original_text);
  }
  // An address match can end in blanks: the entity's normalized text drops them.
  auto entities = db().get_entities_by_document("doc").value();
  // The street address is the last finding, since it is on the last page.
  ASSERT_EQ(entities.back().original_text, "Rua Augusta, 1500, sala 3 ");
  EXPECT_EQ(entities.back().normalized_text, "Rua Augusta, 1500, sala 3");

  auto events = app_.events();
  ASSERT_EQ(events.size(), 3u);
  // Events arrive in page order, each giving its page index and the page total.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].first, "scan-progress");
    EXPECT_EQ(events[i].second["page"], i);
    EXPECT_EQ(events[i].second["totalPages"], 3);
  }
  EXPECT_EQ(document().page_count, 3);
  EXPECT_EQ(document().pii_count, 4);
}

TEST_F(ScanTest, EmptyDocumentAndRescans) {
  // An empty page list still succeeds. It creates the text folder, moves the document to "review"
  // with zero counts and emits no event.
  auto r = scan("doc", {});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, 0);
  EXPECT_TRUE(fs::is_directory(app_.data_dir() / "text"));
  EXPECT_EQ(document().status, "review");
  EXPECT_EQ(document().pii_count, 0);
  EXPECT_EQ(document().page_count, 0);
  EXPECT_EQ(audit_details().back(), "scan_complete: Found 0 PII entities across 0 pages");
  EXPECT_TRUE(app_.events().empty());

  // A second scan replaces the pages and the pending findings: nothing is stored twice.
  ASSERT_TRUE(scan("doc", {"Call 555-123-4567 now"}).has_value());
  ASSERT_TRUE(scan("doc", {"Call 555-123-4567 now"}).has_value());
  // Each table holds one row after the second scan, not two.
  EXPECT_EQ(count("document_pages"), 1u);
  EXPECT_EQ(count("redactions"), 1u);
  EXPECT_EQ(count("entities"), 1u);
  EXPECT_EQ(document().pii_count, 1);
}

TEST_F(ScanTest, IdsThatAreNotOneFileNameStoreNothing) {
  // Ids that are not a single plain file name are refused before the text folder is made or any
  // row is written, and this happens even before the document lookup, since none of these ids has
  // a document.
  for (const char* id : {"..", ".", "a/b", "../escape"}) {
    auto r = scan(id, {"Call 555-123-4567 now"});
    ASSERT_FALSE(r.has_value()) << id;
    EXPECT_TRUE(r.error().starts_with("Failed to write text: ")) << r.error();
  }
  EXPECT_FALSE(fs::exists(app_.data_dir() / "text"));
  EXPECT_EQ(count("document_pages"), 0u);
  EXPECT_EQ(count("redactions"), 0u);
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(ScanTest, AnIdWithoutADocumentStoresNothing) {
  // A well-formed id with no document row is refused before the text folder is created.
  auto r = scan("0b5a5c1e-0000-4000-8000-000000000000", {"Call 555-123-4567 now"});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Document not found");
  EXPECT_FALSE(fs::exists(app_.data_dir() / "text"));
  EXPECT_EQ(count("document_pages"), 0u);
  EXPECT_EQ(count("redactions"), 0u);
  EXPECT_EQ(count("entities"), 0u);
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(ScanTest, FileSystemFailures) {
  // "text" is a file: the folder cannot be made.
  veldra::testing::write_all(app_.data_dir() / "text", "");
  auto r = scan("doc", {"x"});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Failed to create text dir: ")) << r.error();
  // Removing the file lets the next step create the folder path itself.
  fs::remove(app_.data_dir() / "text");

  // The page file's name is taken by a folder.
  fs::create_directories(app_.data_dir() / "text" / "doc_1.txt");
  // Page 0 is written before page 1's file fails.
  r = scan("doc", {"first page", "second page"});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Failed to write text: ")) << r.error();
  EXPECT_EQ(count("document_pages"), 1u);  // the first page stays stored
  // A scan that fails partway leaves the document in "processing", not "review".
  EXPECT_EQ(document().status, "processing");
}

TEST(ScanFailures, DatabaseFailuresStopThePageWithoutHalfWrittenRows) {
  struct Case {
    const char* table;
    const char* error;
  };
  for (const Case& c : {Case{"entities", "Failed to store entity: disk full"},
                        Case{"redactions", "Failed to store redaction: disk full"}}) {
    TestApp app;
    storage::Database& db = app.state().db;
    ASSERT_TRUE(db.insert_document("doc", "c.pdf", "pdf", "hash", 0, "/x/doc.enc").has_value());
    // A BEFORE INSERT trigger makes every insert into that table abort with the given message.
    ASSERT_TRUE(db.with_conn([&](sqlite3* conn) {
                    // Writes to the table fail; reading and clearing it still work.
                    return storage::Database::exec_batch(
                        conn, (std::string("CREATE TRIGGER fail BEFORE INSERT ON ") + c.table +
                               " BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                  .c_str());
                  }).has_value());
    // Page 0 has no findings and stores cleanly; the phone number on page 1 hits the failing
    // table.
    auto r = app.call("scan_document_text",
                      R"({"id":"doc","pages":["nothing here","Call 555-123-4567 now"]})");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    // Page 0 stays stored; page 1 left no page row and no redaction behind.
    auto pages = db.get_document_pages("doc").value();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].page_number, 0);
    if (std::string(c.table) == "entities") {
      // When the entity insert fails, the page's redaction row does not remain either.
      EXPECT_EQ(row_count(db, "redactions"), 0u);
    }
    auto doc = db.get_document("doc").value().value();
    EXPECT_EQ(doc.status, "processing");
    // Page count is only set when a scan completes, so it is still 0 here.
    EXPECT_EQ(doc.page_count, 0);
  }
}

TEST_F(ScanTest, AiSwitchedOnWithoutModelScansWithoutItAndMarksUse) {
  // The AI is switched on with no model loaded: the scan runs without it, and the events still say
  // "heuristic".
  app_.state().llm_state->enabled = true;
  ASSERT_TRUE(scan("doc", {"Call 555-123-4567 now"}).has_value());
  auto events = app_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second["llmActive"], false);
  EXPECT_EQ(events[0].second["phase"], "heuristic");
  // The AI's last-use time is stamped even though it did no work.
  EXPECT_GT(app_.state().llm_state->last_used_secs.load(), 0u);
}

TEST(ScanFrontDoor, InvokeStoresCleanedTextAndReportsProgress) {
  // A temporary XDG directory gives the launched program its own data folder.
  veldra::testing::TempDir xdg;
  fs::create_directories(xdg.path() / kAppIdentifier);
  {
    auto db = storage::Database::open(xdg.path() / kAppIdentifier / "veldra.db");
    ASSERT_TRUE(db.has_value()) << db.error();
    ASSERT_TRUE(db->insert_document("d1", "c.pdf", "pdf", "hash", 0, "/x/d1.enc").has_value());
  }
  // Runs the built program with "invoke": the reply goes to stdout, and each event goes to stderr
  // as one JSON line.
  auto r = veldra::testing::run_veldra(
      {"invoke", "scan_document_text", R"({"id":"d1","pages":["Call 555-123-4567 now"]})"},
      xdg.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err,
            R"({"event":"scan-progress","payload":{"documentId":"d1","page":0,"totalPages":1,)"
            R"("llmActive":false,"phase":"heuristic"}})"
            "\n");

  // Reopens the database to see what the separate process stored.
  auto db = storage::Database::open(xdg.path() / kAppIdentifier / "veldra.db");
  ASSERT_TRUE(db.has_value()) << db.error();
  auto pages = db->get_document_pages("d1").value();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].cleaned_text, "Call [REDACTED PHONE] now");
  auto redactions = db->get_redactions("d1").value();
  ASSERT_EQ(redactions.size(), 1u);
  EXPECT_EQ(redactions[0].status, "pending");
  auto entities = db->get_entities_by_document("d1").value();
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].start_offset, 5);
  EXPECT_EQ(entities[0].end_offset, 17);
}

}  // namespace
}  // namespace veldra::commands

namespace veldra::commands {
namespace {

// Scanning again replaces what is pending and keeps every decision, without doubles.
TEST_F(ScanTest, ScanningAgainKeepsDecisionsAndAddsNoDoubles) {
  const std::vector<std::string> pages = {"Call 555-123-4567 or mail ana@example.com today",
                                          "Fax 555-987-6543"};
  // Three findings: the phone number and the e-mail address on page 0, and the fax number on page
  // 1.
  ASSERT_TRUE(scan("doc", pages).has_value());
  auto first = db().get_redactions("doc").value();
  ASSERT_EQ(first.size(), 3u);
  // In listing order first[0] is the page 0 phone number and first[1] the e-mail address, so one
  // decision of each kind is kept.
  ASSERT_TRUE(
      db().update_redaction_status(first[0].id, storage::RedactionStatus::kApproved, std::nullopt));
  ASSERT_TRUE(
      db().update_redaction_status(first[1].id, storage::RedactionStatus::kRejected, std::nullopt));
  ASSERT_TRUE(app_.call("add_manual_redaction", Json{{"documentId", "doc"},
                                                     {"page", 1},
                                                     {"startOffset", 0},
                                                     {"endOffset", 3},
                                                     {"originalText", "Fax"},
                                                     {"replacement", "[X]"},
                                                     {"category", "PersonName"}}
                                                    .dump())
                  .has_value());

  auto again = scan("doc", pages);
  ASSERT_TRUE(again.has_value()) << again.error();
  // Four rows after the rescan: the two decided rows, the fax number found again as pending, and
  // the manual "Fax" mark, which is kept.
  EXPECT_EQ(*again, 4);
  const auto second = db().get_redactions("doc").value();
  ASSERT_EQ(second.size(), 4u);
  std::map<std::string, std::string> status;
  for (const auto& r : second) status[r.original_text] = r.status;
  EXPECT_EQ(status[first[0].original_text], "approved");
  EXPECT_EQ(status[first[1].original_text], "rejected");
  EXPECT_EQ(status["Fax"], "pending");
  // Entities do not double either: three from the scan plus the manual one.
  EXPECT_EQ(count("entities"), 4u);
}

// Starts a long scan of "doc" on another thread and returns once its first page is under way.
std::thread ScanTest::long_scan(std::optional<Result>& result) {
  // The thread holds this fixture and result by reference, so the caller must join it before
  // either goes away.
  std::thread scanning([this, &result] {
    // Enough pages that the scan is still running when the test acts.
    result = scan(
        "doc", std::vector<std::string>(20000, "Call 555-123-4567 or write to ana@example.com."));
  });
  // Polls the collected events until the first scan-progress event shows the scan is past its
  // checks.
  auto started = [&] {
    for (const auto& [name, _] : app_.events()) {
      if (name == "scan-progress") return true;
    }
    return false;
  };
  while (!started()) std::this_thread::yield();
  // The returned thread is joinable; destroying it without a join ends the program.
  return scanning;
}

TEST_F(ScanTest, DeletingADocumentMidScanLeavesNothingOfIt) {
  std::optional<Result> result;
  std::thread scanning = long_scan(result);
  // The delete runs while the other thread is still scanning.
  ASSERT_TRUE(app_.call("delete_document", R"({"id": "doc"})").has_value());
  scanning.join();

  ASSERT_FALSE(result->has_value());
  for (const char* table : {"document_pages", "redactions", "entities"}) {
    EXPECT_EQ(count(table), 0u) << table;
  }
  // The audit log keeps what happened to deleted documents, and nothing the stopped scan adds.
  EXPECT_EQ(audit_details(), std::vector<std::string>{});
  // The error_code form reports problems through ec rather than throwing.
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(app_.data_dir() / "text", ec)) << "page texts of a deleted document";
}

// The deletion stops the scan before it removes the document's row: a scan that stops in
// between still writes nothing about the document.
TEST_F(ScanTest, AScanStoppedForADeletionWritesNothingWhileTheRowStillStands) {
  const std::string status = document().status;
  std::optional<Result> result;
  std::thread scanning = long_scan(result);
  // Stops the scan as if the document were removed, but leaves its row in place.
  app_.state().work->cancel("doc", util::CancelBoard::Stop::kRemoved);
  scanning.join();

  ASSERT_FALSE(result->has_value());
  // The stopped scan reports the document as gone, writes no audit entry and leaves its status as
  // it was before.
  EXPECT_EQ(result->error(), "Document not found");
  EXPECT_EQ(audit_details(), std::vector<std::string>{});
  EXPECT_EQ(document().status, status);
}

TEST_F(ScanTest, ACancelledScanStopsAtItsNextPageAndStaysProcessing) {
  std::optional<Result> result;
  std::thread scanning = long_scan(result);
  // cancel_work replies true when there was running work to stop.
  auto cancelled = app_.call("cancel_work", R"({"id": "doc"})");
  scanning.join();

  ASSERT_TRUE(cancelled.has_value()) << cancelled.error();
  EXPECT_EQ(*cancelled, OJson(true));
  ASSERT_FALSE(result->has_value());
  EXPECT_EQ(result->error(), "Cancelled.");
  EXPECT_EQ(document().status, "processing");
  // The scan stopped before its last page, so fewer than 20000 pages are stored.
  EXPECT_LT(count("document_pages"), 20000u);
  EXPECT_EQ(audit_details().back(), "scan_cancelled: Scan stopped before its last page");

  // Nothing runs now; the next scan is not stopped by the old cancel and finishes.
  EXPECT_EQ(app_.call("cancel_work", R"({"id": "doc"})").value(), OJson(false));
  // The new scan runs to the end and moves the document to "review".
  auto again = scan("doc", {"Call 555-123-4567."});
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(document().status, "review");
}

}  // namespace
}  // namespace veldra::commands
