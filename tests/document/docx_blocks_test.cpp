// The layout a DOCX part's text carries for the review: paragraphs, table cells, text boxes, bold
// and italic, all at the offsets of the running text the findings use.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/docx_builder.h"
#include "document/docx_parser.h"
#include "document/docx_parts.h"
#include "document/real_fixtures.h"
#include "util/files.h"

namespace veldra::document {
namespace {

using testing::document_xml;

// A block as "text|cell t.r.c|box n|b:text|i:text", only the fields it has.
std::string describe(const std::string& text, const TextBlock& b) {
  std::string out = text.substr(b.start, b.end - b.start);
  if (b.table >= 0) out += fmt::format("|cell {}.{}.{}", b.table, b.row, b.cell);
  if (b.box >= 0) out += fmt::format("|box {}", b.box);
  for (const StyledSpan& s : b.styled) {
    const std::string style = s.bold && s.italic ? "bi" : s.bold ? "b" : "i";
    out += fmt::format("|{}:{}", style, text.substr(s.start, s.end - s.start));
  }
  return out;
}

// Blocks lie in order, apart, within the text, and nothing but line feeds lies between them:
// the layout shows every byte of the text where the findings' offsets put it.
void expect_blocks_cover_the_text(const std::string& text, const std::vector<TextBlock>& blocks,
                                  const std::string& name) {
  std::uint32_t at = 0;
  for (const TextBlock& b : blocks) {
    ASSERT_LE(at, b.start) << name;
    ASSERT_LE(b.start, b.end) << name;
    ASSERT_LE(b.end, text.size()) << name;
    for (std::uint32_t k = at; k < b.start; ++k) ASSERT_EQ(text[k], '\n') << name << " @" << k;
    at = b.end;
  }
  for (std::uint32_t k = at; k < text.size(); ++k) ASSERT_EQ(text[k], '\n') << name << " @" << k;
}

std::vector<std::string> body_blocks(const std::string& body) {
  auto parts = docx_parser::texts_of_part_xml(document_xml(body));
  EXPECT_TRUE(parts.has_value()) << parts.error();
  if (!parts) return {};
  const auto& item = parts->items.front();
  expect_blocks_cover_the_text(item.text, item.blocks, body);
  std::vector<std::string> out;
  for (const TextBlock& b : item.blocks) out.push_back(describe(item.text, b));
  return out;
}

TEST(DocxBlocks, FollowTheLayoutOfTheBody) {
  const std::string bold = "<w:rPr><w:b/></w:rPr>";
  const std::string italic = "<w:rPr><w:i/></w:rPr>";
  struct Case {
    std::string name, body;
    std::vector<std::string> blocks;
  } cases[] = {
      {"paragraphs, an empty one kept as an empty line",
       "<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p/><w:p></w:p><w:p><w:r><w:t>Two</w:t></w:r></w:p>",
       {"One", "", "Two"}},
      {"bold and italic runs, joined when they touch",
       "<w:p><w:r>" + bold + "<w:t>Maria</w:t></w:r><w:r>" + bold +
           R"(<w:t xml:space="preserve"> Costa</w:t></w:r><w:r><w:t xml:space="preserve"> signs </w:t></w:r><w:r>)" +
           italic + "<w:t>here</w:t></w:r></w:p>",
       {"Maria Costa signs here|b:Maria Costa|i:here"}},
      {"bold switched off by its value; both styles at once",
       R"(<w:p><w:r><w:rPr><w:b w:val="0"/><w:i w:val="false"/></w:rPr><w:t>plain</w:t></w:r>)"
       R"(<w:r><w:rPr><w:b w:val="1"/><w:i/></w:rPr><w:t>both</w:t></w:r></w:p>)",
       {"plainboth|bi:both"}},
      {"the paragraph mark's bold is not the text's",
       "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>plain</w:t></w:r></w:p>",
       {"plain"}},
      {"a table: rows and cells counted, a nested table read in its cell",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Name</w:t></w:r></w:p></w:tc>"
       "<w:tc><w:p><w:r><w:t>Maria</w:t></w:r></w:p>"
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
       "</w:tc></w:tr>"
       "<w:tr><w:tc><w:p><w:r><w:t>Tax</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
       "<w:p><w:r><w:t>after</w:t></w:r></w:p>"
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>second</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
       {"Name|cell 0.0.0", "Maria|cell 0.0.1", "inner|cell 0.0.1", "Tax|cell 0.1.0", "after",
        "second|cell 1.0.0"}},
      {"a text box splits the paragraph it is anchored in",
       "<w:p><w:r><w:t>Before</w:t></w:r><w:r><w:drawing><w:txbxContent>"
       "<w:p><w:r>" +
           bold +
           "<w:t>Boxed</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>"
           "</w:txbxContent></w:drawing></w:r><w:r><w:t>after</w:t></w:r></w:p>"
           "<w:p><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>other</w:t></w:r></w:p>"
           "</w:txbxContent></w:pict></w:r></w:p>",
       {"Before", "Boxed|box 0|b:Boxed", "two|box 0", "after", "other|box 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(body_blocks(c.body), c.blocks) << c.name;
}

// The parts of a package carry their blocks too; a comment's follow its author's line.
TEST(DocxBlocks, EveryPartCarriesItsParagraphs) {
  const std::string comments =
      R"(<w:comments xmlns:w="w"><w:comment w:id="0" w:author="Ana Lima">)"
      "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>Check</w:t></w:r></w:p></w:comment></w:comments>";
  const std::string package = testing::make_zip({
      {"word/document.xml", document_xml("<w:p><w:r><w:t>Body</w:t></w:r></w:p>")},
      {"word/header1.xml", "<w:hdr xmlns:w=\"w\"><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>"},
      {"word/comments.xml", comments},
  });
  auto parts = docx_parts::extract_docx_parts_from_bytes(package);
  ASSERT_TRUE(parts.has_value()) << parts.error();
  std::vector<std::string> got;
  for (const PageText& p : *parts) {
    expect_blocks_cover_the_text(p.text, p.blocks, p.part);
    for (const TextBlock& b : p.blocks) got.push_back(p.part + ":" + describe(p.text, b));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"body:Body", "header:Head", "comment:Ana Lima",
                                           "comment:Check|i:Check"}));
}

// Real documents: every part's blocks cover its text, so no finding is drawn off its place.
TEST(DocxBlocks, RealWorldPackagesAreCoveredByTheirBlocks) {
  const auto files = testing::real_fixtures("docx");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  int read = 0;
  for (const auto& file : files) {
    auto bytes = util::read_file(file);
    ASSERT_TRUE(bytes.has_value());
    auto parts = docx_parts::extract_docx_parts_from_bytes(*bytes);
    if (!parts) continue;  // the damaged and protected ones; docx_parts_test says how they fail
    for (const PageText& p : *parts) {
      // The lists made of side texts (properties, links, ...) have no paragraphs; every part
      // that is XML text has.
      const bool listed = p.part == "trackedChanges" || p.part == "altText" || p.part == "links" ||
                          p.part == "properties";
      EXPECT_EQ(p.blocks.empty(), listed) << file << " " << p.part;
      if (!listed) {
        expect_blocks_cover_the_text(p.text, p.blocks, file.filename().string() + " " + p.part);
      }
    }
    ++read;
  }
  EXPECT_GE(read, 10);
}

}  // namespace
}  // namespace veldra::document
