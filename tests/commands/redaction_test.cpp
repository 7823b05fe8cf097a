/*
 * Exercises the redaction review commands through TestApp::call, which takes a command name and a
 * JSON argument string and returns either a reply or an error text. Every test starts from one PDF
 * document "doc" whose two scanned pages yield four pending findings. The tests then list, update,
 * bulk-approve or add manual and area redactions, and read the stored rows straight from the
 * Database to check them. Refused commands are checked both by their exact error text and by the
 * stored rows, counts and statuses staying as they were.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "support/test_support.h"

namespace veldra::commands {
namespace {

using veldra::testing::TestApp;

// gtest builds a fresh fixture, and so a fresh TestApp with its own database, for each test, so no
// test sees another's rows.
class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The document row has to exist first, because scan_document_text answers "Document not found"
    // for an id without one.
    ASSERT_TRUE(db().insert_document("doc", "c.pdf", "pdf", "hash", 0, "/x/doc.enc").has_value());
    // Page 0: a name, an e-mail address and a phone number; page 1: a second address.
    auto r = app_.call(
        "scan_document_text",
        R"({"id":"doc","pages":["Name: John Smith, jane@acme.com, 555-123-4567","bob@acme.com"]})");
    ASSERT_TRUE(r.has_value()) << r.error();
    // The scan replies with its finding count, and every test below relies on these four pending
    // rows.
    ASSERT_EQ(*r, 4);
  }
  storage::Database& db() { return app_.state().db; }
  // Reads through the storage layer rather than a command, so checks see what was written and not
  // what a command reports.
  std::vector<storage::RedactionRow> redactions() { return db().get_redactions("doc").value(); }
  // Dumps and reparses the reply so it compares as plain Json; a failed call is recorded as a
  // non-fatal failure and yields a null Json so the test can go on.
  Json call(const std::string& name, const Json& args) {
    auto r = app_.call(name, args.dump());
    EXPECT_TRUE(r.has_value()) << name << ": " << (r ? "" : r.error());
    return r ? Json::parse(r->dump()) : Json();
  }
  // category -> status of every redaction
  std::multimap<std::string, std::string> statuses() {
    std::multimap<std::string, std::string> out;
    for (const auto& x : redactions()) out.emplace(x.category, x.status);
    return out;
  }
  // Returns the id of the first row of that category in listing order, or an empty string when
  // there is none; for "Email" that is the page 0 address.
  std::string id_of(const std::string& category) {
    for (const auto& x : redactions()) {
      if (x.category == category) return x.id;
    }
    return "";
  }

  TestApp app_;
};

TEST_F(ReviewTest, ListsRowsByPageThenOffset) {
  // The listing is sorted by page, then by start offset within the page, so page 0's three
  // findings come in text order before page 1's address.
  Json redactions = call("get_redactions", {{"documentId", "doc"}});
  ASSERT_EQ(redactions.size(), 4u);
  std::vector<std::string> texts;
  for (const auto& x : redactions) texts.push_back(x["original_text"]);
  EXPECT_EQ(texts, (std::vector<std::string>{"John Smith", "jane@acme.com", "555-123-4567",
                                             "bob@acme.com"}));
  EXPECT_EQ(redactions[3]["page"], 1);
  // Only the key's presence is checked; no row has been reviewed yet.
  EXPECT_TRUE(redactions[0].contains("reviewed_at"));

  // Entities are kept in their own table, one per finding, alongside the redaction rows.
  Json entities = call("get_document_entities", {{"documentId", "doc"}});
  ASSERT_EQ(entities.size(), 4u);
  EXPECT_EQ(entities[0]["normalized_text"], "John Smith");
  EXPECT_EQ(entities[3]["page"], 1);

  // An unknown document gives an empty array, not an error.
  EXPECT_EQ(call("get_redactions", {{"documentId", "none"}}), Json::array());
  EXPECT_EQ(call("get_document_entities", {{"documentId", "none"}}), Json::array());
}

TEST_F(ReviewTest, UpdateRedactionStoresTheDecision) {
  const std::string phone = id_of("PhoneNumber");
  // A successful update replies with JSON null.
  EXPECT_EQ(call("update_redaction", {{"id", phone}, {"status", "approved"}}), Json(nullptr));
  // Rereads the rows on every use, so each check sees the latest stored state; it returns a
  // default row if the id is gone.
  auto row = [&] {
    for (const auto& x : redactions()) {
      if (x.id == phone) return x;
    }
    return storage::RedactionRow{};
  };
  EXPECT_EQ(row().status, "approved");
  // Approving without a replacement keeps the one the scan chose.
  EXPECT_EQ(row().replacement, "[REDACTED PHONE]");
  // Any decision stamps the review time.
  EXPECT_TRUE(row().reviewed_at.has_value());

  // A given replacement overwrites the stored one.
  call("update_redaction", {{"id", phone}, {"status", "rejected"}, {"replacement", "[TEL]"}});
  EXPECT_EQ(row().status, "rejected");
  EXPECT_EQ(row().replacement, "[TEL]");
  // JSON null is no replacement.
  call("update_redaction", {{"id", phone}, {"status", "pending"}, {"replacement", nullptr}});
  EXPECT_EQ(row().status, "pending");
  EXPECT_EQ(row().replacement, "[TEL]");
  // An unknown id changes nothing and says so; the document's count stays.
  auto unknown = app_.call("update_redaction", R"({"id":"nope","status":"approved"})");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "Redaction not found");
  // The failed update leaves the document's finding count at 4.
  EXPECT_EQ(db().get_document("doc").value()->pii_count, 4);
}

TEST_F(ReviewTest, UpdateRedactionRefusesAStatusOutsideTheVocabulary) {
  const std::string phone = id_of("PhoneNumber");
  // Moving the row away from "pending" first makes any change by a refused call visible.
  call("update_redaction", {{"id", phone}, {"status", "rejected"}});
  const storage::RedactionRow before = redactions()[2];
  ASSERT_EQ(before.id, phone);
  // Near misses too: the stored texts are compared exactly by the export and the interface.
  for (const char* status : {"later", "Approved", "approved ", ""}) {
    auto r = app_.call("update_redaction",
                       Json{{"id", phone}, {"status", status}, {"replacement", "[X]"}}.dump());
    ASSERT_FALSE(r.has_value()) << status;
    // The error repeats the status exactly as sent, so "approved " yields a text ending in a
    // blank.
    EXPECT_EQ(r.error(), fmt::format("Unknown status: {}", status));
  }
  // Refused before the database: not even an id without a row passes.
  EXPECT_FALSE(app_.call("update_redaction", R"({"id":"nope","status":"later"})").has_value());
  const storage::RedactionRow after = redactions()[2];
  // All three fields match the state before the refused calls.
  EXPECT_EQ(after.status, "rejected");
  EXPECT_EQ(after.replacement, before.replacement);
  EXPECT_EQ(after.reviewed_at, before.reviewed_at);
}

TEST_F(ReviewTest, BulkApproveTouchesOnlyPendingRowsOfTheCategory) {
  // Rejecting the name first shows that bulk approval skips rows that already carry a decision.
  call("update_redaction", {{"id", id_of("PersonName")}, {"status", "rejected"}});
  // With a category, only pending rows of that category change: both addresses become approved,
  // and the phone number stays pending.
  call("bulk_approve", {{"documentId", "doc"}, {"category", "Email"}});
  EXPECT_EQ(statuses(), (std::multimap<std::string, std::string>{{"Email", "approved"},
                                                                 {"Email", "approved"},
                                                                 {"PersonName", "rejected"},
                                                                 {"PhoneNumber", "pending"}}));
  // Without a category, every pending row of the document is approved; the rejected name stays
  // rejected.
  call("bulk_approve", {{"documentId", "doc"}});
  EXPECT_EQ(statuses(), (std::multimap<std::string, std::string>{{"Email", "approved"},
                                                                 {"Email", "approved"},
                                                                 {"PersonName", "rejected"},
                                                                 {"PhoneNumber", "approved"}}));
}

TEST_F(ReviewTest, ManualRedactionStoresTextsAsSentAndRecountsEveryRow) {
  // One rejected row makes it visible that the count below includes rejected rows.
  call("update_redaction", {{"id", id_of("Email")}, {"status", "rejected"}});
  Json id = call("add_manual_redaction", {{"documentId", "doc"},
                                          {"page", 1},
                                          {"startOffset", 0},
                                          {"endOffset", 3},
                                          {"originalText", " bob "},
                                          {"replacement", "[REDACTED]"},
                                          {"category", "PersonName"}});
  ASSERT_TRUE(id.is_string());
  // 36 characters is the length of a UUID in its hyphenated text form.
  EXPECT_EQ(id.get<std::string>().size(), 36u);

  storage::RedactionRow manual;
  for (const auto& x : redactions()) {
    if (x.id == id) manual = x;
  }
  EXPECT_EQ(manual.replacement, "[REDACTED]");
  EXPECT_EQ(manual.category, "PersonName");
  // Manual rows get the "manual" layer, full confidence and a "pending" status unless one is
  // given.
  EXPECT_EQ(manual.detection_layer, "manual");
  EXPECT_DOUBLE_EQ(manual.confidence, 1.0);
  EXPECT_EQ(manual.status, "pending");
  EXPECT_EQ(manual.original_text, " bob ");

  // A manual mark also adds an entity: 4 from the scan plus this one.
  auto entities = db().get_entities_by_document("doc").value();
  ASSERT_EQ(entities.size(), 5u);
  bool seen = false;
  for (const auto& e : entities) {
    if (e.detection_layer != "manual") continue;
    seen = true;
    EXPECT_NE(e.id, manual.id);
    // The entity has its own id, and its normalized text drops the blanks around " bob ".
    EXPECT_EQ(e.normalized_text, "bob");
    EXPECT_DOUBLE_EQ(e.confidence, 1.0);
  }
  EXPECT_TRUE(seen);
  // Every redaction row counts, the rejected one included.
  auto doc = db().get_document("doc").value().value();
  // The count is 5: the four scan rows, the rejected address among them, plus the manual row.
  EXPECT_EQ(doc.pii_count, 5);
  EXPECT_EQ(doc.status, "review");
  // The page's cleaned text is left alone.
  EXPECT_EQ(db().get_document_pages("doc").value()[1].cleaned_text, "[REDACTED EMAIL]");
}

TEST_F(ReviewTest, ManualRedactionRefusesAMissingDocumentAndPlacesOutsideItsPages) {
  struct Case {
    const char* document;
    int page, start, end;
    std::string error;
  };
  const Case cases[] = {
      {"nope", 0, 0, 3, "Document not found"},
      {"doc", 0, 5, 2,
       "Invalid offsets: the mark must start at 0 or later and end after its start"},
      {"doc", 0, -1, 0,
       "Invalid offsets: the mark must start at 0 or later and end after its start"},
      {"doc", 0, 4, 4,
       "Invalid offsets: the mark must start at 0 or later and end after its start"},
      {"doc", -1, 0, 3, "Page -1 does not exist"},
      {"doc", 2, 0, 3, "Page 2 does not exist"},
  };
  // Counts taken before the loop, so the checks after it prove that no refused call stored a row
  // or an entity.
  const std::size_t rows = redactions().size();
  const std::size_t entities = db().get_entities_by_document("doc").value().size();
  for (const Case& c : cases) {
    auto r = app_.call("add_manual_redaction", Json{{"documentId", c.document},
                                                    {"page", c.page},
                                                    {"startOffset", c.start},
                                                    {"endOffset", c.end},
                                                    {"originalText", "Smith"},
                                                    {"replacement", "[X]"},
                                                    {"category", "PersonName"}}
                                                   .dump());
    ASSERT_FALSE(r.has_value()) << c.document << " " << c.page << " " << c.start << " " << c.end;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(redactions().size(), rows);
  EXPECT_EQ(db().get_entities_by_document("doc").value().size(), entities);
  // Nothing was stored under the missing id either.
  EXPECT_TRUE(db().get_redactions("nope").value().empty());
  EXPECT_TRUE(db().get_entities_by_document("nope").value().empty());
}

// A mark drawn over part of a page is stored with its area and its decision, holds no text of
// its own for the overview, and is refused where it could cover nothing.
TEST_F(ReviewTest, AreaMarksAreStoredApprovedWithTheirBox) {
  // An area mark sends a box instead of offsets and text, with an empty replacement and an
  // explicit status.
  Json area_id =
      call("add_manual_redaction", {{"documentId", "doc"},
                                    {"page", 1},
                                    {"area", {{"x0", 10}, {"y0", 20.5}, {"x1", 110}, {"y1", 60}}},
                                    {"replacement", ""},
                                    {"category", "PersonName"},
                                    {"status", "approved"}});
  ASSERT_TRUE(area_id.is_string());
  // A text mark can carry an explicit status too; without one it would be pending.
  Json word_id = call("add_manual_redaction", {{"documentId", "doc"},
                                               {"page", 0},
                                               {"startOffset", 6},
                                               {"endOffset", 10},
                                               {"originalText", "John"},
                                               {"replacement", ""},
                                               {"category", "Email"},
                                               {"status", "approved"}});
  Json rows = call("get_redactions", {{"documentId", "doc"}});
  std::map<std::string, Json> by_id;
  // Rows are indexed by id, so the checks do not depend on where the area row falls in the
  // listing.
  for (const auto& r : rows) by_id[r["id"]] = r;
  const Json& area = by_id.at(area_id.get<std::string>());
  // The box comes back as an array [x0, y0, x1, y1] although it was sent as an object, and the
  // fraction 20.5 is kept.
  EXPECT_EQ(area["area"], Json::array({10, 20.5, 110, 60}));
  EXPECT_EQ(area["status"], "approved");
  EXPECT_EQ(area["original_text"], "");
  // An area row has no text offsets and reports -1 as its start.
  EXPECT_EQ(area["start_offset"], -1);
  EXPECT_EQ(by_id.at(word_id.get<std::string>())["status"], "approved");
  EXPECT_TRUE(by_id.at(word_id.get<std::string>())["area"].is_null());
  // The word mark feeds the overview; the area has no text to count.
  EXPECT_EQ(db().get_entities_by_document("doc").value().size(), 5u);
  // The count is 6: 4 scan rows and both marks. The area row counts as a redaction even though it
  // adds no entity.
  EXPECT_EQ(db().get_document("doc").value()->pii_count, 6);

  // Deleting the document leaves no area behind.
  ASSERT_TRUE(db().delete_document("doc").has_value());
  // Starting at -1 tells a failed query apart from an empty table.
  int left = -1;
  (void)db().with_conn([&](sqlite3* c) -> storage::DbResult<void> {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM redaction_areas", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) left = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return {};
  });
  EXPECT_EQ(left, 0);
}

TEST_F(ReviewTest, AreaMarksRefuseBoxesThatCoverNothingAndDocxPages) {
  // A Word document, used to show that areas are refused on non-PDF pages.
  ASSERT_TRUE(db().insert_document("word", "c.docx", "docx", "h", 1, "/x/w.enc").has_value());
  const Json ok = {{"x0", 1}, {"y0", 1}, {"x1", 5}, {"y1", 5}};
  struct Case {
    const char* document;
    Json area;
    const char* status;
    std::string error;
  };
  const Case cases[] = {
      {"doc",
       {{"x0", 5}, {"y0", 1}, {"x1", 5}, {"y1", 9}},
       "approved",
       "the area must end right of and below where it starts"},
      {"doc",
       {{"x0", 1}, {"y0", 9}, {"x1", 5}, {"y1", 2}},
       "approved",
       "the area must end right of and below where it starts"},
      {"doc",
       {{"x0", 1}, {"y0", 1}, {"x1", "5"}, {"y1", 9}},
       "approved",
       "the area's `x1` must be a number"},
      {"doc", {{"x0", 1}, {"y0", 1}, {"x1", 5}}, "approved", "the area's `y1` must be a number"},
      {"doc", Json::array({1, 1, 5, 5}), "approved", "the area must be {x0, y0, x1, y1}"},
      {"doc", ok, "rejected", "Unknown status: rejected"},
      {"doc", ok, "done", "Unknown status: done"},
      {"word", ok, "approved", "An area can be marked on a PDF page only"},
  };
  const std::size_t before = redactions().size();
  for (const Case& c : cases) {
    auto r = app_.call("add_manual_redaction", Json{{"documentId", c.document},
                                                    {"page", 0},
                                                    {"area", c.area},
                                                    {"replacement", ""},
                                                    {"category", "PersonName"},
                                                    {"status", c.status}}
                                                   .dump());
    ASSERT_FALSE(r.has_value()) << c.area.dump();
    // Only a substring is compared, because the full error text may carry more around it.
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
  EXPECT_EQ(redactions().size(), before);
  // The Word document gained no row despite having an ok box.
  EXPECT_TRUE(db().get_redactions("word").value().empty());
}

TEST_F(ReviewTest, DatabaseFailuresBecomeTheirTexts) {
  // Dropping the table makes every statement on it fail with SQLite's own message.
  ASSERT_TRUE(db().with_conn([](sqlite3* c) {
                    return storage::Database::exec_batch(c, "DROP TABLE redactions");
                  })
                  .has_value());
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {"get_redactions", {{"documentId", "doc"}}, "Database error: no such table: redactions"},
      {"update_redaction",
       {{"id", "x"}, {"status", "approved"}},
       "Database error: no such table: redactions"},
      {"bulk_approve", {{"documentId", "doc"}}, "Database error: no such table: redactions"},
      {"add_manual_redaction",
       {{"documentId", "doc"},
        {"page", 0},
        {"startOffset", 0},
        {"endOffset", 1},
        {"originalText", "x"},
        {"replacement", "[X]"},
        {"category", "Email"}},
       "Failed to add redaction: no such table: redactions"},
  };
  for (const Case& c : cases) {
    auto r = app_.call(c.command, c.args.dump());
    ASSERT_FALSE(r.has_value()) << c.command;
    EXPECT_EQ(r.error(), c.error);
  }
  // A failed manual redaction stores no entity either.
  EXPECT_EQ(db().get_entities_by_document("doc").value().size(), 4u);
}

}  // namespace
}  // namespace veldra::commands
