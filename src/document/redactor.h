#pragma once
// The writers of clean files (PDF pages are redacted by pdf_true_redaction.h):
// - export_redacted_docx replaces the approved texts in the character data of a DOCX
//   package's main part, blanks the pictures marked by approved rows (docx_pictures.h) and
//   rewrites every other entry unchanged;
// - create_pdf_from_images writes a new PDF with one JPEG picture per page.
// Each returns nothing on success and the user-visible error text otherwise.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/zip_package.h"
#include "storage/rows.h"

namespace veldra::document::redactor {

// One area a caller measured itself, in PDF user-space points of page `page` (zero-based),
// origin at the page's lower-left corner.
struct RedactionRect {
  std::uint32_t page = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> replacement;
  std::optional<std::string> category;
};

// One page of a flat export: a complete JPEG file and the page size it is stretched over.
struct PageImage {
  std::string jpeg;
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;
  double page_width = 0;  // points
  double page_height = 0;
};

// The short label of a category name ("PersonName" -> "NAME"); "REDACTED" for any other text.
std::string_view category_label(std::string_view category);

std::expected<void, std::string> export_redacted_docx(
    std::string_view package, std::span<const storage::RedactionRow> redactions,
    const std::filesystem::path& output, bool text_labels, const ZipLimits& limits = {});

// Parts besides the main one that carry text of the document or names of the people behind
// it (headers, footers, foot- and endnotes, comments and their authors, the document's
// properties, the custom XML that content controls are bound to): an approved text found in
// the body must not stay readable there either.
bool holds_document_text(std::string_view entry_name);

// The relationship parts of the main part, its headers, footers and notes
// ("word/_rels/….rels"): they hold the addresses that hyperlinks lead to.
bool is_relationships_part(std::string_view entry_name);

// An approved text inside the target of an external relationship (a hyperlink's
// "mailto:ana@example.com") is replaced by its replacement text, percent-encoded so the
// target stays a valid address ("mailto:%5BEMAIL%5D"). Nothing else of the part changes.
std::string replace_in_link_targets(std::string_view rels,
                                    std::span<const storage::RedactionRow* const> redactions,
                                    bool text_labels);

// The replacement rules of export_redacted_docx applied to the XML source of one part:
// character data changes, and of the markup only the attributes that hold text a person
// wrote (the name, title and alternative text of pictures, a hyperlink's tooltip, the author
// of a comment or tracked change); every
// other tag, attribute, comment, processing instruction and CDATA section stays byte for
// byte, and no match cuts through a character or entity reference. A text that the extracted
// document text holds across several runs (Word splits words into runs freely) is replaced too: the
// replacement goes into the run where it starts and the rest of it leaves the runs that follow.
// `redactions` are used as given (already filtered and ordered).
std::string replace_in_character_data(std::string_view xml,
                                      std::span<const storage::RedactionRow* const> redactions,
                                      bool text_labels);

std::expected<void, std::string> create_pdf_from_images(std::span<const PageImage> pages,
                                                        const std::filesystem::path& output);
// The same PDF as bytes.
std::expected<std::string, std::string> pdf_from_images(std::span<const PageImage> pages);

}  // namespace veldra::document::redactor
