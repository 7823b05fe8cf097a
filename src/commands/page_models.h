#pragma once
// The page model of a stored document, kept in the data directory: `model/<id>/<n>.json` for
// each page (document/page_model_file.h) and `model/<id>/pages` holding the page count, which
// is written last, so a model without it is incomplete. The model is read from the original
// file the first time a command needs it, page by page, into a folder of its own that is then
// renamed into place: two commands asking at once both end with the one complete model.
//
// A PDF's pages carry character boxes. After them come model pages for the texts a PDF keeps
// outside its pages (document/pdf_parts.h). A DOCX has no geometry: its body is page 0 and each
// other part with text one page after it (document/docx_parts.h). Those part pages are listed
// in `model/<id>/parts`, and the words a PDF's pages had read by OCR in `model/<id>/ocr`.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/pdf_page_model.h"
#include "storage/rows.h"

namespace veldra {
struct AppState;
}

namespace veldra::commands {

// Called before each page is read: page index and page count.
using ExtractProgress = std::function<void(std::uint32_t page, std::uint32_t count)>;

// What a first reading of a document needs beyond its file. `password` opens a PDF that needs
// one; it is used for this reading only, never kept. `language` is the interface's ("es"),
// which scanned pages are read in first (document/ocr_languages.h); the model keeps it in
// `model/<id>/language` for reading its clean copies back the same way.
struct ModelReading {
  std::string_view password;
  std::string_view language;
};

// The document's page count, reading the model from its original first when it is not stored
// yet. Errors are the person's message ("This PDF is protected by a password.", ...).
// `cancelled` can stop the reading (util::kCancelled); nothing is stored then.
std::expected<std::uint32_t, std::string> ensure_page_model(
    AppState& state, const storage::DocumentRow& document, const ExtractProgress& progress = {},
    const std::function<bool()>& cancelled = {}, const ModelReading& reading = {});

// The interface language a stored model's scanned pages were read in; empty when the model
// is not stored or was stored before it was kept.
std::string model_language(AppState& state, const std::string& document_id);

// What the review needs of every page before it reads any one whole: its size and whether it
// has text (and whether that text came from OCR). Kept in `model/<id>/outline` once made, so a
// long document's outline costs one small read.
struct PageOutline {
  float width = 0;
  float height = 0;
  bool has_text_layer = false;
  bool ocr = false;
  // The part of the document a model page stands for ("footnote", "bookmarks"), or empty.
  std::string part;
  std::uint32_t part_number = 0;
  // A DOCX body that shows pictures and holds no text: nothing on it can be found.
  bool only_pictures = false;
};

std::expected<std::vector<PageOutline>, std::string> read_outline(
    AppState& state, const storage::DocumentRow& document);

// One page of a stored model.
std::expected<document::PdfPage, std::string> read_model_page(AppState& state,
                                                              const std::string& document_id,
                                                              std::uint32_t page);

// Where a model page stands when it is not a page of the document: "footnote" 3, "metadata".
struct PagePart {
  std::string part;
  std::uint32_t number = 0;
};

// The part pages of a stored model by page; none when the model is not stored yet.
std::map<std::uint32_t, PagePart> model_parts(AppState& state, const std::string& document_id);

// The words read by OCR on each page of a stored PDF model (`model/<id>/ocr`), for telling
// which findings came from a page's picture and how sure the engine was; pages without any
// are left out, and a model stored before the list existed has none.
std::map<std::uint32_t, std::vector<document::PdfOcrWord>> model_ocr_words(
    AppState& state, const std::string& document_id);
// The same two while a scan may still be reading the model, without waiting for it: the stored
// model when it is stored; else a PDF's page read from its original the way the model reads it
// (so it is the page the model will hold), and its outline from the page sizes alone, every page
// taken to have text until the model says otherwise, and no parts. A DOCX is read whole: its
// model is one read of the package. `complete` says whether the outline is the model's own.
// `language` is the one the scan reads scanned pages in (ModelReading).
std::expected<document::PdfPage, std::string> read_page_early(AppState& state,
                                                              const storage::DocumentRow& document,
                                                              std::uint32_t page,
                                                              std::string_view language = {});
struct EarlyOutline {
  std::vector<PageOutline> pages;
  bool complete = false;
};
std::expected<EarlyOutline, std::string> read_outline_early(AppState& state,
                                                            const storage::DocumentRow& document);

}  // namespace veldra::commands
