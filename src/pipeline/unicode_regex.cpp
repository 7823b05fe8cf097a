#include "pipeline/unicode_regex.h"

#include <re2/re2.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "pipeline/unicode.h"

namespace veldra::pipeline {

UnicodeRegex::~UnicodeRegex() = default;

std::expected<std::unique_ptr<UnicodeRegex>, std::string> UnicodeRegex::compile(
    std::string_view pattern) {
  auto translation = translate_regex(pattern);
  if (!translation) return std::unexpected(translation.error());
  std::unique_ptr<UnicodeRegex> re(new UnicodeRegex());
  re->t_ = std::move(*translation);
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(std::int64_t{64} << 20);
  re->re_ = std::make_unique<RE2>(re->t_.re2, options);
  if (!re->re_->ok()) return std::unexpected(re->re_->error());
  return re;
}

Span UnicodeRegex::whole_from_context(std::string_view text, std::string_view raw) const {
  std::size_t start = static_cast<std::size_t>(raw.data() - text.data());
  std::size_t end = start + raw.size();
  std::size_t len;
  if (t_.lead == BoundaryContext::kWord ||
      (t_.lead == BoundaryContext::kEdgeOrNonWord && start < end &&
       !unicode::is_word(unicode::decode(text, start, &len)))) {
    unicode::decode(text, start, &len);
    start += len;
  }
  if (end > start) {
    const std::size_t last = unicode::prev_boundary(text, end);
    if (t_.trail == BoundaryContext::kWord ||
        (t_.trail == BoundaryContext::kEdgeOrNonWord &&
         !unicode::is_word(unicode::decode(text, last, &len)))) {
      end = last;
    }
  }
  return {start, end};
}

bool UnicodeRegex::next_match(std::string_view text, std::size_t pos, bool groups, Match& m) const {
  const bool from_context = !groups && t_.whole_by_markers &&
                            t_.lead != BoundaryContext::kMarkersOnly &&
                            t_.trail != BoundaryContext::kMarkersOnly;
  const bool need_markers = t_.whole_by_markers && !from_context;
  const std::size_t wanted =
      groups || need_markers ? static_cast<std::size_t>(t_.re2_groups) + 1 : 1;
  m.re_ = this;
  m.subject_ = text;
  m.groups_ = wanted > 1 || t_.groups == 0;
  m.raw_.assign(wanted, std::string_view());
  const re2::StringPiece subject(text.data(), text.size());
  // The consumed context of a leading \b sits just before the match, so the search starts
  // one character early; the context may belong to the previous match.
  std::size_t from = t_.lookbehind && pos > 0 ? unicode::prev_boundary(text, pos) : pos;
  re2::StringPiece raw[64];
  std::vector<re2::StringPiece> many;
  re2::StringPiece* out = raw;
  if (wanted > std::size(raw)) {
    many.resize(wanted);
    out = many.data();
  }
  while (true) {
    if (!re_->Match(subject, from, text.size(), RE2::UNANCHORED, out, static_cast<int>(wanted))) {
      return false;
    }
    for (std::size_t i = 0; i < wanted; ++i) {
      m.raw_[i] =
          out[i].data() ? std::string_view(out[i].data(), out[i].size()) : std::string_view();
    }
    if (!t_.whole_by_markers) {
      const std::size_t start = static_cast<std::size_t>(m.raw_[0].data() - text.data());
      m.whole_ = {start, start + m.raw_[0].size()};
    } else if (from_context) {
      m.whole_ = whole_from_context(text, m.raw_[0]);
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

std::size_t UnicodeRegex::Match::position(const std::vector<int>& indexes, bool* found) const {
  for (int i : indexes) {
    const std::string_view& piece = raw_[static_cast<std::size_t>(i)];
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
