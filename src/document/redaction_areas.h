#pragma once
// Where on a page a piece of its text is: the boxes of the characters in a byte range of the
// page model's text, merged into one box per line, so a text that wraps becomes one area on
// each line it touches and never covers the words beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "document/pdf_page_model.h"
#include "document/pdf_true_redaction.h"

namespace veldra::document {

// One area per line that characters of [begin, end) of `page.text` sit on, each the union of
// those characters' boxes, labelled `label`. White space at either end of the range does not
// widen an area. A range over no character gives none.
std::vector<RedactionArea> areas_of_range(const PdfPage& page, std::uint32_t begin,
                                          std::uint32_t end, const std::string& label);

}  // namespace veldra::document
