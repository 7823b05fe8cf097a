// Scanned pages: a text PDF the test writes, drawn by MuPDF into an image-only PDF, is read by
// OCR into the page model.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/pdf_flatten.h"
#include "document/pdf_pages.h"
#include "util/cancel.h"

namespace veldra::document {
namespace {

std::string scanned_contract(int dpi) {
  const std::string text = testing::make_pdf(
      {{"BT /F1 18 Tf 60 700 Td (Contract signed by Maria Silva) Tj 0 -40 Td "
        "(Email maria.silva@example.com) Tj 0 -40 Td (CPF 123.456.789-09 Lisbon office) Tj ET"}});
  auto scan = flatten_pdf(text, dpi);
  EXPECT_TRUE(scan.has_value()) << scan.error();
  return scan.value_or("");
}

TEST(PdfOcr, APageWithoutTextIsReadByOcrIntoThePageModel) {
  const std::string scan = scanned_contract(150);
  std::vector<PdfPage> pages;
  auto r = for_each_pdf_page(scan, [&](PdfPage&& p, std::uint32_t) {
    pages.push_back(std::move(p));
    return std::expected<void, std::string>{};
  });
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(pages.size(), 1u);
  const PdfPage& page = pages[0];
  EXPECT_TRUE(page.ocr);
  EXPECT_TRUE(page.has_text_layer);
  for (const char* expected :
       {"Maria Silva", "maria.silva@example.com", "123.456.789-09", "Lisbon office"}) {
    EXPECT_NE(page.text.find(expected), std::string::npos) << expected << " in " << page.text;
  }
  // The words sit where the text was drawn: "Maria" at about x 60 + the width of "Contract
  // signed by ", on the first line (baseline 792 - 700 = 92 from the top).
  const auto at = page.text.find("Maria");
  ASSERT_NE(at, std::string::npos);
  const auto ch = std::find_if(page.chars.begin(), page.chars.end(),
                               [&](const PdfChar& c) { return c.offset == at; });
  ASSERT_NE(ch, page.chars.end());
  EXPECT_GT(ch->box.x0, 200);
  EXPECT_LT(ch->box.x0, 280);
  EXPECT_LT(ch->box.y0, 92);
  EXPECT_GT(ch->box.y1, 85);
}

TEST(PdfOcr, ACancelStopsTheReadingInsideTheOcrOfAPage) {
  const std::string scan = scanned_contract(150);
  // The first question comes before the page; every later one from inside the OCR.
  int asked = 0;
  bool visited = false;
  auto r = for_each_pdf_page(
      scan,
      [&](PdfPage&&, std::uint32_t) {
        visited = true;
        return std::expected<void, std::string>{};
      },
      ReadOptions{.ocr = true, .cancelled = [&asked] { return ++asked > 1; }});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), util::kCancelled);
  EXPECT_GT(asked, 1) << "the OCR never asked";
  EXPECT_FALSE(visited) << "a page read half-way was handed on";
}

}  // namespace
}  // namespace veldra::document
