#include "document/pdf_page_image.h"

#include <fmt/format.h>

#include "document/mupdf_context.h"

namespace veldra::document {

using mupdf::caught;

namespace {

// How wide a page is drawn: at `scale` pixels per point, or, when `width` is set, that many
// pixels wide.
struct Fit {
  float scale = 1;
  std::uint32_t width = 0;
};

// The scale that gives `fit` for a page of `bounds`; 0 when the page has no area or the
// picture would hold more than kMaxPagePixels.
float scale_for(const fz_rect& bounds, const Fit& fit) {
  const double wide = bounds.x1 - bounds.x0;
  const double high = bounds.y1 - bounds.y0;
  if (wide <= 0 || high <= 0) return 0;
  const double scale = fit.width ? fit.width / wide : fit.scale;
  if (scale <= 0 || wide * scale * high * scale > static_cast<double>(kMaxPagePixels)) return 0;
  return static_cast<float>(scale);
}

// The page drawn as `fit` says; the error is MuPDF's reason, or empty when the page has no area
// or is too large to draw so (`bounds` then says its size).
std::expected<redactor::PageImage, std::string> draw(fz_context* ctx, fz_document* doc, int number,
                                                     const Fit& fit, fz_rect& bounds) {
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_buffer* jpeg = nullptr;
  float scale = 0;
  fz_var(page);
  fz_var(pixmap);
  fz_var(jpeg);
  fz_var(scale);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    bounds = fz_bound_page(ctx, page);
    scale = scale_for(bounds, fit);
    if (scale > 0) {
      pixmap = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
      jpeg = fz_new_buffer_from_pixmap_as_jpeg(ctx, pixmap, fz_default_color_params, 85, 0);
    }
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_buffer(ctx, jpeg);
    return std::unexpected(caught(ctx));
  }
  if (scale <= 0) return std::unexpected(std::string());
  redactor::PageImage image;
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, jpeg, &data);
  image.jpeg.assign(reinterpret_cast<const char*>(data), size);
  image.width = static_cast<std::uint32_t>(fz_pixmap_width(ctx, pixmap));
  image.height = static_cast<std::uint32_t>(fz_pixmap_height(ctx, pixmap));
  image.page_width = bounds.x1 - bounds.x0;
  image.page_height = bounds.y1 - bounds.y0;
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_buffer(ctx, jpeg);
  return image;
}

}  // namespace

std::expected<redactor::PageImage, std::string> draw_pdf_page(fz_context* ctx, fz_document* doc,
                                                              int number, float scale) {
  fz_rect bounds{};
  auto image = draw(ctx, doc, number, Fit{.scale = scale}, bounds);
  if (!image && image.error().empty()) return std::unexpected("the page is too large to draw");
  return image;
}

std::expected<redactor::PageImage, std::string> draw_pdf_file_page(
    const std::filesystem::path& path, std::uint32_t page, std::uint32_t width,
    std::string_view password) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto doc = mupdf::open_pdf_file(ctx, path, password);
  if (!doc) return std::unexpected(doc.error());
  auto count = mupdf::count_pages(ctx, doc->get());
  if (!count) return std::unexpected(count.error());
  if (page >= static_cast<std::uint32_t>(*count)) {
    return std::unexpected(fmt::format("There is no page {}.", page + 1));
  }
  fz_rect bounds{};
  auto image = width ? draw(ctx, doc->get(), static_cast<int>(page), Fit{.width = width}, bounds)
                     : std::unexpected(std::string());
  if (image) return image;
  if (!image.error().empty()) return std::unexpected(mupdf::damaged(image.error()));
  if (width == 0 || bounds.x1 <= bounds.x0 || bounds.y1 <= bounds.y0) {
    return std::unexpected(fmt::format("Page {} has no area to draw.", page + 1));
  }
  return std::unexpected(
      fmt::format("Page {} is too large to draw at {} pixels wide.", page + 1, width));
}

}  // namespace veldra::document
