#pragma once
// The running text of a DOCX file's main part ("word/document.xml").
//
// Only character data of elements whose local name is `t` is taken (w:t, a:t, m:t); each
// piece of text between two pieces of markup is trimmed of XML white space at both ends and
// dropped when nothing is left; references are resolved after trimming. The end of every
// `p` element adds a line feed. A self-closing `t` switches capture on until the next
// closing `t`; a self-closing `p` adds nothing. Everything else (tabs, breaks, field
// instructions, deleted text, comments, processing instructions, CDATA) adds nothing.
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

// The text rules above applied to one XML document. Fails with "XML parse error: {}".
std::expected<std::string, std::string> text_of_document_xml(std::string_view xml);

}  // namespace veldra::document::docx_parser
