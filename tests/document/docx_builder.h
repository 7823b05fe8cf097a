/*
 * Builds small DOCX packages in memory for the tests. make_zip writes entries through ZipWriter
 * and returns the archive bytes, and document_xml wraps a body fragment in a w:document root.
 * make_docx and docx_with_picture combine these into whole packages, and paragraphs and drawing
 * produce body fragments to pass in. solid_image renders a one-grey picture through MuPDF for use
 * as a package's media. Every check here is a non-fatal gtest expectation, so a failed step marks
 * the test as failed and still lets the builder return.
 */
#pragma once
// Small DOCX packages built in memory for the tests.

#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "document/zip_package.h"

namespace veldra::testing {

// One archive member. method is a libzip compression constant, deflate by default, so a test can
// store an entry uncompressed by passing ZIP_CM_STORE.
struct ZipEntry {
  std::string name;
  std::string content;
  std::int32_t method = ZIP_CM_DEFLATE;
};

// Entries are written in the order given and the archive is then finished. gtest's ASSERT macros
// need a function returning void, so the checks are EXPECTs, and a failed finish returns an empty
// string.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  auto w = document::ZipWriter::create();
  EXPECT_TRUE(w.has_value());
  for (const auto& e : entries) {
    auto r = w->add(e.name, e.content, e.method);
    EXPECT_TRUE(r.has_value()) << r.error();
  }
  auto bytes = w->finish();
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

// The body is pasted in unescaped, so it must be well-formed markup. Only the w, a and m prefixes
// are declared on the root, so any other prefix in the body is left undeclared unless the fragment
// declares it itself.
inline std::string document_xml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math">)"
         "<w:body>" +
         body + "</w:body></w:document>";
}

// A minimal package: content types, the main part and a header part.
inline std::string make_docx(const std::string& body, const std::string& header =
                                                          "<w:hdr><w:p><w:r><w:t>Head</w:t></w:r>"
                                                          "</w:p></w:hdr>") {
  // The content types name only the xml extension, and no relationships part is written. The
  // header is therefore an entry of the package without being linked from the main part.
  return make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"word/document.xml", document_xml(body)},
      {"word/header1.xml", header},
  });
}

// One paragraph of one run per text.
inline std::string paragraphs(const std::vector<std::string>& texts) {
  std::string out;
  // Texts go in unescaped, so a text holding & or < changes the markup rather than appearing as
  // those characters.
  for (const auto& t : texts) out += "<w:p><w:r><w:t>" + t + "</w:t></w:r></w:p>";
  return out;
}

// A picture of `width` x `height` pixels, all one grey, as PNG or JPEG.
inline std::string solid_image(int width, int height, int grey, bool jpeg) {
  // A private MuPDF context is created for each call and dropped before returning, so no MuPDF
  // state outlives the call.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  // No separations and no alpha channel, so each pixel is a single grey sample and grey fills it
  // directly.
  fz_pixmap* pixmap = fz_new_pixmap(ctx, fz_device_gray(ctx), width, height, nullptr, 0);
  fz_clear_pixmap_with_value(ctx, pixmap, grey);
  fz_buffer* buffer =
      jpeg ? fz_new_buffer_from_pixmap_as_jpeg(ctx, pixmap, fz_default_color_params, 90, 0)
           : fz_new_buffer_from_pixmap_as_png(ctx, pixmap, fz_default_color_params);
  unsigned char* data = nullptr;
  // data points into the buffer's own storage, so the bytes are copied into the string before the
  // buffer is dropped.
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  std::string out(reinterpret_cast<const char*>(data), size);
  // Objects are dropped in the reverse order of their creation, with the context last, because the
  // other drops take it as an argument.
  fz_drop_buffer(ctx, buffer);
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_context(ctx);
  return out;
}

// A paragraph holding one DrawingML picture drawn through `rel`, 100 x 50 px on the page.
inline std::string drawing(const std::string& rel, const std::string& alt,
                           const std::string& title) {
  // alt is written into both the docPr and the cNvPr descr attributes, while title goes only into
  // docPr. The values are spliced in unescaped, so a double quote in either would end the
  // attribute early.
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"952500\" cy=\"476250\"/>"
         "<wp:docPr id=\"1\" name=\"Picture\" descr=\"" +
         alt + "\" title=\"" + title +
         "\"/><a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" "
         "name=\"p\" descr=\"" +
         alt + "\"/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rel +
         "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
         "</w:r></w:p>";
}

// A package whose body is a line of text and one picture, `png`, as word/media/image1.png.
inline std::string docx_with_picture(const std::string& text, const std::string& png,
                                     const std::string& alt) {
  // The relationship rId1 in document.xml.rels targets media/image1.png, and the drawing refers to
  // it by that id. The content types add defaults for rels and png next to xml, and the picture's
  // title is left empty.
  return make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="png" ContentType="image/png"/></Types>)"},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/></Relationships>)"},
      {"word/document.xml", document_xml(paragraphs({text}) + drawing("rId1", alt, ""))},
      {"word/media/image1.png", png},
  });
}

}  // namespace veldra::testing
