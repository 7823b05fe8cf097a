// A new PDF with one JPEG picture per page. The file is small and regular, so it is written
// directly: objects in the order page tree, then per page image, content, resources and
// page, then the catalog; a classic cross-reference table; streams stored as given.
#include <fmt/format.h>

#include <vector>

#include "document/pdf_ops.h"
#include "document/redactor.h"
#include "util/files.h"

namespace veldra::document::redactor {

std::expected<std::string, std::string> pdf_from_images(std::span<const PageImage> pages) {
  const std::size_t count = pages.size();
  // Object 1 is the page tree, each page takes four objects from 2 + 4 * i, and the catalog comes
  // last; two pages use objects 2 to 9 and put the catalog at 10, while no pages put it at 2.
  const std::size_t catalog = 2 + 4 * count;
  // This only estimates the size for reserve: the JPEG bytes plus an allowance for each page's
  // dictionaries and the file's header and trailer.
  std::size_t total = 1024;
  for (const PageImage& p : pages) total += p.jpeg.size() + 512;
  std::string pdf;
  pdf.reserve(total);
  // Indexed by object number; slot 0 stays unused because the table writes its own free entry for
  // object 0.
  std::vector<std::size_t> offsets(catalog + 1, 0);
  auto begin = [&](std::size_t num) {
    offsets[num] = pdf.size();
    pdf += fmt::format("{} 0 obj\n", num);
  };
  auto stream = [&](std::string_view dict_entries, std::string_view data) {
    pdf += fmt::format("<< {} /Length {} >>\nstream\n", dict_entries, data.size());
    pdf.append(data);
    pdf += "\nendstream\nendobj\n";
  };

  // The second line holds bytes above 127 so that tools treat the file as binary.
  pdf += "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  begin(1);
  pdf += fmt::format("<< /Type /Pages /Count {} /Kids [", count);
  // Each page object sits at image + 3, so 5 + 4 * i here.
  for (std::size_t i = 0; i < count; ++i) pdf += fmt::format(" {} 0 R", 5 + 4 * i);
  pdf += " ] >>\nendobj\n";

  for (std::size_t i = 0; i < count; ++i) {
    const PageImage& p = pages[i];
    const std::size_t image = 2 + 4 * i, content = image + 1, resources = image + 2,
                      page = image + 3;
    const float w = static_cast<float>(p.page_width), h = static_cast<float>(p.page_height);
    ContentOps ops;
    // The matrix [w 0 0 h 0 0] stretches the image's unit square over the whole page, and Img0 is
    // the name the page's resources map to the image.
    ops.op("q").num(w).num(0).num(0).num(h).num(0).num(0).op("cm").name("Img0").op("Do").op("Q");
    if (!ops.ok()) {
      return std::unexpected(fmt::format(
          "Failed to encode content: the size of page {} is not a finite 32-bit number", i + 1));
    }
    begin(image);
    stream(fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace "
                       "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                       p.width, p.height),
           p.jpeg);
    begin(content);
    stream("", ops.text());
    begin(resources);
    pdf += fmt::format("<< /XObject << /Img0 {} 0 R >> >>\nendobj\n", image);
    begin(page);
    pdf += fmt::format(
        "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 {} {}] /Contents {} 0 R /Resources {} 0 R "
        ">>\nendobj\n",
        format_real(w), format_real(h), content, resources);
  }
  begin(catalog);
  pdf += "<< /Type /Catalog /Pages 1 0 R >>\nendobj\n";

  const std::size_t xref = pdf.size();
  // Each entry is exactly 20 bytes, so the space before each line feed is required.
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", catalog + 1);
  for (std::size_t n = 1; n <= catalog; ++n) pdf += fmt::format("{:010} 00000 n \n", offsets[n]);
  pdf += fmt::format("trailer\n<< /Size {} /Root {} 0 R >>\nstartxref\n{}\n%%EOF\n", catalog + 1,
                     catalog, xref);

  return pdf;
}

std::expected<void, std::string> create_pdf_from_images(std::span<const PageImage> pages,
                                                        const std::filesystem::path& output) {
  auto pdf = pdf_from_images(pages);
  if (!pdf) return std::unexpected(pdf.error());
  // A failed write may leave a partial file, so it is removed; an error from the removal is
  // ignored.
  if (auto w = util::write_file(output, *pdf); !w) {
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return std::unexpected(fmt::format("Failed to save flattened PDF: {}", w.error()));
  }
  return {};
}

}  // namespace veldra::document::redactor
