#include "pipeline/names/name_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "pipeline/line_breaks.h"
#include "pipeline/names/gazetteer.h"
#include "pipeline/names/letters.h"
#include "pipeline/names/name_words.h"
#include "pipeline/names/words.h"
#include "pipeline/unicode.h"

namespace veldra::pipeline {
namespace {

using names::Gazetteer;
using names::PageWords;

using names::Shape;
using names::Word;

using names::char_at;
using names::is_letter;
bool is_inner_mark(char32_t c) { return c == '-' || c == '\'' || c == U'\u2019'; }
char32_t first_char(std::string_view text, std::size_t at) {
  std::size_t len;
  return char_at(text, at, &len);
}
bool is_gap(char32_t c) { return c == ' ' || c == '\t' || c == U'\u00A0'; }

bool is_name_word(const Word& w) { return w.shape == Shape::kCapital || w.shape == Shape::kUpper; }

class PageNames {
 public:
  PageNames(std::string_view text, std::uint32_t page, const std::vector<ClaimedRange>& claimed,
            const PageWords& small)
      : text_(text), page_(page), small_(small), claimed_(claimed), claims_(claimed) {}

  void find_full_names(const std::vector<Word>& words) {
    for_each_piece(words, [&](const Word* begin, const Word* end) { best_name(begin, end); });
  }

  void find_lone_surnames(const std::vector<Word>& words,
                          const std::vector<std::string>& known_names) {
    std::string keys;
    for (const std::string& name : known_names) {
      keys.resize(name.size());
      const std::vector<Word> parts = names::read_words(name, keys.data());
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (is_name_word(*it)) {
          add_surname(it->key);
          break;
        }
      }
    }
    if (surnames_.empty()) return;
    for_each_piece(words, [&](const Word* begin, const Word* end) {
      if (end - begin != 1 || !is_name_word(*begin) || !surnames_.contains(begin->key)) return;
      if (written_small(*begin)) return;
      if (names::follows_article(text_, begin->start)) return;
      // A quoted surname is a defined term; in parentheses right after its person, the term
      // is the person ("Laura Bennett (\"Bennett\")").
      if (names::follows_quote(text_, begin->start) && !defines_person(*begin)) return;
      // "van Dijk shall ...": the particles before the surname belong to it.
      const Word* first = begin;
      while (first > words.data() && first->joined && (first - 1)->shape == Shape::kParticle &&
             free(*(first - 1))) {
        --first;
      }
      add(first->start, begin->end, NameScanner::kSurnameConfidence);
    });
  }

  // An earlier layer's name may stop before "e" and the surname it joins ("Otávio de Matos |e
  // Valadares"), or before a surname of its own: the rest is reported on its own, as the same
  // person's.
  void continue_known_names(const std::vector<Word>& words,
                            const std::vector<std::string>& known_names) {
    if (known_names.empty()) return;
    names::KeySet known(known_names.size());
    for (const std::string& name : known_names) known.insert(name);
    std::vector<std::size_t> name_ends;
    for (const auto& [start, end] : claimed_) {
      if (known.contains(text_.substr(start, end - start))) name_ends.push_back(end);
    }
    if (name_ends.empty()) return;
    std::sort(name_ends.begin(), name_ends.end());
    for (std::size_t k = 0; k < words.size(); ++k) {
      // Only "e" (a particle) or a name word continues a name.
      if (!is_name_word(words[k]) && words[k].shape != Shape::kParticle) continue;
      std::size_t before = words[k].start;
      while (before > 0 && is_gap(first_char(text_, before - 1))) --before;
      if (before == words[k].start ||
          !std::binary_search(name_ends.begin(), name_ends.end(), before)) {
        continue;
      }
      const std::string_view w = text_.substr(words[k].start, words[k].end - words[k].start);
      const bool joiner = (w == "e" || w == "E") && !starts_other_name(words, k);
      if (!joiner && !next_surname(words[k])) continue;
      const bool upper = joiner ? w == "E" : words[k].shape == Shape::kUpper;
      std::size_t last = k;
      for (std::size_t j = k + 1; j < words.size() && words[j].joined && fits(words[j], upper);
           ++j) {
        if (words[j].shape == Shape::kTitle || cuts_run(words, j, k, words.size())) break;
        if (is_name_word(words[j])) {
          if (written_small(words[j])) break;
          last = j;
        }
      }
      if (last > k || !joiner) add(words[k].start, words[last].end, NameScanner::kConfidence);
    }
  }

  // A known surname that an earlier layer's name stopped before ("Veronica Monica |O'Donnell",
  // whose apostrophe that layer does not read).
  bool next_surname(const Word& w) const {
    return is_name_word(w) && surname(w) && !written_small(w) && !contract(w);
  }

  std::vector<PiiEntity> take() {
    std::sort(out_.begin(), out_.end(), [](const PiiEntity& a, const PiiEntity& b) {
      return a.start_offset < b.start_offset;
    });
    return std::move(out_);
  }

 private:
  // Calls f on each piece of a run: words of one case family on one line, joined by spaces,
  // outside every claim, cut at contract words and ended by a place name.
  template <typename F>
  void for_each_piece(const std::vector<Word>& words, F&& f) {
    std::size_t i = 0;
    while (i < words.size()) {
      if (!startable(words[i])) {
        ++i;
        continue;
      }
      const bool upper = words[i].shape == Shape::kUpper;
      std::size_t j = i + 1;
      while (j < words.size() && words[j].joined && fits(words[j], upper)) ++j;
      // A piece never starts with a particle: "Caso do Moura" leaves "Moura".
      auto piece = [&](std::size_t from, std::size_t to) {
        while (from < to && words[from].shape == Shape::kParticle) ++from;
        if (from < to) f(&words[from], &words[to]);
      };
      std::size_t p = i;
      for (std::size_t k = i; k < j; ++k) {
        const Word& w = words[k];
        if (cuts_run(words, k, i, j) || starts_other_name(words, k)) {
          piece(p, k);
          p = k + 1;
        } else if (w.shape == Shape::kTitle && k > p) {
          piece(p, k);
          p = k;
        } else if (names::starts_place(w.key) && only_particles(words, p, k)) {
          p = j;  // the rest of the run names the place
          break;
        }
      }
      piece(p, j);
      i = j;
    }
  }

  // A contract word ends a name, save "Marco" (a month only by its key) beside a name word or
  // after a capitalised particle ("Douglas De Marco", "De Marco shall"); [from, to) is the run.
  bool cuts_run(const std::vector<Word>& words, std::size_t k, std::size_t from,
                std::size_t to) const {
    const Word& w = words[k];
    if (!contract(w)) return false;
    if (!names::is_month_by_key_only(w.key, text_.substr(w.start, w.end - w.start))) return true;
    if (k > from && words[k - 1].shape == Shape::kParticle &&
        names::is_upper(first_char(text_, words[k - 1].start))) {
      return false;
    }
    for (std::size_t b = k; b > from && words[b].joined;) {
      if (is_name_word(words[--b])) return false;
      if (words[b].shape != Shape::kParticle) break;
    }
    for (std::size_t a = k + 1; a < to && words[a].joined; ++a) {
      if (is_name_word(words[a])) return false;
      if (words[a].shape != Shape::kParticle) break;
    }
    return true;
  }

  // "e" joins surnames ("Sousa e Silva") but also two people ("João Silva e Maria Costa"):
  // before a given name that is no surname, or one that more names follow, it starts another.
  bool starts_other_name(const std::vector<Word>& words, std::size_t k) const {
    if (words[k].shape != Shape::kParticle || k + 1 >= words.size()) return false;
    const std::string_view w = text_.substr(words[k].start, words[k].end - words[k].start);
    if (w != "e" && w != "E") return false;
    const Word& next = words[k + 1];
    if (next.after_other || !given(next)) return false;
    const bool more = k + 2 < words.size() && words[k + 2].joined && is_name_word(words[k + 2]);
    return !surname(next) || more;
  }

  static bool only_particles(const std::vector<Word>& words, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (words[k].shape != Shape::kParticle) return false;
    }
    return true;
  }

  bool free(const Word& w) const { return !claims_.intersects(w.start, w.end); }
  // The shape first: most words are in small letters, and asking the claims costs a search.
  bool startable(const Word& w) const {
    return (is_name_word(w) || w.shape == Shape::kTitle || w.shape == Shape::kInitial) && free(w);
  }
  bool fits(const Word& w, bool upper) const { return fits_shape(w, upper) && free(w); }
  bool fits_shape(const Word& w, bool upper) const {
    switch (w.shape) {
      case Shape::kCapital:
      case Shape::kTitle:
        return !upper;
      case Shape::kUpper:
        return upper;
      case Shape::kInitial:
        return true;
      case Shape::kParticle:
        return upper == names::is_upper(first_char(text_, w.start));
      case Shape::kOther:
        return false;
    }
    return false;
  }

  const Gazetteer& gazetteer() const { return Gazetteer::shared(); }
  static bool remembered(std::int8_t& slot, auto&& look_up) {
    if (slot < 0) slot = look_up() ? 1 : 0;
    return slot == 1;
  }
  bool given(const Word& w) const {
    return remembered(w.given, [&] { return gazetteer().is_given(w.key); });
  }
  bool surname(const Word& w) const {
    return remembered(w.surname, [&] { return gazetteer().is_surname(w.key); });
  }
  bool written_small(const Word& w) const {
    return remembered(w.small, [&] { return small_.written_small(w.key); });
  }
  bool contract(const Word& w) const {
    return remembered(w.contract, [&] { return names::is_contract_word(w.key); });
  }
  bool known_given(const Word& w) const { return given(w) && !written_small(w); }
  bool known_any(const Word& w, bool strict) const {
    if (!given(w) && !surname(w)) return false;
    return !strict || !written_small(w);
  }

  // The name that ends the piece [begin, end), starting as far left as the rules allow.
  void best_name(const Word* begin, const Word* end) {
    const Word* title = begin->shape == Shape::kTitle ? begin : nullptr;
    while (end > begin && !is_name_word(*(end - 1))) --end;
    for (const Word* a = title ? begin + 1 : begin; a < end; ++a) {
      if (const double confidence = judge(a, end, title && a == begin + 1); confidence > 0) {
        add(a->start, (end - 1)->end, confidence);
        return;
      }
    }
  }

  // The confidence that [a, b) names a person, or 0. `b - 1` is a name word.
  double judge(const Word* a, const Word* b, bool after_title) const {
    std::size_t count = 0, known = 0;
    bool unknown_small = false;
    for (const Word* w = a; w < b; ++w) {
      if (!is_name_word(*w)) continue;
      ++count;
      if (known_any(*w, /*strict=*/true)) {
        ++known;
      } else {
        unknown_small = unknown_small || written_small(*w);
      }
    }
    const bool upper = a->shape == Shape::kUpper;
    const std::size_t start = a->start, stop = (b - 1)->end;
    if (names::follows_quote(text_, start)) return 0;
    // A name after a title is no heading or label, even before a dot or a colon ("by Mr.
    // Smith.", "Dear Dr. Okafor:"), and the title's own dot ends no sentence.
    if (!after_title) {
      if (names::is_heading(text_, start, stop)) return 0;
      if (stop < text_.size() && text_[stop] == ':') return 0;
    }
    const bool cued = after_title || names::follows_person_cue(text_, start);
    if (cued && count >= (after_title ? 1u : 2u) && !unknown_small) {
      return NameScanner::kConfidence;
    }
    if (count < 2 || !is_name_word(*a)) return 0;
    const bool given_first = known_given(*a);
    // Portuguese "a" and "o" are also prepositions ("enviadas a Maria ..."): after them a known
    // given name still starts a name.
    if (names::follows_the(text_, start)) return 0;
    if (!given_first && names::follows_article(text_, start)) return 0;
    // A known given name and some other known name, or only known names.
    if (given_first && (known >= 2 || known_any(*(b - 1), /*strict=*/false))) {
      return NameScanner::kConfidence;
    }
    // Capitals are a heading's as much as a signature's: alone on their line, or before the
    // role a signature gives ("VINCENT DE GROOT, Managing Director"), they are a name by the
    // same evidence as other words.
    const bool capitals_line = !upper || alone_on_line(start, stop) || role_follows(stop);
    if (capitals_line && known == count) return NameScanner::kConfidence;
    // One known name beside words that look like names and that the page never writes in
    // small letters ("Thomas Delacroix", "Olumide Hill"): likely, but less sure. In capitals
    // within a line, a particle after a known given name marks the name ("IMOGEN VAN BUREN
    // v."), where headings run on with ordinary words.
    const bool surname_last = known_any(*(b - 1), /*strict=*/true);
    const bool particled = upper && given_first && has_particle(a, b);
    if ((capitals_line || particled) && !unknown_small && count <= 4 &&
        (given_first || surname_last)) {
      return NameScanner::kWeakConfidence;
    }
    return 0;
  }

  // ("Bennett"): an opening parenthesis and quote before the word, a quote after it.
  bool defines_person(const Word& w) const {
    const std::size_t quote = unicode::prev_boundary(text_, w.start);
    if (quote == 0 || text_[quote - 1] != '(' || w.end >= text_.size()) return false;
    std::size_t len;
    const char32_t c = char_at(text_, w.end, &len);
    return c == '"' || c == '\'' || c == U'\u201D' || c == U'\u2019' || c == U'\u00BB';
  }

  static bool has_particle(const Word* a, const Word* b) {
    for (const Word* w = a + 1; w + 1 < b; ++w) {
      if (w->shape == Shape::kParticle) return true;
    }
    return false;
  }

  // ", Managing Director", ", Diretor": a comma and a role in its first two words.
  bool role_follows(std::size_t stop) const {
    if (stop >= text_.size() || text_[stop] != ',') return false;
    std::size_t pos = stop + 1;
    for (int n = 0; n < 2; ++n) {
      while (pos < text_.size() && text_[pos] == ' ') ++pos;
      std::size_t end = pos, len;
      while (end < text_.size() && is_letter(char_at(text_, end, &len))) end += len;
      if (end == pos || !names::is_upper(first_char(text_, pos))) return false;
      if (names::is_contract_word(names::name_key(text_.substr(pos, end - pos)))) return true;
      pos = end;
    }
    return false;
  }

  bool alone_on_line(std::size_t start, std::size_t stop) const {
    std::size_t a = start, b = stop;
    while (a > 0 && is_gap(first_char(text_, unicode::prev_boundary(text_, a)))) {
      a = unicode::prev_boundary(text_, a);
    }
    while (b < text_.size() && (text_[b] == ' ' || text_[b] == '\t')) ++b;
    return (a == 0 || text_[a - 1] == '\n') &&
           (b == text_.size() || text_[b] == '\n' || text_[b] == '\r');
  }

  void add(std::size_t start, std::size_t end, double confidence) {
    if (claims_.intersects(start, end)) return;
    claims_.add(start, end);
    out_.push_back(
        make_entity(text_, start, end, PiiCategory::PersonName, confidence, kLayerNames, page_));
    std::size_t last = end;
    while (last > start && !is_letter(first_char(text_, unicode::prev_boundary(text_, last)))) {
      last = unicode::prev_boundary(text_, last);
    }
    std::size_t first = last;
    while (first > start) {
      const std::size_t p = unicode::prev_boundary(text_, first);
      const char32_t c = first_char(text_, p);
      if (!is_letter(c) && !is_inner_mark(c)) break;
      first = p;
    }
    if (first < last) add_surname(names::name_key(text_.substr(first, last - first)));
  }

  void add_surname(std::string_view key) {
    if (!surnames_.contains(key)) surnames_.insert(surname_keys_.emplace_back(key));
  }

  std::string_view text_;
  std::uint32_t page_;
  const PageWords& small_;
  const std::vector<ClaimedRange>& claimed_;
  FlatClaims claims_;
  names::KeySet surnames_;
  std::deque<std::string> surname_keys_;  // what surnames_ points into
  std::vector<PiiEntity> out_;
};

std::vector<PiiEntity> scan_words(std::string_view text, std::uint32_t page,
                                  const std::vector<ClaimedRange>& claimed,
                                  const std::vector<std::string>& known_names,
                                  const PageWords& small_words, const std::vector<Word>& words) {
  PageNames names(text, page, claimed, small_words);
  names.continue_known_names(words, known_names);
  names.find_full_names(words);
  names.find_lone_surnames(words, known_names);
  return names.take();
}

// The words of `text`: those the caller's page words already read when they are of this very
// text, else those of `own`.
const std::vector<Word>& words_of(std::string_view text, const PageWords& given,
                                  const PageWords& own) {
  const std::string_view read = given.text();
  return read.data() == text.data() && read.size() == text.size() ? given.words() : own.words();
}

}  // namespace

const NameScanner& NameScanner::shared() {
  static const NameScanner scanner;
  return scanner;
}

std::vector<PiiEntity> NameScanner::scan(std::string_view text, std::uint32_t page,
                                         const std::vector<ClaimedRange>& claimed,
                                         const std::vector<std::string>& known_names) const {
  return scan(text, page, claimed, known_names, PageWords(text));
}

std::vector<PiiEntity> NameScanner::scan(std::string_view text, std::uint32_t page,
                                         const std::vector<ClaimedRange>& claimed,
                                         const std::vector<std::string>& known_names,
                                         const PageWords& small_words) const {
  const PageWords own(text);
  return scan_words(text, page, claimed, known_names, small_words,
                    words_of(text, small_words, own));
}

std::vector<PiiEntity> NameScanner::scan_wrapped(const SoftBreaks& breaks, std::string_view text,
                                                 std::uint32_t page,
                                                 const std::vector<ClaimedRange>& claimed,
                                                 const std::vector<std::string>& known_names,
                                                 const PageWords& small_words) const {
  std::vector<PiiEntity> out;
  if (breaks.empty()) return out;
  // The joined page has the plain page's words: only those right after a break join anew.
  const PageWords own(text);
  std::vector<Word> words = words_of(text, small_words, own);
  names::rejoin(words, breaks.joined, breaks.at);
  for (PiiEntity& e : scan_words(breaks.joined, page, claimed, known_names, small_words, words)) {
    if (!breaks.crossed(e.start_offset, e.end_offset)) continue;
    e.original_text.assign(text.substr(e.start_offset, e.end_offset - e.start_offset));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace veldra::pipeline
