// Pictures of a DOCX: the model lists them where they stand, and the clean copy blanks those
// marked by hand while every other picture stays byte for byte.
#include "document/docx_pictures.h"

#include <expat.h>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/clean_copy_check.h"
#include "document/docx_builder.h"
#include "document/docx_parts.h"
#include "document/redactor.h"
#include "document/xml_tags.h"
#include "util/files.h"

namespace veldra::document {
namespace {

using testing::drawing;
using testing::make_zip;
using testing::solid_image;

// The result of decode: the pixel width and height of the rendered image, and whether every sample
// byte came out at 250 or above. Both sizes are zero and the flag false until decode fills them.
struct Decoded {
  int width = 0, height = 0;
  bool white = false;
};

// What a viewer draws from the bytes: their size and whether every sample is white.
Decoded decode(const std::string& bytes) {
  // Each call makes its own MuPDF context and registers the document handlers. It then copies the
  // bytes into a buffer, so the image does not depend on the caller's string after that point.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_register_document_handlers(ctx);
  Decoded d;
  fz_buffer* buffer = fz_new_buffer_from_copied_data(
      ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  fz_image* image = fz_new_image_from_buffer(ctx, buffer);
  // Null subarea, transform and size arguments ask for the image at its own resolution, so a 40 by
  // 20 blank decodes to 40 by 20.
  fz_pixmap* pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
  d.width = fz_pixmap_width(ctx, pixmap);
  d.height = fz_pixmap_height(ctx, pixmap);
  const unsigned char* s = fz_pixmap_samples(ctx, pixmap);
  // Stride times height covers every byte of every row, alpha and row padding included, so the
  // whiteness test sees the whole sample buffer.
  const std::size_t n = static_cast<std::size_t>(fz_pixmap_stride(ctx, pixmap)) * d.height;
  // The threshold is 250 rather than 255 so that a blank stored in a lossy format such as JPEG
  // still counts as white when its samples land slightly below pure white.
  d.white = std::all_of(s, s + n, [](unsigned char v) { return v >= 250; });
  // Objects are dropped in the reverse of their creation, the context last, since each of the
  // others was made inside it.
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_image(ctx, image);
  fz_drop_buffer(ctx, buffer);
  fz_drop_context(ctx);
  return d;
}

// A 1x1 GIF: a format a clean copy cannot write, so a marked one becomes a PNG.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00"
    "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    35);

// Five pictures: a logo (kept), a signature scan (marked), the logo again (marked: its media
// is shared with the kept one), a VML stamp in GIF (marked), and the logo a third time as an
// alternate content's choice (marked), whose fallback draws it once more and is not listed.
struct Package {
  // The picture tests expect this media to read back as a 40 by 20 PNG, and the signature below as
  // a 64 by 24 JPEG.
  std::string logo = solid_image(40, 20, 30, false);
  std::string signature = solid_image(64, 24, 10, true);
  // PNG and JPEG get their content types from extension defaults, while the GIF has only an
  // override for its part name, so dropping the GIF also means dropping that override. The stamp's
  // relationship target is absolute while the others are relative to word. Three drawings share
  // rId1, so one media entry backs several pictures. The VML shape gives its width in points.
  std::string bytes = make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="xml" ContentType="application/xml"/>)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="png" ContentType="image/png"/>)"
       R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
       R"(<Override PartName="/word/media/stamp.gif" ContentType="image/gif"/>)"
       R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/logo.png"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/signature.jpeg"/>)"
       R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="/word/media/stamp.gif"/>)"
       R"(</Relationships>)"},
      {"word/document.xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
       R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
       R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
       R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
       R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
       R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office">)"
       "<w:body><w:p><w:r><w:t>Signed by the tenant</w:t></w:r></w:p>" +
           drawing("rId1", "Company logo", "Logo") +
           drawing("rId2", "Signature of Ana Costa", "Signature") +
           drawing("rId1", "Logo of Ana Costa", "") +
           "<w:p><w:r><w:pict><v:shape style=\"width:30pt;height:15pt\" alt=\"Stamp of Ana\">"
           "<v:imagedata r:id=\"rId3\" o:title=\"Stamp\"/></v:shape></w:pict></w:r></w:p>"
           "<mc:AlternateContent><mc:Choice Requires=\"wps\">" +
           drawing("rId1", "Choice", "") +
           "</mc:Choice><mc:Fallback><w:p><w:r><w:pict><v:shape alt=\"Fallback\">"
           "<v:imagedata r:id=\"rId1\"/></v:shape></w:pict></w:r></w:p></mc:Fallback>"
           "</mc:AlternateContent></w:body></w:document>"},
      {"word/media/logo.png", logo},
      {"word/media/signature.jpeg", signature},
      {"word/media/stamp.gif", kGif},
  });
};

// Reads one entry of a package by name, opening the zip afresh on each call. An entry that is
// missing or fails to read comes back as an empty string, which then fails the byte comparisons
// that use it.
std::string entry(const std::string& package, const std::string& name) {
  auto zip = ZipReader::open(package);
  EXPECT_TRUE(zip.has_value());
  auto index = zip->locate(name);
  if (!index) return {};
  return zip->read(*index).value_or("");
}

// All entry names of a package, kept as a set so membership checks need no order.
std::set<std::string> entry_names(const std::string& package) {
  auto zip = ZipReader::open(package);
  std::set<std::string> names;
  for (std::uint64_t i = 0; i < zip->size(); ++i) names.insert(zip->name(i));
  return names;
}

// A redaction row that marks a picture by its index in document order, with status approved unless
// another is given. The pending mark on picture 0 below shows that the export blanks only approved
// marks.
storage::RedactionRow picture_mark(std::int32_t picture, std::string status = "approved") {
  storage::RedactionRow r;
  r.category = "Signature";
  r.status = std::move(status);
  r.picture = picture;
  return r;
}

// The model lists five pictures in document order: the three drawings, the VML stamp and the
// alternate content's choice, while the fallback that draws the same logo is left out. Pixel sizes
// come from the media bytes, so the GIF reads as 1 by 1. The stamp's width in EMU comes from its
// style: 30pt times 12700 EMU per point gives 381000.
TEST(DocxPictures, TheModelListsEachPictureWhereItStands) {
  const Package p;
  auto parts = docx_parts::extract_docx_parts_from_bytes(p.bytes);
  ASSERT_TRUE(parts.has_value()) << parts.error();
  const auto& pictures = parts->front().pictures;
  ASSERT_EQ(pictures.size(), 5u);
  struct Expected {
    std::string rel, media, format;
    std::uint32_t width_px, height_px;
    std::int64_t width_emu;
    std::string alt, title;
  };
  const std::vector<Expected> expected = {
      {"rId1", "word/media/logo.png", "png", 40, 20, 952500, "Company logo", "Logo"},
      {"rId2", "word/media/signature.jpeg", "jpeg", 64, 24, 952500, "Signature of Ana Costa",
       "Signature"},
      {"rId1", "word/media/logo.png", "png", 40, 20, 952500, "Logo of Ana Costa", ""},
      {"rId3", "word/media/stamp.gif", "gif", 1, 1, 30 * 12700, "Stamp of Ana", "Stamp"},
      {"rId1", "word/media/logo.png", "png", 40, 20, 952500, "Choice", ""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const DocxPicture& got = pictures[i];
    // Every picture sits in the main part, so both its index and its ordinal within the part equal
    // its position in the list.
    EXPECT_EQ(got.index, i);
    EXPECT_EQ(got.ordinal, i);
    EXPECT_EQ(got.entry, "word/document.xml");
    EXPECT_EQ(got.rel_id, expected[i].rel);
    EXPECT_EQ(got.media, expected[i].media);
    EXPECT_EQ(got.format, expected[i].format);
    EXPECT_EQ(got.width_px, expected[i].width_px);
    EXPECT_EQ(got.height_px, expected[i].height_px);
    EXPECT_EQ(got.width_emu, expected[i].width_emu);
    EXPECT_EQ(got.alt, expected[i].alt);
    EXPECT_EQ(got.title, expected[i].title);
    // Each stands in a paragraph of its own, after the text's.
    EXPECT_EQ(got.block, static_cast<std::int32_t>(i + 1));
  }
}

TEST(DocxPictures, MarkedPicturesAreBlankedAndEveryOtherStaysByteForByte) {
  const Package p;
  // The process id in the file name keeps runs in parallel from writing to the same temporary
  // file.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("pictures-" + std::to_string(::getpid()) + ".docx");
  // Picture 0 has a mark still pending: it is no decision to remove it.
  const std::vector<storage::RedactionRow> rows = {picture_mark(0, "pending"), picture_mark(1),
                                                   picture_mark(2), picture_mark(3),
                                                   picture_mark(4)};
  // The rows mark pictures only, so no text is replaced; the final false turns labels off.
  auto r = redactor::export_redacted_docx(p.bytes, rows, out, false);
  ASSERT_TRUE(r.has_value()) << r.error();
  // The copy is read and its file removed before any assertion can return early, so a failure
  // leaves nothing behind in the temporary folder.
  const std::string clean = util::read_file(out).value();
  std::filesystem::remove(out);

  // Listing the copy again still finds five pictures, so blanking keeps each picture where it
  // stood and under its index.
  auto after = docx_parts::pictures_of_package(clean);
  ASSERT_TRUE(after.has_value()) << after.error();
  ASSERT_EQ(after->size(), 5u);
  const auto& kept = (*after)[0];
  EXPECT_EQ(kept.media, "word/media/logo.png");
  // The kept logo's media is byte for byte the original, even though pictures that shared the same
  // media were blanked.
  EXPECT_EQ(entry(clean, kept.media), p.logo);
  EXPECT_EQ(kept.alt, "Company logo");

  struct Blank {
    std::size_t picture;
    std::string format;
    int width, height;
  };
  // Each marked picture loses its alternative text and title and decodes to an all-white image of
  // the original's pixel size. The JPEG stays a JPEG, while the 1 by 1 GIF, a format the copy
  // cannot write, comes back as a 1 by 1 PNG.
  for (const Blank& b : {Blank{1, "jpeg", 64, 24}, Blank{2, "png", 40, 20}, Blank{3, "png", 1, 1},
                         Blank{4, "png", 40, 20}}) {
    SCOPED_TRACE(b.picture);
    const DocxPicture& got = (*after)[b.picture];
    EXPECT_EQ(got.alt, "");
    EXPECT_EQ(got.title, "");
    EXPECT_EQ(got.format, b.format);
    const Decoded d = decode(entry(clean, got.media));
    EXPECT_EQ(d.width, b.width);
    EXPECT_EQ(d.height, b.height);
    EXPECT_TRUE(d.white);
  }
  // The fallback beside the marked choice is drawn from the choice's blank, without its text.
  const std::string body = entry(clean, "word/document.xml");
  // The search for the image data starts at the fallback, so it is that branch whose relationship
  // id must begin with rIdBlank. The alt value ending in Fallback is looked for in the whole body.
  const std::size_t fallback = body.find("<mc:Fallback>");
  ASSERT_NE(fallback, std::string::npos);
  EXPECT_NE(body.find("<v:imagedata r:id=\"rIdBlank", fallback), std::string::npos) << body;
  EXPECT_EQ(body.find("Fallback\""), std::string::npos);
  // The shared logo got a blank of its own; the stamp's GIF is gone with its declaration.
  EXPECT_NE((*after)[2].media, "word/media/logo.png");
  EXPECT_FALSE(entry_names(clean).contains("word/media/stamp.gif"));
  const std::string types = entry(clean, "[Content_Types].xml");
  EXPECT_EQ(types.find("stamp.gif"), std::string::npos);

  // The copy still opens: every XML part is well-formed, every part has a content type and
  // every internal relationship leads to an entry the package holds.
  std::set<std::string> extensions, overrides;
  // Walks every markup start in the content types, using markup_end to bound each tag, and
  // collects the Extension values of defaults and the PartName values of overrides.
  for (std::size_t lt = types.find('<'); lt != std::string::npos; lt = types.find('<', lt + 1)) {
    const std::string_view tag =
        std::string_view(types).substr(lt, xml::markup_end(types, lt) - lt);
    for (const auto& a : xml::attributes_of(tag)) {
      const std::string value(tag.substr(a.value_at, a.value_size));
      if (a.name == "Extension") extensions.insert(value);
      if (a.name == "PartName") overrides.insert(value);
    }
  }
  for (const std::string& name : entry_names(clean)) {
    SCOPED_TRACE(name);
    // The extension is whatever follows the last dot; a name without a dot yields itself, since
    // npos plus one wraps to zero. Override part names start with a slash, hence the prefix added
    // for the lookup.
    const std::string extension = name.substr(name.rfind('.') + 1);
    EXPECT_TRUE(extensions.contains(extension) || overrides.contains("/" + name));
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      const std::string content = entry(clean, name);
      // Expat, with the final flag set, parses the whole part in one call and reports any
      // well-formedness error as a failed status.
      XML_Parser parser = XML_ParserCreate("UTF-8");
      EXPECT_EQ(XML_Parse(parser, content.data(), static_cast<int>(content.size()), 1),
                XML_STATUS_OK);
      XML_ParserFree(parser);
    }
    if (!name.ends_with(".rels")) continue;
    const std::string rels = entry(clean, name);
    // Targets resolve against the part their relationships belong to: the package root for
    // _rels/.rels, and the main document for the one other relationships part in this package.
    const std::string part = name == "_rels/.rels" ? "" : "word/document.xml";
    for (std::size_t at = rels.find("Target=\""); at != std::string::npos;
         at = rels.find("Target=\"", at + 1)) {
      // Eight is the length of Target=", so the value runs from there to the next quote.
      const std::size_t end = rels.find('"', at + 8);
      const std::string target =
          docx_pictures::resolve_target(part, rels.substr(at + 8, end - at - 8));
      EXPECT_TRUE(entry_names(clean).contains(target)) << target;
    }
  }

  // The check finds nothing in the copy, and each marked picture in the original.
  const std::map<std::uint32_t, std::string> marked = {
      {1, "Signature"}, {2, "Signature"}, {3, "Signature"}, {4, "Signature"}};
  // The leak check gets the marked picture indexes with their categories. It must find nothing in
  // the copy, and something when the original is checked against itself; the second result shows
  // the check can detect a marked picture at all.
  auto leaks = find_docx_picture_leaks(p.bytes, clean, marked);
  ASSERT_TRUE(leaks.has_value()) << leaks.error();
  EXPECT_TRUE(leaks->empty()) << describe_leaks(*leaks);
  auto original_leaks = find_docx_picture_leaks(p.bytes, p.bytes, marked);
  ASSERT_TRUE(original_leaks.has_value());
  EXPECT_FALSE(original_leaks->empty());
}

// A mark on picture 9 of a five-picture document fails the whole export with an error saying so,
// and no output file is written.
TEST(DocxPictures, AMarkOnAPictureTheFileDoesNotHoldFailsTheExport) {
  const Package p;
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("missing-" + std::to_string(::getpid()) + ".docx");
  auto r = redactor::export_redacted_docx(p.bytes, std::vector{picture_mark(9)}, out, false);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("not in the document"), std::string::npos) << r.error();
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace veldra::document
