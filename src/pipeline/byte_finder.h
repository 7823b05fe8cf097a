#pragma once
// ByteFinder finds the next byte of a fixed set in a text, sixteen bytes at a time: the set is
// covered by at most four byte ranges, which a block is tested against at once, and only a
// block that holds a byte of some range is looked at byte by byte. A set of one byte is left
// to memchr. Immutable; may be shared.

#include <array>
#include <cstddef>

namespace veldra::pipeline {

class ByteFinder {
 public:
  ByteFinder() = default;
  explicit ByteFinder(const std::array<bool, 256>& set);

  // The first position in [from, limit) whose byte is in the set, or `limit`.
  std::size_t find(const unsigned char* s, std::size_t from, std::size_t limit) const;

 private:
  static constexpr int kRanges = 4;
  std::array<bool, 256> set_{};
  int single_ = -1;  // the set's only byte, if it has one
  // Ranges lo[i] .. lo[i] + span[i] covering the set (possibly more).
  std::array<unsigned char, kRanges> lo_{}, span_{};
};

}  // namespace veldra::pipeline
