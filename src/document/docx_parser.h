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

}  // namespace veldra::document::docx_parser
