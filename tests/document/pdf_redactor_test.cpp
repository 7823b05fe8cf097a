/*
 * Exercises export_redacted_pdf on PDFs built in four layouts of contents and resources, reloading
 * each output with QPDF to check its content streams, fills, labels and label font token by token.
 * Without labels each rectangle becomes a white fill then a black one; with labels it becomes a
 * white fill, and each group of fragments gets a grey label. Failures must leave no output file.
 * Every real-world fixture's output must pass qpdf --check, or raise only warnings that qpdf also
 * raises for the input itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "document/real_fixtures.h"
#include "document/redactor.h"
#include "document/tools.h"

namespace veldra::document::redactor {
namespace {

namespace fs = std::filesystem;
using Obj = QPDFObjectHandle;
using testing::tokens;

// How the test pages carry their content and resources.
enum class Shape {
  kRefContentsDirectResources,  // Contents: one reference; Resources: direct, Font direct
  kArrayContentsIndirectFont,   // Contents: array of two; Resources and Font: shared refs
  kInheritedResources,          // no Resources on the page, inherited from the page tree
  kIndirectArrayContents,       // Contents: a reference to an array of two streams
};

// Each page gets its own text stream naming its index, plus a grey square stream that only the
// array layouts use. The font, the font dictionary and the resources dictionary are single
// indirect objects that the shared layouts reuse on every page.
std::string make_pdf(Shape shape, int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  Obj font = pdf.makeIndirectObject(
      Obj::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
  Obj shared_fonts = pdf.makeIndirectObject(Obj::newDictionary());
  shared_fonts.replaceKey("/F1", font);
  Obj shared_resources = pdf.makeIndirectObject(Obj::newDictionary());
  shared_resources.replaceKey("/Font", shared_fonts);
  QPDFPageDocumentHelper helper(pdf);
  for (int i = 0; i < pages; ++i) {
    Obj page = pdf.makeIndirectObject(Obj::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    const std::string text = "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i) + ") Tj ET\n";
    Obj s1 = pdf.newStream(text);
    Obj s2 = pdf.newStream("0.5 g 10 10 20 20 re f\n");
    switch (shape) {
      case Shape::kRefContentsDirectResources: {
        page.replaceKey("/Contents", s1);
        Obj fonts = Obj::newDictionary();
        fonts.replaceKey("/F1", font);
        Obj res = Obj::newDictionary();
        res.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", res);
        break;
      }
      case Shape::kArrayContentsIndirectFont:
      case Shape::kInheritedResources: {
        Obj arr = Obj::newArray();
        arr.appendItem(s1);
        arr.appendItem(s2);
        page.replaceKey("/Contents", arr);
        if (shape == Shape::kArrayContentsIndirectFont) {
          page.replaceKey("/Resources", shared_resources);
        }
        break;
      }
      case Shape::kIndirectArrayContents: {
        Obj arr = Obj::newArray();
        arr.appendItem(s1);
        arr.appendItem(s2);
        page.replaceKey("/Contents", pdf.makeIndirectObject(arr));
        page.replaceKey("/Resources", shared_resources);
        break;
      }
    }
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  // In the inherited layout the page tree root carries the only /Resources, so the exporter must
  // reach /F1 through inheritance.
  if (shape == Shape::kInheritedResources) {
    Obj fonts = Obj::newDictionary();
    fonts.replaceKey("/F1", font);
    Obj res = Obj::newDictionary();
    res.replaceKey("/Font", fonts);
    pdf.getRoot().getKey("/Pages").replaceKey("/Resources", res);
  }
  return testing::pdf_bytes(pdf);
}

// The pages' content streams, decoded, in order.
std::vector<std::string> contents_of(Obj page) {
  std::vector<std::string> out;
  Obj c = page.getKey("/Contents");
  // A single stream is read as a list of one, and a reference to an array resolves to the array.
  std::vector<Obj> items = c.isArray() ? c.getArrayAsVector() : std::vector<Obj>{c};
  for (Obj s : items) {
    // qpdf_dl_generalized decodes the common filters, so streams compare as plain text whatever
    // compression the writer chose.
    auto buf = s.getStreamData(qpdf_dl_generalized);
    out.emplace_back(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
  }
  return out;
}

class PdfExport : public ::testing::Test {
 protected:
  // Exports and loads the result into `out_`.
  void run(const std::string& input, std::vector<RedactionRect> rects, bool labels) {
    auto r = export_redacted_pdf(input, rects, path_, labels);
    ASSERT_TRUE(r.has_value()) << r.error();
    out_bytes_ = testing::read_all(path_);  // qpdf reads from it lazily
    out_ = std::make_unique<QPDF>();
    out_->processMemoryFile("out.pdf", out_bytes_.data(), out_bytes_.size());
  }
  Obj page(int i) { return out_->getAllPages().at(i); }
  // The output's contents must open with a stream holding only "q" and end with one beginning "Q",
  // which restores the old graphics state before the redaction drawing. Only the tokens after that
  // "Q" are returned.
  std::vector<std::string> drawing(int i) {
    auto c = contents_of(page(i));
    EXPECT_EQ(c.front(), "q\n");
    EXPECT_TRUE(c.back().starts_with("Q\n"));
    return tokens(c.back().substr(2));
  }

  testing::TempDir dir_;
  fs::path path_ = dir_.path() / "out.pdf";
  std::string out_bytes_;
  std::unique_ptr<QPDF> out_;
};

// The helper takes the category before the replacement, while RedactionRect lists the replacement
// first; the swap happens here.
RedactionRect rect(std::uint32_t page, double x, double y, double w, double h,
                   std::optional<std::string> category = std::nullopt,
                   std::optional<std::string> replacement = std::nullopt) {
  return RedactionRect{page, x, y, w, h, std::move(replacement), std::move(category)};
}

TEST_F(PdfExport, BlackBarsWrapTheOldContentAndDrawTwoFillsPerRectangle) {
  const std::string input = make_pdf(Shape::kRefContentsDirectResources, 2);
  QPDF in;
  in.processMemoryFile("in", input.data(), input.size());
  const auto old_page0 = contents_of(in.getAllPages()[0]);
  const auto old_page1 = contents_of(in.getAllPages()[1]);

  // The last rectangle names page 7, which the two-page input lacks, so it is ignored.
  run(input,
      {rect(0, 100, 700, 50, 12), rect(0, 10.5, 20, 30, 8), rect(0, 0, 0, 1, 1),
       rect(7, 1, 1, 1, 1)},
      false);
  const auto c = contents_of(page(0));
  // Page 0 has three streams: the opening q, the untouched old stream, then Q with the bars. Page
  // 1, with no rectangle, keeps its contents as they were.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1], old_page0[0]);
  EXPECT_EQ(contents_of(page(1)), old_page1);
  // Each bar is grown by 2 pt on every side and filled white then black, so x 100, y 700, 50 by 12
  // becomes 98 698 54 16.
  const std::string bar1 = "1 1 1 rg 98 698 54 16 re f 0 0 0 rg 98 698 54 16 re f ";
  const std::string bar2 = "1 1 1 rg 8.5 18 34 12 re f 0 0 0 rg 8.5 18 34 12 re f ";
  const std::string bar3 = "1 1 1 rg -2 -2 5 5 re f 0 0 0 rg -2 -2 5 5 re f ";
  EXPECT_EQ(drawing(0), tokens("q " + bar1 + bar2 + bar3 + "Q"));
  EXPECT_FALSE(page(0).getKey("/Resources").getKey("/Font").hasKey("/F_VD_Redact"));
}

TEST_F(PdfExport, NoMatchingRectangleSavesTheDocumentWithoutNewObjects) {
  const std::string input = make_pdf(Shape::kRefContentsDirectResources, 2);
  QPDF in;
  in.processMemoryFile("in", input.data(), input.size());
  run(input, {rect(2, 1, 1, 1, 1)}, true);
  // A rectangle on page 2 of a two-page file matches nothing. The object count stays the same, so
  // no object was added.
  EXPECT_EQ(out_->getObjectCount(), in.getObjectCount());
  EXPECT_EQ(contents_of(page(0)), contents_of(in.getAllPages()[0]));
}

TEST_F(PdfExport, LabelledBoxesGroupFragmentsAndSizeTheirLabel) {
  struct Case {
    const char* what;
    std::vector<RedactionRect> rects;
    std::string ops;  // between the outer q and Q
  };
  const std::string white = "1 1 1 rg ";
  // In labelled mode each fragment gets a white fill grown by 1 pt per side, so 100 700 50 12
  // becomes 99 699 52 14. Each group gets a grey label whose size serves both as the Tf size and
  // as the text matrix's scale. The label sits at the group's first x and 2 pt above its y.
  auto label = [](const char* size, const char* left, const char* base, const char* text) {
    return std::string("BT /F_VD_Redact ") + size + " Tf 0.4 0.4 0.4 rg " + size + " 0 0 " + size +
           " " + left + " " + base + " Tm " + text + " Tj ET ";
  };
  // Fragments of one category on the same y form a group with one label, while another category or
  // another y starts a new group. Heights 12 and 30 give sizes 10 and 14, and a 10 pt wide box
  // gets 4. Email, PersonName and Address map to their bracketed tags, and an unknown spelling or
  // no category gives [REDACTED]. A replacement takes the tag's place with its brackets and
  // backslash escaped.
  const Case cases[] = {
      {"two fragments on one line share one label",
       {rect(0, 100, 700, 50, 12, "Email"), rect(0, 153, 700, 40, 12, "Email")},
       white + "99 699 52 14 re f 152 699 42 14 re f " + label("10", "100", "702", "([EMAIL])")},
      {"different categories get a label each",
       {rect(0, 100, 700, 50, 12, "Email"), rect(0, 153, 700, 40, 12, "PersonName")},
       white + "99 699 52 14 re f " + label("10", "100", "702", "([EMAIL])") + white +
           "152 699 42 14 re f " + label("10", "153", "702", "([NAME])")},
      {"a fragment wrapped to the next line starts a new group",
       {rect(0, 300, 700, 50, 12, "Address"), rect(0, 72, 686, 60, 12, "Address")},
       white + "299 699 52 14 re f " + label("10", "300", "702", "([ADDRESS])") + white +
           "71 685 62 14 re f " + label("10", "72", "688", "([ADDRESS])")},
      {"a replacement wins and the size fits the height",
       {rect(0, 0, 0, 100, 12, "PersonName", "Joao")},
       white + "-1 -1 102 14 re f " + label("10", "0", "2", "(Joao)")},
      {"a narrow box raises its label to size 4",
       {rect(0, 0, 0, 10, 12, "Address")},
       white + "-1 -1 12 14 re f " + label("4", "0", "2", "([ADDRESS])")},
      {"unknown category names, absent categories and brackets in text",
       {rect(0, 0, 0, 200, 30, "personname"), rect(0, 0, 100, 200, 30),
        rect(0, 0, 200, 200, 30, "TaxId", "a(b)\\")},
       white + "-1 -1 202 32 re f " + label("14", "0", "2", "([REDACTED])") + white +
           "-1 99 202 32 re f " + label("14", "0", "102", "([REDACTED])") + white +
           "-1 199 202 32 re f " + label("14", "0", "202", "(a\\(b\\)\\\\)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(make_pdf(Shape::kRefContentsDirectResources, 1), c.rects, true);
    EXPECT_EQ(drawing(0), tokens("q " + c.ops + "Q"));
  }
}

TEST_F(PdfExport, LabelFontReachesEveryShapeOfResources) {
  // Checks that the label font is an indirect Type1 Helvetica and returns its object number, so
  // cases can tell whether two pages share it.
  auto label_font = [](Obj fonts) {
    Obj f = fonts.getKey("/F_VD_Redact");
    EXPECT_TRUE(f.isIndirect());
    EXPECT_EQ(f.getKey("/BaseFont").getName(), "/Helvetica");
    EXPECT_EQ(f.getKey("/Subtype").getName(), "/Type1");
    return f.getObjGen();
  };

  {
    SCOPED_TRACE("direct resources");
    run(make_pdf(Shape::kRefContentsDirectResources, 2), {rect(0, 1, 1, 5, 5, "Email")}, true);
    label_font(page(0).getKey("/Resources").getKey("/Font"));
    EXPECT_TRUE(page(0).getKey("/Resources").getKey("/Font").hasKey("/F1"));
    // Only the labelled page's direct font dictionary gains the label font, and page 1's stays as
    // it was.
    EXPECT_FALSE(page(1).getKey("/Resources").getKey("/Font").hasKey("/F_VD_Redact"));
  }
  {
    SCOPED_TRACE("shared indirect font dictionary, three pages, labels on 0 and 2");
    QPDF out;
    // Pages 0 and 2 get rectangles while page 1, sharing the same resources, gets none. The
    // rectangles carry no category, yet labelled mode still adds the font.
    auto r =
        export_redacted_pdf(make_pdf(Shape::kArrayContentsIndirectFont, 3),
                            std::vector{rect(0, 1, 1, 5, 5), rect(2, 1, 1, 5, 5)}, path_, true);
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string bytes = testing::read_all(path_);
    out.processMemoryFile("o", bytes.data(), bytes.size());
    auto pages = out.getAllPages();
    Obj fonts = pages[0].getKey("/Resources").getKey("/Font");
    EXPECT_EQ(fonts.getObjGen(), pages[1].getKey("/Resources").getKey("/Font").getObjGen());
    label_font(fonts);
    // Each labelled page added its own font; the shared dictionary names the last one.
    EXPECT_EQ(label_font(pages[2].getKey("/Resources").getKey("/Font")), label_font(fonts));
    // Page 0's array of two becomes q, the two old streams and Q, while page 1, not redacted,
    // keeps two.
    EXPECT_EQ(contents_of(pages[0]).size(), 4u) << "array of two grows by two";
    EXPECT_EQ(contents_of(pages[1]).size(), 2u);
  }
  {
    SCOPED_TRACE("inherited resources stay reachable beside the label font");
    QPDF out;
    auto r = export_redacted_pdf(make_pdf(Shape::kInheritedResources, 1),
                                 std::vector{rect(0, 1, 1, 5, 5)}, path_, true);
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string bytes = testing::read_all(path_);
    out.processMemoryFile("o", bytes.data(), bytes.size());
    Obj page = out.getAllPages()[0];
    // The page gets resources of its own that still hold the inherited /F1 beside the label font.
    // The page tree's resources are left without the label font.
    Obj fonts = page.getKey("/Resources").getKey("/Font");
    label_font(fonts);
    EXPECT_TRUE(fonts.hasKey("/F1"));
    EXPECT_FALSE(
        out.getRoot().getKey("/Pages").getKey("/Resources").getKey("/Font").hasKey("/F_VD_Redact"));
  }
  {
    SCOPED_TRACE("contents given as a reference to an array is spread out");
    QPDF out;
    auto r = export_redacted_pdf(make_pdf(Shape::kIndirectArrayContents, 1),
                                 std::vector{rect(0, 1, 1, 5, 5)}, path_, false);
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string bytes = testing::read_all(path_);
    out.processMemoryFile("o", bytes.data(), bytes.size());
    // A reference to an array of two becomes a direct array of four, with the old streams at
    // positions 1 and 2.
    auto c = contents_of(out.getAllPages()[0]);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[2], "0.5 g 10 10 20 20 re f\n");
  }
}

TEST_F(PdfExport, FailuresLeaveNoOutput) {
  const std::string input = make_pdf(Shape::kRefContentsDirectResources, 1);
  // Each failure has its own message prefix: loading, encoding a coordinate too large to write,
  // and saving into a missing directory.
  auto bad = export_redacted_pdf("not a pdf at all", {}, path_, false);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("Failed to load PDF: ")) << bad.error();

  auto inf = export_redacted_pdf(input, std::vector{rect(0, 1e300, 1, 1, 1)}, path_, false);
  ASSERT_FALSE(inf.has_value());
  EXPECT_TRUE(inf.error().starts_with("Failed to encode content: ")) << inf.error();
  EXPECT_FALSE(fs::exists(path_));

  auto save = export_redacted_pdf(input, {}, dir_.path() / "missing" / "x.pdf", false);
  ASSERT_FALSE(save.has_value());
  EXPECT_TRUE(save.error().starts_with("Failed to save redacted PDF: ")) << save.error();
}

// The messages of qpdf's warnings, without file names and positions.
std::set<std::string> warnings(const std::string& out) {
  std::set<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("WARNING: ")) continue;
    // Keeps only the text after the last ": ", dropping the file name and position that come
    // before it.
    found.insert(line.substr(line.rfind(": ") + 2));
  }
  return found;
}

TEST(PdfExportRealWorld, EveryOutputPassesQpdfCheck) {
  const auto files = testing::real_fixtures("pdf");
  if (files.empty()) GTEST_SKIP() << "no real-world fixtures in " << testing::real_fixtures_dir();
  testing::TempDir dir;
  // The rectangles are two fragments of a name on page 0, a replacement on page 1, and one on page
  // 99 that the export must pass over when the file is shorter.
  std::vector<RedactionRect> rects = {
      rect(0, 72, 700, 120, 14, "PersonName"), rect(0, 195, 700, 60, 14, "PersonName"),
      rect(1, 72, 72, 200, 20, "Email", "x@y"), rect(99, 0, 0, 1, 1)};
  for (const auto& file : files) {
    const std::string input = testing::read_all(file);
    for (bool labels : {false, true}) {
      SCOPED_TRACE(file.filename().string() + (labels ? " labelled" : " black"));
      const fs::path out = dir.path() / "out.pdf";
      // The output is removed first, so a file left by the previous round cannot pass the check
      // that a failed export wrote nothing.
      fs::remove(out);
      auto r = export_redacted_pdf(input, rects, out, labels);
      if (file.filename() == "pysamples__libreoffice-writer-password.pdf") {
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().starts_with("Failed to load PDF: ")) << r.error();
        EXPECT_FALSE(fs::exists(out));
        continue;
      }
      ASSERT_TRUE(r.has_value()) << r.error();
      auto check = testing::run_tool("qpdf --check " + testing::quoted(out));
      // qpdf --check exits with 3 when it finds only warnings and with 0 when it finds nothing.
      if (check.status == 3) {
        // Warnings are accepted only when qpdf's own rewrite of the input raises them too:
        // they are quirks carried over from the original, not damage done here.
        const fs::path plain = dir.path() / "plain.pdf";
        // The input rewritten by qpdf alone, with streams left undecoded, gives the baseline of
        // warnings the input carries by itself.
        testing::run_tool("qpdf --decode-level=none " + testing::quoted(file) + " " +
                          testing::quoted(plain));
        const auto baseline =
            warnings(testing::run_tool("qpdf --check " + testing::quoted(plain)).out);
        for (const auto& w : warnings(check.out)) EXPECT_TRUE(baseline.contains(w)) << w;
      } else {
        EXPECT_EQ(check.status, 0) << check.out;
      }
    }
  }
}

}  // namespace
}  // namespace veldra::document::redactor
