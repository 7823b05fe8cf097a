#pragma once
// The byte ranges already reported on one page. Two ranges [a, b) and [c, d) intersect when
// a < d and c < b; a layer drops every candidate that intersects a claimed range. Look-ups
// are logarithmic so pages with thousands of findings stay linear overall.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory_resource>
#include <set>
#include <utility>
#include <vector>

namespace veldra::pipeline {

// One claimed range [first, second), as layers hand them to each other.
using ClaimedRange = std::pair<std::size_t, std::size_t>;

// The non-empty ranges of `in`, sorted and with those that overlap or touch merged, and the
// positions of its empty ones, sorted.
inline void merge_claims(const std::vector<ClaimedRange>& in, std::vector<ClaimedRange>& ranges,
                         std::vector<std::size_t>& points) {
  ranges.clear();
  points.clear();
  ranges.reserve(in.size());
  for (const auto& [start, end] : in) {
    if (start < end) {
      ranges.emplace_back(start, end);
    } else if (start == end) {
      points.push_back(start);
    }
  }
  std::sort(ranges.begin(), ranges.end());
  std::size_t kept = 0;
  for (const auto& [start, end] : ranges) {
    if (kept > 0 && ranges[kept - 1].second >= start) {
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, end);
    } else {
      ranges[kept++] = {start, end};
    }
  }
  ranges.resize(kept);
  std::sort(points.begin(), points.end());
}

class Claims {
 public:
  Claims() = default;
  // The nodes live in the claims' own arena (below).
  Claims(const Claims&) = delete;
  Claims& operator=(const Claims&) = delete;
  // The claims of `ranges`, as if each were added in turn; sorted first, so the ranges go in
  // at the end of the map without a search each.
  explicit Claims(const std::vector<ClaimedRange>& ranges)
      : arena_(kNodeBytes * (ranges.size() + 1)) {
    std::vector<ClaimedRange> merged;
    std::vector<std::size_t> points;
    merge_claims(ranges, merged, points);
    for (const auto& [start, end] : merged) ranges_.emplace_hint(ranges_.end(), end, start);
    points_.insert(points.begin(), points.end());
  }

  bool intersects(std::size_t start, std::size_t end) const {
    // Non-empty claims are kept merged and disjoint, so only the first one ending after
    // `start` can begin before `end`.
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.end() && it->second < end) return true;
    // An empty claim [p, p) intersects exactly when start < p < end.
    auto p = points_.upper_bound(start);
    return p != points_.end() && *p < end;
  }

  // The maximal parts of [start, end) that no non-empty claim covers, left to right.
  std::vector<std::pair<std::size_t, std::size_t>> gaps(std::size_t start, std::size_t end) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t pos = start;
    for (auto it = ranges_.upper_bound(start); it != ranges_.end() && it->second < end; ++it) {
      if (it->second > pos) out.emplace_back(pos, it->second);
      if (it->first > pos) pos = it->first;
    }
    if (pos < end) out.emplace_back(pos, end);
    return out;
  }

  void add(std::size_t start, std::size_t end) {
    if (start >= end) {
      if (start == end) points_.insert(start);
      return;
    }
    // Claims that touch [start, end) are merged into it.
    auto it = ranges_.lower_bound(start);
    while (it != ranges_.end() && it->second <= end) {
      if (it->second < start) start = it->second;
      if (it->first > end) end = it->first;
      it = ranges_.erase(it);
    }
    ranges_.emplace_hint(it, end, start);
  }

 private:
  // About what one tree node takes, to size the arena's first block for the ranges handed in.
  static constexpr std::size_t kNodeBytes = 48;
  // A layer builds its claims once per page, a node for each earlier finding: the nodes come
  // from blocks that are given back together, not from an allocation each.
  std::pmr::monotonic_buffer_resource arena_;
  // Disjoint, merged claims as end -> start: ordered by end as by start, and one search finds
  // the only claim that can hold a position.
  std::pmr::map<std::size_t, std::size_t> ranges_{&arena_};
  std::pmr::set<std::size_t> points_{&arena_};
};

// The same claims in sorted arrays, for a layer that asks about nearly every word and adds only
// a few findings a page: they answer as a tree does without a node for each earlier finding,
// but each addition moves the ranges after it.
class FlatClaims {
 public:
  explicit FlatClaims(const std::vector<ClaimedRange>& ranges) {
    merge_claims(ranges, ranges_, points_);
  }

  bool intersects(std::size_t start, std::size_t end) const {
    // Only the first range ending after `start` can begin before `end`.
    const auto it =
        std::upper_bound(ranges_.begin(), ranges_.end(), start,
                         [](std::size_t p, const ClaimedRange& r) { return p < r.second; });
    if (it != ranges_.end() && it->first < end) return true;
    // An empty claim [p, p) intersects exactly when start < p < end.
    const auto p = std::upper_bound(points_.begin(), points_.end(), start);
    return p != points_.end() && *p < end;
  }

  void add(std::size_t start, std::size_t end) {
    if (start >= end) {
      if (start == end)
        points_.insert(std::upper_bound(points_.begin(), points_.end(), start), start);
      return;
    }
    // Ranges that touch [start, end) are merged into it.
    auto first =
        std::lower_bound(ranges_.begin(), ranges_.end(), start,
                         [](const ClaimedRange& r, std::size_t p) { return r.second < p; });
    auto last = first;
    for (; last != ranges_.end() && last->first <= end; ++last) {
      start = std::min(start, last->first);
      end = std::max(end, last->second);
    }
    const auto at = ranges_.erase(first, last);
    ranges_.insert(at, {start, end});
  }

 private:
  std::vector<ClaimedRange> ranges_;
  std::vector<std::size_t> points_;
};

}  // namespace veldra::pipeline
