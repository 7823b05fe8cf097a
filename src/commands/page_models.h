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
// in `model/<id>/parts`.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/pdf_page_model.h"
#include "storage/rows.h"

namespace veldra {
struct AppState;
}

namespace veldra::commands {

// Called before each page is read: page index and page count.
using ExtractProgress = std::function<void(std::uint32_t page, std::uint32_t count)>;

// The document's page count, reading the model from its original first when it is not stored
// yet. Errors are the person's message ("This PDF is protected by a password.", ...).
// `cancelled` can stop the reading (util::kCancelled); nothing is stored then. `password` opens
// a PDF that needs one; it is used for this reading only, never kept.
std::expected<std::uint32_t, std::string> ensure_page_model(
    AppState& state, const storage::DocumentRow& document, const ExtractProgress& progress = {},
    const std::function<bool()>& cancelled = {}, std::string_view password = {});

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

}  // namespace veldra::commands
