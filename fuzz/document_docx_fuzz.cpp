// The DOCX reader and the clean-copy check on any bytes: a package that is not a ZIP, an entry
// that is not XML or one that expands past the caps fails with a message, never a crash. The
// pictures it lists are blanked as if each were marked (the small ones: a blank of the size a
// header claims is a real allocation) and the result checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "document/clean_copy_check.h"
#include "document/docx_parser.h"
#include "document/docx_parts.h"
#include "document/docx_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  veldra::document::ZipLimits limits;
  limits.entry_bytes = 8u << 20;
  limits.total_bytes = 32u << 20;
  (void)veldra::document::docx_parser::extract_docx_text_from_bytes(bytes, limits);
  (void)veldra::document::find_docx_leaks(bytes, {{"Maria Silva", "PersonName"}}, limits);

  auto pictures = veldra::document::docx_parts::pictures_of_package(bytes, limits);
  auto zip = veldra::document::ZipReader::open(bytes);
  if (!pictures || !zip) return 0;
  zip->limits = limits;
  std::set<std::uint32_t> marked;
  std::map<std::uint32_t, std::string> categories;
  for (const auto& p : *pictures) {
    const std::uint64_t pixels = std::uint64_t{p.width_px} * p.height_px;
    if (pixels == 0 || pixels > (1u << 16)) continue;
    marked.insert(p.index);
    categories[p.index] = "PersonName";
  }
  (void)veldra::document::docx_pictures::blank_marked_pictures(*zip, *pictures, marked);
  (void)veldra::document::find_docx_picture_leaks(bytes, bytes, categories, limits);
  return 0;
}
