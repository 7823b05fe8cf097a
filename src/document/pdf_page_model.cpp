#include "document/pdf_page_model.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "document/mupdf_context.h"
#include "document/ocr_languages.h"
#include "document/page_ocr.h"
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
    // Pictures are kept as blocks so the page can tell how much of it they fill.
    fz_stext_options options{};
    options.flags = FZ_STEXT_PRESERVE_IMAGES;
    text = fz_new_stext_page_from_page(ctx, page, &options);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    error = caught(ctx);
    return nullptr;
  }
  return text;
}

// Tesseract reads best at about 300 dots per inch; the page is drawn at that scale for it.
constexpr int kOcrDpi = 300;
constexpr float kOcrScale = kOcrDpi / 72.0f;

using Pixmap = std::unique_ptr<fz_pixmap, mupdf::Dropper<fz_pixmap, fz_drop_pixmap>>;

// Page `number` drawn in grey at the OCR scale, in the page space of to_page.
fz_pixmap* draw_for_ocr(fz_context* ctx, fz_document* doc, int number, std::string& error) {
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_var(page);
  fz_var(pixmap);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    pixmap =
        fz_new_pixmap_from_page(ctx, page, fz_scale(kOcrScale, kOcrScale), fz_device_gray(ctx), 0);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    error = caught(ctx);
    return nullptr;
  }
  return pixmap;
}

// The words of page `number` as Tesseract reads its drawing, in pixels of that drawing.
std::expected<std::vector<OcrLine>, std::string> ocr_lines(fz_context* ctx, fz_document* doc,
                                                           int number, const ReadOptions& options,
                                                           fz_point& origin) {
  std::string error;
  Pixmap pixmap(draw_for_ocr(ctx, doc, number, error), {ctx});
  if (!pixmap) return std::unexpected(error);
  origin = {static_cast<float>(pixmap->x), static_cast<float>(pixmap->y)};
  const GreyImage image{fz_pixmap_samples(ctx, pixmap.get()), fz_pixmap_width(ctx, pixmap.get()),
                        fz_pixmap_height(ctx, pixmap.get()),
                        static_cast<int>(fz_pixmap_stride(ctx, pixmap.get())), kOcrDpi};
  return read_words(image, ocr_languages_for(options.language), options.cancelled);
}

int valid_code_point(int c) {
  const bool valid = c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  return valid ? c : 0xFFFD;
}

bool is_blank(int c) {
  return c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

PdfBox box_of(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }

float area(const PdfBox& b) { return std::max(0.0f, b.x1 - b.x0) * std::max(0.0f, b.y1 - b.y0); }

PdfBox intersection(const PdfBox& a, const PdfBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

void append_line(const fz_stext_line& line, PdfPage& page) {
  for (const fz_stext_char* ch = line.first_char; ch; ch = ch->next) {
    char utf8[FZ_UTFMAX];
    const int n = fz_runetochar(utf8, valid_code_point(ch->c));
    page.chars.push_back(
        {static_cast<std::uint32_t>(page.text.size()), box_of(fz_rect_from_quad(ch->quad))});
    page.text.append(utf8, n);
    if (!is_blank(ch->c)) page.has_text_layer = true;
  }
  page.text += '\n';
}

// A page as its text layer gives it, with what OCR needs to know of it: the boxes of its lines
// and how much of the page its text and its largest picture fill.
struct ExtractedPage {
  PdfPage page;
  std::vector<PdfBox> lines;
  float text_share = 0;
  float picture_share = 0;
};

ExtractedPage to_page(const fz_stext_page& text, fz_rect bounds, std::uint32_t number) {
  ExtractedPage out;
  PdfPage& page = out.page;
  page.page_number = number;
  page.width = bounds.x1 - bounds.x0;
  page.height = bounds.y1 - bounds.y0;
  const PdfBox whole = box_of(bounds);
  const float page_area = std::max(area(whole), 1.0f);
  float text_area = 0;
  for (const fz_stext_block* block = text.first_block; block; block = block->next) {
    if (block->type == FZ_STEXT_BLOCK_IMAGE) {
      out.picture_share =
          std::max(out.picture_share, area(intersection(box_of(block->bbox), whole)) / page_area);
    }
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      append_line(*line, page);
      out.lines.push_back(box_of(line->bbox));
      text_area += area(intersection(out.lines.back(), whole));
    }
  }
  out.text_share = text_area / page_area;
  if (!page.has_text_layer) {
    page.text.clear();
    page.chars.clear();
    out.lines.clear();
  }
  return out;
}

// A picture filling at least this share of the page, under text that fills at most kSmallText
// of it, is a scan with a few typed lines on it (a stamped header, a form's labels): the
// picture is read by OCR too.
constexpr float kMostOfThePage = 0.5f;
constexpr float kSmallText = 0.1f;

bool wants_ocr(const ExtractedPage& read, const ReadOptions& options) {
  if (!options.ocr) return false;
  if (!read.page.has_text_layer) return true;
  if (read.picture_share < kMostOfThePage) return false;
  return options.ocr_pictures_under_text || read.text_share <= kSmallText;
}

// Most of the word lies on a line of the text layer: the layer already has it.
bool in_text_layer(const PdfBox& word, const std::vector<PdfBox>& lines) {
  const float word_area = area(word);
  return std::any_of(lines.begin(), lines.end(), [&](const PdfBox& line) {
    return area(intersection(word, line)) >= 0.5f * word_area;
  });
}

PdfBox to_page_box(const OcrBox& b, fz_point origin) {
  return {(b.x0 + origin.x) / kOcrScale, (b.y0 + origin.y) / kOcrScale,
          (b.x1 + origin.x) / kOcrScale, (b.y1 + origin.y) / kOcrScale};
}

// Adds the OCR words after the page's text, a line of the text per line read, leaving out words
// the text layer holds where `skip` lines lie. A space between two words spans the gap.
void append_ocr(const std::vector<OcrLine>& lines, fz_point origin, const std::vector<PdfBox>& skip,
                PdfPage& page) {
  for (const OcrLine& line : lines) {
    std::optional<PdfBox> previous;
    for (const OcrWord& word : line.words) {
      const PdfBox box = to_page_box(word.box, origin);
      if (in_text_layer(box, skip)) continue;
      if (previous) {
        page.chars.push_back({static_cast<std::uint32_t>(page.text.size()),
                              {previous->x1, std::min(previous->y0, box.y0), box.x0,
                               std::max(previous->y1, box.y1)}});
        page.text += ' ';
      }
      const auto start = static_cast<std::uint32_t>(page.text.size());
      for (const OcrSymbol& symbol : word.symbols) {
        page.chars.push_back(
            {static_cast<std::uint32_t>(page.text.size()), to_page_box(symbol.box, origin)});
        page.text += symbol.utf8;
      }
      page.ocr_words.push_back({start, static_cast<std::uint32_t>(page.text.size()) - start,
                                static_cast<std::uint8_t>(word.confidence)});
      previous = box;
    }
    if (previous) page.text += '\n';
  }
  if (!page.ocr_words.empty()) page.has_text_layer = true;
}

std::expected<void, std::string> each_page(fz_context* ctx, fz_document* doc,
                                           const PageVisitor& visit, const ReadOptions& options) {
  auto count = mupdf::count_pages(ctx, doc);
  if (!count) return std::unexpected(count.error());
  auto stop = [&options] { return options.cancelled && options.cancelled(); };
  int first = 0, end = *count;
  if (options.only_page) {
    if (*options.only_page >= static_cast<std::uint32_t>(*count)) {
      return std::unexpected("There is no page " + std::to_string(*options.only_page + 1) + ".");
    }
    first = static_cast<int>(*options.only_page);
    end = first + 1;
  }
  for (int n = first; n < end; ++n) {
    if (stop()) return std::unexpected(std::string(util::kCancelled));
    fz_rect bounds{};
    std::string error;
    TextPage text(page_text(ctx, doc, n, bounds, error), {ctx});
    if (!text) return std::unexpected(damaged("page " + std::to_string(n + 1) + ": " + error));
    ExtractedPage read = to_page(*text, bounds, static_cast<std::uint32_t>(n));
    text.reset();
    if (wants_ocr(read, options)) {
      // One page is read by OCR at a time: it takes a whole core, and the other work of the
      // application needs the other.
      static std::mutex ocr_in_use;
      std::unique_lock lock(ocr_in_use);
      fz_point origin{};
      auto lines = ocr_lines(ctx, doc, n, options, origin);
      lock.unlock();
      if (stop()) return std::unexpected(std::string(util::kCancelled));
      if (!lines) {
        return std::unexpected("Page " + std::to_string(n + 1) + " could not be read by OCR (" +
                               lines.error() + ").");
      }
      static const std::vector<PdfBox> kNothing;
      append_ocr(*lines, origin, options.ocr_pictures_under_text ? kNothing : read.lines,
                 read.page);
      read.page.ocr = true;
    }
    if (auto r = visit(std::move(read.page), static_cast<std::uint32_t>(*count)); !r) return r;
  }
  return {};
}

}  // namespace

std::optional<int> ocr_confidence(const std::vector<PdfOcrWord>& words, std::uint32_t begin,
                                  std::uint32_t end) {
  std::optional<int> least;
  for (const PdfOcrWord& w : words) {
    if (w.offset < end && begin < w.offset + w.length) {
      least = std::min<int>(least.value_or(100), w.confidence);
    }
  }
  return least;
}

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

namespace {

// The page is loaded for its bounds only: no content stream is run.
bool page_bounds(fz_context* ctx, fz_document* doc, int number, fz_rect& bounds,
                 std::string& error) {
  fz_page* page = nullptr;
  fz_var(page);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    bounds = fz_bound_page(ctx, page);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    error = caught(ctx);
    return false;
  }
  return true;
}

}  // namespace

std::expected<std::vector<PageSize>, std::string> pdf_file_page_sizes(
    const std::filesystem::path& path) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto doc = mupdf::open_pdf_file(ctx, path);
  if (!doc) return std::unexpected(doc.error());
  auto count = mupdf::count_pages(ctx, doc->get());
  if (!count) return std::unexpected(count.error());
  std::vector<PageSize> sizes;
  sizes.reserve(static_cast<std::size_t>(*count));
  for (int n = 0; n < *count; ++n) {
    fz_rect bounds{};
    std::string error;
    if (!page_bounds(ctx, doc->get(), n, bounds, error)) {
      return std::unexpected(damaged("page " + std::to_string(n + 1) + ": " + error));
    }
    sizes.push_back({bounds.x1 - bounds.x0, bounds.y1 - bounds.y0});
  }
  return sizes;
}

}  // namespace veldra::document
