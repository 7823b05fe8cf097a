/*
 * Encodes bytes to padded Base64 and decodes it back strictly. Encoding packs each three bytes
 * into a 24-bit value and emits four 6-bit indices into kAlphabet. Decoding looks symbols up in
 * kReverse, which is built from the same alphabet at compile time, and rebuilds up to three bytes
 * per four-symbol group. Errors name the offending symbol and its offset, and describe shows
 * non-printable bytes in hex.
 */
#include "util/base64.h"

#include <fmt/format.h>

#include <array>

namespace veldra::util {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_reverse() {
  std::array<std::int8_t, 256> table{};
  // Every byte outside the alphabet stays -1, including '=', and that is how the decoder tells bad
  // symbols from valid ones.
  table.fill(-1);
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kReverse = make_reverse();

std::string describe(unsigned char c) {
  if (c >= 0x20 && c < 0x7f) return fmt::format("'{}'", static_cast<char>(c));
  return fmt::format("0x{:02x}", c);
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Four symbols per started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte yields two symbols and "=="; two leftover bytes yield three symbols and "=".
  // The missing low bits are zero.
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t v = at(i) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected("Invalid input length");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last) {
      // Padding is recognised only in the final group. An '=' in any earlier group is not in
      // kReverse, so it is reported as invalid padding.
      if (text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if (k >= 4 - pad) continue;  // padding positions, checked above
      int d = kReverse[c];
      if (d < 0) {
        if (c == '=') return std::unexpected(fmt::format("Invalid padding at offset {}", i + k));
        return std::unexpected(fmt::format("Invalid symbol {}, offset {}", describe(c), i + k));
      }
      v |= static_cast<std::uint32_t>(d) << (18 - 6 * k);
    }
    // With padding, the bits below the last byte must be zero.
    const std::uint32_t unused_mask = pad == 2 ? 0xffff : pad == 1 ? 0xff : 0;
    if (v & unused_mask) {
      // The last real symbol carries the unused bits, so it is the one reported.
      std::size_t pos = i + 3 - pad;
      return std::unexpected(
          fmt::format("Invalid last symbol {}, offset {}", describe(text[pos]), pos));
    }
    out += static_cast<char>(v >> 16);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(v & 0xff);
  }
  return out;
}

}  // namespace veldra::util
