#include "document/pdf_flatten.h"

#include <vector>

#include "document/mupdf_context.h"
#include "document/redactor.h"

namespace veldra::document {
namespace {

using mupdf::caught;

// Page `number` drawn and encoded as JPEG into `image`; false with `error` set on failure.
bool draw_page(fz_context* ctx, fz_document* doc, int number, float scale,
               redactor::PageImage& image, std::string& error) {
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_buffer* jpeg = nullptr;
  fz_rect bounds{};
  fz_var(page);
  fz_var(pixmap);
  fz_var(jpeg);
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    bounds = fz_bound_page(ctx, page);
    pixmap = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
    jpeg = fz_new_buffer_from_pixmap_as_jpeg(ctx, pixmap, fz_default_color_params, 85, 0);
  }
  fz_always(ctx) { fz_drop_page(ctx, page); }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_buffer(ctx, jpeg);
    error = caught(ctx);
    return false;
  }
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, jpeg, &data);
  image.jpeg.assign(reinterpret_cast<const char*>(data), size);
  image.width = static_cast<std::uint32_t>(fz_pixmap_width(ctx, pixmap));
  image.height = static_cast<std::uint32_t>(fz_pixmap_height(ctx, pixmap));
  image.page_width = bounds.x1 - bounds.x0;
  image.page_height = bounds.y1 - bounds.y0;
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_buffer(ctx, jpeg);
  return true;
}

}  // namespace

std::expected<std::string, std::string> flatten_pdf(std::string_view bytes, int dpi) {
  if (dpi < 36 || dpi > 600) return std::unexpected("The resolution must be 36 to 600 dpi.");
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto doc = mupdf::open_pdf(ctx, bytes);
  if (!doc) return std::unexpected(doc.error());
  auto pages = mupdf::count_pages(ctx, doc->get());
  if (!pages) return std::unexpected(pages.error());
  const int count = *pages;

  std::vector<redactor::PageImage> images(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) {
    std::string error;
    if (!draw_page(ctx, doc->get(), n, static_cast<float>(dpi) / 72.0f, images[n], error)) {
      return std::unexpected("Page " + std::to_string(n + 1) + " could not be drawn (" + error +
                             ").");
    }
  }
  return redactor::pdf_from_images(images);
}

}  // namespace veldra::document
