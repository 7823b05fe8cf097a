// find_in_document, get_occurrences and decide_occurrences: every place a text stands in a
// stored document, found the way the export finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "document/pdf_pages.h"
#include "support/test_support.h"
#include "util/base64.h"

namespace veldra::commands {
namespace {

// Page 0 writes the name as written, in capitals, broken over a line, hyphenated over a line,
// and a word that holds another ("Banana"); page 1 writes it once more.
const char* const kPage0 =
    "BT /F1 12 Tf 72 700 Td (Signed by Marina Costa today) Tj"
    " 0 -20 Td (MARINA COSTA, witness; call 555-1234) Tj"
    " 0 -20 Td (for Marina) Tj 0 -20 Td (Costa and Mari-) Tj"
    " 0 -20 Td (na Costa; Banana and Ana) Tj ET";
const char* const kPage1 = "BT /F1 12 Tf 72 700 Td (Copy to Marina Costa) Tj ET";

class Occurrences : public ::testing::Test {
 protected:
  void SetUp() override {
    auto id =
        app_.call("upload_document_bytes",
                  OJson{{"filename", "c.pdf"},
                        {"data", util::base64_encode(testing::make_pdf({{kPage0}, {kPage1}}))}}
                      .dump());
    ASSERT_TRUE(id.has_value()) << id.error();
    id_ = id->get<std::string>();
  }
  Result call(const std::string& name, OJson args) { return app_.call(name, args.dump()); }
  // page:text of every hit
  std::vector<std::string> found(const std::string& text, bool regex) {
    auto r = call("find_in_document", {{"documentId", id_}, {"text", text}, {"regex", regex}});
    EXPECT_TRUE(r.has_value()) << r.error();
    std::vector<std::string> out;
    if (!r) return out;
    for (const auto& h : *r) {
      out.push_back(std::to_string(h["page"].get<int>()) + ":" + h["text"].get<std::string>());
    }
    return out;
  }
  std::vector<storage::RedactionRow> rows() { return app_.state().db.get_redactions(id_).value(); }

  testing::TestApp app_;
  std::string id_;
};

TEST_F(Occurrences, FindsATextWhereverTheExportWould) {
  struct Case {
    const char* text;
    bool regex;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      // Any case, across a line break, across a hyphen at a line end, on the other page.
      {"Marina Costa",
       false,
       {"0:Marina Costa", "0:MARINA COSTA", "0:Marina\nCosta", "0:Mari-\nna Costa",
        "1:Marina Costa"}},
      {"marina costa",
       false,
       {"0:Marina Costa", "0:MARINA COSTA", "0:Marina\nCosta", "0:Mari-\nna Costa",
        "1:Marina Costa"}},
      // Only on word boundaries: not inside "Banana".
      {"Ana", false, {"0:Ana"}},
      {"Costa today", false, {"0:Costa today"}},
      {"Nobody", false, {}},
      // A regular expression: any case, white space around a match left out.
      {R"(\d{3}-\d{4})", true, {"0:555-1234"}},
      {R"(\s+costa\b)", true, {"0:Costa", "0:COSTA", "0:Costa", "0:Costa", "1:Costa"}},
      // Empty matches give nothing, and the search still ends.
      {"z*", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.text, c.regex), c.hits) << c.text;
  }
}

TEST_F(Occurrences, RefusesWhatCannotBeSearched) {
  struct Case {
    const char* command;
    OJson args;
    std::string error_start;
  };
  const std::string pattern_too_long(1001, 'a');
  const Case cases[] = {
      {"find_in_document", {{"documentId", "nope"}, {"text", "Ana"}}, "Document not found"},
      {"find_in_document", {{"documentId", id_}, {"text", ""}}, "Nothing to search for"},
      {"find_in_document", {{"documentId", id_}, {"text", "  \n"}}, "Nothing to search for"},
      {"find_in_document",
       {{"documentId", id_}, {"text", "(Ana"}, {"regex", true}},
       "Invalid regular expression: missing )"},
      {"find_in_document",
       {{"documentId", id_}, {"text", pattern_too_long}, {"regex", true}},
       "Invalid regular expression: longer than"},
      // A pattern whose program outgrows its memory bound.
      {"find_in_document",
       {{"documentId", id_}, {"text", "((((a{100}){100}){100}){100})"}, {"regex", true}},
       "Invalid regular expression:"},
      {"get_occurrences", {{"documentId", "nope"}}, "Document not found"},
      {"decide_occurrences",
       {{"documentId", id_}, {"text", "Ana"}, {"status", "maybe"}, {"category", "PersonName"}},
       "Unknown status: maybe"},
      {"decide_occurrences",
       {{"documentId", id_}, {"text", "Ana"}, {"status", "pending"}, {"category", "PersonName"}},
       "Unknown status: pending"},
      {"decide_occurrences",
       {{"documentId", id_}, {"text", ""}, {"status", "approved"}, {"category", "PersonName"}},
       "Nothing to search for"},
  };
  for (const Case& c : cases) {
    auto r = call(c.command, c.args);
    ASSERT_FALSE(r.has_value()) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error().substr(0, c.error_start.size()), c.error_start) << r.error();
  }
  EXPECT_TRUE(rows().empty());
}

TEST_F(Occurrences, ApprovingEveryPlaceAddsTheUncoveredOnesAndCountsThemAll) {
  // One finding made by hand over the first occurrence only.
  auto mark = call("add_manual_redaction", {{"documentId", id_},
                                            {"page", 0},
                                            {"startOffset", 10},
                                            {"endOffset", 22},
                                            {"originalText", "Marina Costa"},
                                            {"replacement", "[NAME]"},
                                            {"category", "PersonName"}});
  ASSERT_TRUE(mark.has_value()) << mark.error();

  auto groups = call("get_occurrences", {{"documentId", id_}});
  ASSERT_TRUE(groups.has_value()) << groups.error();
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0]["count"], 5);

  // A finding of part of another place (the surname alone) is decided with it, and that place
  // still gets a finding of its own.
  auto surname = call("add_manual_redaction", {{"documentId", id_},
                                               {"page", 1},
                                               {"startOffset", 15},
                                               {"endOffset", 20},
                                               {"originalText", "Costa"},
                                               {"replacement", "[NAME]"},
                                               {"category", "PersonName"}});
  ASSERT_TRUE(surname.has_value()) << surname.error();

  auto decided = call("decide_occurrences", {{"documentId", id_},
                                             {"text", "Marina Costa"},
                                             {"status", "approved"},
                                             {"category", "PersonName"}});
  ASSERT_TRUE(decided.has_value()) << decided.error();
  EXPECT_EQ(*decided, (OJson{{"found", 5}, {"updated", 2}, {"added", 4}}));
  std::multiset<std::string> texts;
  for (const auto& r : rows()) {
    EXPECT_EQ(r.status, "approved") << r.original_text;
    EXPECT_EQ(r.category, "PersonName");
    texts.insert(std::to_string(r.page) + ":" + r.original_text);
  }
  EXPECT_EQ(texts,
            (std::multiset<std::string>{"0:Marina Costa", "0:MARINA COSTA", "0:Marina\nCosta",
                                        "0:Mari-\nna Costa", "1:Marina Costa", "1:Costa"}));

  // Every finding of the name now in its group, which still counts five places.
  groups = call("get_occurrences", {{"documentId", id_}});
  ASSERT_TRUE(groups.has_value());
  const auto name_group =
      std::find_if(groups->begin(), groups->end(), [](const OJson& g) { return g["count"] == 5; });
  ASSERT_NE(name_group, groups->end()) << groups->dump();
  EXPECT_EQ((*name_group)["ids"].size(), 5u);

  // Rejecting every place takes back each finding and adds none; asking again adds nothing.
  decided = call("decide_occurrences", {{"documentId", id_},
                                        {"text", "MARINA COSTA"},
                                        {"status", "rejected"},
                                        {"category", "PersonName"}});
  ASSERT_TRUE(decided.has_value()) << decided.error();
  EXPECT_EQ(*decided, (OJson{{"found", 5}, {"updated", 6}, {"added", 0}}));
  for (const auto& r : rows()) EXPECT_EQ(r.status, "rejected");
}

TEST_F(Occurrences, FindAndRedactTurnsPatternHitsIntoApprovedFindingsOfTheCategory) {
  auto decided = call("decide_occurrences", {{"documentId", id_},
                                             {"text", R"(\d{3}-\d{4})"},
                                             {"regex", true},
                                             {"status", "approved"},
                                             {"category", "PhoneNumber"},
                                             {"replacement", "[PHONE]"}});
  ASSERT_TRUE(decided.has_value()) << decided.error();
  EXPECT_EQ((*decided)["added"], 1);
  const auto all = rows();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].original_text, "555-1234");
  EXPECT_EQ(all[0].category, "PhoneNumber");
  EXPECT_EQ(all[0].replacement, "[PHONE]");
  EXPECT_EQ(all[0].status, "approved");
  EXPECT_EQ(app_.state().db.get_document(id_).value()->pii_count, 1);
}

}  // namespace
}  // namespace veldra::commands
