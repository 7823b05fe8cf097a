/*
 * Tests the DOCX text reader at two levels. text_of_document_xml is checked against a table of
 * body fragments for its whitespace, paragraph, reference and element rules, and against malformed
 * XML, which must fail with an "XML parse error: " prefix. extract_docx_text is checked on
 * packages: it returns a single page holding only the main part's text, it fails with a message
 * naming the step that failed, and it refuses an entry that expands past a size cap. A final sweep
 * reads real-world fixtures.
 */
#include "document/docx_parser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/docx_builder.h"
#include "document/real_fixtures.h"
#include "support/test_support.h"

namespace veldra::document::docx_parser {
namespace {

namespace fs = std::filesystem;
using testing::document_xml;
using testing::make_docx;
using testing::make_zip;

// Each case is a body fragment wrapped by document_xml and the exact text expected, including the
// line feed that ends every paragraph.
TEST(DocxText, FollowsTheTextRules) {
  struct Case {
    const char* what;
    std::string body;
    std::string text;
  };
  // Worked example from the preserve case: "Total " and " 42 " keep their spaces and the untagged
  // " x " is trimmed to "x", giving "Total  42 x". In the self-closing t case, AUTHOR is taken up
  // to the closing t after x, and the later instrText is dropped. References are resolved only
  // after trimming, so a space written as &#32; survives.
  const Case cases[] = {
      {"every paragraph ends with a line feed",
       "<w:p><w:r><w:t>One</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>Two</w:t></w:r></w:p>",
       "One\nTwo\n"},
      {"run edges are trimmed", "<w:p><w:r><w:t>Total </w:t></w:r><w:r><w:t> 42 </w:t></w:r></w:p>",
       "Total42\n"},
      {"a run that preserves its spaces keeps them",
       R"(<w:p><w:r><w:t xml:space="preserve">Total </w:t></w:r>)"
       R"(<w:r><w:t xml:space='preserve'> 42 </w:t></w:r><w:r><w:t> x </w:t></w:r></w:p>)",
       "Total  42 x\n"},
      {"a name split where the speller marked it keeps its space",
       R"(<w:p><w:r><w:t xml:space="preserve">Client: </w:t></w:r><w:proofErr/>)"
       R"(<w:r><w:t>Maria</w:t></w:r><w:r><w:t xml:space="preserve"> Silva</w:t></w:r></w:p>)",
       "Client: Maria Silva\n"},
      {"inner white space stays", "<w:p><w:r><w:t>  Ana  Maria\t</w:t></w:r></w:p>",
       "Ana  Maria\n"},
      {"open-and-close empty paragraph gives an empty line",
       "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p></w:p><w:p><w:r><w:t>B</w:t></w:r></w:p>",
       "A\n\nB\n"},
      {"self-closing empty paragraph gives nothing",
       "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>B</w:t></w:r></w:p>", "A\nB\n"},
      {"self-closing t captures until the next closing t",
       "<w:p><w:r><w:t/><w:instrText>AUTHOR</w:instrText></w:r><w:r><w:t>x</w:t></w:r>"
       "<w:r><w:instrText>after</w:instrText></w:r></w:p>",
       "AUTHORx\n"},
      {"tabs, breaks, field codes and deleted text add nothing",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:br/><w:instrText>F</w:instrText>"
       "<w:delText>gone</w:delText><w:t>b</w:t></w:r></w:p>",
       "ab\n"},
      {"table cells are paragraphs",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc>"
       "<w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
       "c1\nc2\n"},
      {"references are resolved after trimming",
       "<w:p><w:r><w:t> A &amp; B &lt;C&gt; &#169;&#x41; </w:t></w:r></w:p>",
       "A & B <C> \xC2\xA9"
       "A\n"},
      {"white space written as a reference is kept", "<w:p><w:r><w:t>&#32;x&#10;</w:t></w:r></w:p>",
       " x\n\n"},
      {"comments, processing instructions and CDATA split pieces and add nothing",
       "<w:p><w:r><w:t>a <!-- note --> b<?pi x?>c<![CDATA[ hidden ]]>d</w:t></w:r></w:p>",
       "abcd\n"},
      {"drawing and formula text by local name",
       "<w:p><a:p><a:r><a:t>Shape</a:t></a:r></a:p><m:r><m:t>x=1</m:t></m:r></w:p>",
       "Shape\nx=1\n"},
      {"text outside t elements is ignored", "<w:p>loose<w:r>run<w:t>kept</w:t></w:r></w:p>",
       "kept\n"},
      {"inserted text of tracked changes is taken",
       "<w:p><w:ins><w:r><w:t>new</w:t></w:r></w:ins><w:del><w:r><w:delText>old</w:delText>"
       "</w:r></w:del></w:p>",
       "new\n"},
  };
  // ASSERT stops at the first fragment that fails to parse, while a wrong text only marks that
  // case and the loop goes on.
  for (const auto& c : cases) {
    auto text = text_of_document_xml(document_xml(c.body));
    ASSERT_TRUE(text.has_value()) << c.what << ": " << text.error();
    EXPECT_EQ(*text, c.text) << c.what;
  }
}

TEST(DocxText, MalformedXmlIsAParseError) {
  // The four bodies are closing tags in the wrong order, a bare ampersand, an undefined entity and
  // an element left open.
  for (const char* body : {"<w:p><w:r><w:t>x</w:r></w:t></w:p>", "<w:p><w:t>a & b</w:t></w:p>",
                           "<w:p><w:t>&nosuch;</w:t></w:p>", "<w:p>"}) {
    auto text = text_of_document_xml(document_xml(body));
    ASSERT_FALSE(text.has_value()) << body;
    EXPECT_TRUE(text.error().starts_with("XML parse error: ")) << text.error();
  }
  // Beyond the common prefix, an element closed by another name also has "mismatched tag" in its
  // message.
  auto mismatch = text_of_document_xml(document_xml("<w:p><w:t>x</w:p>"));
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_NE(mismatch.error().find("mismatched tag"), std::string::npos) << mismatch.error();
}

// make_docx also writes a header part, so getting exactly one page, numbered 0, with only "Body\n"
// shows the header is not read here.
TEST(DocxText, ReadsOnlyTheMainPartOfAPackage) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "a.docx";
  testing::write_all(file, make_docx(testing::paragraphs({"Body"})));
  auto pages = extract_docx_text(file);
  ASSERT_TRUE(pages.has_value()) << pages.error();
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_EQ((*pages)[0].page_number, 0u);
  EXPECT_EQ((*pages)[0].text, "Body\n");
}

TEST(DocxText, PackageFailuresNameTheirStep) {
  testing::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    std::string error;
  };
  // Each expected message pairs the step, such as open, zip read, finding the part or reading it,
  // with the cause reported for that step.
  const Case cases[] = {
      {"missing file", "", "Failed to open DOCX: No such file or directory (os error 2)"},
      {"not a zip", "plain text, not a package", "Failed to read DOCX zip: Not a zip archive"},
      {"another kind of zip", make_zip({{"content.xml", "<x/>"}}),
       "Failed to find document.xml: No such file"},
      {"main part not UTF-8", make_zip({{"word/document.xml", "<w:t>\xff\xfe</w:t>"}}),
       "Failed to read document.xml: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "case.docx";
    // The file is removed before each case so that a previous case's bytes cannot linger, which is
    // what makes an empty bytes field a missing file.
    fs::remove(file);
    if (!c.bytes.empty()) testing::write_all(file, c.bytes);
    auto pages = extract_docx_text(file);
    ASSERT_FALSE(pages.has_value()) << c.what;
    EXPECT_EQ(pages.error(), c.error) << c.what;
  }
}

// 2 << 20 is 2 MiB of spaces, and the package must stay under 64u << 10, or 64 KiB. The small
// archive therefore expands past the 1 << 20 (1 MiB) entry cap, while total_bytes is 4 MiB.
TEST(DocxText, AnEntryThatExpandsPastTheCapFailsClearly) {
  // 2 MiB of spaces deflate to a few kilobytes; a 1 MiB cap stands in for the real one.
  std::string xml = document_xml(std::string(2 << 20, ' '));
  const std::string package = make_zip({{"word/document.xml", xml}});
  ASSERT_LT(package.size(), 64u << 10);
  ZipLimits small{.entry_bytes = 1 << 20, .total_bytes = 4 << 20};
  auto pages = extract_docx_text_from_bytes(package, small);
  ASSERT_FALSE(pages.has_value());
  EXPECT_EQ(pages.error(),
            "Failed to read document.xml: " + too_large_text("word/document.xml", 1 << 20));
  // With the default limits the same package reads, so the failure above comes from the cap and
  // not from the package.
  EXPECT_TRUE(extract_docx_text_from_bytes(package).has_value());
}

TEST(DocxText, RealWorldPackagesExtractOrFailCleanly) {
  const auto files = testing::real_fixtures("docx");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  int extracted = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    auto pages = extract_docx_text(file);
    // These two fixtures are expected to fail at the zip step. Every other fixture must give one
    // page with text.
    if (name == "poi__truncated62886.docx" || name == "poi__bug53475-password-is-pass.docx") {
      ASSERT_FALSE(pages.has_value()) << name;
      EXPECT_TRUE(pages.error().starts_with("Failed to read DOCX zip: ")) << pages.error();
      continue;
    }
    ASSERT_TRUE(pages.has_value()) << name << ": " << pages.error();
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_FALSE((*pages)[0].text.empty()) << name;
    ++extracted;
  }
  // At least 10 fixtures must be read, so a sparse fixture directory cannot pass the test with
  // almost nothing checked.
  EXPECT_GE(extracted, 10);
}

}  // namespace
}  // namespace veldra::document::docx_parser
