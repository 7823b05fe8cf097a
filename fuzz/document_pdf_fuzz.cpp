// The PDF page model on any bytes: MuPDF opens, repairs or refuses them without crashing, and
// every page it reads holds its promises (offsets inside the text and in order, a text layer
// only with text). OCR is left out: it reads pictures, not the file's structure, and is slow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/pdf_page_model.h"
#include "document/text_match.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using veldra::document::PdfPage;
  (void)veldra::document::for_each_pdf_page(
      bytes,
      [](PdfPage&& page, std::uint32_t) -> std::expected<void, std::string> {
        std::uint32_t last = 0;
        for (const auto& ch : page.chars) {
          if (ch.offset >= page.text.size() || ch.offset < last) std::abort();
          last = ch.offset;
        }
        if (!page.has_text_layer && !page.text.empty()) std::abort();
        // The text can be searched like any other.
        (void)veldra::document::contains_text(page.text, "Maria Silva");
        return {};
      },
      veldra::document::ReadOptions{.ocr = false});
  return 0;
}
