// scan_document, get_page_model and get_page_image: the backend reads a stored document's pages
// itself.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/docx_builder.h"
#include "document/pdf_pages.h"
#include "support/test_support.h"
#include "util/base64.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;

// A decoded picture, one grey byte per pixel.
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  // The mean grey of the pixels in [x0, x1) x [y0, y1), clamped to the picture.
  double mean(double x0, double y0, double x1, double y1) const {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, int(y0)); y < std::min(height, int(y1)); ++y) {
      for (int x = std::max(0, int(x0)); x < std::min(width, int(x1)); ++x, ++n) {
        sum += pixels[y * width + x];
      }
    }
    return n ? sum / n : 255;
  }
};

Grey decode_jpeg(const std::string& jpeg) {
  Grey out;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_buffer* buffer = nullptr;
  fz_image* image = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_var(buffer);
  fz_var(image);
  fz_var(pixmap);
  fz_try(ctx) {
    buffer = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    image = fz_new_image_from_buffer(ctx, buffer);
    pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    out.width = fz_pixmap_width(ctx, pixmap);
    out.height = fz_pixmap_height(ctx, pixmap);
    const int n = fz_pixmap_components(ctx, pixmap);
    const unsigned char* s = fz_pixmap_samples(ctx, pixmap);
    const int stride = static_cast<int>(fz_pixmap_stride(ctx, pixmap));
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) out.pixels.push_back(s[y * stride + x * n]);
    }
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buffer);
  }
  fz_catch(ctx) { ADD_FAILURE() << fz_caught_message(ctx); }
  fz_drop_context(ctx);
  return out;
}

class PageModel : public ::testing::Test {
 protected:
  std::string upload(const std::string& name, const std::string& bytes) {
    auto id = app_.call("upload_document_bytes",
                        OJson{{"filename", name}, {"data", util::base64_encode(bytes)}}.dump());
    EXPECT_TRUE(id.has_value()) << id.error();
    return id.value_or(OJson("")).get<std::string>();
  }
  std::string status(const std::string& id) {
    return app_.state().db.get_document(id).value().value().status;
  }
  testing::TestApp app_;
};

TEST_F(PageModel, ScansAPdfFromItsOwnPagesAndServesTheirGeometry) {
  const std::string id =
      upload("c.pdf", testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Mail ana@example.com) Tj ET"},
                                         {"BT /F1 12 Tf 72 700 Td (Call 555-123-4567) Tj ET"}}));
  auto found = app_.call("scan_document", OJson{{"id", id}}.dump());
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(*found, 2);
  EXPECT_EQ(status(id), "review");
  auto redactions = app_.state().db.get_redactions(id).value();
  ASSERT_EQ(redactions.size(), 2u);
  EXPECT_EQ(redactions[1].page, 1);
  EXPECT_EQ(redactions[1].original_text, "555-123-4567");

  auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 1}}.dump());
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ((*page)["text"], "Call 555-123-4567\n");
  EXPECT_EQ((*page)["pageCount"], 2);
  EXPECT_EQ((*page)["width"], 612);
  EXPECT_EQ((*page)["hasTextLayer"], true);
  const auto& offsets = (*page)["offsets"];
  const auto& boxes = (*page)["boxes"];
  ASSERT_EQ(offsets.size(), 17u);
  ASSERT_EQ(boxes.size(), 4 * offsets.size());
  // "C" starts at x 72 and its box holds the baseline at 792 - 700 from the top.
  EXPECT_NEAR(boxes[0].get<double>(), 72, 0.01);
  EXPECT_LT(boxes[1].get<double>(), 92);
  EXPECT_GT(boxes[3].get<double>(), 92);

  auto missing = app_.call("get_page_model", OJson{{"id", id}, {"page", 2}}.dump());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "There is no page 3.");
  EXPECT_TRUE(fs::exists(app_.data_dir() / "model" / id / "pages"));
}

// With the first page comes every page's size and whether it has text, read from a small file
// kept beside the model once it is made.
TEST_F(PageModel, TheOutlineGivesEveryPagesSizeAndText) {
  const std::string id =
      upload("o.pdf", testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Signed by Ana) Tj ET"},
                                         {"", "/CropBox [0 0 300 400]"}}));
  auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}, {"outline", true}}.dump());
  ASSERT_TRUE(page.has_value()) << page.error();
  const OJson expected = OJson::array({OJson{{"width", 612},
                                             {"height", 792},
                                             {"hasTextLayer", true},
                                             {"ocr", false},
                                             {"part", nullptr},
                                             {"partNumber", nullptr},
                                             {"onlyPictures", false}},
                                       // OCR looked at the empty page and found nothing to read.
                                       OJson{{"width", 300},
                                             {"height", 400},
                                             {"hasTextLayer", false},
                                             {"ocr", true},
                                             {"part", nullptr},
                                             {"partNumber", nullptr},
                                             {"onlyPictures", false}}});
  EXPECT_EQ((*page)["outline"], expected);
  auto plain = app_.call("get_page_model", OJson{{"id", id}, {"page", 1}}.dump());
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_FALSE(plain->contains("outline"));

  // Once made, the outline no longer reads the pages.
  const fs::path model = app_.data_dir() / "model" / id;
  testing::write_all(model / "1.json", "damaged");
  auto again =
      app_.call("get_page_model", OJson{{"id", id}, {"page", 0}, {"outline", true}}.dump());
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ((*again)["outline"], expected);
  // A damaged outline is made again from the pages, whose damage then shows.
  testing::write_all(model / "outline", "[[1]]");
  auto remade =
      app_.call("get_page_model", OJson{{"id", id}, {"page", 0}, {"outline", true}}.dump());
  ASSERT_FALSE(remade.has_value());
  EXPECT_NE(remade.error().find("Failed to read page 2"), std::string::npos) << remade.error();
}

// A DOCX whose body is a pasted picture without text is told apart from an empty one: the
// review must say that nothing on it could be looked at.
TEST_F(PageModel, ADocxBodyOfPicturesOnlyIsMarkedInTheOutline) {
  const std::string picture =
      R"(<w:p><w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed="rId5" xmlns:r="r"/>)"
      R"(</a:graphicData></a:graphic></w:drawing></w:r></w:p>)";
  for (const auto& [body, only_pictures] :
       {std::pair{picture, true}, std::pair{std::string("<w:p/>"), false}}) {
    SCOPED_TRACE(body);
    const std::string id = upload("p.docx", testing::make_docx(body, "<w:hdr/>"));
    auto page =
        app_.call("get_page_model", OJson{{"id", id}, {"page", 0}, {"outline", true}}.dump());
    ASSERT_TRUE(page.has_value()) << page.error();
    const OJson& outline = (*page)["outline"];
    ASSERT_EQ(outline.size(), 1u) << outline.dump();
    EXPECT_EQ(outline[0]["onlyPictures"], only_pictures);
  }
}

TEST_F(PageModel, ADocxHasTextAndNoGeometry) {
  const std::string id =
      upload("c.docx", testing::make_docx(testing::paragraphs({"Mail ana@example.com"})));
  auto found = app_.call("scan_document", OJson{{"id", id}}.dump());
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(*found, 1);
  auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump());
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ((*page)["text"], "Mail ana@example.com\n");
  EXPECT_TRUE((*page)["boxes"].empty());
}

// The interface's language reaches Tesseract: with only Spanish language data to be found, a
// page without text is read when the scan asks for Spanish and cannot be read otherwise. The
// page is blank, so reading it costs little.
TEST_F(PageModel, AScanReadsScannedPagesInTheInterfacesLanguage) {
  const testing::OnlySpanishOcrData spanish;
  const std::string blank = testing::make_pdf({{"", "/CropBox [0 0 200 200]"}});
  struct Case {
    OJson args;
    bool read;
    const char* stored_language;
  };
  const Case cases[] = {
      {{{"language", "es"}}, true, "es"},
      {{{"language", "es-MX"}}, true, "es"},
      {{{"language", "pt"}}, false, nullptr},
      {OJson::object(), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const std::string id = upload("scan.pdf", blank);
    OJson args = c.args;
    args["id"] = id;
    auto r = app_.call("scan_document", args.dump());
    ASSERT_EQ(r.has_value(), c.read) << (r ? r->dump() : r.error());
    if (!c.read) {
      EXPECT_NE(r.error().find("the OCR language data could not be loaded"), std::string::npos)
          << r.error();
      continue;
    }
    auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump());
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ((*page)["ocr"], true);
    EXPECT_EQ(testing::read_all(app_.data_dir() / "model" / id / "language"), c.stored_language);
  }
  // A page asked for early, before the scan has stored the model, is read the way the scan
  // reads it.
  for (const bool spanish_asked : {true, false}) {
    SCOPED_TRACE(spanish_asked);
    OJson args{{"id", upload("early.pdf", blank)}, {"page", 0}, {"early", true}};
    if (spanish_asked) args["language"] = "es";
    auto page = app_.call("get_page_model", args.dump());
    EXPECT_EQ(page.has_value(), spanish_asked) << (page ? page->dump() : page.error());
  }
}

// The review draws a DOCX part as its paragraphs: the layout survives the stored model and is
// served at the byte offsets of the text the findings use.
TEST_F(PageModel, ADocxPageCarriesItsParagraphs) {
  const std::string id = upload(
      "l.docx", testing::make_docx("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>José</w:t></w:r>"
                                   R"(<w:r><w:t xml:space="preserve"> Lima</w:t></w:r></w:p>)"
                                   "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Tax</w:t></w:r></w:p>"
                                   "</w:tc></w:tr></w:tbl>"));
  for (int read = 0; read < 2; ++read) {  // made from the file, then from the stored model
    auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump());
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ((*page)["text"], "José Lima\nTax\n");
    const OJson expected = OJson::array(
        {OJson{{"start", 0},
               {"end", 10},
               {"cell", nullptr},
               {"box", nullptr},
               {"styled", OJson::array({OJson{
                              {"start", 0}, {"end", 5}, {"bold", true}, {"italic", false}}})}},
         OJson{{"start", 11},
               {"end", 14},
               {"cell", OJson::array({0, 0, 0})},
               {"box", nullptr},
               {"styled", OJson::array()}}});
    EXPECT_EQ((*page)["blocks"], expected) << read;
  }
}

// Each picture comes with its place, size and alternative text, and the picture itself, so the
// review can draw it where the document does.
TEST_F(PageModel, ADocxPageCarriesItsPictures) {
  const std::string png = testing::solid_image(30, 10, 0, false);
  const std::string id = upload("p.docx", testing::docx_with_picture("Signed.", png, "Signature"));
  for (int read = 0; read < 2; ++read) {  // made from the file, then from the stored model
    auto page = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump());
    ASSERT_TRUE(page.has_value()) << page.error();
    ASSERT_EQ((*page)["pictures"].size(), 1u);
    OJson picture = (*page)["pictures"][0];
    const std::string src = picture["src"].get<std::string>();
    picture.erase("src");
    EXPECT_EQ(picture, (OJson{{"index", 0},
                              {"entry", "word/document.xml"},
                              {"rel", "rId1"},
                              {"at", 8},
                              {"block", 1},
                              {"media", "word/media/image1.png"},
                              {"format", "png"},
                              {"widthEmu", 952500},
                              {"heightEmu", 476250},
                              {"widthPx", 30},
                              {"heightPx", 10},
                              {"alt", "Signature"},
                              {"title", ""}}))
        << read;
    const std::string prefix = "data:image/png;base64,";
    ASSERT_TRUE(src.starts_with(prefix));
    EXPECT_EQ(util::base64_decode(src.substr(prefix.size())).value(), png);
  }
}

// Asked early, beside a scan that reads the model, a PDF's page is read from the file as the
// model will hold it, and the outline gives the pages' sizes; nothing is stored meanwhile.
TEST_F(PageModel, AnEarlyPageIsTheModelsPageWithoutWaitingForIt) {
  const std::string id =
      upload("e.pdf", testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Signed by Ana) Tj ET"},
                                         {"", "/CropBox [0 0 300 400]"}}));
  const OJson args{{"id", id}, {"page", 0}, {"outline", true}, {"early", true}};
  auto early = app_.call("get_page_model", args.dump());
  ASSERT_TRUE(early.has_value()) << early.error();
  EXPECT_FALSE(fs::exists(app_.data_dir() / "model" / id));
  EXPECT_EQ((*early)["outlineComplete"], false);
  EXPECT_EQ((*early)["pageCount"], 2);
  std::vector<std::pair<double, double>> sizes;
  for (const auto& o : (*early)["outline"]) sizes.emplace_back(o["width"], o["height"]);
  EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{612, 792}, {300, 400}}));

  auto stored = app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump());
  ASSERT_TRUE(stored.has_value()) << stored.error();
  for (const char* field : {"text", "width", "height", "hasTextLayer", "offsets"}) {
    EXPECT_EQ((*early)[field], (*stored)[field]) << field;
  }
  ASSERT_EQ((*early)["boxes"].size(), (*stored)["boxes"].size());
  for (std::size_t i = 0; i < (*early)["boxes"].size(); ++i) {
    // The stored model keeps a hundredth of a point.
    EXPECT_NEAR((*early)["boxes"][i].get<double>(), (*stored)["boxes"][i].get<double>(), 0.006);
  }

  // Once the model is stored, an early ask gets the model's own outline.
  auto after = app_.call("get_page_model", args.dump());
  ASSERT_TRUE(after.has_value()) << after.error();
  EXPECT_EQ((*after)["outlineComplete"], true);
  EXPECT_EQ((*after)["outline"][1]["hasTextLayer"], false);

  auto past = app_.call(
      "get_page_model",
      OJson{{"id", upload("f.pdf", testing::make_pdf({{""}}))}, {"page", 3}, {"early", true}}
          .dump());
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error(), "There is no page 4.");
}

TEST_F(PageModel, AFileThatCannotBeReadMarksTheDocumentFailed) {
  testing::TempDir tmp;
  const fs::path plain = tmp.path() / "plain.pdf", locked = tmp.path() / "locked.pdf";
  testing::write_all(plain, testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Secret) Tj ET"}}));
  ASSERT_EQ(testing::run_tool("qpdf --encrypt user owner 256 -- " + testing::quoted(plain) + " " +
                              testing::quoted(locked))
                .status,
            0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"locked.pdf", testing::read_all(locked), "This PDF is protected by a password."},
      {"broken.pdf", "%PDF-1.7\nnot really a pdf", "This PDF is damaged and could not be read"},
      {"locked.docx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "EncryptedPackage",
       "This DOCX is protected by a password; remove the protection in your word processor and "
       "upload it again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = upload(c.name, c.bytes);
    auto r = app_.call("scan_document", OJson{{"id", id}}.dump());
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    EXPECT_EQ(status(id), "failed");
    EXPECT_FALSE(fs::exists(app_.data_dir() / "model" / id));
  }
}

// Every file under `dir` that holds `needle`, the database included.
std::vector<std::string> files_holding(const fs::path& dir, const std::string& needle) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && testing::read_all(e.path()).find(needle) != std::string::npos) {
      found.push_back(e.path().string());
    }
  }
  return found;
}

TEST_F(PageModel, APdfThatNeedsAPasswordOpensWithItAndIsNeverKept) {
  testing::TempDir tmp;
  const fs::path plain = tmp.path() / "plain.pdf", locked = tmp.path() / "locked.pdf";
  testing::write_all(plain,
                     testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Mail ana@example.com) Tj ET"}}));
  const std::string password = "Tr0ub4dor-7731";
  ASSERT_EQ(testing::run_tool("qpdf --encrypt " + password + " owner-9154 256 -- " +
                              testing::quoted(plain) + " " + testing::quoted(locked))
                .status,
            0);
  const std::string id = upload("locked.pdf", testing::read_all(locked));
  auto scan = [&](const std::optional<std::string>& given) {
    OJson args{{"id", id}};
    if (given) args["password"] = *given;
    return app_.call("scan_document", args.dump());
  };

  struct Refusal {
    std::optional<std::string> given;
    const char* error;
  };
  const Refusal refusals[] = {
      {std::nullopt, "This PDF is protected by a password."},
      {"", "This PDF is protected by a password."},
      {"tr0ub4dor-7731", "The password for this PDF is not correct."},
      {std::string("Tr0ub4dor-7731\0x", 16), "The password for this PDF is not correct."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.given.value_or("(none)"));
    auto refused = scan(r.given);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), r.error);
    EXPECT_EQ(status(id), "failed");
  }

  auto found = scan(password);
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(*found, 1);
  EXPECT_EQ(status(id), "review");
  ASSERT_TRUE(app_.call("bulk_approve", OJson{{"documentId", id}}.dump()).has_value());

  // The model read with the password serves the review; the export opens the original again.
  EXPECT_TRUE(app_.call("get_page_model", OJson{{"id", id}, {"page", 0}}.dump()).has_value());
  auto without = app_.call("export_clean", OJson{{"id", id}}.dump());
  ASSERT_FALSE(without.has_value());
  EXPECT_EQ(without.error(), "This PDF is protected by a password.");
  auto path = app_.call("export_clean", OJson{{"id", id}, {"password", password}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  const std::string clean = path->get<std::string>();
  // qpdf --is-encrypted exits 2 for a file without encryption.
  EXPECT_EQ(testing::run_tool("qpdf --is-encrypted " + testing::quoted(clean)).status, 2);
  EXPECT_EQ(testing::run_tool("qpdf --check " + testing::quoted(clean)).status, 0);
  EXPECT_EQ(testing::read_all(clean).find("ana@example.com"), std::string::npos);

  EXPECT_EQ(files_holding(app_.data_dir(), password), std::vector<std::string>{});
}

// get_page_image: the backend's picture of a PDF page lines up with the page model's character
// boxes, so highlights placed from those boxes lie over their text on it.
TEST_F(PageModel, ThePictureLiesUnderThePageModelsCharacterBoxes) {
  const std::string ink = "BT /F1 40 Tf 100 600 Td (HHHH) Tj ET";
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"plain", ""},
      {"rotated", "/Rotate 90"},
      {"rotated and cropped", "/Rotate 270 /CropBox [50 450 400 750]"},
      {"cropped", "/CropBox [60 500 360 700]"},
  };
  std::vector<testing::PageSpec> pages;
  for (const auto& c : cases) pages.push_back({ink, c.keys});
  const std::string id = upload("r.pdf", testing::make_pdf(pages));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const OJson early{{"id", id}, {"page", i}, {"early", true}};
    auto model = app_.call("get_page_model", early.dump());
    ASSERT_TRUE(model.has_value()) << model.error();
    const double width = (*model)["width"], height = (*model)["height"];
    const std::uint32_t pixels = 400;
    auto reply =
        app_.call("get_page_image", OJson{{"id", id}, {"page", i}, {"width", pixels}}.dump());
    ASSERT_TRUE(reply.has_value()) << reply.error();
    const std::string url = (*reply)["image"];
    const std::string prefix = "data:image/jpeg;base64,";
    ASSERT_TRUE(url.starts_with(prefix));
    const Grey picture = decode_jpeg(util::base64_decode(url.substr(prefix.size())).value());
    EXPECT_EQ(picture.width, 400);
    EXPECT_EQ((*reply)["width"], picture.width);
    EXPECT_EQ((*reply)["height"], picture.height);
    EXPECT_NEAR(picture.height, pixels * height / width, 1.0);

    // The four letters' boxes, in pixels.
    const double scale = pixels / width;
    const auto& boxes = (*model)["boxes"];
    ASSERT_EQ(boxes.size(), 16u);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t k = 0; k < boxes.size(); k += 4) {
      x0 = std::min(x0, boxes[k].get<double>());
      y0 = std::min(y0, boxes[k + 1].get<double>());
      x1 = std::max(x1, boxes[k + 2].get<double>());
      y1 = std::max(y1, boxes[k + 3].get<double>());
    }
    // Letters cover about a fifth of their line-high boxes; the same boxes one line lower hold
    // nothing. A picture drawn without the rotation or the crop would find its ink elsewhere.
    const double h = y1 - y0;
    EXPECT_LT(picture.mean(x0 * scale, y0 * scale, x1 * scale, y1 * scale), 225);
    EXPECT_GT(picture.mean(x0 * scale, (y1 + h) * scale, x1 * scale, (y1 + 2 * h) * scale), 250);
  }
}

TEST_F(PageModel, OnlyAPdfsOwnPagesAreDrawn) {
  const std::string pdf = upload("p.pdf", testing::make_pdf({{""}}));
  const std::string docx =
      upload("d.docx", testing::make_docx(testing::paragraphs({"Signed by Ana"})));
  struct Case {
    std::string id;
    std::uint32_t page;
    std::uint32_t width;
    std::string error;
  } cases[] = {
      {pdf, 1, 400, "There is no page 2."},
      {pdf, 0, 0, "Page 1 has no area to draw."},
      {pdf, 0, 100000, "Page 1 is too large to draw at 100000 pixels wide."},
      {docx, 0, 400, "Only a PDF's pages are drawn."},
      {"no-such-document", 0, 400, "Document not found"},
  };
  for (const auto& c : cases) {
    auto reply = app_.call("get_page_image",
                           OJson{{"id", c.id}, {"page", c.page}, {"width", c.width}}.dump());
    ASSERT_FALSE(reply.has_value()) << c.error;
    EXPECT_EQ(reply.error(), c.error);
  }
}

}  // namespace
}  // namespace veldra::commands
