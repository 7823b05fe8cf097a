#include "pipeline/regex_translation.h"

#include <fmt/format.h>
#include <unicode/uniset.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "pipeline/unicode.h"

namespace veldra::pipeline {
namespace {

// ---- Code-point sets -------------------------------------------------------------------

icu::UnicodeSet property_set(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString(pattern, -1, US_INV), status);
  set.remove(0xD800, 0xDFFF);  // never in valid UTF-8
  set.freeze();
  return set;
}

const icu::UnicodeSet& digit_set() {
  static const icu::UnicodeSet set = property_set("[:Nd:]");
  return set;
}
const icu::UnicodeSet& space_set() {
  static const icu::UnicodeSet set = property_set("[:White_Space:]");
  return set;
}
const icu::UnicodeSet& word_set() {
  static const icu::UnicodeSet set =
      property_set("[[:Alphabetic:][:M:][:Nd:][:Pc:][:Join_Control:]]");
  return set;
}
icu::UnicodeSet all_chars() {
  icu::UnicodeSet set(0, 0x10FFFF);
  set.remove(0xD800, 0xDFFF);
  return set;
}

std::string escape_char(UChar32 c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return std::string(1, static_cast<char>(c));
  }
  return fmt::format("\\x{{{:X}}}", static_cast<std::uint32_t>(c));
}

std::string ranges_text(const icu::UnicodeSet& set) {
  std::string out;
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    UChar32 a = set.getRangeStart(i), b = set.getRangeEnd(i);
    out += escape_char(a);
    if (b != a) out += "-" + escape_char(b);
  }
  return out;
}

// A class in RE2 syntax, negated when that is shorter.
std::string class_text(const icu::UnicodeSet& set) {
  if (set.size() == 1) return escape_char(set.charAt(0));
  icu::UnicodeSet rest = all_chars();
  rest.removeAll(set);
  if (rest.isEmpty()) return "(?s:.)";
  if (rest.getRangeCount() < set.getRangeCount()) return "[^" + ranges_text(rest) + "]";
  return "[" + ranges_text(set) + "]";
}

// ---- Syntax tree -----------------------------------------------------------------------

struct Node {
  enum Kind {
    kEmpty,
    kSet,
    kConcat,
    kAlt,
    kRepeat,
    kCapture,
    kLineStart,
    kBoundary,
    kMarker,
    kRaw
  };
  Kind kind = kEmpty;
  icu::UnicodeSet set;  // kSet
  std::vector<Node> kids;
  int min = 0, max = -1;  // kRepeat; max -1 is unbounded
  bool greedy = true;
  int id = 0;       // kCapture: group number; kMarker: logical marker (2g start, 2g+1 end)
  std::string raw;  // kRaw

  static Node make(Kind k) {
    Node n;
    n.kind = k;
    return n;
  }
  static Node marker(int id) {
    Node n = make(kMarker);
    n.id = id;
    return n;
  }
  static Node raw_text(std::string text) {
    Node n = make(kRaw);
    n.raw = std::move(text);
    return n;
  }
  static Node set_of(icu::UnicodeSet s) {
    Node n = make(kSet);
    n.set = std::move(s);
    return n;
  }
  static Node concat(std::vector<Node> kids) {
    Node n = make(kConcat);
    n.kids = std::move(kids);
    return n;
  }
};

using Error = std::string;

class Parser {
 public:
  explicit Parser(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size();) {
      std::size_t len;
      cps_.push_back(unicode::decode(pattern, i, &len));
      i += len;
    }
  }

  std::expected<Node, Error> parse() {
    auto n = alternation();
    if (!n) return n;
    if (pos_ != cps_.size()) return fail("unexpected ')'");
    return n;
  }
  bool multiline() const { return multiline_; }
  int groups() const { return groups_; }

 private:
  std::unexpected<Error> fail(const std::string& why) const {
    return std::unexpected(fmt::format("{} at {}", why, pos_));
  }
  bool at_end() const { return pos_ >= cps_.size(); }
  char32_t peek(std::size_t ahead = 0) const {
    return pos_ + ahead < cps_.size() ? cps_[pos_ + ahead] : 0;
  }

  std::expected<Node, Error> alternation() {
    std::vector<Node> alts;
    while (true) {
      auto c = concatenation();
      if (!c) return c;
      alts.push_back(std::move(*c));
      if (at_end() || peek() != '|') break;
      ++pos_;
    }
    if (alts.size() == 1) return std::move(alts[0]);
    Node n = Node::make(Node::kAlt);
    n.kids = std::move(alts);
    return n;
  }

  std::expected<Node, Error> concatenation() {
    std::vector<Node> items;
    while (!at_end() && peek() != '|' && peek() != ')') {
      auto a = atom();
      if (!a) return a;
      auto q = quantified(std::move(*a));
      if (!q) return q;
      if (q->kind != Node::kEmpty) items.push_back(std::move(*q));
    }
    return Node::concat(std::move(items));
  }

  std::optional<int> number() {
    if (at_end() || peek() < '0' || peek() > '9') return std::nullopt;
    int v = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9')
      v = v * 10 + static_cast<int>(cps_[pos_++] - '0');
    return v;
  }

  std::expected<Node, Error> quantified(Node a) {
    if (at_end()) return a;
    int min, max;
    char32_t c = peek();
    if (c == '?') {
      min = 0, max = 1;
    } else if (c == '*') {
      min = 0, max = -1;
    } else if (c == '+') {
      min = 1, max = -1;
    } else if (c == '{') {
      std::size_t save = pos_++;
      auto lo = number();
      if (!lo) return fail("bad repetition");
      min = *lo, max = *lo;
      if (peek() == ',') {
        ++pos_;
        auto hi = number();
        max = hi ? *hi : -1;
      }
      if (peek() != '}') {
        pos_ = save;
        return fail("bad repetition");
      }
    } else {
      return a;
    }
    ++pos_;
    if (a.kind == Node::kBoundary || a.kind == Node::kLineStart || a.kind == Node::kEmpty) {
      return fail("repeated empty-width item");
    }
    Node r = Node::make(Node::kRepeat);
    r.min = min, r.max = max;
    if (!at_end() && peek() == '?') {
      r.greedy = false;
      ++pos_;
    }
    if (!at_end() && (peek() == '?' || peek() == '*' || peek() == '+' || peek() == '{')) {
      return fail("nested repetition");
    }
    r.kids.push_back(std::move(a));
    return r;
  }

  std::expected<Node, Error> atom() {
    char32_t c = cps_[pos_++];
    switch (c) {
      case '(':
        return group();
      case '[':
        return char_class();
      case '.': {
        icu::UnicodeSet s = all_chars();
        s.remove('\n');
        return Node::set_of(s);
      }
      case '^':
        if (!multiline_) return fail("'^' is only supported in multi-line mode");
        return Node::make(Node::kLineStart);
      case '$':
        return fail("'$' is not supported");
      case '\\':
        return escape();
      case '*':
      case '+':
      case '?':
      case '{':
        return fail("missing item to repeat");
      default:
        return Node::set_of(icu::UnicodeSet(static_cast<UChar32>(c), static_cast<UChar32>(c)));
    }
  }

  std::expected<Node, Error> group() {
    if (peek() == '?') {
      if (peek(1) == ':') {
        pos_ += 2;
        auto inner = alternation();
        if (!inner) return inner;
        if (peek() != ')') return fail("missing ')'");
        ++pos_;
        return inner;
      }
      if (peek(1) == 'm' && peek(2) == ')') {
        pos_ += 3;
        multiline_ = true;
        return Node::make(Node::kEmpty);
      }
      return fail("unsupported group");
    }
    Node n = Node::make(Node::kCapture);
    n.id = ++groups_;
    auto inner = alternation();
    if (!inner) return inner;
    if (peek() != ')') return fail("missing ')'");
    ++pos_;
    n.kids.push_back(std::move(*inner));
    return n;
  }

  std::expected<Node, Error> escape() {
    if (at_end()) return fail("trailing backslash");
    char32_t c = cps_[pos_++];
    if (c == 'd') return Node::set_of(digit_set());
    if (c == 's') return Node::set_of(space_set());
    if (c == 'b') return Node::make(Node::kBoundary);
    if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return fail("unsupported escape");
    }
    return Node::set_of(icu::UnicodeSet(static_cast<UChar32>(c), static_cast<UChar32>(c)));
  }

  // One member of a class: a character or one of \d, \s (returned as a set).
  std::expected<icu::UnicodeSet, Error> class_member(std::optional<char32_t>* single) {
    char32_t c = cps_[pos_++];
    *single = std::nullopt;
    if (c != '\\') {
      *single = c;
      return icu::UnicodeSet(static_cast<UChar32>(c), static_cast<UChar32>(c));
    }
    if (at_end()) return fail("trailing backslash");
    c = cps_[pos_++];
    if (c == 'd') return digit_set();
    if (c == 's') return space_set();
    if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return fail("unsupported escape in class");
    }
    *single = c;
    return icu::UnicodeSet(static_cast<UChar32>(c), static_cast<UChar32>(c));
  }

  std::expected<Node, Error> char_class() {
    bool negated = false;
    if (peek() == '^') {
      negated = true;
      ++pos_;
    }
    icu::UnicodeSet set;
    bool first = true;
    while (true) {
      if (at_end()) return fail("missing ']'");
      if (peek() == ']' && !first) break;
      first = false;
      std::optional<char32_t> lo;
      auto m = class_member(&lo);
      if (!m) return std::unexpected(m.error());
      if (lo && peek() == '-' && peek(1) != ']' && pos_ + 1 < cps_.size()) {
        ++pos_;
        std::optional<char32_t> hi;
        auto h = class_member(&hi);
        if (!h) return std::unexpected(h.error());
        if (!hi || *hi < *lo) return fail("bad class range");
        set.add(static_cast<UChar32>(*lo), static_cast<UChar32>(*hi));
      } else {
        set.addAll(*m);
      }
    }
    ++pos_;
    set.remove(0xD800, 0xDFFF);
    if (negated) {
      icu::UnicodeSet rest = all_chars();
      rest.removeAll(set);
      set = rest;
    }
    return Node::set_of(set);
  }

  std::vector<char32_t> cps_;
  std::size_t pos_ = 0;
  bool multiline_ = false;
  int groups_ = 0;
};

// ---- Analysis ----------------------------------------------------------------------------

bool nullable(const Node& n) {
  switch (n.kind) {
    case Node::kSet:
      return false;
    case Node::kConcat:
      for (const Node& k : n.kids) {
        if (!nullable(k)) return false;
      }
      return true;
    case Node::kAlt:
      for (const Node& k : n.kids) {
        if (nullable(k)) return true;
      }
      return false;
    case Node::kRepeat:
      return n.min == 0 || nullable(n.kids[0]);
    case Node::kCapture:
      return nullable(n.kids[0]);
    default:
      return true;
  }
}

// The characters a match of `n` can begin with (front) or end with (back).
icu::UnicodeSet edge_set(const Node& n, bool front) {
  icu::UnicodeSet out;
  switch (n.kind) {
    case Node::kSet:
      out = n.set;
      break;
    case Node::kConcat: {
      const std::size_t count = n.kids.size();
      for (std::size_t i = 0; i < count; ++i) {
        const Node& k = n.kids[front ? i : count - 1 - i];
        out.addAll(edge_set(k, front));
        if (!nullable(k)) break;
      }
      break;
    }
    case Node::kAlt:
      for (const Node& k : n.kids) out.addAll(edge_set(k, front));
      break;
    case Node::kRepeat:
    case Node::kCapture:
      out = edge_set(n.kids[0], front);
      break;
    default:
      break;
  }
  return out;
}

enum class Purity { kWord, kNonWord, kMixed };

Purity purity(const icu::UnicodeSet& s) {
  if (word_set().containsAll(s)) return Purity::kWord;
  if (word_set().containsNone(s)) return Purity::kNonWord;
  return Purity::kMixed;
}

// ---- Rewriting ---------------------------------------------------------------------------

// Turns captures into start/end markers and splices nested sequences into their parent, so a
// boundary rewrite can reach the first or last character of the pattern.
void lower(Node& n);

std::vector<Node> flatten_into_sequence(Node n) {
  lower(n);
  if (n.kind == Node::kConcat) return std::move(n.kids);
  std::vector<Node> one;
  one.push_back(std::move(n));
  return one;
}

void lower(Node& n) {
  if (n.kind == Node::kCapture) {
    std::vector<Node> seq;
    seq.push_back(Node::marker(2 * n.id));
    for (Node& k : flatten_into_sequence(std::move(n.kids[0]))) seq.push_back(std::move(k));
    seq.push_back(Node::marker(2 * n.id + 1));
    n = Node::concat(std::move(seq));
    return;
  }
  if (n.kind == Node::kConcat) {
    std::vector<Node> seq;
    for (Node& k : n.kids) {
      for (Node& part : flatten_into_sequence(std::move(k))) seq.push_back(std::move(part));
    }
    n.kids = std::move(seq);
    return;
  }
  for (Node& k : n.kids) lower(k);
}

bool contains_boundary(const Node& n) {
  if (n.kind == Node::kBoundary) return true;
  for (const Node& k : n.kids) {
    if (contains_boundary(k)) return true;
  }
  return false;
}

std::string before_word_context() { return "(?:\\A|" + nonword_class() + ")"; }
std::string after_word_context() { return "(?:\\z|" + nonword_class() + ")"; }

std::vector<Node> copy_of(const std::vector<Node>& nodes) { return nodes; }

// The context an end of the rewritten sequence consumes: a branch where the rewrite had to split
// leaves only the markers to tell.
BoundaryContext context_kind(const Node& n) {
  if (n.kind != Node::kRaw) return BoundaryContext::kMarkersOnly;
  if (n.raw == word_class()) return BoundaryContext::kWord;
  return BoundaryContext::kEdgeOrNonWord;
}

// `seq` follows a \b at the start of the pattern: prefix it with the character of context the
// boundary needs.
std::expected<std::vector<Node>, Error> rewrite_leading(std::vector<Node> seq) {
  std::vector<Node> markers;
  std::size_t i = 0;
  while (i < seq.size() && seq[i].kind == Node::kMarker) markers.push_back(seq[i++]);
  if (i == seq.size() || nullable(seq[i])) return std::unexpected("\\b before an optional item");
  const icu::UnicodeSet first = edge_set(seq[i], true);
  std::vector<Node> out;
  switch (purity(first)) {
    case Purity::kWord:
      out.push_back(Node::raw_text(before_word_context()));
      break;
    case Purity::kNonWord:
      out.push_back(Node::raw_text(word_class()));
      break;
    case Purity::kMixed: {
      // Split the first character: a word character needs a non-word one (or the start)
      // before it, a non-word character needs a word character before it.
      if (seq[i].kind != Node::kSet) return std::unexpected("\\b before a mixed item");
      icu::UnicodeSet word_part = seq[i].set, other_part = seq[i].set;
      word_part.retainAll(word_set());
      other_part.removeAll(word_set());
      std::vector<Node> a, b;
      a.push_back(Node::raw_text(before_word_context()));
      for (Node& m : copy_of(markers)) a.push_back(std::move(m));
      a.push_back(Node::set_of(word_part));
      b.push_back(Node::raw_text(word_class()));
      for (Node& m : copy_of(markers)) b.push_back(std::move(m));
      b.push_back(Node::set_of(other_part));
      Node alt = Node::make(Node::kAlt);
      alt.kids.push_back(Node::concat(std::move(a)));
      alt.kids.push_back(Node::concat(std::move(b)));
      out.push_back(std::move(alt));
      for (std::size_t k = i + 1; k < seq.size(); ++k) out.push_back(std::move(seq[k]));
      return out;
    }
  }
  for (Node& m : markers) out.push_back(std::move(m));
  for (std::size_t k = i; k < seq.size(); ++k) out.push_back(std::move(seq[k]));
  return out;
}

// The context a \b needs after a sequence whose last item is `last`.
std::expected<Node, Error> context_after(const Node& last) {
  if (nullable(last)) return std::unexpected("\\b after an optional item");
  switch (purity(edge_set(last, false))) {
    case Purity::kWord:
      return Node::raw_text(after_word_context());
    case Purity::kNonWord:
      return Node::raw_text(word_class());
    case Purity::kMixed:
      break;
  }
  return std::unexpected("\\b after a mixed item");
}

// `seq` is followed by a \b at the end of the pattern; `pending` are markers that sit between
// them and must stay in front of the consumed context.
std::expected<std::vector<Node>, Error> rewrite_trailing(std::vector<Node> seq,
                                                         std::vector<Node> pending) {
  while (!seq.empty() && seq.back().kind == Node::kMarker) {
    pending.insert(pending.begin(), std::move(seq.back()));
    seq.pop_back();
  }
  if (seq.empty()) return std::unexpected("\\b with nothing before it");
  Node last = std::move(seq.back());
  seq.pop_back();

  if (!nullable(last)) {
    if (auto ctx = context_after(last)) {
      seq.push_back(std::move(last));
      for (Node& m : pending) seq.push_back(std::move(m));
      seq.push_back(std::move(*ctx));
      return seq;
    }
    if (last.kind != Node::kAlt) return std::unexpected("\\b after a mixed item");
    // (?:a|b)\b is (?:a\b|b\b): each alternative learns its own context.
    Node alt = Node::make(Node::kAlt);
    for (Node& k : last.kids) {
      auto branch = rewrite_trailing(flatten_into_sequence(std::move(k)), copy_of(pending));
      if (!branch) return std::unexpected(branch.error());
      alt.kids.push_back(Node::concat(std::move(*branch)));
    }
    seq.push_back(std::move(alt));
    return seq;
  }

  // P X? \b is P (?:X\b|\b): the greedy choice first, then P's own end.
  if (last.kind != Node::kRepeat || last.min != 0 || last.max != 1 || !last.greedy ||
      nullable(last.kids[0])) {
    return std::unexpected("\\b after an optional item");
  }
  auto with_item =
      rewrite_trailing(flatten_into_sequence(std::move(last.kids[0])), copy_of(pending));
  if (!with_item) return with_item;
  std::size_t j = seq.size();
  while (j > 0 && seq[j - 1].kind == Node::kMarker) --j;
  if (j == 0) return std::unexpected("\\b after an optional item at the start");
  auto ctx = context_after(seq[j - 1]);
  if (!ctx) return std::unexpected(ctx.error());
  std::vector<Node> without_item = std::move(pending);
  without_item.push_back(std::move(*ctx));
  Node alt = Node::make(Node::kAlt);
  alt.kids.push_back(Node::concat(std::move(*with_item)));
  alt.kids.push_back(Node::concat(std::move(without_item)));
  seq.push_back(std::move(alt));
  return seq;
}

// ---- Skip hints --------------------------------------------------------------------------

using ByteSet = std::array<bool, 256>;

unsigned lead_byte(UChar32 c) {
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return u;
  if (u < 0x800) return 0xC0 | (u >> 6);
  if (u < 0x10000) return 0xE0 | (u >> 12);
  return 0xF0 | (u >> 18);
}

// The bytes the characters of `set` start with. Lead bytes grow with the code point, so a
// range's non-ASCII part starts with the lead bytes between those of its ends.
ByteSet lead_bytes(const icu::UnicodeSet& set) {
  ByteSet out{};
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    const UChar32 a = set.getRangeStart(i), b = set.getRangeEnd(i);
    for (UChar32 c = a; c <= b && c < 0x80; ++c) out[static_cast<unsigned>(c)] = true;
    if (b >= 0x80) {
      for (unsigned l = lead_byte(std::max<UChar32>(a, 0x80)); l <= lead_byte(b); ++l) {
        out[l] = true;
      }
    }
  }
  return out;
}

// How often a byte starts a character of English or Portuguese contract text, roughly, in
// percent: the measure by which the rarest character a match needs is chosen.
double byte_share(unsigned b) {
  // Letter shares of English prose, a..z.
  static constexpr double kSmall[26] = {6.5, 1.2, 2.2, 3.4, 10.2, 1.8, 1.6, 4.9, 5.6,
                                        0.1, 0.6, 3.2, 1.9, 5.4,  6.0, 1.5, 0.1, 4.8,
                                        5.1, 7.3, 2.2, 0.8, 1.5,  0.1, 1.6, 0.1};
  if (b == ' ') return 16;
  if (b >= 'a' && b <= 'z') return kSmall[b - 'a'] * 0.8;
  if (b >= 'A' && b <= 'Z') return 0.5;
  if (b >= '0' && b <= '9') return 0.4;
  if (b == '.' || b == ',') return 1;
  if (b == 0xC3) return 1;  // accented Latin letters
  return 0.2;
}

double share_of(const ByteSet& bytes) {
  double sum = 0;
  for (unsigned b = 0; b < 256; ++b) sum += bytes[b] ? byte_share(b) : 0;
  return sum;
}

// One character, when `n` stands for exactly one.
std::optional<std::string> single_char(const Node& n) {
  if (n.kind != Node::kSet || n.set.size() != 1) return std::nullopt;
  std::string out;
  icu::UnicodeString(n.set.charAt(0)).toUTF8String(out);
  return out;
}

constexpr std::size_t kUnbounded = SIZE_MAX;

std::size_t add_lengths(std::size_t a, std::size_t b) {
  return a == kUnbounded || b == kUnbounded ? kUnbounded : a + b;
}

// The most bytes a match of `n` can take; the consumed context counts as one character.
std::size_t max_bytes(const Node& n) {
  switch (n.kind) {
    case Node::kSet: {
      const UChar32 top = n.set.isEmpty() ? 0 : n.set.getRangeEnd(n.set.getRangeCount() - 1);
      return top < 0x80 ? 1 : top < 0x800 ? 2 : top < 0x10000 ? 3 : 4;
    }
    case Node::kConcat: {
      std::size_t sum = 0;
      for (const Node& k : n.kids) sum = add_lengths(sum, max_bytes(k));
      return sum;
    }
    case Node::kAlt: {
      std::size_t most = 0;
      for (const Node& k : n.kids) most = std::max(most, max_bytes(k));
      return most;
    }
    case Node::kRepeat: {
      if (n.max < 0) return kUnbounded;
      const std::size_t one = max_bytes(n.kids[0]);
      return one == kUnbounded ? kUnbounded : one * static_cast<std::size_t>(n.max);
    }
    case Node::kCapture:
      return max_bytes(n.kids[0]);
    case Node::kRaw:
      return 4;
    default:
      return 0;
  }
}

// The fewest bytes a match of `n` takes, its consumed context aside.
std::size_t min_bytes(const Node& n) {
  switch (n.kind) {
    case Node::kSet: {
      const UChar32 low = n.set.isEmpty() ? 0 : n.set.getRangeStart(0);
      return low < 0x80 ? 1 : low < 0x800 ? 2 : low < 0x10000 ? 3 : 4;
    }
    case Node::kConcat: {
      std::size_t sum = 0;
      for (const Node& k : n.kids) sum += min_bytes(k);
      return sum;
    }
    case Node::kAlt: {
      std::size_t least = SIZE_MAX;
      for (const Node& k : n.kids) least = std::min(least, min_bytes(k));
      return n.kids.empty() ? 0 : least;
    }
    case Node::kRepeat:
      return min_bytes(n.kids[0]) * static_cast<std::size_t>(n.min);
    case Node::kCapture:
      return min_bytes(n.kids[0]);
    default:
      return 0;
  }
}

// A text every match of some item starts with, and the bytes the character after it in such a
// match may start with.
struct Literal {
  std::string text;
  ByteSet follow{};
};

// What every match holds at least one of: characters starting with one of `bytes`, or, when
// `literals` is not empty, one of those strings (and `bytes` are their first bytes). The first
// one a match holds starts at most `max_before` bytes into the match.
struct Required {
  ByteSet bytes{};
  std::vector<Literal> literals;
  double share = 0;
  std::size_t max_before = 0;
};

Required of_literals(std::vector<Literal> literals) {
  Required r;
  for (const Literal& literal : literals) {
    const std::string& l = literal.text;
    r.bytes[static_cast<unsigned char>(l[0])] = true;
    // A literal of several characters is far rarer than its first byte.
    std::size_t chars = 0;
    for (unsigned char c : l) chars += (c & 0xC0) != 0x80 ? 1 : 0;
    r.share += byte_share(static_cast<unsigned char>(l[0])) * (chars >= 3   ? 0.0025
                                                               : chars == 2 ? 0.05
                                                                            : 1);
  }
  r.literals = std::move(literals);
  return r;
}

// Adds the bytes the text right after an item of `n` can start with, when what follows `n` is
// not known: returns true when `n` may take no text, so that what follows it counts too. The
// consumed context of a \b tells what it holds: a word character, or a non-word one or the end
// (the end is always allowed by a follow check).
bool add_first_bytes(const Node& n, ByteSet& out) {
  static const ByteSet word = lead_bytes(word_set());
  static const ByteSet nonword = [] {
    icu::UnicodeSet others = all_chars();
    others.removeAll(word_set());
    return lead_bytes(others);
  }();
  auto add = [&out](const ByteSet& bytes) {
    for (unsigned b = 0; b < 256; ++b) out[b] = out[b] || bytes[b];
  };
  switch (n.kind) {
    case Node::kSet:
      add(lead_bytes(n.set));
      return false;
    case Node::kConcat:
      for (const Node& k : n.kids) {
        if (!add_first_bytes(k, out)) return false;
      }
      return true;
    case Node::kAlt: {
      bool empty = false;
      for (const Node& k : n.kids) empty = add_first_bytes(k, out) || empty;
      return empty;
    }
    case Node::kRepeat:
      return add_first_bytes(n.kids[0], out) || n.min == 0;
    case Node::kCapture:
      return add_first_bytes(n.kids[0], out);
    case Node::kRaw:
      if (n.raw == after_word_context()) {
        add(nonword);
      } else if (n.raw == word_class()) {
        add(word);
      } else {
        out.fill(true);
      }
      return false;
    case Node::kBoundary:
      out.fill(true);
      return false;
    default:  // markers, line starts, empty items
      return true;
  }
}

// The bytes that can follow a text that `kids` from `from` on come after: every byte when they
// may all be empty, as what comes after them is not known here.
ByteSet follow_of(const std::vector<Node>& kids, std::size_t from) {
  ByteSet out{};
  for (std::size_t i = from; i < kids.size(); ++i) {
    if (!add_first_bytes(kids[i], out)) return out;
  }
  out.fill(true);
  return out;
}

ByteSet any_follow() {
  ByteSet all;
  all.fill(true);
  return all;
}

// The texts one of which every match of `n` starts with, each with the bytes that may follow
// it in such a match; empty when a match may start otherwise. An optional single character
// ("Inc\.?") gives both forms.
std::vector<Literal> literal_prefixes(const Node& n) {
  constexpr std::size_t kMostForms = 8;
  if (auto c = single_char(n)) return {{*c, any_follow()}};
  switch (n.kind) {
    case Node::kConcat: {
      std::vector<std::string> forms = {""};
      std::size_t i = 0;
      for (; i < n.kids.size(); ++i) {
        const Node& k = n.kids[i];
        if (k.kind == Node::kMarker) continue;
        if (auto c = single_char(k)) {
          for (std::string& f : forms) f += *c;
          continue;
        }
        if (k.kind == Node::kRepeat && k.min == 0 && k.max == 1 && forms.size() < kMostForms) {
          if (auto c = single_char(k.kids[0])) {
            const std::size_t count = forms.size();
            for (std::size_t j = 0; j < count; ++j) forms.push_back(forms[j] + *c);
            continue;
          }
        }
        break;
      }
      for (const std::string& f : forms) {
        if (f.empty()) return {};
      }
      const ByteSet follow = follow_of(n.kids, i);
      std::vector<Literal> out;
      for (std::string& f : forms) out.push_back({std::move(f), follow});
      return out;
    }
    case Node::kAlt: {
      std::vector<Literal> all;
      for (const Node& k : n.kids) {
        std::vector<Literal> forms = literal_prefixes(k);
        if (forms.empty()) return {};
        all.insert(all.end(), forms.begin(), forms.end());
      }
      return all;
    }
    case Node::kRepeat:
      return n.min > 0 ? literal_prefixes(n.kids[0]) : std::vector<Literal>{};
    case Node::kCapture:
      return literal_prefixes(n.kids[0]);
    default:
      return {};
  }
}

void keep_rarer(std::optional<Required>& best, std::optional<Required> r) {
  if (r && (!best || r->share < best->share)) best = std::move(r);
}

// The rarest thing every match of `n` holds, if there is one. The consumed context of a \b
// (kRaw) is not held by the match.
std::optional<Required> required(const Node& n) {
  switch (n.kind) {
    case Node::kSet: {
      if (auto c = single_char(n)) return of_literals({{*c, any_follow()}});
      Required r;
      r.bytes = lead_bytes(n.set);
      r.share = share_of(r.bytes);
      return r;
    }
    case Node::kConcat: {
      std::optional<Required> best;
      std::size_t before = 0;  // the most bytes of the kids before kid i
      for (std::size_t i = 0; i < n.kids.size(); ++i) {
        std::optional<Required> r = required(n.kids[i]);
        if (r) r->max_before = add_lengths(before, r->max_before);
        keep_rarer(best, std::move(r));
        // The single characters and optional ones from here on form literals.
        Node rest = Node::make(Node::kConcat);
        rest.kids.assign(n.kids.begin() + static_cast<std::ptrdiff_t>(i), n.kids.end());
        std::vector<Literal> forms = literal_prefixes(rest);
        if (!forms.empty()) {
          Required l = of_literals(std::move(forms));
          l.max_before = before;
          keep_rarer(best, std::move(l));
        }
        before = add_lengths(before, max_bytes(n.kids[i]));
      }
      return best;
    }
    case Node::kAlt: {
      // Each branch's own opening text, when every branch has one.
      std::optional<Required> best;
      if (std::vector<Literal> forms = literal_prefixes(n); !forms.empty()) {
        best = of_literals(std::move(forms));
      }
      Required any;
      for (const Node& k : n.kids) {
        auto r = required(k);
        if (!r) return best;
        for (unsigned b = 0; b < 256; ++b) any.bytes[b] = any.bytes[b] || r->bytes[b];
        any.max_before = std::max(any.max_before, r->max_before);
      }
      any.share = share_of(any.bytes);
      keep_rarer(best, std::move(any));
      return best;
    }
    case Node::kRepeat:
      // The first repetition holds it.
      if (n.min == 0) return std::nullopt;
      return required(n.kids[0]);
    case Node::kCapture:
      return required(n.kids[0]);
    default:
      return std::nullopt;
  }
}

// Every character a match may hold, its consumed context aside.
void add_held(const Node& n, icu::UnicodeSet& out) {
  if (n.kind == Node::kSet) out.addAll(n.set);
  for (const Node& k : n.kids) add_held(k, out);
}

// A trigger that starts more characters than this share of the text saves too little.
constexpr double kMostTriggerShare = 8;

SkipHints skip_hints(const std::vector<Node>& seq) {
  SkipHints h;
  std::size_t i = 0;
  while (i < seq.size() && seq[i].kind == Node::kMarker) ++i;
  h.line_start = i < seq.size() && seq[i].kind == Node::kLineStart;
  const Node whole = Node::concat(seq);
  const auto req = required(whole);
  if (!req || (req->share > kMostTriggerShare && !h.line_start)) return h;
  h.usable = true;
  h.trigger = req->bytes;
  // Sorted by text; a text that several forms share may be followed by what follows any.
  std::vector<Literal> literals = req->literals;
  std::sort(literals.begin(), literals.end(),
            [](const Literal& a, const Literal& b) { return a.text < b.text; });
  for (const Literal& l : literals) {
    if (!h.literals.empty() && h.literals.back() == l.text) {
      for (unsigned b = 0; b < 256; ++b) h.follows.back()[b] = h.follows.back()[b] || l.follow[b];
      continue;
    }
    h.literals.push_back(l.text);
    h.follows.push_back(l.follow);
  }
  // A byte that starts no character says nothing of what a match may hold there.
  for (auto& follow : h.follows) {
    for (unsigned b = 0x80; b < 256; ++b) follow[b] = follow[b] || !(b >= 0xC2 && b <= 0xF4);
  }
  h.max_before = req->max_before;
  h.min_length = min_bytes(whole);
  icu::UnicodeSet held;
  add_held(whole, held);
  const ByteSet inside = lead_bytes(held);
  for (unsigned b = 0; b < 256; ++b) {
    const bool starts_characters = b < 0x80 || (b >= 0xC2 && b <= 0xF4);
    h.barrier[b] = starts_characters && !inside[b];
  }
  return h;
}

// ---- Emission ----------------------------------------------------------------------------

struct Emitter {
  std::vector<std::vector<int>> markers;  // logical marker -> RE2 capture indexes
  int captures = 0;

  std::string emit(const Node& n) {
    switch (n.kind) {
      case Node::kEmpty:
        return "";
      case Node::kSet:
        return class_text(n.set);
      case Node::kConcat: {
        std::string out;
        for (const Node& k : n.kids) out += emit(k);
        return out;
      }
      case Node::kAlt: {
        std::string out = "(?:";
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
          if (i) out += "|";
          out += emit(n.kids[i]);
        }
        return out + ")";
      }
      case Node::kRepeat: {
        std::string out = "(?:" + emit(n.kids[0]) + ")";
        if (n.min == 0 && n.max == 1) {
          out += "?";
        } else if (n.min == 0 && n.max < 0) {
          out += "*";
        } else if (n.min == 1 && n.max < 0) {
          out += "+";
        } else if (n.max < 0) {
          out += fmt::format("{{{},}}", n.min);
        } else if (n.min == n.max) {
          out += fmt::format("{{{}}}", n.min);
        } else {
          out += fmt::format("{{{},{}}}", n.min, n.max);
        }
        if (!n.greedy) out += "?";
        return out;
      }
      case Node::kCapture:
        return "(" + emit(n.kids[0]) + ")";  // lowered before emission; kept for safety
      case Node::kLineStart:
        return "^";
      case Node::kBoundary:
        return "\\b";  // rejected before emission
      case Node::kMarker: {
        if (markers.size() <= static_cast<std::size_t>(n.id)) markers.resize(n.id + 1);
        markers[n.id].push_back(++captures);
        return "()";
      }
      case Node::kRaw:
        return n.raw;
    }
    return "";
  }
};
}  // namespace

const std::string& word_class() {
  static const std::string text = class_text(word_set());
  return text;
}

const std::string& nonword_class() {
  static const std::string text = [] {
    icu::UnicodeSet rest = all_chars();
    rest.removeAll(word_set());
    return class_text(rest);
  }();
  return text;
}

std::expected<RegexTranslation, std::string> translate_regex(std::string_view pattern) {
  Parser parser(pattern);
  auto tree = parser.parse();
  if (!tree) return std::unexpected(tree.error());

  RegexTranslation t;
  t.groups = parser.groups();

  std::vector<Node> seq = flatten_into_sequence(std::move(*tree));
  const bool leading = !seq.empty() && seq.front().kind == Node::kBoundary;
  const bool trailing = seq.size() > 1 && seq.back().kind == Node::kBoundary;
  if (leading) seq.erase(seq.begin());
  if (trailing) seq.pop_back();
  for (const Node& n : seq) {
    if (contains_boundary(n)) {
      return std::unexpected("\\b is supported only at the start or end of a pattern");
    }
  }
  t.whole_by_markers = leading || trailing;
  if (t.whole_by_markers) {
    seq.insert(seq.begin(), Node::marker(0));
    seq.push_back(Node::marker(1));
  }
  if (trailing) {
    auto r = rewrite_trailing(std::move(seq), {});
    if (!r) return std::unexpected(r.error());
    seq = std::move(*r);
    t.trail = context_kind(seq.back());
  }
  if (leading) {
    auto r = rewrite_leading(std::move(seq));
    if (!r) return std::unexpected(r.error());
    seq = std::move(*r);
    t.lead = context_kind(seq.front());
  }
  t.lookbehind = leading;
  t.skip = skip_hints(seq);

  Emitter emitter;
  std::string body = emitter.emit(Node::concat(std::move(seq)));
  t.re2 = (parser.multiline() ? "(?m)" : "") + body;
  t.re2_groups = emitter.captures;
  emitter.markers.resize(2 * (t.groups + 1));
  for (int g = 0; g <= t.groups; ++g) {
    t.starts.push_back(emitter.markers[2 * g]);
    t.ends.push_back(emitter.markers[2 * g + 1]);
  }
  return t;
}

}  // namespace veldra::pipeline
