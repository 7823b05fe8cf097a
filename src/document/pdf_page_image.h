#pragma once
// A PDF page as MuPDF draws it (annotations and form fields as a viewer shows them), encoded as
// JPEG: the pages of a flattened copy, and the picture the review shows of a page before the
// interface's own PDF library has opened the file. Both measure the visible page, rotation and
// crop applied, from its top-left corner, as the page model's character boxes do.

#include <mupdf/fitz.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "document/redactor.h"

namespace veldra::document {

// The most pixels a picture of one page may have (about 4096 × 4096): a page of any stated
// size drawn at any width stays within a few tens of megabytes.
inline constexpr std::uint64_t kMaxPagePixels = 4096ull * 4096ull;

// Page `number` of `doc` drawn at `scale` pixels per point; the error is MuPDF's reason.
std::expected<redactor::PageImage, std::string> draw_pdf_page(fz_context* ctx, fz_document* doc,
                                                              int number, float scale);

// Page `page` of the PDF file at `path` drawn `width` pixels wide (its height follows the
// page's shape), opened with `password` when it needs one. Errors are the person's message: a
// page that does not exist, a picture larger than kMaxPagePixels, or the file's own failure.
std::expected<redactor::PageImage, std::string> draw_pdf_file_page(
    const std::filesystem::path& path, std::uint32_t page, std::uint32_t width,
    std::string_view password = {});

}  // namespace veldra::document
