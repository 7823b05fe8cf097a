/*
 * Rasterises every page of a PDF and builds a new PDF from those pictures alone. It opens the
 * bytes with MuPDF, counts the pages, draws each one at dpi/72 pixels per point, and passes the
 * list to redactor::pdf_from_images.
 */
#include "document/pdf_flatten.h"

#include <vector>

#include "document/mupdf_context.h"
#include "document/pdf_page_image.h"
#include "document/redactor.h"

namespace veldra::document {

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
    // The scale is pixels per point: 150 dpi gives 150/72, about 2.08. The first page that fails
    // to draw stops the whole copy, and the error names its one-based number.
    auto image = draw_pdf_page(ctx, doc->get(), n, static_cast<float>(dpi) / 72.0f);
    if (!image) {
      return std::unexpected("Page " + std::to_string(n + 1) + " could not be drawn (" +
                             image.error() + ").");
    }
    images[n] = std::move(*image);
  }
  return redactor::pdf_from_images(images);
}

}  // namespace veldra::document
