#pragma once
// Removes areas of a PDF for good: what lies under an area is taken out of the file, not
// covered over, and the document's hidden carriers of personal data go with it.
//
// An area is a rectangle on one page in the coordinates of the page model (pdf_page_model.h:
// points, origin at the top-left of the visible page, crop box and rotation applied). Under
// it, every glyph whose box overlaps the area is deleted from the text, every image pixel is
// painted over in the image data itself, and the area is then shown as a black box, or as a
// white box with the area's label in black Helvetica (shrunk to fit the box; characters
// outside Latin-1 print as "?"). An annotation lying over an area is removed and a form field
// over one loses its value and appearance, since either could show what lay there. Nothing
// else on the page moves.
//
// The copy also loses the document information dictionary, the catalog's XMP metadata stream,
// document JavaScript (the /JavaScript name tree and an /OpenAction that runs a script) and
// embedded files, and is written whole with unused objects dropped, so no earlier revision
// survives in it. It is written without encryption, whatever the original had: the person
// chose to share it.
//
// Failures are values, with the page model's messages for a password-protected or unreadable
// file; an area on a page the file does not have fails with "There is no page <n>.", and one
// touching vertical writing (which MuPDF redacts a glyph off) with "Vertical text on page <n>
// cannot be redacted yet.".
// Each call uses its own MuPDF context, so calls may run on several threads at once.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "document/pdf_page_model.h"

namespace veldra::document {

struct RedactionArea {
  std::uint32_t page_number = 0;  // zero-based
  PdfBox box;                     // page-model coordinates, or see `in_pdf_space`
  std::string label;              // printed in the white-box style only
  // The box is in the page's own PDF space instead (origin at the lower-left of the media
  // box, no rotation), as callers that measured the page themselves send it.
  bool in_pdf_space = false;
};

// A word read by OCR from a page's picture, to be laid over it as invisible text (render mode
// 3) so the clean copy of a scan can be searched and copied from: its text and box in
// page-model coordinates. A word whose box touches an area, or whose text is one of the approved
// texts or a word of one, is left out.
struct SearchableWord {
  std::uint32_t page_number = 0;
  PdfBox box;
  std::string text;
};

enum class RedactionStyle { kBlackBoxes, kLabelledWhiteBoxes };

// The redacted copy of the PDF in `bytes`.
//
// Besides the page content, the places outside it that hold one of `approved_texts` (matched
// as text_match.h does) lose it: an annotation or link holding one is removed, a form field
// holding one loses its value and the appearance that shows it, and a bookmark holding one
// is renamed "[REDACTED]" (its place in the outline stays, so the rest still leads somewhere).
std::expected<std::string, std::string> redact_pdf(
    std::string_view bytes, const std::vector<RedactionArea>& areas, RedactionStyle style,
    const std::vector<std::string>& approved_texts = {},
    const std::vector<SearchableWord>& searchable = {});

// The same from the file `in` into the file `out`, reading pages as they are needed, so a large
// file is never held whole. `password` opens an original that needs one (see mupdf_context.h).
std::expected<void, std::string> redact_pdf_file(const std::filesystem::path& in,
                                                 const std::filesystem::path& out,
                                                 const std::vector<RedactionArea>& areas,
                                                 RedactionStyle style,
                                                 const std::vector<std::string>& approved_texts,
                                                 const std::vector<SearchableWord>& searchable = {},
                                                 std::string_view password = {});

}  // namespace veldra::document
