// The DOCX reader and the clean-copy check on any bytes: a package that is not a ZIP, an entry
// that is not XML or one that expands past the caps fails with a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/clean_copy_check.h"
#include "document/docx_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  veldra::document::ZipLimits limits;
  limits.entry_bytes = 8u << 20;
  limits.total_bytes = 32u << 20;
  (void)veldra::document::docx_parser::extract_docx_text_from_bytes(bytes, limits);
  (void)veldra::document::find_docx_leaks(bytes, {{"Maria Silva", "PersonName"}}, limits);
  return 0;
}
