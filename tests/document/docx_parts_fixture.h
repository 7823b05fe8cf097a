/*
 * Builds one DOCX package that places a distinct marker text in each place outside the body's
 * plain runs where a reader can find text. placed_texts lists, for each marker, the part name and
 * part number the reader is expected to report, and docx_with_every_part writes the package that
 * holds them. A test looks up the part containing each marker and compares its name and number
 * against the list.
 */
#pragma once
// A DOCX package with personal data in every place a reader can find it outside the body's
// plain runs: header, footer, footnote, endnote, comment (text and author), text box, tracked
// insertion and deletion (the deleted address split over two runs, as Word writes it), the
// author of the changes, a picture's alternative text, a hyperlink's target, and core and
// custom properties.

#include <string>
#include <vector>

#include "document/docx_builder.h"

namespace veldra::testing {

// Where each text of the package stands, as the reader names it.
struct PlacedText {
  // A marker to search for in the extracted texts, so each one must occur in no other place of the
  // package.
  std::string text;
  std::string part;
  // For the footnote and the endnote this equals the w:id written below, 3 and 2. The comment,
  // written with w:id 0, is expected as number 1.
  std::uint32_t number = 0;
};

inline const std::vector<PlacedText>& placed_texts() {
  // Built once on first use, so the returned reference stays valid for the whole test run. The
  // change author appears under trackedChanges, and the deleted marker does too, while the
  // inserted marker is expected in the body.
  static const std::vector<PlacedText> kTexts = {
      {"inserted@example.com", "body", 0},          {"textbox@example.com", "body", 0},
      {"header@example.com", "header", 1},          {"footer@example.com", "footer", 1},
      {"footnote@example.com", "footnote", 3},      {"endnote@example.com", "endnote", 2},
      {"commenter@example.com", "comment", 1},      {"Beatriz Moura", "comment", 1},
      {"deleted@example.com", "trackedChanges", 0}, {"Rita Gomes", "trackedChanges", 0},
      {"alttext@example.com", "altText", 0},        {"link@example.com", "links", 0},
      {"core@example.com", "properties", 0},        {"custom@example.com", "properties", 0},
  };
  return kTexts;
}

inline std::string docx_with_every_part() {
  const std::string w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  // The r, v and wp prefixes are added for the hyperlink, the VML text box and the drawing. Every
  // part built by the lambda below declares all of them on its root.
  const std::string ns =
      w + R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
          R"( xmlns:v="urn:schemas-microsoft-com:vml")"
          R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")";
  auto para = [](const std::string& text) {
    // The text is marked to preserve spaces, so leading and trailing spaces in it are kept rather
    // than trimmed.
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  };
  // The deleted marker is split after its @ sign across two delText runs, so it is found whole
  // only if the reader joins those runs. The picture's marker lives only in the descr attribute,
  // and the hyperlink's marker lives only in the relationship target.
  const std::string body =
      para("This agreement is made today.") +
      // A tracked insertion, and a deletion Word split into two runs.
      R"(<w:p><w:ins w:id="1" w:author="Rita Gomes"><w:r><w:t xml:space="preserve">Write to )"
      R"(inserted@example.com</w:t></w:r></w:ins><w:del w:id="2" w:author="Rita Gomes"><w:r>)"
      R"(<w:delText xml:space="preserve">or to deleted@</w:delText></w:r><w:r><w:delText>)"
      R"(example.com</w:delText></w:r></w:del></w:p>)"
      // A text box.
      R"(<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>)" +
      para("Box: textbox@example.com") +
      R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)"
      // A picture with an alternative text, and a hyperlink.
      R"(<w:p><w:r><w:drawing><wp:inline><wp:docPr id="1" name="Picture 1" )"
      R"(descr="Photo sent by alttext@example.com"/></wp:inline></w:drawing></w:r></w:p>)"
      R"(<w:p><w:hyperlink r:id="rId9"><w:r><w:t>write to us</w:t></w:r></w:hyperlink></w:p>)";
  auto part = [&](const std::string& root, const std::string& inner) {
    // The root name is given without a prefix; it gets w: here along with every namespace in ns.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n<w:" +
           root + " " + ns + ">" + inner + "</w:" + root + ">";
  };
  // rId9 is an external mailto relationship matched by the hyperlink's r:id. The footnote with
  // w:id -1 holds only a separator and no text. The core properties carry a creation date, which
  // the parts test expects to find in no extracted text.
  return make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"word/document.xml", part("document", "<w:body>" + body + "</w:body>")},
      {"word/_rels/document.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
       R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="mailto:link@example.com" TargetMode="External"/>)"
       R"(</Relationships>)"},
      {"word/header1.xml", part("hdr", para("Prepared for header@example.com"))},
      {"word/footer1.xml", part("ftr", para("Questions: footer@example.com"))},
      {"word/footnotes.xml",
       part("footnotes",
            R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p>)"
            R"(</w:footnote><w:footnote w:id="3">)" +
                para("Confirmed by footnote@example.com") + "</w:footnote>")},
      {"word/endnotes.xml",
       part("endnotes",
            R"(<w:endnote w:id="2">)" + para("Copy to endnote@example.com") + "</w:endnote>")},
      {"word/comments.xml",
       part("comments", R"(<w:comment w:id="0" w:author="Beatriz Moura" w:initials="BM">)" +
                            para("Ask commenter@example.com first") + "</w:comment>")},
      {"docProps/core.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
       R"(<dc:title>Lease</dc:title><dc:creator>core@example.com</dc:creator>)"
       R"(<dcterms:created>2024-03-01T09:15:00Z</dcterms:created></cp:coreProperties>)"},
      {"docProps/custom.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
       R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>custom@example.com</vt:lpwstr></property></Properties>)"},
  });
}

}  // namespace veldra::testing
