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
// page is read by OCR (Tesseract, in the interface's language first, then English and
// Portuguese: ocr_languages.h) when the options ask for it, as the page-by-page reader does by
// default: its text and boxes then come from the words Tesseract reads, in the same coordinates,
// and `ocr` says so. So is a page mostly filled by a picture whose text covers only a small part
// of it (a scan with a typed line stamped on): its OCR words follow the text layer's lines,
// leaving out those the layer already has where they lie. Every OCR word is listed in
// `ocr_words` with Tesseract's confidence in it. Otherwise, or when OCR reads nothing, a page
// without text has `has_text_layer` false and an empty text.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_text.h"

namespace veldra::document {

struct PdfBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
};

struct PdfChar {
  std::uint32_t offset = 0;  // byte offset in PdfPage::text
  PdfBox box;
};

// A word of the page's text read by OCR: its bytes in PdfPage::text and how sure the engine
// was of it, 0 to 100.
struct PdfOcrWord {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint8_t confidence = 0;
};

struct PdfPage {
  std::uint32_t page_number = 0;  // zero-based
  float width = 0, height = 0;    // of the visible, rotated page, in points
  bool has_text_layer = false;
  bool ocr = false;  // the page's image was read by OCR (its words are in ocr_words)
  std::string text;
  std::vector<PdfChar> chars;
  std::vector<PdfOcrWord> ocr_words;  // in text order
  // Set on a page of the stored model that holds texts kept outside the document's pages
  // (page_text.h: "annotations", "footnote" 3, ...); a viewer lists it rather than draws it.
  std::string part;
  std::uint32_t part_number = 0;
  bool only_pictures = false;  // a DOCX body of pictures without text (page_text.h)
  // The paragraphs of a DOCX part's text (page_text.h); none on a PDF's pages.
  std::vector<TextBlock> blocks;
  std::vector<DocxPicture> pictures;  // a DOCX part's pictures (page_text.h)
};

// The confidence of the least sure OCR word among `words` that overlaps bytes [begin, end) of
// the page's text, or none when no OCR word does: a finding made of words read from a picture
// is as doubtful as its worst word.
std::optional<int> ocr_confidence(const std::vector<PdfOcrWord>& words, std::uint32_t begin,
                                  std::uint32_t end);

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
  // Read every page mostly filled by a picture by OCR, whatever text lies over it, and keep
  // all its words: a check of a clean copy must see what the picture shows even where an
  // invisible text layer says something else.
  bool ocr_pictures_under_text = false;
  // The language of the person's interface ("es"): OCR reads in it first (ocr_languages.h).
  std::string language;
  // Asked before each page and while a page is read by OCR; when it says yes the walk stops
  // with util::kCancelled.
  std::function<bool()> cancelled;
  // When set, only this page is read and visited (the visitor still gets the page count); a
  // page past the last is an error.
  std::optional<std::uint32_t> only_page;
  // Opens a PDF that needs a user password (see mupdf_context.h); held for this read only.
  std::string password;
};
std::expected<void, std::string> for_each_pdf_page(std::string_view bytes, const PageVisitor& visit,
                                                   const ReadOptions& options = {});
// The same from a file, read as pages need it.
std::expected<void, std::string> for_each_pdf_file_page(const std::filesystem::path& path,
                                                        const PageVisitor& visit,
                                                        const ReadOptions& options = {});

// The size of every page, as PdfPage gives it, without reading any page's text: a long document
// can be laid out before its pages are read.
struct PageSize {
  float width = 0, height = 0;
};
std::expected<std::vector<PageSize>, std::string> pdf_file_page_sizes(
    const std::filesystem::path& path);

}  // namespace veldra::document
