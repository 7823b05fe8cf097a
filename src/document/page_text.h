#pragma once
// The text of one page as it leaves a document reader.

#include <cstdint>
#include <string>

namespace veldra::document {

struct PageText {
  std::uint32_t page_number = 0;  // zero-based
  std::string text;
  // Where the text stands when it is not a page a viewer draws: "body", "header", "footnote",
  // "properties", ... (see docx_parts.h and pdf_parts.h), with its number when the document
  // has several of the kind (footnote 3); empty and 0 for a page.
  std::string part;
  std::uint32_t part_number = 0;
  // The text is empty but the place shows pictures (a scan pasted into a DOCX): what they show
  // cannot be read, found or removed by its text, and the person must be told.
  bool only_pictures = false;
};

}  // namespace veldra::document
