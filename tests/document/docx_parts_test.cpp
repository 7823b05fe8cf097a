#include "document/docx_parts.h"

#include <gtest/gtest.h>

#include "document/docx_builder.h"
#include "document/docx_parts_fixture.h"
#include "util/files.h"

namespace veldra::document::docx_parts {
namespace {

const PageText* part_holding(const std::vector<PageText>& parts, const std::string& text) {
  for (const PageText& p : parts) {
    if (p.text.find(text) != std::string::npos) return &p;
  }
  return nullptr;
}

TEST(DocxParts, EveryTextOfThePackageIsReadUnderItsPlace) {
  auto parts = extract_docx_parts_from_bytes(testing::docx_with_every_part());
  ASSERT_TRUE(parts.has_value()) << parts.error();
  ASSERT_FALSE(parts->empty());
  EXPECT_EQ(parts->front().part, "body");
  for (std::size_t i = 0; i < parts->size(); ++i) EXPECT_EQ((*parts)[i].page_number, i);

  for (const auto& placed : testing::placed_texts()) {
    SCOPED_TRACE(placed.text);
    const PageText* p = part_holding(*parts, placed.text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->part, placed.part);
    EXPECT_EQ(p->part_number, placed.number);
  }
  // Deleted text is read once, in its own place; the body reads as the document now stands.
  EXPECT_EQ(parts->front().text.find("deleted@"), std::string::npos);
  // A footnote separator, the program-set creation date and a title without a person's data
  // stay out or are plain text: nothing of the markup leaks into the texts.
  for (const PageText& p : *parts) {
    EXPECT_EQ(p.text.find('<'), std::string::npos) << p.part;
    EXPECT_EQ(p.text.find("2024-03-01"), std::string::npos) << p.part;
  }
}

TEST(DocxParts, APackageWithOnlyABodyIsOnePage) {
  auto parts = extract_docx_parts_from_bytes(
      testing::make_docx(testing::paragraphs({"Plain"}), "<w:hdr></w:hdr>"));
  ASSERT_TRUE(parts.has_value()) << parts.error();
  ASSERT_EQ(parts->size(), 1u);
  EXPECT_EQ(parts->front().text, "Plain\n");
}

// A body that is only a pasted picture says so: nothing on it can be found by its text.
TEST(DocxParts, ABodyOfPicturesWithoutTextIsMarked) {
  const std::string drawing =
      R"(<w:p><w:r><w:drawing><wp:inline xmlns:wp="wp"><a:graphic><a:graphicData><pic:pic )"
      R"(xmlns:pic="pic"><pic:blipFill><a:blip r:embed="rId5" xmlns:r="r"/></pic:blipFill>)"
      R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
  const std::string vml =
      R"(<w:p><w:r><w:pict><v:shape xmlns:v="v"><v:imagedata r:id="rId6" xmlns:r="r"/>)"
      R"(</v:shape></w:pict></w:r></w:p>)";
  struct Case {
    const char* name;
    std::string body;
    bool only_pictures;
  };
  const Case cases[] = {
      {"a DrawingML picture alone", drawing, true},
      {"a VML picture alone", vml, true},
      {"a picture between empty paragraphs",
       "<w:p/>" + drawing + "<w:p><w:r><w:t> </w:t></w:r></w:p>", true},
      {"a picture under a caption", drawing + testing::paragraphs({"Signed copy"}), false},
      {"an empty body", "<w:p/>", false},
      {"text only", testing::paragraphs({"Ana"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parts = extract_docx_parts_from_bytes(testing::make_docx(c.body));
    ASSERT_TRUE(parts.has_value()) << parts.error();
    EXPECT_EQ(parts->front().only_pictures, c.only_pictures);
    for (std::size_t i = 1; i < parts->size(); ++i) EXPECT_FALSE((*parts)[i].only_pictures);
  }
}

TEST(DocxParts, APartThatIsNotWellFormedIsNamedInTheError) {
  auto parts = extract_docx_parts_from_bytes(
      testing::make_docx(testing::paragraphs({"Plain"}), "<w:hdr><w:p></w:hdr>"));
  ASSERT_FALSE(parts.has_value());
  EXPECT_NE(parts.error().find("word/header1.xml"), std::string::npos) << parts.error();
}

// A name stored in another code page than the one a lookup uses: the entry is listed but cannot
// be found by its name again; it is read where it stands.
TEST(DocxParts, AnEntryThatCannotBeFoundByItsNameIsStillRead) {
  const std::string bytes = util::read_file(std::string(VELDRA_SOURCE_DIR) +
                                            "/fuzz/corpus/document_docx_fuzz/unfindable-rels.docx")
                                .value();
  auto parts = extract_docx_parts_from_bytes(bytes);
  ASSERT_TRUE(parts.has_value()) << parts.error();
  EXPECT_NE(parts->front().text.find("Maria Silva"), std::string::npos);
}

}  // namespace
}  // namespace veldra::document::docx_parts
