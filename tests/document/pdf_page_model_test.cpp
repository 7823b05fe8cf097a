/*
 * Checks the PDF page model reader against hand-made PDFs: the page text in UTF-8 with a line feed
 * after each text line, one entry per character with its byte offset and box in a top-left frame,
 * and page sizes after /Rotate and /CropBox, with the boxes compared to Poppler's. Further tests
 * cover pages without text, encrypted, damaged and missing files, where the engine's messages go,
 * concurrent calls and optional real-world fixtures.
 */
#include "document/pdf_page_model.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "document/pdf_pages.h"
#include "document/real_fixtures.h"
#include "document/tools.h"

namespace veldra::document {
namespace {

namespace fs = std::filesystem;
using testing::make_pdf;
using testing::PageSpec;
using testing::poppler_words;
using testing::Word;
using testing::words_of;

// "Hello World" at (72, 700), "Olé mundo" 20 pt below, 12 pt Helvetica.
const std::string kTwoLines =
    "BT /F1 12 Tf 72 700 Td (Hello World) Tj 0 -20 Td (Ol\351 mundo) Tj ET\n";

PdfPageModel read_ok(const std::string& bytes) {
  auto model = read_pdf_page_model_from_bytes(bytes);
  EXPECT_TRUE(model.has_value()) << model.error();
  return model.value_or(PdfPageModel{});
}

TEST(PdfPageModel, TwoLinesOfNonEmbeddedHelvetica) {
  const auto model = read_ok(make_pdf({{kTwoLines, ""}}));
  ASSERT_EQ(model.page_count(), 1u);
  const PdfPage& page = model.pages[0];
  EXPECT_EQ(page.page_number, 0u);
  EXPECT_FLOAT_EQ(page.width, 612);
  EXPECT_FLOAT_EQ(page.height, 792);
  EXPECT_TRUE(page.has_text_layer);
  // The WinAnsi byte \351 comes out as the two UTF-8 bytes of é, and each text line ends with a
  // line feed.
  EXPECT_EQ(page.text, "Hello World\nOl\xc3\xa9 mundo\n");
  // One entry per character of the page, none for the line feeds; "é" takes two bytes.
  ASSERT_EQ(page.chars.size(), 20u);
  // Offsets count bytes of text. The 11 characters of the first line take offsets 0 to 10, and the
  // line feed at 11 has no entry, so entry 11 sits at offset 12.
  EXPECT_EQ(page.chars[11].offset, 12u);  // "O" after "Hello World\n"
  EXPECT_EQ(page.chars[13].offset, 14u);  // "é"
  EXPECT_EQ(page.chars[14].offset, 16u);  // the space after it
  // Helvetica's own widths (H is 722/1000 em): the standard font is built in, not guessed.
  const PdfBox h = page.chars[0].box;
  // Boxes are in points with the origin at the page's top left. The text starts at x 72, and its
  // baseline, at y 700 from the bottom, lies 792 - 700 = 92 from the top.
  EXPECT_NEAR(h.x0, 72, 0.01);
  EXPECT_NEAR(h.x1 - h.x0, 0.722 * 12, 0.01);
  // A standard font's height is that of the built-in font's bounding box: at least Helvetica's
  // ascent (718/1000 em) above the baseline at y 92 and its descent (207) below.
  EXPECT_LE(h.y0, 92 - 0.718 * 12);
  // With 12 pt the checks ask for y0 at most 92 - 8.616 = 83.384 and y1 at least 92 + 2.484 =
  // 94.484, with a whole height of no more than 18.
  EXPECT_GE(h.y1, 92 + 0.207 * 12);
  EXPECT_LE(h.y1 - h.y0, 1.5 * 12);
}

// Placed by the file's own widths, ascent and descent, the characters' boxes are Poppler's.
TEST(PdfPageModel, CharacterBoxesMatchPopplerWordBoxes) {
  // /F2 is the font whose widths, ascent and descent the file states, so Poppler and the page
  // model place it by the same metrics.
  const std::string line = "BT /F2 12 Tf 72 500 Td (Hello World) Tj 0 -20 Td (Ol\351 mundo) Tj ET";
  // A quarter turn swaps the page's width and height. A crop box of [50 100 400 600] gives 400 -
  // 50 = 350 by 600 - 100 = 500, and a half turn keeps those sizes.
  struct Case {
    const char* name;
    std::string keys;
    float width, height;
  } cases[] = {
      {"plain", "", 612, 792},
      {"rotated 90", "/Rotate 90", 792, 612},
      {"rotated 270", "/Rotate 270", 792, 612},
      {"offset crop box", "/CropBox [50 100 400 600]", 350, 500},
      {"crop box and rotation", "/CropBox [50 100 400 600] /Rotate 180", 350, 500},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / "page.pdf";
    testing::write_all(file, make_pdf({{line, c.keys}}));
    auto model = read_pdf_page_model(file);
    ASSERT_TRUE(model.has_value()) << model.error();
    const PdfPage& page = model->pages.at(0);
    EXPECT_FLOAT_EQ(page.width, c.width);
    EXPECT_FLOAT_EQ(page.height, c.height);
    const auto ours = words_of(page);
    const auto theirs = poppler_words(file);
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_EQ(theirs.size(), 4u);
    for (const auto& word : ours) {
      SCOPED_TRACE(word.text);
      // The two readers may list the words of a rotated page in different orders.
      auto match = std::find_if(theirs.begin(), theirs.end(),
                                [&](const Word& w) { return w.text == word.text; });
      ASSERT_NE(match, theirs.end());
      testing::expect_box_near(word.box, match->box, 0.5);
    }
  }
}

TEST(PdfPageModel, BoxesFollowRotationAndCropBox) {
  const std::string text = "BT /F1 12 Tf 72 500 Td (H) Tj ET";
  // Rotated a quarter turn clockwise, the point (x, y) of the page shows at (y, x): the
  // glyph's advance runs down the view and its height to the right of the baseline.
  auto rotated = read_ok(make_pdf({{text, "/Rotate 90"}}));
  ASSERT_EQ(rotated.pages.at(0).chars.size(), 1u);
  const PdfBox r = rotated.pages[0].chars[0].box;
  // On the quarter-turned page the text's x of 72 becomes the view's y. The advance of H, 0.722 *
  // 12 = 8.664 pt, becomes the box's height.
  EXPECT_NEAR(r.y0, 72, 0.01);
  EXPECT_NEAR(r.y1 - r.y0, 0.722 * 12, 0.01);
  EXPECT_LT(r.x0, 500);
  EXPECT_GT(r.x1, 500 + 8);
  // The crop box's top-left corner (50, 600) is the origin.
  auto cropped = read_ok(make_pdf({{text, "/CropBox [50 100 400 600]"}}));
  ASSERT_EQ(cropped.pages.at(0).chars.size(), 1u);
  const PdfBox c = cropped.pages[0].chars[0].box;
  // x 72 less the crop box's left edge of 50 gives 22. The baseline at y 500 lies 600 - 500 = 100
  // below the crop box's top, so the glyph reaches above it and a little below.
  EXPECT_NEAR(c.x0, 22, 0.01);
  EXPECT_LT(c.y0, 100 - 8);
  EXPECT_GT(c.y1, 100);
}

TEST(PdfPageModel, PagesWithoutTextHaveNoTextLayer) {
  const auto model = read_ok(make_pdf({
      {"0 0 1 rg 100 100 200 200 re f\n", ""},       // drawing only
      {"", ""},                                      // empty
      {"BT /F1 12 Tf 72 700 Td (   ) Tj ET\n", ""},  // white space only
      {"BT /F1 12 Tf 72 700 Td (x) Tj ET\n", ""},
  }));
  ASSERT_EQ(model.page_count(), 4u);
  // Three pages count as having no text layer, with empty text and no characters: one that only
  // draws shapes, an empty one, and one whose only text is blanks.
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model.pages[i].page_number, i);
    EXPECT_FALSE(model.pages[i].has_text_layer);
    EXPECT_EQ(model.pages[i].text, "");
    EXPECT_TRUE(model.pages[i].chars.empty());
  }
  EXPECT_EQ(model.pages[3].page_number, 3u);
  EXPECT_TRUE(model.pages[3].has_text_layer);
  EXPECT_EQ(model.pages[3].text, "x\n");
}

TEST(PdfPageModel, UserPasswordRefusedOwnerPasswordAlonePasses) {
  testing::TempDir dir;
  const fs::path plain = dir.path() / "plain.pdf";
  testing::write_all(plain, make_pdf({{kTwoLines, ""}}));
  struct Case {
    const char* user;
    bool opens;
  } cases[] = {{"user", false}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("user password '") + c.user + "'");
    const fs::path locked = dir.path() / "locked.pdf";
    // qpdf --encrypt takes the user password, then the owner password, then the key length, and
    // 256 asks for AES-256. An empty user password lets the file open without one, so only a set
    // user password is refused.
    auto r = testing::run_tool("qpdf --encrypt '" + std::string(c.user) + "' owner 256 -- " +
                               testing::quoted(plain) + " " + testing::quoted(locked));
    ASSERT_EQ(r.status, 0) << r.out;
    auto model = read_pdf_page_model(locked);
    if (c.opens) {
      ASSERT_TRUE(model.has_value()) << model.error();
      EXPECT_EQ(model->pages.at(0).text, "Hello World\nOl\xc3\xa9 mundo\n");
    } else {
      ASSERT_FALSE(model.has_value());
      EXPECT_EQ(model.error(), "This PDF is protected by a password.");
    }
  }
}

TEST(PdfPageModel, DamagedFilesAreRepairedOrRefused) {
  const std::string good = make_pdf({{kTwoLines, ""}});
  // Cross-reference table and trailer gone: MuPDF rebuilds them from the objects.
  const std::string no_xref = good.substr(0, good.rfind("xref"));
  // Every offset wrong.
  std::string bad_offsets = good;
  // Each in-use cross-reference entry is ten offset digits followed by " 00000 n". The ten digits
  // before each match become 1, so every entry points at byte 1.
  for (auto at = bad_offsets.find(" 00000 n"); at != std::string::npos;
       at = bad_offsets.find(" 00000 n", at + 1)) {
    bad_offsets.replace(at - 10, 10, "0000000001");
  }
  for (const auto& [name, bytes] :
       {std::pair{"no xref", no_xref}, std::pair{"bad offsets", bad_offsets}}) {
    SCOPED_TRACE(name);
    auto model = read_pdf_page_model_from_bytes(bytes);
    ASSERT_TRUE(model.has_value()) << model.error();
    EXPECT_EQ(model->pages.at(0).text, "Hello World\nOl\xc3\xa9 mundo\n");
  }
  // Three inputs fail with the damaged-file message: an empty input, bytes that are not a PDF, and
  // a header with an end marker but no objects.
  for (const std::string bytes : {"", "not a PDF at all", "%PDF-1.7\n%%EOF\n"}) {
    SCOPED_TRACE(bytes);
    auto model = read_pdf_page_model_from_bytes(bytes);
    ASSERT_FALSE(model.has_value());
    EXPECT_TRUE(model.error().starts_with("This PDF is damaged and could not be read ("))
        << model.error();
  }
  // A page tree that claims a billion pages: MuPDF would size its page map by it.
  std::string claims = good;
  // Replacing the 8 characters of "/Count 1" makes the page tree claim 1000000000 pages. The
  // reader refuses it and names its limit of 100000 in the message.
  const auto count = claims.find("/Count 1");
  ASSERT_NE(count, std::string::npos);
  claims.replace(count, 8, "/Count 1000000000");
  auto refused = read_pdf_page_model_from_bytes(claims);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "This PDF is damaged and could not be read (it claims 1000000000 pages, more than the "
            "100000 a document may have).");

  auto missing = read_pdf_page_model("/nonexistent/file.pdf");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(PdfPageModel, EngineMessagesGoToTheLogNotTheStandardStreams) {
  const std::string good = make_pdf({{kTwoLines, ""}});
  std::ostringstream log;
  auto previous = spdlog::default_logger();
  // The default logger is swapped for one that writes into a string, and both standard streams are
  // captured. One repaired read and one refused read must then write to neither stream, and at
  // least one engine message must reach the log with the "mupdf: " prefix.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>(
      "test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  auto repaired = read_pdf_page_model_from_bytes(good.substr(0, good.rfind("xref")));
  auto refused = read_pdf_page_model_from_bytes("not a PDF at all");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The previous logger is restored before any check, so the one writing into the local stream
  // never outlives this test.
  spdlog::set_default_logger(previous);
  EXPECT_TRUE(repaired.has_value());
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_NE(log.str().find("mupdf: "), std::string::npos) << log.str();
}

TEST(PdfPageModel, CallsOnSeveralThreadsAgree) {
  const std::string bytes = make_pdf({{kTwoLines, ""}, {kTwoLines, "/Rotate 90"}});
  const auto expected = read_ok(bytes);
  std::vector<std::thread> threads;
  std::vector<std::string> texts(4);
  for (auto& text : texts) {
    // Four threads each read the two-page file twenty times. Each thread writes only its own
    // element of texts, and the last read of the rotated page must match the single-threaded
    // result.
    threads.emplace_back([&bytes, &text] {
      for (int i = 0; i < 20; ++i) {
        auto model = read_pdf_page_model_from_bytes(bytes);
        text = model ? model->pages.at(1).text : model.error();
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& text : texts) EXPECT_EQ(text, expected.pages.at(1).text);
}

TEST(PdfPageModelRealWorld, EveryFileReadsOrFailsWithAMessage) {
  const auto files = testing::real_fixtures("pdf");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    auto model = read_pdf_page_model(file);
    // This fixture is protected by a user password and must be refused with the password message.
    if (file.filename() == "pysamples__libreoffice-writer-password.pdf") {
      ASSERT_FALSE(model.has_value());
      EXPECT_EQ(model.error(), "This PDF is protected by a password.");
      continue;
    }
    ASSERT_TRUE(model.has_value()) << model.error();
    EXPECT_GT(model->page_count(), 0u);
    for (const auto& page : model->pages) {
      // Character offsets must rise strictly and stay inside the page's text, whatever the file.
      for (std::size_t i = 0; i < page.chars.size(); ++i) {
        ASSERT_LT(page.chars[i].offset, page.text.size());
        if (i > 0) {
          ASSERT_GT(page.chars[i].offset, page.chars[i - 1].offset);
        }
      }
    }
  }
}

}  // namespace
}  // namespace veldra::document
