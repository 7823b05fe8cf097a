#pragma once
// A set of words by view, open addressing: the name rules ask about every capitalised word of a
// page, and a tree or a node per word cost more than the rest of the work. The words are not
// copied; whoever inserts them keeps them alive as long as the set. A slot holds an index into
// the words and some bits of the hash, so a miss rarely reads a word and the table stays small
// enough for the cache even for the gazetteer's tens of thousands of names.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace veldra::pipeline::names {

// A cheap hash of a short key, eight bytes at a time.
inline std::uint64_t key_hash(std::string_view key) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = key.size() * kMul;
  const char* p = key.data();
  std::size_t n = key.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ chunk) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    // The last one to seven bytes, as a copy of them into a zeroed word would hold them (the
    // first byte lowest), from two loads that may overlap: a copy of variable length is a call.
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t chunk;
    if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      chunk = a | std::uint64_t{b} << (8 * (n - 4));
    } else if (n >= 2) {
      std::uint16_t a, b;
      std::memcpy(&a, p, 2);
      std::memcpy(&b, p + n - 2, 2);
      chunk = a | std::uint64_t{b} << (8 * (n - 2));
    } else {
      chunk = static_cast<unsigned char>(*p);
    }
    h = (h ^ chunk) * kMul;
  }
  return h ^ (h >> 32);
}

class KeySet {
 public:
  KeySet() = default;
  explicit KeySet(std::size_t expected) { reserve(expected); }

  void reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    words_.reserve(count);
    if (size <= slots_.size()) return;
    rehash(size);
  }

  void insert(std::string_view word) {
    if (2 * (words_.size() + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const std::uint64_t h = key_hash(word);
    std::size_t i = h & mask_;
    for (std::uint32_t s; (s = slots_[i]) != 0; i = (i + 1) & mask_) {
      if (tag_of(s) == tag(h) && words_[index_of(s)] == word) return;
    }
    slots_[i] = slot(h, words_.size());
    words_.push_back(word);
  }

  bool contains(std::string_view word) const { return find(word) != kNone; }

  // The word's index, in the order of first insertion, or kNone.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t find(std::string_view word) const {
    if (words_.empty()) return kNone;
    const std::uint64_t h = key_hash(word);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const std::uint32_t s = slots_[i];
      if (s == 0) return kNone;
      if (tag_of(s) == tag(h) && words_[index_of(s)] == word) return index_of(s);
    }
  }

  bool empty() const { return words_.empty(); }
  std::size_t size() const { return words_.size(); }

 private:
  // A slot: the top 8 bits are hash bits the index does not use, the rest the index plus one.
  static constexpr unsigned kIndexBits = 24;
  static std::uint32_t tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 56); }
  static std::uint32_t tag_of(std::uint32_t s) { return s >> kIndexBits; }
  static std::size_t index_of(std::uint32_t s) { return (s & ((1u << kIndexBits) - 1)) - 1; }
  static std::uint32_t slot(std::uint64_t h, std::size_t index) {
    return tag(h) << kIndexBits | static_cast<std::uint32_t>(index + 1);
  }

  void rehash(std::size_t size) {
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (std::size_t k = 0; k < words_.size(); ++k) {
      const std::uint64_t h = key_hash(words_[k]);
      std::size_t i = h & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = slot(h, k);
    }
  }

  std::vector<std::string_view> words_;
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
};

}  // namespace veldra::pipeline::names
