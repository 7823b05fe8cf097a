/*
 * Checks how approved redaction rows leave the text of a DOCX. replace_in_character_data is driven
 * directly with hand-written cases and replace_in_link_targets with a relationships part. A seeded
 * random round builds documents whose runs, references and paragraph breaks fall anywhere, taking
 * the originals from the reader's own text. export_redacted_docx is checked end to end: entries
 * keep their names, order and compression, only parts that carry text or external links change,
 * and failures name their step and leave no file. Real-world fixtures, when present, repeat those
 * checks on actual documents.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <random>

#include "document/docx_builder.h"
#include "document/docx_parser.h"
#include "document/real_fixtures.h"
#include "document/redactor.h"
#include "document/tools.h"

namespace veldra::document::redactor {
namespace {

namespace fs = std::filesystem;

// A redaction row with an original text. By default it is an approved name with no edited
// replacement, so the category alone decides the label, PersonName giving [NAME].
storage::RedactionRow row(std::string original, std::string category = "PersonName",
                          std::string status = "approved", std::string replacement = "") {
  storage::RedactionRow r;
  r.original_text = std::move(original);
  r.category = std::move(category);
  r.status = std::move(status);
  r.replacement = std::move(replacement);
  return r;
}

// Hands the replacer pointers into rows, which stay valid for the call because rows outlives it.
std::string replace(const std::string& xml, const std::vector<storage::RedactionRow>& rows,
                    bool labels) {
  std::vector<const storage::RedactionRow*> ptrs;
  for (const auto& r : rows) ptrs.push_back(&r);
  return replace_in_character_data(xml, ptrs, labels);
}

// Each case traces one rule of the replacer. With labels off, each matched byte becomes one block,
// up to twenty: ten digits give ten blocks, a three-letter name with one two-byte letter gives
// four, and forty bytes give twenty. Text-bearing attributes such as docPr name and descr, title,
// tooltip and author are replaced and escaped for the attribute. Relationship ids, bookmark names
// and attributes of a t element stay.
TEST(DocxReplace, ReplacesOnlyCharacterData) {
  // The block written for each byte of an original when labels are off.
  const std::string block = "\xE2\x96\x88";
  auto blocks = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += block;
    return s;
  };
  struct Case {
    const char* what;
    std::string xml;
    std::vector<storage::RedactionRow> rows;
    bool labels;
    std::string out;
  };
  // A match spread over runs is written once where it starts, and the rest of each run's share is
  // removed, which can leave empty t elements. Blocks count the original's bytes, so a two-word
  // name of ten letters, one of them two bytes, gives eleven. Matching also crosses case
  // differences, paragraph ends and a space trimmed at a run edge, but does not match inside a
  // longer word.
  const Case cases[] = {
      {"label from the category",
       "<w:t>Ana Lima</w:t>",
       {row("Ana Lima")},
       true,
       "<w:t>[NAME]</w:t>"},
      {"the edited replacement wins and is escaped",
       "<w:t>Ana</w:t>",
       {row("Ana", "PersonName", "approved", "<A&B>")},
       true,
       "<w:t>&lt;A&amp;B&gt;</w:t>"},
      {"escaped and raw forms of an original with an ampersand",
       "<w:t>Smith &amp; Co</w:t><w:t a=\"Smith & Co\">x</w:t>",
       {row("Smith & Co", "CompanyName")},
       true,
       "<w:t>[COMPANY]</w:t><w:t a=\"Smith & Co\">x</w:t>"},
      {"blocks count bytes, at most twenty",
       "<w:t>0123456789 Zoë ab</w:t>",
       {row("0123456789"), row("Zoë")},
       false,
       "<w:t>" + blocks(10) + " " + blocks(4) + " ab</w:t>"},
      {"forty bytes give twenty blocks",
       "<w:t>" + std::string(40, 'x') + "</w:t>",
       {row(std::string(40, 'x'))},
       false,
       "<w:t>" + blocks(20) + "</w:t>"},
      {"markup that holds the text stays",
       "<w:body w:val=\"body\"><!-- body --><w:t>body</w:t></w:body>",
       {row("body")},
       true,
       "<w:body w:val=\"body\"><!-- body --><w:t>[NAME]</w:t></w:body>"},
      {"picture names, titles, alternative text and link tooltips are text too",
       "<wp:docPr id=\"1\" name=\"Ana Lima.png\" descr=\"Signed by Ana Lima\"/>"
       "<pic:cNvPr id=\"2\" title='Ana Lima'/><w:hyperlink r:id=\"Ana Lima\" "
       "w:tooltip=\"Mail Ana Lima\"><w:r><w:t>x</w:t></w:r></w:hyperlink>"
       "<w:bookmarkStart w:name=\"Ana Lima\"/><w:ins w:id=\"3\" w:author=\"Ana Lima\"/>",
       {row("Ana Lima", "PersonName", "approved", "O'Neil")},
       true,
       "<wp:docPr id=\"1\" name=\"O&apos;Neil.png\" descr=\"Signed by O&apos;Neil\"/>"
       "<pic:cNvPr id=\"2\" title='O&apos;Neil'/><w:hyperlink r:id=\"Ana Lima\" "
       "w:tooltip=\"Mail O&apos;Neil\"><w:r><w:t>x</w:t></w:r></w:hyperlink>"
       "<w:bookmarkStart w:name=\"Ana Lima\"/><w:ins w:id=\"3\" w:author=\"O&apos;Neil\"/>"},
      {"a quoted > does not end a tag",
       "<w:t a=\"x>Ana\">Ana</w:t>",
       {row("Ana")},
       true,
       "<w:t a=\"x>Ana\">[NAME]</w:t>"},
      {"no match cuts through a reference",
       "<w:t>Tom &amp; Jerry amp</w:t>",
       {row("amp")},
       true,
       "<w:t>Tom &amp; Jerry [NAME]</w:t>"},
      {"a word split into runs: the label where it starts, the rest removed",
       "<w:p><w:r><w:t>Dr. Mar</w:t></w:r><w:r><w:t xml:space=\"preserve\">ia Silva signs</w:t>"
       "</w:r></w:p>",
       {row("Maria Silva")},
       true,
       "<w:p><w:r><w:t>Dr. [NAME]</w:t></w:r><w:r><w:t xml:space=\"preserve\"> signs</w:t>"
       "</w:r></w:p>"},
      {"three runs, one a character reference; blocks count the original's bytes",
       "<w:t>Jo</w:t><w:t>&#227;</w:t><w:t>o Silva, CPF</w:t>",
       {row("Jo\xC3\xA3o Silva")},
       false,
       "<w:t>" + blocks(11) + "</w:t><w:t></w:t><w:t>, CPF</w:t>"},
      {"spelt with references the four escapes do not cover",
       "<w:t>Jo&#227;o Silva and O&apos;Brien</w:t>",
       {row("Jo\xC3\xA3o Silva"), row("O'Brien")},
       true,
       "<w:t>[NAME] and [NAME]</w:t>"},
      {"text outside t elements is not the reader's and stays",
       "<w:t>An</w:t><w:delText>x</w:delText><w:t>a Lima</w:t>",
       {row("Ana Lima")},
       true,
       "<w:t>[NAME]</w:t><w:delText>x</w:delText><w:t></w:t>"},
      {"across a paragraph end",
       "<w:p><w:t>Ana</w:t></w:p><w:p><w:t>Lima &amp; Co</w:t></w:p>",
       {row("Ana\nLima")},
       true,
       "<w:p><w:t>[NAME]</w:t></w:p><w:p><w:t> &amp; Co</w:t></w:p>"},
      {"longest first across runs, then the shorter text",
       "<w:t>Maria Sil</w:t><w:t>va and Maria</w:t>",
       {row("Maria Silva"), row("Maria")},
       true,
       "<w:t>[NAME]</w:t><w:t> and [NAME]</w:t>"},
      {"a text the reader sees without its space (trimmed at a run edge) still goes",
       "<w:t>Ana </w:t><w:t>Lima</w:t>",
       {row("Ana Lima")},
       true,
       "<w:t>[NAME] </w:t><w:t></w:t>"},
      {"and so does one in another case, broken over paragraphs",
       "<w:p><w:r><w:t>ANA</w:t></w:r></w:p><w:p><w:r><w:t>lima paga</w:t></w:r></w:p>",
       {row("Ana Lima")},
       true,
       "<w:p><w:r><w:t>[NAME]</w:t></w:r></w:p><w:p><w:r><w:t> paga</w:t></w:r></w:p>"},
      {"but not inside a longer word",
       "<w:t>Anabela</w:t><w:t> Limas</w:t>",
       {row("Ana Lima")},
       true,
       "<w:t>Anabela</w:t><w:t> Limas</w:t>"},
      {"spaces of a run that preserves them are",
       "<w:t xml:space=\"preserve\">Ana </w:t><w:t>Lima</w:t>",
       {row("Ana Lima")},
       true,
       "<w:t xml:space=\"preserve\">[NAME]</w:t><w:t></w:t>"},
      {"empty originals are skipped", "<w:t>x</w:t>", {row("")}, true, "<w:t>x</w:t>"},
  };
  // Each result is compared whole, so any change to markup outside the replaced text fails the
  // case too.
  for (const auto& c : cases) {
    EXPECT_EQ(replace(c.xml, c.rows, c.labels), c.out) << c.what;
  }
}

// Only relationships with TargetMode External are rewritten, and their new value is
// percent-encoded, so the label [EMAIL] becomes %5BEMAIL%5D. Internal targets stay as they are,
// here a style part and an image path that contains the same address.
TEST(DocxLinks, ApprovedTextsLeaveExternalTargetsOnly) {
  auto links = [](const std::string& rels, const std::vector<storage::RedactionRow>& rows,
                  bool labels) {
    std::vector<const storage::RedactionRow*> ptrs;
    for (const auto& r : rows) ptrs.push_back(&r);
    return replace_in_link_targets(rels, ptrs, labels);
  };
  // The address is twenty bytes long, so with labels off it becomes twenty percent-encoded blocks.
  const std::string mail = "ana.lima@example.com";
  const std::string rels =
      R"(<Relationships xmlns="x"><Relationship Id="rId1" Type="t/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId5" Type="t/hyperlink" Target="mailto:ana.lima@example.com")"
      R"( TargetMode="External"/><Relationship Id="rId6" Type="t/hyperlink")"
      R"( TargetMode="External" Target="https://example.com/?u=ana.lima@example.com&amp;x=1"/>)"
      R"(<Relationship Id="rId7" Type="t/image" Target="media/ana.lima@example.com.png"/>)"
      R"(</Relationships>)";
  std::string expected = rels;
  // Replaces the first occurrence of from in the expected text, so the expected output is the
  // input edited by hand in just the external targets.
  auto swap = [&](const std::string& from, const std::string& to) {
    expected.replace(expected.find(from), from.size(), to);
  };
  swap("mailto:ana.lima@example.com", "mailto:%5BEMAIL%5D");
  swap("?u=ana.lima@example.com&amp;", "?u=%5BEMAIL%5D&amp;");
  EXPECT_EQ(links(rels, {row(mail, "Email")}, true), expected) << "labels, internal target kept";

  std::string blocks;
  for (int i = 0; i < 20; ++i) blocks += "%E2%96%88";
  const std::string out = links(rels, {row(mail, "Email")}, false);
  EXPECT_NE(out.find("mailto:" + blocks + "\""), std::string::npos) << out;

  // The original holds a raw ampersand while the part stores it as &amp;. The escaped form still
  // matches, and the whole target is replaced.
  const std::string query = "https://example.com/?a=1&b=2";
  EXPECT_EQ(
      links(R"(<Relationship Target="https://example.com/?a=1&amp;b=2" TargetMode="External"/>)",
            {row(query, "Url")}, true),
      R"(<Relationship Target="%5BURL%5D" TargetMode="External"/>)")
      << "the escaped form is found";
}

// Random paragraphs cut into random runs, some characters written as references, and
// approved texts taken from what the reader extracts: none of them may be left in the
// reader's text of the result, which must stay well formed.
TEST(DocxReplace, NoApprovedTextSurvivesHoweverTheRunsFall) {
  // A fixed seed makes every round repeat exactly, so a failing case prints the same source and
  // result on each run.
  std::mt19937 rng(20261215);
  // A uniform index from 0 to n minus 1; every call passes an n of at least one.
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  // Each character of the alphabet with the ways the source may spell it.
  const std::vector<std::vector<std::string>> alphabet = {{"a"},
                                                          {"b"},
                                                          {"o"},
                                                          {" "},
                                                          {"&amp;"},
                                                          {"'", "&apos;"},
                                                          {"\xC3\xA3", "&#227;", "&#xE3;"},
                                                          {"&lt;"},
                                                          {"&gt;", ">"},
                                                          {"\"", "&quot;"}};
  // 400 rounds of 1 to 3 paragraphs, each of 1 to 5 runs holding 0 to 5 characters. One run in
  // four preserves its spaces, and one in five is followed by a proofing mark, so a match may
  // cross both a run edge and other markup.
  for (int round = 0; round < 400; ++round) {
    std::string xml = "<w:document><w:body>";
    for (std::size_t p = 0, paragraphs = 1 + pick(3); p < paragraphs; ++p) {
      xml += "<w:p>";
      for (std::size_t r = 0, runs = 1 + pick(5); r < runs; ++r) {
        xml += pick(4) == 0 ? "<w:r><w:t xml:space=\"preserve\">" : "<w:r><w:t>";
        for (std::size_t c = 0, chars = pick(6); c < chars; ++c) {
          const auto& spellings = alphabet[pick(alphabet.size())];
          xml += spellings[pick(spellings.size())];
        }
        xml += "</w:t></w:r>";
        if (pick(5) == 0) xml += "<w:proofErr w:type=\"spellStart\"/>";
      }
      xml += "</w:p>";
    }
    xml += "</w:body></w:document>";
    // The originals come from the reader's text, so each row is something a reviewer could have
    // selected; an empty document offers nothing to select and is skipped.
    const std::string seen = docx_parser::text_of_document_xml(xml).value();
    if (seen.empty()) continue;
    std::vector<storage::RedactionRow> rows;
    // One to three rows, each from a random start and 1 to 8 bytes long. The start moves back and
    // the end moves forward past UTF-8 continuation bytes, whose top bits are 10, so no character
    // is cut. A slice made only of spaces or newlines trims to nothing and is dropped.
    for (std::size_t k = 0, n = 1 + pick(3); k < n; ++k) {
      std::size_t at = pick(seen.size());
      std::size_t end = std::min(seen.size(), at + 1 + pick(8));
      while (at > 0 && (seen[at] & 0xC0) == 0x80) --at;
      while (end < seen.size() && (seen[end] & 0xC0) == 0x80) ++end;
      // Findings never begin or end with white space.
      while (at < end && (seen[at] == ' ' || seen[at] == '\n')) ++at;
      while (end > at && (seen[end - 1] == ' ' || seen[end - 1] == '\n')) --end;
      if (at < end) rows.push_back(row(seen.substr(at, end - at)));
    }
    // Longest first, with stable_sort keeping the drawn order among rows of equal length.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.original_text.size() > b.original_text.size();
    });
    for (bool labels : {true, false}) {
      // Both modes must keep the result parseable by the reader and leave none of the originals in
      // its text.
      const std::string out = replace(xml, rows, labels);
      const auto text = docx_parser::text_of_document_xml(out);
      ASSERT_TRUE(text.has_value()) << text.error() << "\n" << xml << "\n" << out;
      for (const auto& r : rows) {
        EXPECT_EQ(text->find(r.original_text), std::string::npos)
            << "'" << r.original_text << "' in '" << *text << "'\n"
            << xml << "\n"
            << out;
      }
    }
  }
}

// Each export test gets a temporary folder, with out.docx inside it as the output path.
class DocxExport : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  fs::path out_ = dir_.path() / "out.docx";
};

TEST_F(DocxExport, ApprovedLongestFirstInEveryTextPartAndOtherEntriesUnchanged) {
  const std::string body = testing::paragraphs(
      {"Maria Silva signs.", "Maria agrees.", "Pending Joao.", "Rejected Rui."});
  std::string input = testing::make_zip({
      {"[Content_Types].xml", "<Types/>", ZIP_CM_STORE},
      {"word/document.xml", testing::document_xml(body)},
      {"word/header1.xml", "<w:hdr><w:p><w:t>Maria Sil</w:t><w:t>va, Rui</w:t></w:p></w:hdr>"},
      {"word/styles.xml", "<w:styles><w:name>Maria</w:name></w:styles>"},
      {"word/_rels/header1.xml.rels",
       R"(<Relationships><Relationship Id="r" Target="https://x.org/Maria Silva")"
       R"( TargetMode="External"/></Relationships>)"},
      {"docProps/core.xml",
       "<cp:coreProperties><dc:creator>Maria Silva</dc:creator>"
       "</cp:coreProperties>"},
      {"customXml/item1.xml", "<contract><party>Maria Silva</party></contract>"},
      {"word/media/image1.png", std::string(1000, '\x7f'), ZIP_CM_STORE},
  });
  // The parts that carry the document's text lose the approved names too; the rest stays.
  const std::map<std::string, std::string> changed = {
      {"word/header1.xml", "<w:hdr><w:p><w:t>[NAME]</w:t><w:t>, Rui</w:t></w:p></w:hdr>"},
      {"word/_rels/header1.xml.rels",
       R"(<Relationships><Relationship Id="r" Target="https://x.org/%5BNAME%5D")"
       R"( TargetMode="External"/></Relationships>)"},
      {"docProps/core.xml",
       "<cp:coreProperties><dc:creator>[NAME]</dc:creator></cp:coreProperties>"},
      {"customXml/item1.xml", "<contract><party>[NAME]</party></contract>"},
  };
  // The single word comes before the two-word name that contains it, yet the header and properties
  // show one label for the whole name. So the order of the rows does not decide which match wins.
  const std::vector<storage::RedactionRow> rows = {row("Maria"), row("Maria Silva"),
                                                   row("Joao", "PersonName", "pending"),
                                                   row("Rui", "PersonName", "rejected")};
  auto r = export_redacted_docx(input, rows, out_, true);
  ASSERT_TRUE(r.has_value()) << r.error();

  // unzip -t tests every entry of the written archive; status zero means each one read back
  // intact.
  auto check = testing::run_tool("unzip -t " + testing::quoted(out_));
  EXPECT_EQ(check.status, 0) << check.out;
  const std::string output = testing::read_all(out_);
  auto src = ZipReader::open(input);
  auto dst = ZipReader::open(output);
  ASSERT_TRUE(src && dst);
  // Entries must keep their count, order, names and compression methods. Every entry but the main
  // part must equal either its expected rewrite or its original bytes.
  ASSERT_EQ(dst->size(), src->size());
  for (std::uint64_t i = 0; i < src->size(); ++i) {
    EXPECT_EQ(dst->name(i), src->name(i));
    EXPECT_EQ(dst->compression(i), src->compression(i)) << src->name(i);
    if (src->name(i) == "word/document.xml") continue;
    const auto expected = changed.find(src->name(i));
    EXPECT_EQ(dst->read(i).value(),
              expected == changed.end() ? src->read(i).value() : expected->second)
        << src->name(i);
  }
  // The main part is checked through the reader's text: approved names become labels, while the
  // pending and rejected ones remain.
  auto text = docx_parser::extract_docx_text_from_bytes(output);
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ((*text)[0].text, "[NAME] signs.\n[NAME] agrees.\nPending Joao.\nRejected Rui.\n");
}

// Each failing input must name its step in the error text, and no output file may exist
// afterwards, not even a partial one.
TEST_F(DocxExport, FailuresNameTheirStepAndLeaveNoPackage) {
  const std::string good = testing::make_docx(testing::paragraphs({"x"}));
  struct Case {
    const char* what;
    std::string input;
    fs::path out;
    std::string error;
  };
  const Case cases[] = {
      {"not a zip", "nope", out_, "Failed to read DOCX zip: Not a zip archive"},
      {"no main part", testing::make_zip({{"a.xml", "<a/>"}}), out_,
       "Failed to find document.xml: No such file"},
      {"output folder missing", good, dir_.path() / "no" / "x.docx",
       "Failed to create output DOCX: No such file or directory (os error 2)"},
      {"an entry that expands past the cap",
       testing::make_zip({{"word/document.xml", "<w:t>x</w:t>"},
                          {"word/media/big.bin", std::string(3 << 20, '\0')}}),
       out_, "Failed to read entry: " + too_large_text("word/media/big.bin", 1 << 20)},
  };
  for (const auto& c : cases) {
    // Limits of 1 MiB per entry and 8 MiB in total make the 3 MiB entry of zeros fail when read.
    // The export still leaves no file.
    auto r = export_redacted_docx(c.input, std::vector{row("x")}, c.out, true,
                                  ZipLimits{.entry_bytes = 1 << 20, .total_bytes = 8 << 20});
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_FALSE(fs::exists(c.out)) << c.what;
  }
}

// The text of every `t` element, one string per element.
std::vector<std::string> t_texts(const std::string& xml) {
  // Collects the text after each :t> up to the next <, one string per match. A start tag with
  // attributes does not end in :t>, so only bare t start tags match. End tags match too, and the
  // empty gap after one is skipped.
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = xml.find(":t>", at)) != std::string::npos || false;) {
    at += 3;
    std::size_t end = xml.find('<', at);
    if (end == std::string::npos) break;
    if (end > at) out.push_back(xml.substr(at, end - at));
  }
  return out;
}

// Each <Relationship> tag of a relationships part with the value of its Target attribute.
std::vector<std::pair<std::string, std::string>> link_targets(const std::string& rels) {
  // Searching for the name followed by a space skips the Relationships root. Each tag runs to its
  // next >, and tags without a Target attribute are left out.
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t at = rels.find("<Relationship "); at != std::string::npos;
       at = rels.find("<Relationship ", at + 1)) {
    const std::string tag = rels.substr(at, rels.find('>', at) + 1 - at);
    const std::size_t v = tag.find(" Target=\"");
    if (v == std::string::npos) continue;
    out.emplace_back(tag, tag.substr(v + 9, tag.find('"', v + 9) - (v + 9)));
  }
  return out;
}

// Runs only when real-world fixtures exist. Inputs that are not zips must fail to export and leave
// no file. For the rest, approved texts drawn from the main part must leave it in both modes,
// while the package stays valid.
TEST(DocxExportRealWorld, ApprovedTextsLeaveTheMainPartAndPackagesStayValid) {
  const auto files = testing::real_fixtures("docx");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  testing::TempDir dir;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string input = testing::read_all(file);
    auto src = ZipReader::open(input);
    const fs::path out = dir.path() / "out.docx";
    fs::remove(out);
    if (!src) {
      EXPECT_FALSE(export_redacted_docx(input, {}, out, true).has_value());
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    const std::string xml = src->read(src->locate("word/document.xml").value()).value();
    // Whole runs of text from the document, the way a reviewer's findings would look.
    std::vector<storage::RedactionRow> rows;
    for (const auto& t : t_texts(xml)) {
      // Up to five whole t texts of at least 4 bytes, skipping any with an ampersand, whose
      // escaped spelling in the part differs from the reader's text.
      if (t.size() >= 4 && t.find('&') == std::string::npos && rows.size() < 5) {
        rows.push_back(row(t));
      }
    }
    // And stretches of the text as the reviewer sees it, which may cross runs.
    const std::string seen = docx_parser::text_of_document_xml(xml).value();
    // Eight stretches start at ninths of the reader's text: for 900 bytes, k = 1 starts at byte
    // 100 and ends at 114. Both ends move forward past UTF-8 continuation bytes. Stretches under 6
    // bytes or holding a newline are dropped.
    for (int k = 1; k <= 8; ++k) {
      std::size_t at = seen.size() * k / 9;
      while (at < seen.size() && (seen[at] & 0xC0) == 0x80) ++at;
      std::size_t end = std::min(seen.size(), at + 14);
      while (end < seen.size() && (seen[end] & 0xC0) == 0x80) ++end;
      const std::string stretch = seen.substr(at, end - at);
      if (stretch.size() >= 6 && stretch.find('\n') == std::string::npos) {
        rows.push_back(row(stretch));
      }
    }
    for (bool labels : {true, false}) {
      auto r = export_redacted_docx(input, rows, out, labels);
      ASSERT_TRUE(r.has_value()) << r.error();
      auto check = testing::run_tool("unzip -t " + testing::quoted(out));
      EXPECT_EQ(check.status, 0) << check.out;
      const std::string output = testing::read_all(out);
      auto dst = ZipReader::open(output);
      ASSERT_TRUE(dst.has_value());
      const std::string out_xml = dst->read(dst->locate("word/document.xml").value()).value();
      // Both the reader's text of the main part and each raw t text must be free of every
      // original, so neither a match across runs nor one inside a single run is left.
      const auto out_text = docx_parser::text_of_document_xml(out_xml);
      ASSERT_TRUE(out_text.has_value()) << out_text.error();
      for (const auto& r : rows) {
        EXPECT_EQ(out_text->find(r.original_text), std::string::npos) << r.original_text;
      }
      for (const auto& t : t_texts(out_xml)) {
        for (const auto& r : rows) EXPECT_EQ(t.find(r.original_text), std::string::npos) << t;
      }
      // Entries are compared by index, which relies on the export keeping entry order. Text parts
      // must lose the originals from their t texts, and relationships parts may change only the
      // targets of external links. Every other entry must stay byte for byte.
      for (std::uint64_t i = 0; i < src->size(); ++i) {
        const std::string name = src->name(i);
        if (name == "word/document.xml") continue;
        const std::string part = dst->read(i).value();
        if (holds_document_text(name)) {
          for (const auto& t : t_texts(part)) {
            for (const auto& r : rows) EXPECT_EQ(t.find(r.original_text), std::string::npos) << t;
          }
        } else if (is_relationships_part(name)) {
          // Only the targets of external links change, and none keeps an approved text.
          for (const auto& [tag, value] : link_targets(part)) {
            if (tag.find("TargetMode=\"External\"") == std::string::npos) continue;
            for (const auto& r : rows) {
              EXPECT_EQ(value.find(r.original_text), std::string::npos) << tag;
            }
          }
          // Empties each Target value but keeps its quotes, so comparing the stripped output and
          // source shows that nothing but targets changed.
          auto without_targets = [](std::string text) {
            for (std::size_t at = text.find(" Target=\""); at != std::string::npos;
                 at = text.find(" Target=\"", at + 1)) {
              text.erase(at + 9, text.find('"', at + 9) - (at + 9));
            }
            return text;
          };
          EXPECT_EQ(without_targets(part), without_targets(src->read(i).value())) << name;
        } else {
          EXPECT_EQ(part, src->read(i).value()) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace veldra::document::redactor
