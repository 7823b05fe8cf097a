#include "document/pdf_page_model.h"

#include <memory>
#include <mutex>

#include "document/mupdf_context.h"
#include "util/cancel.h"
#include "util/files.h"

// MuPDF reports failures by longjmp out of fz_try. The functions that call it below hold no
// C++ object with a destructor inside fz_try, so no destructor is ever skipped; everything
// else works on plain data after MuPDF has returned.

namespace veldra::document {
namespace {

using mupdf::caught;
using mupdf::damaged;
using TextPage = std::unique_ptr<fz_stext_page, mupdf::Dropper<fz_stext_page, fz_drop_stext_page>>;

// The structured text of page `number` in page space (crop box and rotation applied, origin
// top-left), and the page's bounds in the same space.
fz_stext_page* page_text(fz_context* ctx, fz_document* doc, int number, fz_rect& bounds,
                         std::string& error) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_var(page);
  fz_var(text);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    bounds = fz_bound_page(ctx, page);
    fz_stext_options options{};
    text = fz_new_stext_page_from_page(ctx, page, &options);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    error = caught(ctx);
    return nullptr;
  }
  return text;
}

// The OCR languages: the contracts Veldra reads are in English and Portuguese.
constexpr const char* kOcrLanguages = "eng+por";

// Tesseract reads best at about 300 dots per inch; the page is drawn at that scale for it.
constexpr float kOcrScale = 300.0f / 72.0f;

// Brings the characters OCR placed on the scaled drawing back into page space.
void unscale(fz_stext_page* text, fz_matrix to_page) {
  for (fz_stext_block* block = text->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        ch->quad = fz_transform_quad(ch->quad, to_page);
        ch->origin = fz_transform_point(ch->origin, to_page);
      }
    }
  }
}

// Page `number` read by OCR: its image drawn and handed to Tesseract, whose words come back
// as structured text in the same page space as extracted text.
// Tesseract asks this between steps of a page; a non-zero answer stops it.
int ocr_progress(fz_context*, void* arg, int) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(arg);
  return *cancelled && (*cancelled)() ? 1 : 0;
}

fz_stext_page* ocr_text(fz_context* ctx, fz_document* doc, int number,
                        const std::function<bool()>& cancelled, std::string& error) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* target = nullptr;
  fz_device* ocr = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(target);
  fz_var(ocr);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    const fz_rect bounds = fz_bound_page(ctx, page);
    const fz_matrix scale = fz_scale(kOcrScale, kOcrScale);
    text = fz_new_stext_page(ctx, fz_transform_rect(bounds, scale));
    fz_stext_options options{};
    target = fz_new_stext_device(ctx, text, &options);
    // Tesseract finds its language data where Debian installs it (or TESSDATA_PREFIX says).
    ocr = fz_new_ocr_device(ctx, target, scale, bounds, 1, kOcrLanguages, nullptr, ocr_progress,
                            const_cast<std::function<bool()>*>(&cancelled));
    fz_run_page(ctx, page, ocr, scale, nullptr);
    fz_close_device(ctx, ocr);
    fz_close_device(ctx, target);
    unscale(text, fz_invert_matrix(scale));
  }
  fz_always(ctx) {
    fz_drop_device(ctx, ocr);
    fz_drop_device(ctx, target);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    fz_drop_stext_page(ctx, text);
    error = caught(ctx);
    return nullptr;
  }
  return text;
}

int valid_code_point(int c) {
  const bool valid = c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  return valid ? c : 0xFFFD;
}

bool is_blank(int c) {
  return c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

void append_line(const fz_stext_line& line, PdfPage& page) {
  for (const fz_stext_char* ch = line.first_char; ch; ch = ch->next) {
    char utf8[FZ_UTFMAX];
    const int n = fz_runetochar(utf8, valid_code_point(ch->c));
    const fz_rect r = fz_rect_from_quad(ch->quad);
    page.chars.push_back({static_cast<std::uint32_t>(page.text.size()), {r.x0, r.y0, r.x1, r.y1}});
    page.text.append(utf8, n);
    if (!is_blank(ch->c)) page.has_text_layer = true;
  }
  page.text += '\n';
}

PdfPage to_page(const fz_stext_page& text, fz_rect bounds, std::uint32_t number) {
  PdfPage page;
  page.page_number = number;
  page.width = bounds.x1 - bounds.x0;
  page.height = bounds.y1 - bounds.y0;
  for (const fz_stext_block* block = text.first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      append_line(*line, page);
    }
  }
  if (!page.has_text_layer) {
    page.text.clear();
    page.chars.clear();
  }
  return page;
}

std::expected<void, std::string> each_page(fz_context* ctx, fz_document* doc,
                                           const PageVisitor& visit, const ReadOptions& options) {
  auto count = mupdf::count_pages(ctx, doc);
  if (!count) return std::unexpected(count.error());
  auto stop = [&options] { return options.cancelled && options.cancelled(); };
  for (int n = 0; n < *count; ++n) {
    if (stop()) return std::unexpected(std::string(util::kCancelled));
    fz_rect bounds{};
    std::string error;
    TextPage text(page_text(ctx, doc, n, bounds, error), {ctx});
    if (!text) return std::unexpected(damaged("page " + std::to_string(n + 1) + ": " + error));
    PdfPage page = to_page(*text, bounds, static_cast<std::uint32_t>(n));
    text.reset();
    if (!page.has_text_layer && options.ocr) {
      // MuPDF hands Tesseract's image library allocators of its own, process-wide, and that
      // library refuses a second thread meanwhile: one page is read by OCR at a time.
      static std::mutex ocr_in_use;
      std::unique_lock lock(ocr_in_use);
      TextPage read(ocr_text(ctx, doc, n, options.cancelled, error), {ctx});
      lock.unlock();
      if (stop()) return std::unexpected(std::string(util::kCancelled));
      if (!read) {
        return std::unexpected("Page " + std::to_string(n + 1) +
                               " has no text and could not be read by OCR (" + error + ").");
      }
      page = to_page(*read, bounds, static_cast<std::uint32_t>(n));
      page.ocr = true;
    }
    if (auto r = visit(std::move(page), static_cast<std::uint32_t>(*count)); !r) return r;
  }
  return {};
}

}  // namespace

std::expected<void, std::string> for_each_pdf_page(std::string_view bytes, const PageVisitor& visit,
                                                   const ReadOptions& options) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto doc = mupdf::open_pdf(ctx, bytes, options.password);
  if (!doc) return std::unexpected(doc.error());
  return each_page(ctx, doc->get(), visit, options);
}

std::expected<void, std::string> for_each_pdf_file_page(const std::filesystem::path& path,
                                                        const PageVisitor& visit,
                                                        const ReadOptions& options) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto doc = mupdf::open_pdf_file(ctx, path, options.password);
  if (!doc) return std::unexpected(doc.error());
  return each_page(ctx, doc->get(), visit, options);
}

std::expected<PdfPageModel, std::string> read_pdf_page_model_from_bytes(std::string_view bytes) {
  PdfPageModel model;
  auto r = for_each_pdf_page(bytes, [&model](PdfPage&& page, std::uint32_t count) {
    model.pages.reserve(count);
    model.pages.push_back(std::move(page));
    return std::expected<void, std::string>{};
  });
  if (!r) return std::unexpected(r.error());
  return model;
}

std::expected<PdfPageModel, std::string> read_pdf_page_model(const std::filesystem::path& path) {
  auto bytes = util::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return read_pdf_page_model_from_bytes(*bytes);
}

}  // namespace veldra::document
