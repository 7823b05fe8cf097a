#pragma once
// The running text of a DOCX file's main part ("word/document.xml"), made by the rule in
// docx_text_rule.h: the character data of the text elements, a line feed after each paragraph.
//
// A DOCX file is one page: the result always holds exactly one PageText, page 0.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_text.h"
#include "document/zip_package.h"

namespace veldra::document::docx_parser {

std::expected<std::vector<PageText>, std::string> extract_docx_text(
    const std::filesystem::path& path, const ZipLimits& limits = {});

// The same from the package's bytes.
std::expected<std::vector<PageText>, std::string> extract_docx_text_from_bytes(
    std::string_view package, const ZipLimits& limits = {});

// The text rule applied to one XML document. Fails with "XML parse error: {}".
std::expected<std::string, std::string> text_of_document_xml(std::string_view xml);

// What one XML part of the package holds for a reader: its running text and how that text is
// laid out in paragraphs, tables and text boxes, with the bold and italic stretches. With an `item`
// element name ("footnote", "comment") the running text is cut into one item per such element, with
// the element's id and author, and text outside them is dropped; without one the whole part is one
// item.
struct PartItem {
  std::string id;
  std::string author;
  std::string text;
  std::vector<TextBlock> blocks;  // its paragraphs, at offsets into `text`
  // Its pictures, placed in `text` and `blocks`, with what the part's XML says of them (their
  // relationship, size on the page, alternative text and title); index and media are left to
  // the reader of the whole package.
  std::vector<DocxPicture> pictures;
};
struct PartTexts {
  std::vector<PartItem> items;
  std::vector<std::string> deletions;       // the text of each tracked deletion
  std::vector<std::string> change_authors;  // of tracked changes, each once
  std::vector<std::string> descriptions;    // titles and alternative texts of pictures, shapes
  std::vector<std::string> tooltips;        // of hyperlinks
  std::size_t pictures = 0;                 // pictures drawn (DrawingML blips and VML image data)
};
std::expected<PartTexts, std::string> texts_of_part_xml(std::string_view xml,
                                                        std::string_view item = {});

}  // namespace veldra::document::docx_parser
