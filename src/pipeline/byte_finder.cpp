#include "pipeline/byte_finder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace veldra::pipeline {
namespace {

using Block = unsigned char __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little);

}  // namespace

ByteFinder::ByteFinder(const std::array<bool, 256>& set) : set_(set) {
  std::vector<std::pair<unsigned, unsigned>> ranges;
  for (unsigned b = 0; b < 256; ++b) {
    if (!set[b]) continue;
    if (!ranges.empty() && ranges.back().second + 1 == b) {
      ranges.back().second = b;
    } else {
      ranges.emplace_back(b, b);
    }
  }
  if (ranges.size() == 1 && ranges[0].first == ranges[0].second) {
    single_ = static_cast<int>(ranges[0].first);
  }
  // Too many ranges: join the two that lie closest until four remain. The extra bytes only
  // send a block to the byte-by-byte look.
  while (ranges.size() > kRanges) {
    std::size_t best = 0;
    for (std::size_t i = 1; i + 1 < ranges.size(); ++i) {
      if (ranges[i + 1].first - ranges[i].second < ranges[best + 1].first - ranges[best].second) {
        best = i;
      }
    }
    ranges[best].second = ranges[best + 1].second;
    ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  // Unused slots repeat the first range; an empty set leaves every slot empty of hits by never
  // being searched (find returns at once).
  for (int i = 0; i < kRanges; ++i) {
    const auto& r = ranges.empty() ? std::pair<unsigned, unsigned>{0, 0}
                                   : ranges[std::min<std::size_t>(i, ranges.size() - 1)];
    lo_[static_cast<std::size_t>(i)] = static_cast<unsigned char>(r.first);
    span_[static_cast<std::size_t>(i)] = static_cast<unsigned char>(r.second - r.first);
  }
  if (ranges.empty()) single_ = -2;
}

std::size_t ByteFinder::find(const unsigned char* s, std::size_t from, std::size_t limit) const {
  if (from >= limit || single_ == -2) return limit;
  if (single_ >= 0) {
    const void* hit = std::memchr(s + from, single_, limit - from);
    return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - s) : limit;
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
    std::uint64_t words[2];
    std::memcpy(words, &hits, 16);
    // Each byte of a hit is 0xFF, and the lower bits hold the earlier bytes.
    for (std::size_t half = 0; half < 2; ++half) {
      for (std::uint64_t w = words[half]; w != 0;) {
        const auto byte = static_cast<std::size_t>(__builtin_ctzll(w)) / 8;
        const std::size_t at = p + 8 * half + byte;
        if (set_[s[at]]) return at;
        w &= ~(std::uint64_t{0xFF} << (8 * byte));
      }
    }
    p += 16;
  }
  while (p < limit && !set_[s[p]]) ++p;
  return p;
}

}  // namespace veldra::pipeline
