#include "document/docx_parts.h"

#include <gtest/gtest.h>

#include "document/docx_parts_fixture.h"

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

TEST(DocxParts, APartThatIsNotWellFormedIsNamedInTheError) {
  auto parts = extract_docx_parts_from_bytes(
      testing::make_docx(testing::paragraphs({"Plain"}), "<w:hdr><w:p></w:hdr>"));
  ASSERT_FALSE(parts.has_value());
  EXPECT_NE(parts.error().find("word/header1.xml"), std::string::npos) << parts.error();
}

}  // namespace
}  // namespace veldra::document::docx_parts
