#include "pipeline/unicode_regex.h"

#include <re2/re2.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "pipeline/unicode.h"

namespace veldra::pipeline {

namespace {

// Windows that start within this many bytes of the last one's end are searched together: an
// RE2 call costs more than scanning a few bytes more.
constexpr std::size_t kJoinGap = 96;
// A stretch without a barrier that runs longer than this is not measured further: the search
// goes on to the end of the text, as it would without hints.
constexpr std::size_t kLongestStretch = 1024;

}  // namespace

// RE2's leftmost match at or after `from` in `text`, the same one a search over the whole rest
// of the text finds, but looking only where a match can lie: every match holds a trigger
// character and lies, with at most one character of context on either side, between two
// barriers, and starts at most max_before bytes ahead of its first trigger. So a search window
// runs from the barrier (or that distance) before a trigger to the barrier after it; the rest
// of the text is only scanned for bytes. RE2 sees the whole text as context, so the
// text's edges and line starts are judged as before, and a match found in a window is one of
// the whole text: no match at that start reaches past the window's closing barrier, so it is
// also the one RE2 prefers there.
bool UnicodeRegex::search(std::string_view text, std::size_t from, re2::StringPiece* out,
                          int n) const {
  const RE2& re = *re_;
  const SkipHints& h = t_.skip;
  const re2::StringPiece subject(text.data(), text.size());
  if (!h.usable) return re.Match(subject, from, text.size(), RE2::UNANCHORED, out, n);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  auto literal_at = [&](std::size_t p) {
    if (p + 1 < size) {
      const unsigned pair = static_cast<unsigned>(s[p]) << 8 | s[p + 1];
      if (!((literal_pairs_[pair / 64] >> (pair % 64)) & 1)) return false;
    }
    const auto [first, last] = literal_ranges_[s[p]];
    for (std::size_t i = first; i < last; ++i) {
      const std::string& l = h.literals[i];
      if (l.size() > size - p) continue;
      // The second byte turns most candidates away before a full comparison.
      if (l.size() > 1 && s[p + 1] != static_cast<unsigned char>(l[1])) continue;
      if (std::memcmp(s + p, l.data(), l.size()) != 0) continue;
      if (p + l.size() == size || h.follows[i][s[p + l.size()]]) return true;
    }
    return false;
  };
  auto next_trigger = [&](std::size_t p, std::size_t limit) {
    if (h.literals.empty()) return triggers_.find(s, p, limit);
    return triggers_.find_if(s, p, limit, literal_at);
  };
  // The first barrier at or after `p`, or the text's end when none comes soon.
  auto stretch_end = [&](std::size_t p) {
    const std::size_t limit = std::min(size, p + kLongestStretch);
    while (p < limit && !h.barrier[s[p]]) ++p;
    return p < limit ? p : size;
  };
  std::size_t p = from;
  while (p < size) {
    if (h.line_start && p > 0 && s[p - 1] != '\n') {
      const void* nl = std::memchr(s + p, '\n', size - p);
      if (!nl) return false;
      p = static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - s) + 1;
      continue;
    }
    const std::size_t t = next_trigger(p, size);
    if (t == size) return false;
    // No match starts further before its first trigger than max_before, nor before the barrier
    // ahead of the trigger, which may be its leading context.
    std::size_t lowest = p;
    if (h.max_before != SIZE_MAX && t > p + h.max_before) {
      lowest = unicode::floor_boundary(text, t - h.max_before);
    }
    std::size_t start = t;
    while (start > lowest && !h.barrier[s[start - 1]]) --start;
    std::size_t end = stretch_end(t);
    // Too short a stretch holds no match: there is nothing to search.
    if (end - start < h.min_length) {
      p = end;
      continue;
    }
    if (start > lowest) --start;  // the barrier, as leading context
    while (end < size) {
      const std::size_t limit = std::min(size, end + kJoinGap);
      const std::size_t next = next_trigger(end, limit);
      if (next == limit) break;
      std::size_t from_barrier = next;
      while (from_barrier > end && !h.barrier[s[from_barrier - 1]]) --from_barrier;
      const std::size_t next_end = stretch_end(next);
      if (next_end - from_barrier < h.min_length) break;
      end = next_end;
    }
    // The barrier after the stretch may be a match's trailing context.
    std::size_t stop = size;
    if (end < size) {
      std::size_t len;
      unicode::decode(text, end, &len);
      stop = end + len;
    }
    if (re.Match(subject, start, stop, RE2::UNANCHORED, out, n)) return true;
    p = end;
  }
  return false;
}

UnicodeRegex::~UnicodeRegex() = default;

std::expected<std::unique_ptr<UnicodeRegex>, std::string> UnicodeRegex::compile(
    std::string_view pattern, Search search) {
  auto translation = translate_regex(pattern);
  if (!translation) return std::unexpected(translation.error());
  std::unique_ptr<UnicodeRegex> re(new UnicodeRegex());
  re->t_ = std::move(*translation);
  if (search == Search::kWholeRest) re->t_.skip = SkipHints();
  re->triggers_ = ByteFinder(re->t_.skip.trigger);
  const std::vector<std::string>& literals = re->t_.skip.literals;
  for (std::size_t i = 0; i < literals.size(); ++i) {
    auto& range = re->literal_ranges_[static_cast<unsigned char>(literals[i][0])];
    if (range.first == range.second) range.first = static_cast<std::uint16_t>(i);
    range.second = static_cast<std::uint16_t>(i + 1);
  }
  if (!literals.empty()) {
    re->literal_pairs_.assign(65536 / 64, 0);
    for (const std::string& l : literals) {
      const unsigned first = static_cast<unsigned char>(l[0]) << 8;
      for (unsigned second = 0; second < 256; ++second) {
        if (l.size() > 1 && second != static_cast<unsigned char>(l[1])) continue;
        re->literal_pairs_[(first | second) / 64] |= std::uint64_t{1} << ((first | second) % 64);
      }
    }
  }
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(std::int64_t{64} << 20);
  re->re_ = std::make_unique<RE2>(re->t_.re2, options);
  if (!re->re_->ok()) return std::unexpected(re->re_->error());
  return re;
}

// Group 0 read off RE2's whole match and the consumed context of the \b at either end. Where
// the branches of a pattern need different contexts (kMarkersOnly), each of them still consumes
// exactly one character unless it stands at the text's edge; only there is the answer open.
std::optional<Span> UnicodeRegex::whole_from_context(std::string_view text,
                                                     std::string_view raw) const {
  std::size_t start = static_cast<std::size_t>(raw.data() - text.data());
  std::size_t end = start + raw.size();
  std::size_t len;
  if (t_.lead == BoundaryContext::kMarkersOnly && start == 0) return std::nullopt;
  if (t_.trail == BoundaryContext::kMarkersOnly && end == text.size()) return std::nullopt;
  if (t_.lead == BoundaryContext::kWord || t_.lead == BoundaryContext::kMarkersOnly ||
      (t_.lead == BoundaryContext::kEdgeOrNonWord && start < end &&
       !unicode::is_word(unicode::decode(text, start, &len)))) {
    unicode::decode(text, start, &len);
    start += len;
  }
  if (end > start) {
    const std::size_t last = unicode::prev_boundary(text, end);
    if (t_.trail == BoundaryContext::kWord || t_.trail == BoundaryContext::kMarkersOnly ||
        (t_.trail == BoundaryContext::kEdgeOrNonWord &&
         !unicode::is_word(unicode::decode(text, last, &len)))) {
      end = last;
    }
  }
  return Span{start, end};
}

bool UnicodeRegex::next_match(std::string_view text, std::size_t pos, bool groups, Match& m) const {
  bool from_context = !groups && t_.whole_by_markers;
  const std::size_t all = static_cast<std::size_t>(t_.re2_groups) + 1;
  std::size_t wanted = groups || (t_.whole_by_markers && !from_context) ? all : 1;
  m.re_ = this;
  m.subject_ = text;
  // The consumed context of a leading \b sits just before the match, so the search starts
  // one character early; the context may belong to the previous match.
  std::size_t from = t_.lookbehind && pos > 0 ? unicode::prev_boundary(text, pos) : pos;
  re2::StringPiece* out = m.slots(all);
  while (true) {
    if (!search(text, from, out, static_cast<int>(wanted))) {
      return false;
    }
    std::optional<Span> whole;
    if (from_context) {
      whole = whole_from_context(text, std::string_view(out[0].data(), out[0].size()));
      // At the text's edge only the markers tell: the same match again, with them.
      if (!whole) {
        from_context = false;
        wanted = all;
        if (!search(text, from, out, static_cast<int>(wanted))) return false;
      }
    }
    m.groups_ = wanted > 1 || t_.groups == 0;
    if (!t_.whole_by_markers) {
      const std::size_t start = static_cast<std::size_t>(out[0].data() - text.data());
      m.whole_ = {start, start + out[0].size()};
    } else if (whole) {
      m.whole_ = *whole;
    } else {
      bool found_start, found_end;
      m.whole_ = {m.position(t_.starts[0], &found_start), m.position(t_.ends[0], &found_end)};
    }
    // Only the start-of-text alternative can place a match before `pos`, and only when the
    // previous match was a single character at the very start; search on without it.
    if (m.whole_.start >= pos || from == pos) return true;
    from = pos;
  }
}

std::size_t UnicodeRegex::next_after_empty(std::string_view text, std::size_t pos) {
  std::size_t len;
  unicode::decode(text, pos, &len);
  return pos + len;
}

UnicodeRegex::Match::Match() = default;
UnicodeRegex::Match::~Match() = default;

// The slots live as long as the iteration: only an expression with many groups allocates, once.
re2::StringPiece* UnicodeRegex::Match::slots(std::size_t count) {
  if (count > kInlineSlots && more_slots_.size() < count) {
    more_slots_.resize(count);
    slots_ = more_slots_.data();
  }
  return slots_;
}

// Only the slots the last search filled are read: a match without groups is never asked for
// positions beyond group 0's.
std::size_t UnicodeRegex::Match::position(const std::vector<int>& indexes, bool* found) const {
  for (int i : indexes) {
    const re2::StringPiece& piece = slots_[static_cast<std::size_t>(i)];
    if (piece.data()) {
      *found = true;
      return static_cast<std::size_t>(piece.data() - subject_.data());
    }
  }
  *found = false;
  return 0;
}

bool UnicodeRegex::Match::matched(int group) const {
  if (group == 0) return true;
  if (!groups_) return false;
  bool found;
  position(re_->t_.starts[static_cast<std::size_t>(group)], &found);
  return found;
}

Span UnicodeRegex::Match::span(int group) const {
  if (group == 0) return whole_;
  if (!groups_) return {};
  bool found_start, found_end;
  const std::size_t start = position(re_->t_.starts[static_cast<std::size_t>(group)], &found_start);
  const std::size_t end = position(re_->t_.ends[static_cast<std::size_t>(group)], &found_end);
  if (!found_start || !found_end) return {};
  return {start, end};
}

std::string_view UnicodeRegex::Match::text(int group) const {
  const Span s = span(group);
  return subject_.substr(s.start, s.end - s.start);
}

}  // namespace veldra::pipeline

namespace veldra::pipeline {

std::shared_ptr<const UnicodeRegex> fixed_regex(std::string_view pattern) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<const UnicodeRegex>, std::less<>> cache;
  std::lock_guard lock(mu);
  if (auto it = cache.find(pattern); it != cache.end()) return it->second;
  auto re = UnicodeRegex::compile(pattern);
  if (!re) {
    spdlog::critical("detection pattern does not compile: {}: {}", pattern, re.error());
    std::fprintf(stderr, "detection pattern does not compile: %s\n", re.error().c_str());
    std::abort();
  }
  std::shared_ptr<const UnicodeRegex> shared = std::move(*re);
  cache.emplace(std::string(pattern), shared);
  return shared;
}

}  // namespace veldra::pipeline
