#pragma once
// Every text of a DOCX package that its clean copy keeps, each under the name of the place it
// stands, so all of it can be scanned and the review can say where a finding lies:
//
//   "body"            the main part's running text (text boxes and tracked insertions included)
//   "header" N        word/headerN.xml; "footer" N likewise
//   "footnote" N      each note of word/footnotes.xml, N its id; "endnote" N likewise
//   "comment" N       each comment, N counting from 1 in file order: its author's name on the
//                     first line, then its text
//   "trackedChanges"  the text of every tracked deletion and the name of every author of a
//                     tracked change, one per line
//   "altText"         the titles and alternative texts of pictures and shapes, one per line
//   "links"           the addresses of external links and hyperlinks' tooltips, one per line
//   "properties"      the values of the core, extended and custom document properties a
//                     person writes (title, author, company, ...), one per line
//
// The body always comes first, as page 0, marked `only_pictures` when it shows pictures and
// holds no text (a pasted scan); the others follow in that order, each only when it
// holds text. Texts come out as the redactor (redactor.h) finds them, so an approved finding
// in any of them is replaced in the clean copy.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_text.h"
#include "document/zip_package.h"

namespace veldra::document::docx_parts {

// Each part also lists the pictures it shows (page_text.h), counted over the package in the
// order of the parts above: a part that shows pictures and holds no text is kept for them.
std::expected<std::vector<PageText>, std::string> extract_docx_parts_from_bytes(
    std::string_view package, const ZipLimits& limits = {});

// Every picture of the package, by DocxPicture::index.
std::expected<std::vector<DocxPicture>, std::string> pictures_of_package(
    std::string_view package, const ZipLimits& limits = {});

}  // namespace veldra::document::docx_parts
