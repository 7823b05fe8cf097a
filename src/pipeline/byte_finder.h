#pragma once
// ByteFinder finds the next byte of a fixed set in a text, sixteen bytes at a time: the set is
// covered by at most four byte ranges, which a block is tested against at once, and only the
// bytes of a block that fall in some range are looked at one by one. A set of one byte is left
// to memchr. Immutable; may be shared.

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace veldra::pipeline {

class ByteFinder {
 public:
  ByteFinder() = default;
  explicit ByteFinder(const std::array<bool, 256>& set);

  // The first position in [from, limit) whose byte is in the set, or `limit`.
  std::size_t find(const unsigned char* s, std::size_t from, std::size_t limit) const {
    return find_if(s, from, limit, [](std::size_t) { return true; });
  }

  // The same, among the positions `accept` takes: a caller that checks more than the byte
  // goes on from where it stopped instead of starting the block again.
  template <class Accept>
  std::size_t find_if(const unsigned char* s, std::size_t from, std::size_t limit,
                      Accept&& accept) const;

 private:
  static constexpr int kRanges = 4;
  using Block = unsigned char __attribute__((vector_size(16)));
  static_assert(std::endian::native == std::endian::little);

  std::array<bool, 256> set_{};
  bool exact_ = false;  // the ranges cover the set and nothing more
  int single_ = -1;     // the set's only byte, if it has one; -2 when the set is empty
  // Ranges lo[i] .. lo[i] + span[i] covering the set (possibly more).
  std::array<unsigned char, kRanges> lo_{}, span_{};
};

template <class Accept>
std::size_t ByteFinder::find_if(const unsigned char* s, std::size_t from, std::size_t limit,
                                Accept&& accept) const {
  if (from >= limit || single_ == -2) return limit;
  if (single_ >= 0) {
    while (from < limit) {
      const void* hit = std::memchr(s + from, single_, limit - from);
      if (!hit) return limit;
      const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s);
      if (accept(at)) return at;
      from = at + 1;
    }
    return limit;
  }
  std::size_t p = from;
  const Block lo0 = Block{} + lo_[0], lo1 = Block{} + lo_[1], lo2 = Block{} + lo_[2],
              lo3 = Block{} + lo_[3];
  const Block sp0 = Block{} + span_[0], sp1 = Block{} + span_[1], sp2 = Block{} + span_[2],
              sp3 = Block{} + span_[3];
  while (p + 16 <= limit) {
    Block x;
    std::memcpy(&x, s + p, 16);
    const auto hits =
        ((x - lo0) <= sp0) | ((x - lo1) <= sp1) | ((x - lo2) <= sp2) | ((x - lo3) <= sp3);
    // One bit per byte of the block, the earlier bytes in the lower bits.
    for (auto w = static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(hits))); w != 0;
         w &= w - 1) {
      const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(w));
      if ((exact_ || set_[s[at]]) && accept(at)) return at;
    }
    p += 16;
  }
  for (; p < limit; ++p) {
    if (set_[s[p]] && accept(p)) return p;
  }
  return limit;
}

}  // namespace veldra::pipeline
