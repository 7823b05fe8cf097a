#include "pipeline/byte_finder.h"

#include <utility>
#include <vector>

namespace veldra::pipeline {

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
  exact_ = ranges.size() <= kRanges;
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

}  // namespace veldra::pipeline
