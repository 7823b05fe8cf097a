#pragma once
// The pages of a PDF as MuPDF reads them: each page's text with the box of every character.
//
// A page's text is its lines in MuPDF's reading order (the order of the content stream,
// grouped into blocks of lines), each line ended by a line feed. Every character MuPDF finds
// on the page (a space it infers from a gap included) has an entry in `chars`, in text order,
// with the byte offset of its UTF-8 encoding in `text` and its box in page coordinates: points,
// origin at the top-left corner of the visible page, with the crop box and the page's rotation
// applied, so the boxes match the page as a viewer shows it. A box spans the character's
// advance along the line and the font's ascent to descent across it: those the file states
// for the font, else (and always for the 14 standard fonts, which are built in) the font's
// bounding box, which is taller. The line feeds ending lines are not characters of the page
// and have no entry.
//
// A page with no character other than white space has no text layer (a scan, say). Such a
// page is read by OCR (Tesseract, English and Portuguese) when the options ask for it, as the
// page-by-page reader does by default: its text and boxes then come from the words Tesseract
// reads, in the same coordinates, and `ocr` says so. Otherwise, or when OCR reads nothing,
// `has_text_layer` is false and its text is empty.
//
// Failures are values: a PDF that needs a user password fails with "This PDF is protected by a
// password." unless the options give it, and with "The password for this PDF is not correct."
// when they give another (one with only an owner password opens); a damaged file is repaired by
// MuPDF when it can be and fails with "This PDF is damaged and could not be read (<reason>)."
// otherwise. Each call uses its own MuPDF context, so calls may run on several threads at once.
// MuPDF's warnings and errors go to spdlog, never to the standard streams.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::document {

struct PdfBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
};

struct PdfChar {
  std::uint32_t offset = 0;  // byte offset in PdfPage::text
  PdfBox box;
};

struct PdfPage {
  std::uint32_t page_number = 0;  // zero-based
  float width = 0, height = 0;    // of the visible, rotated page, in points
  bool has_text_layer = false;
  bool ocr = false;  // the text was read from the page's image
  std::string text;
  std::vector<PdfChar> chars;
  // Set on a page of the stored model that holds texts kept outside the document's pages
  // (page_text.h: "annotations", "footnote" 3, ...); a viewer lists it rather than draws it.
  std::string part;
  std::uint32_t part_number = 0;
};

struct PdfPageModel {
  std::vector<PdfPage> pages;
  std::size_t page_count() const { return pages.size(); }
};

std::expected<PdfPageModel, std::string> read_pdf_page_model(const std::filesystem::path& path);

// The same from the file's bytes.
std::expected<PdfPageModel, std::string> read_pdf_page_model_from_bytes(std::string_view bytes);

// Reads the pages one at a time and hands each to `visit` with the document's page count, so a
// long document never has more than one page in memory. The first error, MuPDF's or the
// visitor's, stops the walk and is returned.
using PageVisitor =
    std::function<std::expected<void, std::string>(PdfPage&& page, std::uint32_t page_count)>;
struct ReadOptions {
  bool ocr = true;  // read pages without text by OCR
  // Asked before each page and while a page is read by OCR; when it says yes the walk stops
  // with util::kCancelled.
  std::function<bool()> cancelled;
  // Opens a PDF that needs a user password (see mupdf_context.h); held for this read only.
  std::string password;
};
std::expected<void, std::string> for_each_pdf_page(std::string_view bytes, const PageVisitor& visit,
                                                   const ReadOptions& options = {});
// The same from a file, read as pages need it.
std::expected<void, std::string> for_each_pdf_file_page(const std::filesystem::path& path,
                                                        const PageVisitor& visit,
                                                        const ReadOptions& options = {});

}  // namespace veldra::document
