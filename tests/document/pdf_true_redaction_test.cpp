#include "document/pdf_true_redaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "document/pdf_page_model.h"
#include "document/pdf_pages.h"
#include "document/real_fixtures.h"
#include "document/tools.h"

namespace veldra::document {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Obj = QPDFObjectHandle;
using testing::expect_box_near;
using testing::make_pdf;
using testing::poppler_words;
using testing::Word;
using testing::words_of;

constexpr RedactionStyle kStyles[] = {RedactionStyle::kBlackBoxes,
                                      RedactionStyle::kLabelledWhiteBoxes};

const char* name_of(RedactionStyle style) {
  return style == RedactionStyle::kBlackBoxes ? "black boxes" : "labelled white boxes";
}

PdfBox united(PdfBox a, PdfBox b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The box of the named words on the first page, as the page model places them.
PdfBox box_of(const std::string& pdf, const std::set<std::string>& names) {
  auto model = read_pdf_page_model_from_bytes(pdf);
  EXPECT_TRUE(model.has_value()) << model.error();
  std::optional<PdfBox> box;
  for (const auto& word : words_of(model->pages.at(0))) {
    if (names.contains(word.text)) box = box ? united(*box, word.box) : word.box;
  }
  EXPECT_TRUE(box.has_value());
  return box.value_or(PdfBox{});
}

std::string redact_ok(const std::string& pdf, const std::vector<RedactionArea>& areas,
                      RedactionStyle style) {
  auto out = redact_pdf(pdf, areas, style);
  EXPECT_TRUE(out.has_value()) << out.error();
  return out.value_or("");
}

// Writes a redacted copy to `dir` and holds it to qpdf's structural check.
fs::path write_checked(const fs::path& dir, const std::string& name, const std::string& bytes) {
  const fs::path file = dir / name;
  testing::write_all(file, bytes);
  auto r = testing::run_tool("qpdf --check " + testing::quoted(file));
  EXPECT_EQ(r.status, 0) << r.out;
  return file;
}

std::string first_page_text(const std::string& pdf) {
  auto model = read_pdf_page_model_from_bytes(pdf);
  EXPECT_TRUE(model.has_value()) << model.error();
  return model ? model->pages.at(0).text : "";
}

// After redaction Poppler finds exactly the words it found before less `removed` (plus the
// label, inside `area`, when there is one), each where it was.
void expect_words_kept(const std::vector<Word>& before, const std::vector<Word>& after,
                       const std::set<std::string>& removed, const std::string& label,
                       PdfBox area) {
  std::vector<std::string> expected, found;
  for (const auto& w : before) {
    if (!removed.contains(w.text)) expected.push_back(w.text);
  }
  if (!label.empty()) expected.push_back(label);
  for (const auto& w : after) found.push_back(w.text);
  std::ranges::sort(expected);
  std::ranges::sort(found);
  EXPECT_EQ(found, expected);
  for (const auto& word : after) {
    SCOPED_TRACE(word.text);
    if (word.text == label) {
      EXPECT_GE(word.box.x0, area.x0);
      EXPECT_LE(word.box.x1, area.x1);
      EXPECT_GE(word.box.y0, area.y0 - 0.5);
      EXPECT_LE(word.box.y1, area.y1 + 0.5);
      continue;
    }
    auto match = std::ranges::find(before, word.text, &Word::text);
    ASSERT_NE(match, before.end());
    testing::expect_box_near(word.box, match->box, 0.5);
  }
}

// Redacts the box of the words `removed` on the first page of `pdf` in each style and checks
// that those words are gone from the page model's and Poppler's text while the words `kept`
// stay, and that the other words kept their places.
void expect_words_redacted(const std::string& pdf, const std::set<std::string>& removed,
                           const std::vector<std::string>& kept) {
  const PdfBox area = box_of(pdf, removed);
  testing::TempDir dir;
  const auto before = poppler_words(write_checked(dir.path(), "in.pdf", pdf));
  for (const RedactionStyle style : kStyles) {
    SCOPED_TRACE(name_of(style));
    const std::string label = style == RedactionStyle::kBlackBoxes ? "" : "[X]";
    const std::string out = redact_ok(pdf, {{0, area, "[X]"}}, style);
    const std::string text = first_page_text(out);
    for (const auto& word : removed) EXPECT_EQ(text.find(word), std::string::npos) << text;
    for (const auto& word : kept) EXPECT_NE(text.find(word), std::string::npos) << text;
    const auto after = poppler_words(write_checked(dir.path(), "out.pdf", out));
    expect_words_kept(before, after, removed, label, area);
  }
}

TEST(PdfTrueRedaction, RemovesTheWordsUnderTheAreaAndMovesNoOther) {
  expect_words_redacted(
      make_pdf({{"BT /F1 12 Tf 72 700 Td (Client: John Smith signed) Tj ET\n", ""}}),
      {"John", "Smith"}, {"Client:", "signed"});
}

// An area is given as the page is viewed; it must land on the same word in the file's own
// space whatever the rotation and crop box.
TEST(PdfTrueRedaction, AreasFollowRotationAndCropBox) {
  const std::string line = "BT /F2 12 Tf 72 500 Td (Keep Remove Stay) Tj ET\n";
  const char* keys[] = {"/Rotate 90", "/CropBox [50 100 400 600]",
                        "/CropBox [50 100 400 600] /Rotate 270"};
  for (const char* page_keys : keys) {
    SCOPED_TRACE(page_keys);
    expect_words_redacted(make_pdf({{line, page_keys}}), {"Remove"}, {"Keep", "Stay"});
  }
}

// An uncompressed 100 x 100 red image drawn at 2 pt a pixel over x 100..300, y 300..500 of the
// file's space (page-model y 292..492), with a line of text above it.
std::string image_pdf() {
  const std::string pdf =
      make_pdf({{"q 200 0 0 200 100 300 cm /Im1 Do Q\n"
                 "BT /F1 12 Tf 72 700 Td (Visible text) Tj ET\n",
                 ""}});
  QPDF qpdf;
  qpdf.processMemoryFile("in.pdf", pdf.data(), pdf.size());
  std::string pixels;
  for (int i = 0; i < 100 * 100; ++i) pixels += std::string("\xff\x00\x00", 3);
  Obj image = qpdf.newStream(pixels);
  image.replaceDict(
      Obj::parse("<< /Type /XObject /Subtype /Image /Width 100 /Height 100"
                 " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  Obj page = QPDFPageDocumentHelper(qpdf).getAllPages().at(0).getObjectHandle();
  Obj xobjects = Obj::newDictionary();
  xobjects.replaceKey("/Im1", image);
  page.getKey("/Resources").replaceKey("/XObject", xobjects);
  return testing::pdf_bytes(qpdf);
}

// The RGB pixels of the first image on the first page, decoded.
std::string image_pixels(const std::string& pdf, int& width) {
  QPDF qpdf;
  qpdf.processMemoryFile("out.pdf", pdf.data(), pdf.size());
  Obj page = QPDFPageDocumentHelper(qpdf).getAllPages().at(0).getObjectHandle();
  for (auto& [name, object] : page.getKey("/Resources").getKey("/XObject").ditems()) {
    if (object.getDict().getKey("/Subtype").getName() != "/Image") continue;
    width = object.getDict().getKey("/Width").getIntValueAsInt();
    auto data = object.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  ADD_FAILURE() << "no image left on the page";
  return "";
}

TEST(PdfTrueRedaction, ImagePixelsUnderTheAreaAreErased) {
  const std::string pdf = image_pdf();
  const PdfBox area{150, 342, 200, 392};  // image pixels 25..50 across and down
  testing::TempDir dir;
  for (const RedactionStyle style : kStyles) {
    SCOPED_TRACE(name_of(style));
    const std::string out = redact_ok(pdf, {{0, area, "[IMG]"}}, style);
    EXPECT_NE(first_page_text(out).find("Visible text"), std::string::npos);

    // The image data itself no longer holds the covered pixels.
    int width = 0;
    const std::string pixels = image_pixels(out, width);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(pixels.size(), 100u * 100 * 3);
    auto red = [&](int x, int y) { return pixels.substr((y * 100 + x) * 3, 3) == "\xff\0\0"s; };
    EXPECT_FALSE(red(37, 37));
    EXPECT_FALSE(red(26, 49));
    EXPECT_TRUE(red(5, 5));
    EXPECT_TRUE(red(90, 90));

    // As rendered: black, or white inside the label's frame, over the area; red around it.
    const fs::path file = write_checked(dir.path(), "out.pdf", out);
    const fs::path stem = dir.path() / "render";
    auto r = testing::run_tool("pdftoppm -r 72 -f 1 -l 1 -singlefile " + testing::quoted(file) +
                               " " + testing::quoted(stem));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string ppm = testing::read_all(fs::path(stem).replace_extension(".ppm"));
    ASSERT_TRUE(ppm.starts_with("P6\n612 792\n255\n"));
    auto pixel = [&](int x, int y) {
      return ppm.substr(sizeof("P6\n612 792\n255\n") - 1 + (y * 612 + x) * 3, 3);
    };
    if (style == RedactionStyle::kBlackBoxes) {
      EXPECT_EQ(pixel(175, 367), "\0\0\0"s);
    } else {
      EXPECT_EQ(pixel(153, 345), "\xff\xff\xff"s);
    }
    EXPECT_EQ(pixel(120, 310), "\xff\0\0"s);
  }
}

// Words read from a picture go back over it as invisible text, where they were read, except
// those under an area and those of an approved text; the page draws exactly as without them.
TEST(PdfTrueRedaction, SearchableWordsAreLaidOverThePageWhereTheyWereRead) {
  struct Case {
    const char* keys;
    std::vector<RedactionArea> areas;
  };
  const PdfBox signed_by{100, 300, 160, 312};
  const std::vector<Case> cases = {
      {"", {{0, signed_by, ""}}},
      {"/Rotate 90", {{0, signed_by, ""}}},
      // No area on the page: the words still go on it.
      {"", {}},
  };
  auto word = [](const char* text, float x0, float x1) {
    return SearchableWord{0, {x0, 300, x1, 312}, text};
  };
  const std::vector<SearchableWord> words = {word("Contract", 30, 95), word("signed", 100, 160),
                                             word("Maria", 170, 210), word("Silva", 215, 250),
                                             word("office", 260, 300)};
  const std::vector<std::string> approved = {"Maria Silva"};
  testing::TempDir dir;
  for (const auto& c : cases) {
    for (const RedactionStyle style : kStyles) {
      SCOPED_TRACE(std::string(c.keys) + ", " + name_of(style) + ", " +
                   std::to_string(c.areas.size()) + " areas");
      auto out = redact_pdf(make_pdf({{"", c.keys}}), c.areas, style, approved, words);
      ASSERT_TRUE(out.has_value()) << out.error();
      const auto found = poppler_words(write_checked(dir.path(), "out.pdf", *out));
      std::vector<std::string> texts;
      for (const Word& w : found) texts.push_back(w.text);
      std::vector<std::string> expected = {"Contract", "office"};
      if (c.areas.empty()) expected.insert(expected.begin() + 1, "signed");
      EXPECT_EQ(texts, expected);
      for (const Word& w : found) {
        const auto given = std::find_if(words.begin(), words.end(),
                                        [&](const SearchableWord& s) { return s.text == w.text; });
        ASSERT_NE(given, words.end());
        expect_box_near(w.box, given->box, 4);
      }
      // Invisible: nothing of them is drawn.
      if (c.areas.empty()) {
        const fs::path file = dir.path() / "out.pdf";
        auto r = testing::run_tool("pdftoppm -r 18 -gray -singlefile " + testing::quoted(file) +
                                   " " + testing::quoted(dir.path() / "render"));
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string pgm = testing::read_all(dir.path() / "render.pgm");
        const std::string pixels = pgm.substr(pgm.size() - 153 * 198);
        EXPECT_EQ(pixels.find_first_not_of('\xff'), std::string::npos);
      }
    }
  }
}

TEST(PdfTrueRedaction, DocumentMetadataScriptsAndAttachmentsAreDropped) {
  const std::string plain =
      make_pdf({{"BT /F1 12 Tf 72 700 Td (Client: John Smith signed) Tj ET\n", ""}});
  QPDF qpdf;
  qpdf.processMemoryFile("in.pdf", plain.data(), plain.size());
  qpdf.getTrailer().replaceKey(
      "/Info", qpdf.makeIndirectObject(Obj::parse("<< /Author (John Smith) /Title (Deal) >>")));
  Obj root = qpdf.getRoot();
  Obj xmp = qpdf.newStream("<x:xmpmeta><dc:creator>John Smith</dc:creator></x:xmpmeta>");
  xmp.getDict().replaceKey("/Type", Obj::newName("/Metadata"));
  xmp.getDict().replaceKey("/Subtype", Obj::newName("/XML"));
  root.replaceKey("/Metadata", xmp);
  Obj attachment = qpdf.newStream("John Smith, 12 Main Street");
  Obj names = Obj::parse(
      "<< /JavaScript << /Names [(hello) << /S /JavaScript /JS (app.alert('John Smith')) >>] >>"
      " /EmbeddedFiles << /Names [(a.txt) << /Type /Filespec /F (a.txt) /EF << >> >>] >> >>");
  names.getKey("/EmbeddedFiles")
      .getKey("/Names")
      .getArrayItem(1)
      .getKey("/EF")
      .replaceKey("/F", attachment);
  root.replaceKey("/Names", names);
  root.replaceKey("/OpenAction",
                  Obj::parse("<< /S /GoTo /D [0 /Fit] /Next << /S /JavaScript /JS (1) >> >>"));
  const std::string pdf = testing::pdf_bytes(qpdf);
  ASSERT_NE(pdf.find("John Smith"), std::string::npos);

  const std::string out =
      redact_ok(pdf, {{0, box_of(pdf, {"John", "Smith"}), ""}}, RedactionStyle::kBlackBoxes);
  testing::TempDir dir;
  const fs::path file = write_checked(dir.path(), "out.pdf", out);
  // Every stream decompressed and unreferenced objects kept (a copy written with them would
  // still carry the data), the name appears nowhere, nor do the dropped keys.
  const fs::path qdf = dir.path() / "qdf.pdf";
  auto r = testing::run_tool("qpdf --qdf --object-streams=disable --preserve-unreferenced " +
                             testing::quoted(file) + " " + testing::quoted(qdf));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string expanded = testing::read_all(qdf);
  for (const char* gone : {"John", "Smith", "/Author", "/Info", "/Metadata", "/JavaScript",
                           "/EmbeddedFiles", "/OpenAction", "Main Street"}) {
    EXPECT_EQ(expanded.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(first_page_text(out).find("Client:"), std::string::npos);
}

TEST(PdfTrueRedaction, RefusesLockedFilesAndMissingPages) {
  testing::TempDir dir;
  const fs::path plain = dir.path() / "plain.pdf";
  testing::write_all(plain, make_pdf({{"BT /F1 12 Tf 72 700 Td (x) Tj ET\n", ""}}));
  const fs::path locked = dir.path() / "locked.pdf";
  auto r = testing::run_tool("qpdf --encrypt user owner 256 -- " + testing::quoted(plain) + " " +
                             testing::quoted(locked));
  ASSERT_EQ(r.status, 0) << r.out;
  auto refused = redact_pdf(testing::read_all(locked), {}, RedactionStyle::kBlackBoxes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "This PDF is protected by a password.");

  auto missing =
      redact_pdf(testing::read_all(plain), {{1, {0, 0, 10, 10}, ""}}, RedactionStyle::kBlackBoxes);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "There is no page 2.");
}

// The text layer only: pages without one are read by OCR elsewhere (pdf_ocr_test.cpp).
std::expected<PdfPageModel, std::string> text_layer_of(const std::string& pdf) {
  PdfPageModel model;
  auto r = for_each_pdf_page(
      pdf,
      [&](PdfPage&& p, std::uint32_t) {
        model.pages.push_back(std::move(p));
        return std::expected<void, std::string>{};
      },
      ReadOptions{.ocr = false});
  if (!r) return std::unexpected(r.error());
  return model;
}

TEST(PdfTrueRedactionRealWorld, FirstWordOfEveryFileIsRemovedAndTheCopyIsSound) {
  const auto files = testing::real_fixtures("pdf");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  testing::TempDir dir;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string pdf = testing::read_all(file);
    auto model = text_layer_of(pdf);
    if (!model) continue;  // the page model's own test covers the files that do not open

    auto page =
        std::ranges::find_if(model->pages, [](const PdfPage& p) { return !words_of(p).empty(); });
    if (page == model->pages.end()) continue;
    const Word word = words_of(*page).front();
    const auto count = [&](const std::string& text) {
      std::size_t n = 0;
      for (auto at = text.find(word.text); at != std::string::npos;
           at = text.find(word.text, at + 1))
        ++n;
      return n;
    };
    for (const RedactionStyle style : kStyles) {
      SCOPED_TRACE(name_of(style));
      const std::vector<RedactionArea> areas{{page->page_number, word.box, "[X]"}};
      // MuPDF redacts vertical writing a glyph off, so an area on it is refused.
      if (file.filename() == "pdfjs__vertical.pdf") {
        auto refused = redact_pdf(pdf, areas, style);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), "Vertical text on page 1 cannot be redacted yet.");
        continue;
      }
      const std::string out = redact_ok(pdf, areas, style);
      if (out.empty()) continue;
      write_checked(dir.path(), "out.pdf", out);
      auto after = text_layer_of(out);
      ASSERT_TRUE(after.has_value()) << after.error();
      ASSERT_EQ(after->page_count(), model->page_count());
      EXPECT_LT(count(after->pages[page->page_number].text), count(page->text)) << word.text;
      EXPECT_EQ(out.find("/EmbeddedFiles"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace veldra::document
