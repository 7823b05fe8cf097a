#pragma once
// A page of the page model as a file, so a document's pages are read once from the original
// and then served from the data directory (the review asks for pages one at a time, the scan
// and the export walk them all).
//
// The file is compact JSON: the page size, whether it has a text layer, the text, and for
// every character its byte offset and box rounded to a hundredth of a point, and the part it
// stands for when it is not a page of the document. A DOCX page has text and no boxes, and its
// paragraphs as blocks: [start, end, table, row, cell, box, [start, end, style, ...]], style 1
// for bold, 2 for italic, 3 for both.

#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/pdf_page_model.h"

namespace veldra::document {

std::expected<void, std::string> write_page_file(const std::filesystem::path& path,
                                                 const PdfPage& page);

// The error names what is wrong with the file; the caller adds which page it was.
std::expected<PdfPage, std::string> read_page_file(const std::filesystem::path& path);

// A page's OCR words as they are stored, in its file and in the model's list of them: a flat
// array [offset, length, confidence, ...], confidence 0 to 100.
nlohmann::json ocr_words_json(const std::vector<PdfOcrWord>& words);
// The words of such an array, or why it is damaged.
std::expected<std::vector<PdfOcrWord>, std::string> ocr_words_of(const nlohmann::json& list);

}  // namespace veldra::document
