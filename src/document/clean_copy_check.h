#pragma once
// Proof that a clean copy holds none of the texts that were approved for removal, looked for
// wherever a reader or a program could find them.
//
// In a PDF: the text of every page (annotations' and form fields' appearances included, as a
// viewer draws them; a page without text as OCR reads its picture), every string of every object in
// the file (the document information, bookmarks, annotations' contents and authors, form field
// values, link targets, names) and every XML metadata stream. In a DOCX: the character data and
// every attribute value of every XML part of the package.
//
// Texts are matched as text_match.h does (case, white space and hyphenation do not matter).
// A leak says which approved text's category it was and where, never the text itself: the
// answer is shown to the person and may be logged.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/pdf_page_model.h"
#include "document/zip_package.h"

namespace veldra::document {

struct ApprovedText {
  std::string text;
  std::string category;
};

struct Leak {
  std::string category;
  std::string where;  // "page 3", "the bookmarks", "word/footer1.xml", ...
};

// Pages without text are read by OCR unless `options.ocr` is false (for a copy made only of
// pictures of pages that were themselves checked); `options.cancelled` can stop the reading.
std::expected<std::vector<Leak>, std::string> find_pdf_leaks(
    std::string_view pdf, const std::vector<ApprovedText>& approved,
    const ReadOptions& options = {});
// The same for the PDF file at `pdf`, read as pages need it.
std::expected<std::vector<Leak>, std::string> find_pdf_file_leaks(
    const std::filesystem::path& pdf, const std::vector<ApprovedText>& approved,
    const ReadOptions& options = {});

std::expected<std::vector<Leak>, std::string> find_docx_leaks(
    std::string_view docx, const std::vector<ApprovedText>& approved, const ZipLimits& limits = {});

// The pictures of a DOCX marked for removal (by DocxPicture::index, each with its mark's
// category), looked for in the clean copy of `original`: each must be drawn from other bytes
// than its media held and tell no alternative text or title, and no entry of the copy may hold
// the bytes of a media that only marked pictures showed.
std::expected<std::vector<Leak>, std::string> find_docx_picture_leaks(
    std::string_view original, std::string_view clean,
    const std::map<std::uint32_t, std::string>& marked, const ZipLimits& limits = {});

// "The clean copy still held approved text (PersonName on page 2; Email in the bookmarks), so it
// was not saved." Each category and place once, in the order found.
std::string describe_leaks(const std::vector<Leak>& leaks);

}  // namespace veldra::document
