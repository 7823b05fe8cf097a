#pragma once
// The byte ranges already reported on one page. Two ranges [a, b) and [c, d) intersect when
// a < d and c < b; a layer drops every candidate that intersects a claimed range. Look-ups
// are logarithmic so pages with thousands of findings stay linear overall.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace veldra::pipeline {

// One claimed range [first, second), as layers hand them to each other.
using ClaimedRange = std::pair<std::size_t, std::size_t>;

class Claims {
 public:
  Claims() = default;
  // The claims of `ranges`, as if each were added in turn; sorted first, so the ranges go in
  // at the end of the map without a search each.
  explicit Claims(const std::vector<ClaimedRange>& ranges) {
    std::vector<ClaimedRange> sorted;
    sorted.reserve(ranges.size());
    for (const auto& [start, end] : ranges) {
      if (start < end) {
        sorted.emplace_back(start, end);
      } else if (start == end) {
        points_.insert(start);
      }
    }
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [start, end] : sorted) {
      if (!ranges_.empty() && std::prev(ranges_.end())->second >= start) {
        std::size_t& last_end = std::prev(ranges_.end())->second;
        if (end > last_end) last_end = end;
      } else {
        ranges_.emplace_hint(ranges_.end(), start, end);
      }
    }
  }

  bool intersects(std::size_t start, std::size_t end) const {
    // Non-empty claims are kept merged and disjoint, so only the last one starting before
    // `end` can reach past `start`.
    auto it = ranges_.lower_bound(end);
    if (it != ranges_.begin() && std::prev(it)->second > start) return true;
    // An empty claim [p, p) intersects exactly when start < p < end.
    auto p = points_.upper_bound(start);
    return p != points_.end() && *p < end;
  }

  // The maximal parts of [start, end) that no non-empty claim covers, left to right.
  std::vector<std::pair<std::size_t, std::size_t>> gaps(std::size_t start, std::size_t end) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.begin() && std::prev(it)->second > start) --it;
    std::size_t pos = start;
    for (; it != ranges_.end() && it->first < end; ++it) {
      if (it->first > pos) out.emplace_back(pos, it->first);
      if (it->second > pos) pos = it->second;
    }
    if (pos < end) out.emplace_back(pos, end);
    return out;
  }

  void add(std::size_t start, std::size_t end) {
    if (start >= end) {
      if (start == end) points_.insert(start);
      return;
    }
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.begin() && std::prev(it)->second >= start) --it;
    while (it != ranges_.end() && it->first <= end) {
      if (it->first < start) start = it->first;
      if (it->second > end) end = it->second;
      it = ranges_.erase(it);
    }
    ranges_.emplace(start, end);
  }

 private:
  std::map<std::size_t, std::size_t> ranges_;
  std::set<std::size_t> points_;
};

}  // namespace veldra::pipeline
