// The rule layers on any UTF-8 text: findings lie on character boundaries, their text is the
// slice they name, and a page's findings come sorted and never overlap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "detection/pipeline.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/unicode.h"

namespace {

using veldra::pipeline::unicode::decode;

// Strict UTF-8: the pages reach detection from JSON, which only carries valid text.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len;
    char32_t c = decode(s, i, &len);
    if (c == 0xFFFD && !(len == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    // Overlong forms decode to a code point that needs fewer bytes.
    const std::size_t need = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (need != len) return false;
    i += len;
  }
  return true;
}

bool on_boundary(std::string_view s, std::size_t i) {
  return i == s.size() || (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!valid_utf8(text)) return -1;  // keep such inputs out of the corpus
  const auto found =
      veldra::detection::run_pipeline(text, 0, veldra::pipeline::all_jurisdictions(), nullptr);
  std::uint64_t last_end = 0, last_start = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& e = found[i];
    check(e.start_offset < e.end_offset && e.end_offset <= size, "range inside the page");
    check(on_boundary(text, e.start_offset) && on_boundary(text, e.end_offset),
          "offsets on character boundaries");
    check(text.substr(e.start_offset, e.end_offset - e.start_offset) == e.original_text,
          "original_text is the slice");
    if (i) {
      check(e.start_offset >= last_start, "sorted by start");
      check(e.start_offset >= last_end, "no overlap");
    }
    last_start = e.start_offset;
    last_end = e.end_offset;
  }
  return 0;
}
