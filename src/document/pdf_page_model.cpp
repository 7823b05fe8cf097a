#include "document/pdf_page_model.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <spdlog/spdlog.h>

#include <memory>

#include "util/files.h"

// MuPDF reports failures by longjmp out of fz_try. The functions that call it below hold no
// C++ object with a destructor inside fz_try, so no destructor is ever skipped; everything
// else works on plain data after MuPDF has returned.

namespace veldra::document {
namespace {

constexpr const char* kPasswordProtected = "This PDF is protected by a password.";

std::string damaged(const std::string& reason) {
  return "This PDF is damaged and could not be read (" + reason + ").";
}

void log_warning(void*, const char* message) noexcept {
  try {
    spdlog::warn("mupdf: {}", message);
  } catch (...) {
  }
}

void log_error(void*, const char* message) noexcept {
  try {
    spdlog::error("mupdf: {}", message);
  } catch (...) {
  }
}

// In an fz_catch block: the failure's message, after handing it to the log (MuPDF expects every
// caught failure to be reported or dismissed before the next one).
std::string caught(fz_context* ctx) {
  std::string message = fz_caught_message(ctx);
  fz_report_error(ctx);
  return message;
}

// One MuPDF context, used by one call on one thread.
class Context {
 public:
  Context() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
    if (!ctx_) return;
    fz_set_warning_callback(ctx_, log_warning, nullptr);
    fz_set_error_callback(ctx_, log_error, nullptr);
  }
  ~Context() {
    if (ctx_) fz_drop_context(ctx_);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  fz_context* get() const { return ctx_; }

 private:
  fz_context* ctx_;
};

// Drops a MuPDF object with the context that made it.
template <typename T, void (*Drop)(fz_context*, T*)>
struct Dropper {
  fz_context* ctx;
  void operator()(T* object) const { Drop(ctx, object); }
};
using Document = std::unique_ptr<fz_document, Dropper<fz_document, fz_drop_document>>;
using TextPage = std::unique_ptr<fz_stext_page, Dropper<fz_stext_page, fz_drop_stext_page>>;

// Opens the PDF in `bytes` (which must outlive the document), repairing it where needed.
pdf_document* open_pdf(fz_context* ctx, std::string_view bytes, std::string& error) {
  fz_stream* stream = nullptr;
  pdf_document* doc = nullptr;
  fz_var(stream);
  fz_var(doc);
  fz_try(ctx) {
    stream =
        fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    doc = pdf_open_document_with_stream(ctx, stream);
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) {
    error = caught(ctx);
    return nullptr;
  }
  return doc;
}

// True when the document opens only with a user password; an empty user password (a PDF
// restricted by an owner password alone) is tried first, as every viewer does.
std::expected<bool, std::string> locked(fz_context* ctx, fz_document* doc) {
  int needs = 0;
  int opened = 0;
  fz_var(needs);
  fz_var(opened);
  fz_try(ctx) {
    needs = fz_needs_password(ctx, doc);
    if (needs) opened = fz_authenticate_password(ctx, doc, "");
  }
  fz_catch(ctx) { return std::unexpected(damaged(caught(ctx))); }
  return needs && !opened;
}

std::expected<int, std::string> count_pages(fz_context* ctx, fz_document* doc) {
  int count = 0;
  fz_var(count);
  fz_try(ctx) { count = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { return std::unexpected(damaged(caught(ctx))); }
  return count;
}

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

std::expected<PdfPageModel, std::string> read_document(fz_context* ctx, fz_document* doc) {
  auto is_locked = locked(ctx, doc);
  if (!is_locked) return std::unexpected(is_locked.error());
  if (*is_locked) return std::unexpected(kPasswordProtected);
  auto count = count_pages(ctx, doc);
  if (!count) return std::unexpected(count.error());

  PdfPageModel model;
  model.pages.reserve(*count);
  for (int n = 0; n < *count; ++n) {
    fz_rect bounds{};
    std::string error;
    TextPage text(page_text(ctx, doc, n, bounds, error), {ctx});
    if (!text) return std::unexpected(damaged("page " + std::to_string(n + 1) + ": " + error));
    model.pages.push_back(to_page(*text, bounds, static_cast<std::uint32_t>(n)));
  }
  return model;
}

}  // namespace

std::expected<PdfPageModel, std::string> read_pdf_page_model_from_bytes(std::string_view bytes) {
  Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected("The PDF engine could not start (out of memory).");
  std::string error;
  pdf_document* pdf = open_pdf(ctx, bytes, error);
  if (!pdf) return std::unexpected(damaged(error));
  Document doc(&pdf->super, {ctx});
  return read_document(ctx, doc.get());
}

std::expected<PdfPageModel, std::string> read_pdf_page_model(const std::filesystem::path& path) {
  auto bytes = util::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return read_pdf_page_model_from_bytes(*bytes);
}

}  // namespace veldra::document
