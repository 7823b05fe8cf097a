#pragma once
// The texts of a PDF that lie outside its pages' content but stay in the file for anyone who
// opens it, each under the name of the place it stands, so they can be scanned like a page:
//
//   "annotations"  the contents, author and subject of every annotation that is not a form
//                  field, and the address a link leads to
//   "formFields"   the value, default value and tooltip of every form field
//   "bookmarks"    the title of every bookmark
//   "metadata"     the title, author, subject and keywords of the document information
//
// One line per text, each text once, in file order; a place without text is left out. These
// are the places the redaction (pdf_true_redaction.h) clears of approved texts.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_text.h"

namespace veldra::document {

// Failures as the page model states them. The page numbers count on from `first_page`.
std::expected<std::vector<PageText>, std::string> read_pdf_parts(std::string_view bytes,
                                                                 std::uint32_t first_page);
// The same from the file at `path`.
// `password` opens a PDF that needs one (see mupdf_context.h).
std::expected<std::vector<PageText>, std::string> read_pdf_file_parts(
    const std::filesystem::path& path, std::uint32_t first_page, std::string_view password = {});

}  // namespace veldra::document
