// Scanned pages: a text PDF the test writes, drawn by MuPDF into an image-only PDF, is read by
// OCR into the page model.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/pdf_flatten.h"
#include "document/pdf_pages.h"
#include "document/scans.h"
#include "util/cancel.h"

namespace veldra::document {
namespace {

const char* kContract =
    "BT /F1 18 Tf 60 700 Td (Contract signed by Maria Silva) Tj 0 -40 Td "
    "(Email maria.silva@example.com) Tj 0 -40 Td (CPF 123.456.789-09 Lisbon office) Tj ET";

std::string scanned_contract(int dpi) {
  auto scan = flatten_pdf(testing::make_pdf({{kContract}}), dpi);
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

std::vector<PdfPage> pages_of(const std::string& pdf) {
  std::vector<PdfPage> pages;
  auto r = for_each_pdf_page(pdf, [&](PdfPage&& p, std::uint32_t) {
    pages.push_back(std::move(p));
    return std::expected<void, std::string>{};
  });
  EXPECT_TRUE(r.has_value()) << r.error();
  return pages;
}

// The OCR word that holds byte `at` of the page's text, if any.
const PdfOcrWord* ocr_word_at(const PdfPage& page, std::size_t at) {
  for (const PdfOcrWord& w : page.ocr_words) {
    if (at >= w.offset && at < w.offset + w.length) return &w;
  }
  return nullptr;
}

// A scan drawn at 150 dpi with a scanner's speckle and grain: OCR still reads the personal
// data, and every word it read is listed with the engine's confidence.
TEST(PdfOcr, ANoisyScanIsReadWordByWordWithConfidence) {
  const auto pages = pages_of(testing::noisy_scan(testing::make_pdf({{kContract}}), 150, 16));
  ASSERT_EQ(pages.size(), 1u);
  const PdfPage& page = pages[0];
  EXPECT_TRUE(page.ocr);
  for (const char* expected : {"Maria Silva", "maria.silva@example.com", "123.456.789-09"}) {
    const auto at = page.text.find(expected);
    ASSERT_NE(at, std::string::npos) << expected << " in " << page.text;
    const PdfOcrWord* word = ocr_word_at(page, at);
    ASSERT_NE(word, nullptr) << expected;
    EXPECT_EQ(word->offset, at) << expected;
    EXPECT_GE(word->confidence, 50) << expected;
    EXPECT_LE(word->confidence, 100) << expected;
  }
  // Every non-blank byte of an OCR-only page belongs to a word, and no word to white space.
  for (std::size_t i = 0; i < page.text.size(); ++i) {
    const bool blank = page.text[i] == ' ' || page.text[i] == '\n';
    EXPECT_EQ(ocr_word_at(page, i) != nullptr, !blank) << "byte " << i << " of " << page.text;
  }
}

// The scan with lines of real text written over it (as a typed header stamped on a scan, or a
// scanner's own text layer).
std::string with_text_over(const std::string& scan, const std::string& content) {
  QPDF pdf;
  pdf.processMemoryFile("scan", scan.data(), scan.size());
  QPDFPageObjectHelper page(pdf.getAllPages().at(0));
  QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont "
                                                  "/Helvetica /Encoding /WinAnsiEncoding >>"));
  resources.replaceKey("/Font", fonts);
  page.addPageContents(pdf.newStream(content), false);
  return testing::pdf_bytes(pdf);
}

// A page mostly filled by a picture is read by OCR too when its text covers a small part of it;
// the text layer's own words are not read twice. Text over most of the page is trusted.
TEST(PdfOcr, APictureUnderAFewLinesOfTextIsReadByOcrToo) {
  const std::string scan = scanned_contract(150);
  std::string full_layer = "BT /F1 14 Tf 60 760 Td ";
  for (int line = 0; line < 40; ++line)
    full_layer += "(Scanner layer line of text words) Tj 0 -18 Td ";
  full_layer += "ET";
  struct Case {
    const char* name;
    std::string pdf;
    bool ocr;
  };
  const Case cases[] = {
      {"a typed header on a scan",
       with_text_over(scan, "BT /F1 12 Tf 60 760 Td (Invoice header Porto) Tj ET"), true},
      {"a header stamped over the scan's own words",
       with_text_over(scan, "BT /F1 18 Tf 60 700 Td (Contract signed) Tj ET"), true},
      {"a text layer over the whole scan", with_text_over(scan, full_layer), false},
      {"a text page", testing::make_pdf({{"BT /F1 12 Tf 60 760 Td (Invoice header Porto) Tj ET"}}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pages = pages_of(c.pdf);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& page = pages[0];
    EXPECT_EQ(page.ocr, c.ocr) << page.text;
    if (!c.ocr) {
      EXPECT_TRUE(page.ocr_words.empty());
      continue;
    }
    // The picture's words come from OCR...
    const auto email = page.text.find("maria.silva@example.com");
    ASSERT_NE(email, std::string::npos) << page.text;
    EXPECT_NE(ocr_word_at(page, email), nullptr);
    // ...and the typed ones from the text layer, once.
    const std::string typed =
        page.text.find("Invoice") != std::string::npos ? "Invoice" : "Contract";
    const auto at = page.text.find(typed);
    ASSERT_NE(at, std::string::npos) << page.text;
    EXPECT_EQ(page.text.find(typed, at + 1), std::string::npos) << "read twice: " << page.text;
    EXPECT_EQ(ocr_word_at(page, at), nullptr);
    EXPECT_NE(page.text.find("Maria Silva"), std::string::npos) << page.text;
  }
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
