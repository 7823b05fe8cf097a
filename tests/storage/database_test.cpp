/*
 * Checks Database against a real SQLite file in a fresh temporary folder: the schema, document
 * rows and their JSON form, paging and searching the history, page rewrites, redaction review,
 * entity summaries, deletion, batched scan storage and its rollback, and reads of rows that cannot
 * be mapped. Each test gets a new DatabaseTest fixture, so every case starts from an empty file
 * opened through Database::open. The scalar helper reads state through with_conn directly, so
 * checks do not rely only on the API under test. The last tests open a second connection to the
 * same file and try a location that cannot be written.
 */
#include "storage/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <tuple>

#include "support/test_support.h"

namespace veldra::storage {
namespace {

using veldra::testing::TempDir;

// Fixture shared by the Database tests; each test has its own TempDir and database file.
class DatabaseTest : public ::testing::Test {
 protected:
  // Opening creates the file and its schema; an ASSERT failure here stops the test before any body
  // runs against a missing database.
  void SetUp() override {
    auto db = Database::open(dir_.path() / "veldra.db");
    ASSERT_TRUE(db.has_value()) << db.error();
    db_.emplace(std::move(*db));
  }

  // Inserts a minimal document whose path is derived from the id, e.g. "d1" gives "/x/d1", with
  // page count 0.
  void add_doc(const std::string& id, const std::string& name) {
    ASSERT_TRUE(db_->insert_document(id, name, "pdf", "hash", 0, "/x/" + id).has_value());
  }

  // Runs one SELECT returning a single integer, outside the Database API, to check state.
  long long scalar(const std::string& sql) {
    // Starts at -1 so that a query returning no row can be told apart from a COUNT of 0.
    long long v = -1;
    // Goes through with_conn so the raw connection is used under the same access the Database
    // methods use; the lambda always returns success, and the value travels back through v.
    auto r = db_->with_conn([&](sqlite3* c) -> DbResult<void> {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr);
      if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
      sqlite3_finalize(s);
      return {};
    });
    EXPECT_TRUE(r.has_value());
    return v;
  }

  // Declared before db_, so the database is closed before the folder holding its file is removed.
  TempDir dir_;
  // Optional so a test can close the connection with reset() and open the same file again with
  // emplace().
  std::optional<Database> db_;
};

// Five named tables and three idx_entities_ indexes must exist; reopening the same file must
// neither fail nor add indexes, and the document stored earlier must still read back.
TEST_F(DatabaseTest, SchemaHasItsTablesAndIndexesAndSurvivesReopen) {
  add_doc("d1", "a.pdf");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                   "('documents','redactions','entities','document_pages','audit_log')"),
            5);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE "
                   "'idx_entities_%'"),
            3);
  // Closes the first connection before the file is opened again.
  db_.reset();
  auto again = Database::open(dir_.path() / "veldra.db");
  ASSERT_TRUE(again.has_value());
  db_.emplace(std::move(*again));
  auto row = db_->get_document("d1");
  ASSERT_TRUE(row.has_value() && row->has_value());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE "
                   "'idx_entities_%'"),
            3);
}

// A new document starts as "processing" with pii_count 0, no clean path and no completion time;
// its JSON keys come out in the fixed order listed, with clean_path as JSON null.
TEST_F(DatabaseTest, InsertedDocumentReadsBackAsProcessingWithNulls) {
  ASSERT_TRUE(db_->insert_document("d1", "Report.PDF", "pdf", "abc", 7, "/p").has_value());
  auto row = db_->get_document("d1");
  ASSERT_TRUE(row.has_value() && row->has_value());
  const DocumentRow& d = **row;
  EXPECT_EQ(d.status, "processing");
  EXPECT_EQ(d.page_count, 7);
  EXPECT_EQ(d.pii_count, 0);
  EXPECT_FALSE(d.clean_path.has_value());
  EXPECT_FALSE(d.completed_at.has_value());
  nlohmann::ordered_json j = d;
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "filename", "file_type", "file_hash",
                                            "page_count", "original_path", "clean_path", "status",
                                            "pii_count", "created_at", "completed_at"}));
  EXPECT_TRUE(j["clean_path"].is_null());

  // Reusing an id is reported as an error carrying SQLite's UNIQUE constraint message, not
  // silently ignored.
  auto dup = db_->insert_document("d1", "x.pdf", "pdf", "h", 0, "/q");
  ASSERT_FALSE(dup.has_value());
  EXPECT_NE(dup.error().find("UNIQUE constraint failed"), std::string::npos) << dup.error();

  // An unknown id is not an error: the outer result holds a value and only the inner optional is
  // empty.
  auto missing = db_->get_document("nope");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

// History is newest first, so with d0..d4 inserted, offset 0 and limit 2 gives d4 and d3, and
// offset 2 continues with d2.
TEST_F(DatabaseTest, HistoryPagesNewestFirst) {
  for (int i = 0; i < 5; ++i) add_doc("d" + std::to_string(i), "f" + std::to_string(i) + ".pdf");
  auto first = db_->get_history(0, 2);
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ((*first)[0].id, "d4");
  EXPECT_EQ((*first)[1].id, "d3");
  auto next = db_->get_history(2, 2);
  ASSERT_EQ(next->size(), 2u);
  EXPECT_EQ((*next)[0].id, "d2");
  // A limit of 0 returns nothing, a limit of -1 returns all five rows, and an offset past the end
  // returns an empty list rather than an error.
  EXPECT_TRUE(db_->get_history(0, 0)->empty());
  EXPECT_EQ(db_->get_history(0, -1)->size(), 5u);
  EXPECT_TRUE(db_->get_history(10, 5)->empty());
}

// Queries are LIKE patterns matched inside the filename: "" matches both, "a_c" matches "abc.pdf"
// through the single-character wildcard, "ABC" matches regardless of case, "%docx" matches
// "other.docx", and "zzz" matches none.
TEST_F(DatabaseTest, SearchUsesLikeWildcardsCaseInsensitivelyAndCapsAtFifty) {
  add_doc("a", "abc.pdf");
  add_doc("b", "other.docx");
  struct Case {
    std::string query;
    std::set<std::string> ids;
  };
  for (const auto& c : {Case{"", {"a", "b"}}, Case{"a_c", {"a"}}, Case{"ABC", {"a"}},
                        Case{"%docx", {"b"}}, Case{"zzz", {}}}) {
    auto rows = db_->search_history(c.query);
    ASSERT_TRUE(rows.has_value());
    std::set<std::string> ids;
    for (auto& r : *rows) ids.insert(r.id);
    EXPECT_EQ(ids, c.ids) << c.query;
  }
  // With 62 documents in all, the empty query returns only the first 50.
  for (int i = 0; i < 60; ++i) add_doc("m" + std::to_string(i), "many.pdf");
  EXPECT_EQ(db_->search_history("")->size(), 50u);
}

// Inserting an existing page number again replaces that row: its raw text becomes "again" and the
// cleaned text set earlier is gone, while page 1 is left as it was.
TEST_F(DatabaseTest, PageRewriteReplacesRowAndClearsCleanedText) {
  ASSERT_TRUE(db_->insert_document_page("d", 0, "first").has_value());
  ASSERT_TRUE(db_->update_page_cleaned_text("d", 0, "clean").has_value());
  ASSERT_TRUE(db_->insert_document_page("d", 1, "second").has_value());
  // Pages come back ordered by page number, so index 0 is page 0.
  EXPECT_EQ(db_->get_document_pages("d")->at(0).cleaned_text, "clean");
  ASSERT_TRUE(db_->insert_document_page("d", 0, "again").has_value());
  auto pages = db_->get_document_pages("d");
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0].raw_text, "again");
  EXPECT_FALSE((*pages)[0].cleaned_text.has_value());
  EXPECT_EQ((*pages)[1].page_number, 1);
}

// Four redactions on page 0 of "d", each three characters long, with replacement "[X]".
TEST_F(DatabaseTest, ReviewDecisionsAndBulkApproval) {
  auto add = [&](const std::string& id, int start, const std::string& cat) {
    ASSERT_TRUE(db_->insert_redaction(id, "d", 0, start, start + 3, "abc", "[X]", cat, "regex", 0.9)
                    .has_value());
  };
  add("r1", 10, "Email");
  add("r2", 0, "Email");
  add("r3", 5, "PhoneNumber");
  add("r4", 20, "Email");

  // A rejection with no replacement keeps the stored "[X]".
  ASSERT_TRUE(
      db_->update_redaction_status("r4", RedactionStatus::kRejected, std::nullopt).has_value());
  ASSERT_TRUE(db_->update_redaction_status("r1", RedactionStatus::kApproved, "[NEW]").has_value());
  // An id with no row is not reported as an error; the result compares equal to false.
  EXPECT_EQ(db_->update_redaction_status("missing", RedactionStatus::kApproved, std::nullopt),
            false);
  // Bulk approval filtered to Email approves r2, leaves r1 approved and r4 rejected, and leaves r3
  // untouched because it is a PhoneNumber.
  ASSERT_TRUE(db_->bulk_approve_redactions("d", std::string("Email")).has_value());

  auto rows = db_->get_redactions("d");
  ASSERT_EQ(rows->size(), 4u);
  std::map<std::string, RedactionRow> by_id;
  for (auto& r : *rows) by_id[r.id] = r;
  // r2 starts at 0, r3 at 5, r1 at 10 and r4 at 20, all on page 0, so r2 comes first.
  EXPECT_EQ((*rows)[0].id, "r2");  // ordered by page, then start
  EXPECT_EQ(by_id["r1"].replacement, "[NEW]");
  EXPECT_EQ(by_id["r2"].status, "approved");
  EXPECT_EQ(by_id["r3"].status, "pending");
  EXPECT_EQ(by_id["r4"].status, "rejected");
  EXPECT_EQ(by_id["r4"].replacement, "[X]");

  const auto approved_at = by_id["r2"].reviewed_at;
  ASSERT_TRUE(approved_at.has_value());
  // Unfiltered bulk approval now approves r3, still leaves the rejected r4 alone, and does not
  // restamp reviewed_at on r2, which was already approved.
  ASSERT_TRUE(db_->bulk_approve_redactions("d", std::nullopt).has_value());
  rows = db_->get_redactions("d");
  for (auto& r : *rows) by_id[r.id] = r;
  EXPECT_EQ(by_id["r3"].status, "approved");
  EXPECT_EQ(by_id["r4"].status, "rejected");
  EXPECT_EQ(by_id["r2"].reviewed_at, approved_at);
}

// The texts are what existing database files hold and what the interface compares against.
TEST_F(DatabaseTest, StatusesAreStoredUnderTheirFixedTexts) {
  add_doc("d1", "a.pdf");
  // Each DocumentStatus value must be written as its listed text; the page count passed is 1 each
  // time.
  for (auto [status, text] : {std::pair{DocumentStatus::kProcessing, "processing"},
                              std::pair{DocumentStatus::kReview, "review"},
                              std::pair{DocumentStatus::kComplete, "complete"}}) {
    ASSERT_TRUE(db_->update_document_status("d1", status, 1));
    EXPECT_EQ((*db_->get_document("d1"))->status, text);
  }
  ASSERT_TRUE(db_->insert_redaction("r", "d1", 0, 0, 1, "t", "x", "Email", "regex", 1));
  // Pending is set last, so the redaction moves from approved to rejected and back to pending, and
  // each text parses back to the same value.
  for (auto [status, text] : {std::pair{RedactionStatus::kApproved, "approved"},
                              std::pair{RedactionStatus::kRejected, "rejected"},
                              std::pair{RedactionStatus::kPending, "pending"}}) {
    ASSERT_TRUE(db_->update_redaction_status("r", status, std::nullopt));
    EXPECT_EQ(db_->get_redactions("d1")->at(0).status, text);
    EXPECT_EQ(redaction_status_from_text(text), status);
  }
  // Parsing accepts only exact texts: different case, a leading space, a document status such as
  // "review" and the empty string all give nullopt.
  for (const char* text : {"later", "Pending", " approved", "review", ""}) {
    EXPECT_EQ(redaction_status_from_text(text), std::nullopt) << text;
  }
}

TEST_F(DatabaseTest, EntitySummaryCountsOccurrencesAndDocuments) {
  auto ent = [&](const std::string& id, const std::string& doc, const std::string& text) {
    ASSERT_TRUE(
        db_->insert_entity(id, doc, text, text, "Email", 0, 0, 1, 1.0, "regex").has_value());
  };
  ent("e1", "d1", "a@x.io");
  ent("e2", "d1", "a@x.io");
  ent("e3", "d2", "a@x.io");
  ent("e4", "d2", "b@x.io");
  auto sum = db_->get_entity_summary();
  ASSERT_TRUE(sum.has_value());
  ASSERT_EQ(sum->size(), 2u);
  EXPECT_EQ((*sum)[0].normalized_text, "a@x.io");
  EXPECT_EQ((*sum)[0].occurrence_count, 3);
  EXPECT_EQ((*sum)[0].document_count, 2);
}

// Deleting d1 removes its document, pages, redactions and entities but leaves d2 untouched.
TEST_F(DatabaseTest, DeleteKeepsAuditAndOtherDocuments) {
  add_doc("d1", "a.pdf");
  add_doc("d2", "b.pdf");
  ASSERT_TRUE(db_->insert_audit_log(std::string("d1"), "upload", std::string("Uploaded a.pdf")));
  ASSERT_TRUE(db_->insert_document_page("d1", 0, "t"));
  ASSERT_TRUE(db_->insert_redaction("r", "d1", 0, 0, 1, "t", "x", "Email", "regex", 1));
  ASSERT_TRUE(db_->insert_entity("e", "d1", "t", "t", "Email", 0, 0, 1, 1, "regex"));
  ASSERT_TRUE(db_->delete_document("d1"));
  EXPECT_FALSE(db_->get_document("d1")->has_value());
  EXPECT_TRUE(db_->get_document("d2")->has_value());
  EXPECT_TRUE(db_->get_redactions("d1")->empty());
  EXPECT_TRUE(db_->get_entities_by_document("d1")->empty());
  EXPECT_TRUE(db_->get_document_pages("d1")->empty());
  // The audit entry for d1 is still there after the deletion.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE document_id = 'd1'"), 1);
}

// Builds a page whose cleaned text is "[CLEAN] " plus its text, with one Email finding per
// (redaction id, entity id) pair; every finding has the same text, offsets 2 to 10 and confidence
// 0.95.
ScannedPage scanned(std::int32_t page, const std::string& text,
                    std::vector<std::pair<std::string, std::string>> redaction_and_entity_ids) {
  ScannedPage p{page, text, "[CLEAN] " + text, {}};
  for (auto& [redaction_id, entity_id] : redaction_and_entity_ids) {
    p.findings.push_back(ScannedFinding{.redaction_id = redaction_id,
                                        .entity_id = entity_id,
                                        .original_text = " a@x.io ",
                                        .normalized_text = "a@x.io",
                                        .replacement = "[EMAIL]",
                                        .category = "Email",
                                        .detection_layer = "regex",
                                        .start_offset = 2,
                                        .end_offset = 10,
                                        .confidence = 0.95});
  }
  return p;
}

// Each finding is stored twice, once as a redaction row and once as an entity row, both on the
// finding's page.
TEST_F(DatabaseTest, ScannedPagesStoreTheirTextsAndEachFindingTwice) {
  const std::vector<ScannedPage> pages = {scanned(0, "nothing", {}),
                                          scanned(1, "mail a@x.io", {{"r1", "e1"}, {"r2", "e2"}})};
  // Rows of a document that was deleted meanwhile are not stored.
  auto gone = db_->store_scanned_pages("d", pages);
  // Without a document row the batch fails at the document step and stores no pages at all.
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().write, Database::ScanWrite::kDocument);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM document_pages"), 0);

  add_doc("d", "d.pdf");
  ASSERT_TRUE(db_->store_scanned_pages("d", pages).has_value());

  auto stored = db_->get_document_pages("d").value();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].raw_text, "mail a@x.io");
  EXPECT_EQ(stored[1].cleaned_text, "[CLEAN] mail a@x.io");

  auto redactions = db_->get_redactions("d").value();
  ASSERT_EQ(redactions.size(), 2u);
  // Both findings are identical apart from their ids, so whichever row comes first can be checked
  // against the shared values; it is stored as pending.
  const RedactionRow& r = redactions[0];
  EXPECT_EQ(std::tie(r.page, r.start_offset, r.end_offset, r.original_text, r.replacement,
                     r.category, r.detection_layer, r.status),
            std::tuple(1, 2, 10, " a@x.io ", "[EMAIL]", "Email", "regex", "pending"));
  EXPECT_DOUBLE_EQ(r.confidence, 0.95);

  auto entities = db_->get_entities_by_document("d").value();
  ASSERT_EQ(entities.size(), 2u);
  std::set<std::string> entity_ids;
  for (const EntityRow& e : entities) {
    entity_ids.insert(e.id);
    EXPECT_EQ(e.normalized_text, "a@x.io");
    EXPECT_EQ(e.page, 1);
  }
  EXPECT_EQ(entity_ids, (std::set<std::string>{"e1", "e2"}));
}

// A row that breaks a constraint part-way through a page: the page's earlier rows must go too.
TEST_F(DatabaseTest, AFailingScannedPageLeavesNoneOfItsRowsAndStopsTheBatch) {
  using Write = Database::ScanWrite;
  struct Case {
    const char* name;
    std::vector<ScannedPage> pages;
    Write write;
  };
  // In "entity", page 1 reuses entity id e1 in its second finding; in "redaction", it reuses
  // redaction id r1. Either way page 0 is stored, page 1 is rolled back along with its r2/e2 rows,
  // and page 2 is never reached.
  const Case cases[] = {
      {"entity",
       {scanned(0, "p0", {{"r1", "e1"}}), scanned(1, "p1", {{"r2", "e2"}, {"r3", "e1"}}),
        scanned(2, "p2", {})},
       Write::kEntity},
      {"redaction",
       {scanned(0, "p0", {{"r1", "e1"}}), scanned(1, "p1", {{"r2", "e2"}, {"r1", "e3"}}),
        scanned(2, "p2", {})},
       Write::kRedaction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears every table so each case starts from the same empty state.
    ASSERT_TRUE(db_->delete_all_rows());
    add_doc("d", "d.pdf");
    auto r = db_->store_scanned_pages("d", c.pages);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().write, c.write);
    EXPECT_NE(r.error().message.find("UNIQUE constraint failed"), std::string::npos)
        << r.error().message;
    auto pages = db_->get_document_pages("d").value();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].raw_text, "p0");
    // Only page 0's single redaction and entity remain, so page 1's first finding was removed with
    // the rest of its page.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM redactions"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM entities"), 1);
    // Nothing is left open: the next batch commits on its own.
    ASSERT_TRUE(db_->store_scanned_pages("d", std::vector{scanned(1, "again", {})}));
    EXPECT_EQ(db_->get_document_pages("d")->size(), 2u);
  }
}

// After clearing, every table counts zero and the same document id can be inserted again without a
// UNIQUE error.
TEST_F(DatabaseTest, DeleteAllRowsEmptiesEveryTableAndLeavesItUsable) {
  add_doc("d1", "a.pdf");
  ASSERT_TRUE(db_->insert_audit_log(std::string("d1"), "upload", std::nullopt));
  ASSERT_TRUE(db_->store_scanned_pages("d1", std::vector{scanned(0, "t", {{"r", "e"}})}));
  ASSERT_TRUE(db_->delete_all_rows());
  for (const char* table : {"documents", "document_pages", "redactions", "entities", "audit_log"}) {
    EXPECT_EQ(scalar(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  add_doc("d1", "a.pdf");
  EXPECT_TRUE(db_->get_document("d1")->has_value());
}

// Recording the clean path also moves the document to "complete" and sets completed_at, while
// keeping the pii_count of 4 from the status update.
TEST_F(DatabaseTest, ExportRecordMarksComplete) {
  add_doc("d1", "a.pdf");
  ASSERT_TRUE(db_->update_document_status("d1", DocumentStatus::kReview, 4));
  ASSERT_TRUE(db_->update_document_clean_path("d1", "/clean/a_redacted.pdf"));
  auto d = **db_->get_document("d1");
  EXPECT_EQ(d.status, "complete");
  EXPECT_EQ(d.pii_count, 4);
  EXPECT_EQ(d.clean_path, "/clean/a_redacted.pdf");
  EXPECT_TRUE(d.completed_at.has_value());
}

// Writes bypass the API to put values no DocumentRow can hold: 4294967296 is one past the 32-bit
// unsigned range, and the read must fail as a whole rather than return a partial row.
TEST_F(DatabaseTest, UnmappableRowsFailTheWholeRead) {
  add_doc("d1", "a.pdf");
  ASSERT_TRUE(db_->with_conn([](sqlite3* c) {
    return Database::exec_batch(c, "UPDATE documents SET page_count = 4294967296;");
  }));
  auto r = db_->get_document("d1");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("out of range"), std::string::npos) << r.error();

  // A NULL in a non-optional column also fails the read, with an error mentioning Null.
  ASSERT_TRUE(db_->with_conn([](sqlite3* c) {
    return Database::exec_batch(c, "UPDATE documents SET page_count = NULL;");
  }));
  r = db_->get_document("d1");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("Null"), std::string::npos) << r.error();
}

TEST_F(DatabaseTest, AReadInAnotherProcessDoesNotBlockWriting) {
  add_doc("d1", "a.pdf");
  // `veldra invoke` beside a running server: a second connection to the same file, in the
  // middle of a read.
  auto other = Database::open(dir_.path() / "veldra.db");
  ASSERT_TRUE(other.has_value()) << other.error();
  ASSERT_TRUE(other->with_conn([](sqlite3* c) {
    return Database::exec_batch(c, "BEGIN; SELECT COUNT(*) FROM documents;");
  }));
  // The insert through the first connection must succeed while that read transaction is still
  // open.
  auto written = db_->insert_document("d2", "b.pdf", "pdf", "hash", 0, "/x/d2");
  EXPECT_TRUE(written.has_value()) << written.error();
  ASSERT_TRUE(other->with_conn([](sqlite3* c) { return Database::exec_batch(c, "COMMIT"); }));
  // Once the reader's transaction has ended, its next read sees the new row.
  auto seen = other->get_document("d2");
  ASSERT_TRUE(seen.has_value()) << seen.error();
  EXPECT_TRUE(seen->has_value());
}

TEST(DatabaseOpen, FailsOnUnwritableLocation) {
  // A directory cannot be created under /proc, so opening must return an error.
  auto db = Database::open("/proc/veldra-cannot-exist/veldra.db");
  EXPECT_FALSE(db.has_value());
}

}  // namespace
}  // namespace veldra::storage
