/*
 * Builds image-only PDFs with create_pdf_from_images and checks them from outside and inside:
 * pdfinfo reads the page count and sizes, qpdf --check the structure, then QPDF the object layout,
 * the embedded image bytes and each page's drawing command. A second test covers an empty list and
 * the two failure paths, encoding and saving.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "document/redactor.h"
#include "document/tools.h"

namespace veldra::document::redactor {
namespace {

namespace fs = std::filesystem;

TEST(FlatPdf, TwoImagesOfDifferentSizesGiveTwoPagesOfThoseSizes) {
  testing::TempDir dir;
  const std::string a = testing::make_jpeg(dir.path(), 40, 20);
  const std::string b = testing::make_jpeg(dir.path(), 16, 30);
  const fs::path out = dir.path() / "flat.pdf";
  // Each entry holds the JPEG's bytes as make_jpeg returned them, its pixel width and height, then
  // the page's width and height in points. The pixel and page sizes differ on purpose, so a page
  // size taken from the pixels would fail.
  std::vector<PageImage> pages = {{a, 40, 20, 200, 100}, {b, 16, 30, 50.5, 80}};
  auto r = create_pdf_from_images(pages, out);
  ASSERT_TRUE(r.has_value()) << r.error();

  auto info = testing::run_tool("pdfinfo -f 1 -l 2 " + testing::quoted(out));
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    1 size:  200 x 100 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    2 size:  50.5 x 80 pts"), std::string::npos) << info.out;
  auto check = testing::run_tool("qpdf --check " + testing::quoted(out));
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(testing::read_all(out).starts_with("%PDF-1.5\n"));

  const std::string bytes = testing::read_all(out);
  QPDF pdf;
  pdf.processMemoryFile("flat", bytes.data(), bytes.size());
  EXPECT_EQ(pdf.getObjectByID(1, 0).getKey("/Type").getName(), "/Pages");
  // Object numbers are pinned: with two pages the page tree is object 1, the catalog object 10 and
  // the second page's image object 6. Any change in the order objects are made shows up here.
  EXPECT_EQ(pdf.getRoot().getObjGen().getObj(), 10);
  auto page = pdf.getAllPages()[1];
  auto image = page.getKey("/Resources").getKey("/XObject").getKey("/Img0");
  EXPECT_EQ(image.getObjGen().getObj(), 6);
  auto raw = image.getRawStreamData();
  // The image stream's raw, undecoded data equals the JPEG bytes passed in, so the image is
  // embedded as it is, without re-encoding.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), b);
  EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 16);
  auto content = page.getKey("/Contents").getRawStreamData();
  EXPECT_EQ(testing::tokens(std::string(reinterpret_cast<const char*>(content->getBuffer()),
                                        content->getSize())),
            testing::tokens("q 50.5 0 0 80 0 0 cm /Img0 Do Q"));
}

TEST(FlatPdf, EmptyListAndFailures) {
  testing::TempDir dir;
  const fs::path out = dir.path() / "flat.pdf";
  ASSERT_TRUE(create_pdf_from_images({}, out).has_value());
  const std::string bytes = testing::read_all(out);
  QPDF pdf;
  pdf.processMemoryFile("flat", bytes.data(), bytes.size());
  EXPECT_EQ(pdf.getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 0);

  // A page width of 1e300 points cannot be written into a content stream. The call must fail
  // before anything is saved, so the file removed just above must still be absent.
  std::vector<PageImage> huge = {{"jpeg", 1, 1, 1e300, 10}};
  fs::remove(out);
  auto r = create_pdf_from_images(huge, out);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Failed to encode content: ")) << r.error();
  EXPECT_FALSE(fs::exists(out));

  auto save = create_pdf_from_images({}, dir.path() / "no" / "x.pdf");
  ASSERT_FALSE(save.has_value());
  EXPECT_EQ(save.error(), "Failed to save flattened PDF: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace veldra::document::redactor
