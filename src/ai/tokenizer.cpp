/*
 * Implements the part of the tokenizer.json format needed to turn text into token ids: a
 * normalizer made of Precompiled, Replace and Strip steps, Metaspace pre-tokenizers, and a Unigram
 * model. from_json parses the added tokens, normalizer, pre-tokenizer and model into an Impl, and
 * rejects any component type it does not support. encode normalizes the text, passes the pieces
 * through each Metaspace step in turn, and segments every resulting piece with a best-score
 * Unigram search, appending ids to one vector. Special added tokens are excluded from segmentation
 * but still resolve through token_to_id.
 */
#include "ai/tokenizer.h"

#include <fmt/format.h>
#include <re2/re2.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <variant>

#include "util/base64.h"

namespace veldra::llm {

namespace {

using Json = nlohmann::json;

// Lookups by string_view without building a std::string for every candidate piece.
struct StringHash {
  using is_transparent = void;
  // Hashing string_view, together with is_transparent and std::equal_to<>, lets find take a
  // string_view substring directly.
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using IdMap = std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>>;

// Byte length of the UTF-8 character that starts at s[i], never past the end.
std::size_t char_len(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // Classifies by lead byte, e.g. 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4; bytes
  // 0x80 to 0xBF also fall in the 2 bucket.
  std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // Clamped to what remains, e.g. a 3-byte lead with only one byte left yields 1, so callers never
  // step past the end.
  return std::min(n, s.size() - i);
}

// ---- Normalizer steps ----

// The SentencePiece character map: a double-array trie over UTF-8 byte strings whose values
// index NUL-terminated replacement strings.
class Precompiled {
 public:
  // Blob layout: a 4-byte little-endian trie size in bytes, then that many bytes of 4-byte
  // little-endian units, then the NUL-separated replacement strings.
  static std::expected<Precompiled, std::string> parse(std::string_view blob) {
    Precompiled p;
    // An empty blob gives an empty map, which parse_normalizer then leaves out of the step list.
    if (blob.empty()) return p;
    if (blob.size() < 4) return std::unexpected("precompiled_charsmap is truncated");
    std::uint32_t trie_bytes = 0;
    // Little-endian, e.g. the bytes 10 00 00 00 give 16, which is 4 trie units.
    for (int i = 3; i >= 0; --i) trie_bytes = trie_bytes << 8 | static_cast<unsigned char>(blob[i]);
    // The blob.size() - 4 subtraction cannot wrap, because sizes below 4 were rejected above.
    if (trie_bytes % 4 != 0 || trie_bytes > blob.size() - 4) {
      return std::unexpected("precompiled_charsmap has an invalid trie size");
    }
    p.units_.resize(trie_bytes / 4);
    for (std::size_t u = 0; u < p.units_.size(); ++u) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(blob[4 + u * 4 + i]);
      p.units_[u] = v;
    }
    p.normalized_ = std::string(blob.substr(4 + trie_bytes));
    return p;
  }

  bool empty() const { return units_.empty(); }

  // Replacement for the shortest key that is a prefix of `chunk`, if any. The rest of the
  // chunk is dropped when the key is shorter: the reference implementation does exactly this.
  std::optional<std::string_view> transform(std::string_view chunk) const {
    if (units_.empty()) return std::nullopt;
    // The walk starts at the root unit's offset. Each byte is XORed into the position, and the
    // unit found there must carry that byte as its label before its own offset is XORed in.
    std::size_t pos = offset(units_[0]);
    for (char ch : chunk) {
      auto c = static_cast<unsigned char>(ch);
      // A NUL byte ends the walk, because the replacement strings are NUL-terminated.
      if (c == 0) break;
      pos ^= c;
      if (pos >= units_.size()) return std::nullopt;
      std::uint32_t unit = units_[pos];
      if (label(unit) != c) return std::nullopt;
      pos ^= offset(unit);
      if (pos >= units_.size()) return std::nullopt;
      // Bit 8 marks a unit that ends a key; the unit it points to holds the index into
      // normalized_. Returning here gives the first key reached, which is the shortest.
      if (unit >> 8 & 1) {
        std::size_t index = units_[pos] & 0x7FFFFFFFu;
        // An index equal to the string size yields an empty replacement; anything past it is
        // treated as no match.
        if (index > normalized_.size()) return std::nullopt;
        std::string_view rest = std::string_view(normalized_).substr(index);
        return rest.substr(0, rest.find('\0'));
      }
    }
    return std::nullopt;
  }

  std::string apply(std::string_view s) const {
    std::string out;
    out.reserve(s.size());
    for_each_grapheme(s, [&](std::string_view g) {
      // Graphemes under 6 bytes are tried whole first, e.g. "e" plus a combining accent (3 bytes).
      // Otherwise, or without a match, each character is mapped on its own or copied unchanged.
      if (g.size() < 6) {
        if (auto n = transform(g)) {
          out += *n;
          return;
        }
      }
      for (std::size_t i = 0; i < g.size();) {
        std::size_t len = char_len(g, i);
        std::string_view part = g.substr(i, len);
        if (auto n = transform(part)) {
          out += *n;
        } else {
          out += part;
        }
        i += len;
      }
    });
    return out;
  }

 private:
  static std::size_t offset(std::uint32_t unit) {
    // The offset is bits 10 and up, shifted left by 8 more when bit 9 is set, since (unit & 512)
    // >> 6 is 8 or 0. E.g. 0x0C00 gives 3 and 0x0E00 gives 768.
    return static_cast<std::size_t>(unit >> 10) << ((unit & (1u << 9)) >> 6);
  }
  // The label keeps the low byte and bit 31. A unit with bit 31 set never equals an input byte, so
  // it never matches.
  static std::uint32_t label(std::uint32_t unit) { return unit & ((1u << 31) | 0xFFu); }

  template <class F>
  static void for_each_grapheme(std::string_view s, F&& f) {
    bool simple = true;  // ASCII without CR: every byte is its own grapheme
    for (char c : s) {
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') {
        simple = false;
        break;
      }
    }
    if (simple) {
      for (std::size_t i = 0; i < s.size(); ++i) f(s.substr(i, 1));
      return;
    }
    struct Breaker {
      UBreakIterator* it = nullptr;
      Breaker() {
        UErrorCode st = U_ZERO_ERROR;
        it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &st);
        if (U_FAILURE(st)) it = nullptr;
      }
      ~Breaker() {
        if (it) ubrk_close(it);
      }
    };
    // Each thread opens one character break iterator and reuses it for every later call on that
    // thread.
    thread_local Breaker breaker;
    UErrorCode st = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &st);
    // On failure either to open the iterator or to attach the text, the single-character fallback
    // below is used.
    if (breaker.it && U_SUCCESS(st)) ubrk_setUText(breaker.it, text, &st);
    if (!breaker.it || U_FAILURE(st)) {
      // Without a break iterator fall back to single characters.
      for (std::size_t i = 0; i < s.size(); i += char_len(s, i)) f(s.substr(i, char_len(s, i)));
    } else {
      std::int32_t start = ubrk_first(breaker.it);
      for (std::int32_t end = ubrk_next(breaker.it); end != UBRK_DONE;
           start = end, end = ubrk_next(breaker.it)) {
        // The iterator runs over UTF-8 text, so its boundaries are byte offsets into s and can be
        // used directly with substr.
        f(s.substr(start, end - start));
      }
      // The text is detached from the reused iterator before utext_close frees it.
      ubrk_setText(breaker.it, nullptr, 0, &st);
    }
    utext_close(text);
  }

  std::vector<std::uint32_t> units_;
  std::string normalized_;
};

struct Replace {
  std::string literal;         // used when regex is null
  std::shared_ptr<RE2> regex;  // shared so the step stays copyable
  std::string content;
  std::string rewrite;  // content with RE2's backslash escapes neutralised

  std::string apply(std::string_view s) const {
    std::string out(s);
    // The regex path uses rewrite, not content, so backslashes in content come out literally.
    if (regex) {
      RE2::GlobalReplace(&out, *regex, rewrite);
      return out;
    }
    // An empty literal leaves the text unchanged; searching for it would match at every position.
    if (literal.empty()) return out;
    out.clear();
    std::size_t at = 0;
    // Matches are replaced left to right without overlap, e.g. "aa" in "aaa" gives the content
    // followed by "a".
    for (std::size_t hit; (hit = s.find(literal, at)) != std::string_view::npos;) {
      out.append(s.substr(at, hit - at)).append(content);
      at = hit + literal.size();
    }
    out.append(s.substr(at));
    return out;
  }
};

bool is_white_space_at(std::string_view s, std::size_t i, std::size_t* len) {
  UChar32 c;
  std::int32_t at = static_cast<std::int32_t>(i);
  // U8_NEXT advances at by at least one byte even on malformed input and then sets c negative. The
  // reported length is therefore never zero, and a bad byte does not count as white space.
  U8_NEXT(s.data(), at, static_cast<std::int32_t>(s.size()), c);
  *len = static_cast<std::size_t>(at) - i;
  return c >= 0 && u_isUWhiteSpace(c);
}

struct Strip {
  bool left = true;
  bool right = true;

  std::string apply(std::string_view s) const {
    std::size_t begin = 0;
    std::size_t end = s.size();
    std::size_t len = 0;
    if (left) {
      while (begin < end && is_white_space_at(s, begin, &len)) begin += len;
    }
    if (right) {
      // Walk forward, remembering where the trailing run of white space began.
      std::size_t trail = end;
      for (std::size_t i = begin; i < end; i += len) {
        if (is_white_space_at(s, i, &len)) {
          if (trail == end) trail = i;
        } else {
          trail = end;
        }
      }
      // trail still equals end if the last character is not white space, so nothing is cut from
      // the right.
      end = trail;
    }
    // For text that is all white space, the left pass alone brings begin to end and the result is
    // empty.
    return std::string(s.substr(begin, end - begin));
  }
};

using NormalizerStep = std::variant<Precompiled, Replace, Strip>;

// ---- Pre-tokenizer ----

struct Piece {
  std::string text;
  bool at_start;  // begins at offset 0 of the encoded text
};

struct Metaspace {
  enum Prepend { kAlways, kFirst, kNever } prepend = kAlways;
  std::string replacement = "\xE2\x96\x81";  // U+2581
  bool split = true;

  void apply(Piece piece, std::vector<Piece>& out) const {
    std::string s;
    for (std::size_t at = 0;;) {
      // Every ASCII space becomes the replacement, e.g. "a b" becomes "a▁b".
      std::size_t hit = piece.text.find(' ', at);
      s.append(piece.text, at, hit == std::string::npos ? std::string::npos : hit - at);
      if (hit == std::string::npos) break;
      s += replacement;
      at = hit + 1;
    }
    bool prefixed = s.starts_with(replacement);
    // Like the reference implementation, an empty piece gets no prefix and vanishes.
    if (!s.empty() && !prefixed && (prepend == kAlways || (prepend == kFirst && piece.at_start))) {
      // With kAlways, "a▁b" becomes "▁a▁b"; with kFirst, only the piece at offset 0 gets the
      // prefix.
      s.insert(0, replacement);
    }
    if (!split) {
      if (!s.empty()) out.push_back({std::move(s), piece.at_start});
      return;
    }
    // Each replacement character starts a new piece and stays at its front.
    std::vector<std::size_t> cuts{0};
    // The search starts at 1 so that a leading replacement does not produce an empty first piece.
    // E.g. "▁a▁b" (8 bytes) gives cuts 0, 4 and 8, and so the pieces "▁a" and "▁b".
    for (std::size_t hit = s.find(replacement, 1); hit != std::string::npos;
         hit = s.find(replacement, hit + replacement.size())) {
      cuts.push_back(hit);
    }
    cuts.push_back(s.size());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      // Equal cuts occur only when s is empty (cuts 0 and 0); that case produces no piece.
      if (cuts[k] == cuts[k + 1]) continue;
      // Only the first piece of a split inherits at_start, because only it begins where the
      // original piece began.
      out.push_back({s.substr(cuts[k], cuts[k + 1] - cuts[k]), piece.at_start && k == 0});
    }
  }
};

// ---- Unigram model ----

constexpr double kUnkPenalty = 10.0;

struct Unigram {
  std::vector<std::pair<std::string, double>> vocab;
  IdMap all_ids;    // every vocabulary piece, for token_to_id
  IdMap matchable;  // pieces the segmentation may use: all but the special tokens
  // The length of the longest piece that may be matched, in bytes; it bounds the inner search at
  // each position.
  std::size_t max_piece_bytes = 0;
  std::optional<std::uint32_t> unk_id;
  bool byte_fallback = false;
  // The lowest score in the vocabulary. Unknown characters are scored kUnkPenalty below it, e.g.
  // min_score -12.5 gives -22.5.
  double min_score = 0.0;

  std::expected<void, std::string> encode(std::string_view s,
                                          std::vector<std::uint32_t>& ids) const {
    if (s.empty()) return {};
    struct Node {
      double score = 0.0;
      std::size_t start = std::string::npos;  // npos: not reached yet
      std::uint32_t id = 0;
      bool unk = false;
    };
    const double unk_score = min_score - kUnkPenalty;
    // best[i] holds the best-scoring segmentation of the first i bytes, the start of its last
    // piece and that piece's id; best[0] is the empty prefix with score 0.
    std::vector<Node> best(s.size() + 1);
    // pos moves one character at a time, so only character boundaries serve as starting points
    // even though matches of any byte length are tried.
    for (std::size_t pos = 0; pos < s.size();) {
      const double base = best[pos].score;
      const std::size_t mblen = char_len(s, pos);
      bool has_single = false;
      const std::size_t longest = std::min(max_piece_bytes, s.size() - pos);
      for (std::size_t len = 1; len <= longest; ++len) {
        auto it = matchable.find(s.substr(pos, len));
        if (it == matchable.end()) continue;
        Node& target = best[pos + len];
        double candidate = vocab[it->second].second + base;
        // The first arrival at a position is taken, then only strictly better ones. On a tie the
        // shorter piece, found first, is kept.
        if (target.start == std::string::npos || candidate > target.score) {
          target = {candidate, pos, it->second, false};
        }
        if (len == mblen) has_single = true;
      }
      // The unknown edge covers one character, and only when no vocabulary piece spans exactly
      // that character, so every character boundary stays reachable.
      if (!has_single) {
        Node& target = best[pos + mblen];
        double candidate = unk_score + base;
        if (target.start == std::string::npos || candidate > target.score) {
          // A missing unk_id is an error only when the unknown edge would actually be recorded.
          if (!unk_id)
            return std::unexpected("Encountered an unknown token but `unk_id` is missing");
          target = {candidate, pos, *unk_id, true};
        }
      }
      pos += mblen;
    }

    // Walk back along the best path; runs of unknown characters become one token.
    std::vector<std::pair<std::string_view, const Node*>> path;
    for (std::size_t end = s.size(); end > 0;) {
      const Node& node = best[end];
      std::size_t start = node.start;
      // Adjacent unknown steps merge into one piece, e.g. two unknown 3-byte characters become one
      // 6-byte unknown piece.
      if (node.unk && !path.empty() && path.back().second->unk) {
        path.back().first = s.substr(start, path.back().first.size() + (end - start));
      } else {
        path.emplace_back(s.substr(start, end - start), &node);
      }
      end = start;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      auto [piece, node] = *it;
      if (!node->unk) {
        ids.push_back(node->id);
        continue;
      }
      // A merged unknown run is looked up whole once more before any fallback.
      if (auto known = matchable.find(piece); known != matchable.end()) {
        ids.push_back(known->second);
        continue;
      }
      // With byte fallback, each byte of the run becomes its own <0xNN> token, but only if every
      // such token exists; otherwise the whole run becomes a single unk_id.
      if (byte_fallback && push_bytes(piece, ids)) continue;
      if (!unk_id) return std::unexpected("Encountered an unknown token but `unk_id` is missing");
      ids.push_back(*unk_id);
    }
    return {};
  }

  bool push_bytes(std::string_view piece, std::vector<std::uint32_t>& ids) const {
    std::vector<std::uint32_t> bytes;
    for (char c : piece) {
      // E.g. the byte 0xE2 is looked up as "<0xE2>" in all_ids, which includes special tokens.
      auto it = all_ids.find(fmt::format("<0x{:02X}>", static_cast<unsigned char>(c)));
      if (it == all_ids.end()) return false;
      bytes.push_back(it->second);
    }
    // Ids are appended only after every byte was found, so a failed fallback adds nothing to ids.
    ids.insert(ids.end(), bytes.begin(), bytes.end());
    return true;
  }
};

// ---- Parsing ----

using Error = std::string;

const Json* member(const Json& j, const char* key) {
  auto it = j.find(key);
  // A key that holds JSON null counts as absent.
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

std::expected<void, Error> parse_normalizer(const Json& j, std::vector<NormalizerStep>& steps) {
  // A missing type becomes "" and falls through to the unsupported-type error.
  const std::string type = j.value("type", "");
  if (type == "Sequence") {
    const Json* list = member(j, "normalizers");
    if (!list || !list->is_array()) return std::unexpected("Sequence normalizer without a list");
    for (const Json& n : *list) {
      if (auto r = parse_normalizer(n, steps); !r) return r;
    }
    return {};
  }
  if (type == "Precompiled") {
    const Json* map = member(j, "precompiled_charsmap");
    // A Precompiled step without a map adds no step.
    if (!map) return {};
    auto blob = util::base64_decode(map->get<std::string>());
    if (!blob) return std::unexpected("precompiled_charsmap is not valid Base64: " + blob.error());
    auto p = Precompiled::parse(*blob);
    if (!p) return std::unexpected(p.error());
    if (!p->empty()) steps.push_back(std::move(*p));
    return {};
  }
  if (type == "Replace") {
    Replace r;
    const Json* pattern = member(j, "pattern");
    if (!pattern || !pattern->is_object())
      return std::unexpected("Replace normalizer without a pattern");
    r.content = j.value("content", "");
    // String is checked before Regex, so a pattern holding both is treated as a literal.
    if (const Json* lit = member(*pattern, "String")) {
      r.literal = lit->get<std::string>();
    } else if (const Json* re = member(*pattern, "Regex")) {
      // RE2::Quiet stops RE2 from logging compile errors; a bad pattern is reported through ok()
      // and error() instead.
      r.regex = std::make_shared<RE2>(re->get<std::string>(), RE2::Quiet);
      if (!r.regex->ok()) {
        return std::unexpected(
            fmt::format("Replace pattern {}: {}", re->get<std::string>(), r.regex->error()));
      }
      for (char c : r.content) {
        // Backslashes are doubled so that RE2 treats content literally, e.g. "\1" inserts a
        // backslash and a 1 instead of group 1.
        if (c == '\\') r.rewrite += '\\';
        r.rewrite += c;
      }
    } else {
      return std::unexpected("Replace pattern is neither String nor Regex");
    }
    steps.push_back(std::move(r));
    return {};
  }
  if (type == "Strip") {
    // Both sides are stripped unless the document turns one off.
    steps.emplace_back(std::in_place_type<Strip>, j.value("strip_left", true),
                       j.value("strip_right", true));
    return {};
  }
  return std::unexpected(fmt::format("unsupported normalizer type \"{}\"", type));
}

std::expected<void, Error> parse_pre_tokenizer(const Json& j, std::vector<Metaspace>& steps) {
  const std::string type = j.value("type", "");
  if (type == "Sequence") {
    const Json* list = member(j, "pretokenizers");
    if (!list || !list->is_array()) return std::unexpected("Sequence pre-tokenizer without a list");
    for (const Json& p : *list) {
      if (auto r = parse_pre_tokenizer(p, steps); !r) return r;
    }
    return {};
  }
  if (type == "Metaspace") {
    Metaspace m;
    if (const Json* rep = member(j, "replacement")) m.replacement = rep->get<std::string>();
    // An empty replacement is rejected, because the split search in Metaspace::apply would match
    // it at every position.
    if (m.replacement.empty()) return std::unexpected("Metaspace replacement is empty");
    m.split = j.value("split", true);
    // prepend_scheme takes precedence; add_prefix_space is read only when prepend_scheme is
    // absent.
    if (const Json* scheme = member(j, "prepend_scheme")) {
      const std::string s = scheme->get<std::string>();
      if (s == "always") {
        m.prepend = Metaspace::kAlways;
      } else if (s == "first") {
        m.prepend = Metaspace::kFirst;
      } else if (s == "never") {
        m.prepend = Metaspace::kNever;
      } else {
        return std::unexpected(fmt::format("unknown Metaspace prepend_scheme \"{}\"", s));
      }
    } else if (const Json* add = member(j, "add_prefix_space")) {
      m.prepend = add->get<bool>() ? Metaspace::kAlways : Metaspace::kNever;
    }
    steps.push_back(std::move(m));
    return {};
  }
  return std::unexpected(fmt::format("unsupported pre-tokenizer type \"{}\"", type));
}

std::expected<Unigram, Error> parse_model(const Json& j, const std::vector<std::string>& specials) {
  // A model without a type is read as Unigram.
  const std::string type = j.value("type", "Unigram");
  if (type != "Unigram") return std::unexpected(fmt::format("unsupported model type \"{}\"", type));
  const Json* vocab = member(j, "vocab");
  if (!vocab || !vocab->is_array() || vocab->empty()) {
    return std::unexpected("Unigram model has an empty vocabulary");
  }
  Unigram m;
  m.vocab.reserve(vocab->size());
  // Starts at infinity; the non-empty vocabulary check above guarantees it ends up finite.
  double min_score = std::numeric_limits<double>::infinity();
  for (const Json& entry : *vocab) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_number()) {
      return std::unexpected("Unigram vocabulary entries must be [piece, score]");
    }
    auto id = static_cast<std::uint32_t>(m.vocab.size());
    m.vocab.emplace_back(entry[0].get<std::string>(), entry[1].get<double>());
    const std::string& piece = m.vocab.back().first;
    min_score = std::min(min_score, m.vocab.back().second);
    // With duplicate pieces, the last id wins in both maps.
    m.all_ids.insert_or_assign(piece, id);
    // Special tokens stay resolvable through all_ids but are neither matched during segmentation
    // nor counted in max_piece_bytes.
    if (std::find(specials.begin(), specials.end(), piece) == specials.end()) {
      m.matchable.insert_or_assign(piece, id);
      m.max_piece_bytes = std::max(m.max_piece_bytes, piece.size());
    }
  }
  m.min_score = min_score;
  if (const Json* unk = member(j, "unk_id")) {
    auto id = unk->get<std::uint64_t>();
    // unk_id must index the vocabulary, since the Unigram search uses it as an id directly.
    if (id >= m.vocab.size()) return std::unexpected("Unigram unk_id is not in the vocabulary");
    m.unk_id = static_cast<std::uint32_t>(id);
  }
  m.byte_fallback = j.value("byte_fallback", false);
  return m;
}

}  // namespace

struct Tokenizer::Impl {
  IdMap added;
  std::vector<NormalizerStep> normalizer;
  std::vector<Metaspace> pre_tokenizer;
  Unigram model;
};

Tokenizer::Tokenizer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
Tokenizer::~Tokenizer() = default;

std::expected<Tokenizer, std::string> Tokenizer::from_json(std::string_view json_text) {
  // Parsing without exceptions; any syntax error yields a discarded value, which is rejected
  // below.
  Json j = Json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::unexpected("not a tokenizer.json document");
  try {
    auto impl = std::make_unique<Impl>();
    std::vector<std::string> specials;
    if (const Json* added = member(j, "added_tokens")) {
      for (const Json& t : *added) {
        // at() and get() throw Json exceptions for a missing or mistyped field, and the handler
        // below returns them as the error text.
        std::string content = t.at("content").get<std::string>();
        impl->added.insert_or_assign(content, t.at("id").get<std::uint32_t>());
        // Only added tokens flagged special are kept out of segmentation; the others stay
        // matchable if they are in the vocabulary.
        if (t.value("special", false)) specials.push_back(std::move(content));
      }
    }
    if (const Json* n = member(j, "normalizer")) {
      if (auto r = parse_normalizer(*n, impl->normalizer); !r) return std::unexpected(r.error());
    }
    if (const Json* p = member(j, "pre_tokenizer")) {
      if (auto r = parse_pre_tokenizer(*p, impl->pre_tokenizer); !r) {
        return std::unexpected(r.error());
      }
    }
    const Json* model = member(j, "model");
    if (!model) return std::unexpected("tokenizer.json has no model");
    auto unigram = parse_model(*model, specials);
    if (!unigram) return std::unexpected(unigram.error());
    impl->model = std::move(*unigram);
    return Tokenizer(std::move(impl));
  } catch (const Json::exception& e) {
    // A field of the wrong JSON type.
    return std::unexpected(std::string(e.what()));
  }
}

std::optional<std::uint32_t> Tokenizer::token_to_id(std::string_view token) const {
  // Added tokens are consulted before the vocabulary, so an added token's id wins for the same
  // text.
  if (auto it = impl_->added.find(token); it != impl_->added.end()) return it->second;
  if (auto it = impl_->model.all_ids.find(token); it != impl_->model.all_ids.end()) {
    return it->second;
  }
  return std::nullopt;
}

std::string Tokenizer::normalize(std::string_view text) const {
  std::string s(text);
  for (const NormalizerStep& step : impl_->normalizer) {
    // Steps run in document order, each on the previous step's output.
    s = std::visit([&](const auto& n) { return n.apply(s); }, step);
  }
  return s;
}

std::expected<std::vector<std::uint32_t>, std::string> Tokenizer::encode(
    std::string_view text) const {
  // The whole normalized text starts as one piece marked at_start; with no pre-tokenizer it goes
  // straight to the model.
  std::vector<Piece> pieces{{normalize(text), true}};
  for (const Metaspace& m : impl_->pre_tokenizer) {
    std::vector<Piece> next;
    for (Piece& p : pieces) m.apply(std::move(p), next);
    pieces = std::move(next);
  }
  std::vector<std::uint32_t> ids;
  for (const Piece& p : pieces) {
    // The first failing piece stops encoding, and the ids gathered so far are discarded.
    if (auto r = impl_->model.encode(p.text, ids); !r) return std::unexpected(r.error());
  }
  return ids;
}

}  // namespace veldra::llm
