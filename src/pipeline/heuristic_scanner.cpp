#include "pipeline/heuristic_scanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>

#include "pipeline/claims.h"
#include "pipeline/names/gazetteer.h"
#include "pipeline/names/name_words.h"
#include "pipeline/unicode.h"
#include "pipeline/unicode_regex.h"
#include "util/utf8.h"

namespace veldra::pipeline {
namespace {

using WordSet = std::unordered_set<std::string_view>;

// The capture expressions, named by what they find and listed in pass order (see scan).
constexpr std::string_view kCompanyWithLegalForm =
    R"re(\b((?:[A-ZÀ-Ú][A-Za-zà-ÿ]*(?:[ ]+(?:de|da|do|dos|das|e|y)?[ ]*[A-ZÀ-Ú][A-Za-zà-ÿ]*)*))[ ]+(LLC|Inc\.?|Corp\.?|Corporation|Ltd\.?|Limited|LLP|LP|PLC|GmbH|S\.?A\.?|SARL|AG|BV|NV|Pty|Co\.?|LTDA\.?|Ltda\.?|EIRELI|ME|EPP|S/?S|Cia\.?)\b)re";
constexpr std::string_view kOwnerWithShare =
    R"re(((?:[A-Z][A-Za-z]*(?:[ ]+[A-Z][A-Za-z]*)*[ ]+(?:LLC|Inc\.?|Corp\.?|Ltd\.?)?))\s*[–—\-]\s*\d+(?:\.\d+)?%)re";
constexpr std::string_view kCompanyAfterPreposition =
    R"re((?:of|by|to|from|with|and|é)\s+((?:[A-ZÀ-Ú][A-Za-zà-ÿ]*(?:\s+(?:de|da|do|dos|das|e|y)?\s*[A-ZÀ-Ú][A-Za-zà-ÿ]*)*)\s+(?:LLC|Inc\.?|Corp\.?|Corporation|Ltd\.?|Limited|LLP|LP|LTDA\.?|Ltda\.?|EIRELI|ME|EPP)))re";
constexpr std::string_view kNameWithRole =
    R"re(([A-ZÀ-Ú][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*(?:[ ]+[A-ZÀ-Ú][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*)+),\s*(?:Manager|Shareholder|Member|Director|Officer|President|Secretary|Treasurer|Partner|Attorney|Counsel|Agent|Trustee|Executor|Administrator|Signatory|Authorized\s+Representative|Diretor|Gerente|Presidente|Sócio|Administrador|Procurador|Representante\s+Legal))re";
constexpr std::string_view kNameWithShare =
    R"re(([A-Z][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*(?:[ ]+[A-Z][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*)+)\s*[–—\-]\s*\d+(?:\.\d+)?%)re";
constexpr std::string_view kNameAfterRepresentation =
    R"re((?:representad[ao]|firmad[ao])(?:\s+(?:por|pelo|pela))(?:\s+(?:seu|sua|seus|suas))?\s+(?:sócio|sócia|diretor|diretora|administrador|administradora|procurador|procuradora|gerente|representante)?\s*([A-ZÀ-Ú][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das))*(?:[ ]+[A-ZÀ-Ú][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das))*)+))re";
constexpr std::string_view kStreetAddress =
    R"re((?:na|à|na\s+)?((?:Rua|Alameda|Avenida|Av\.?|Travessa|Praça|Estrada|Rodovia)\s+[A-ZÀ-Ú][A-Za-zà-ÿ]+(?:[\s,]+[A-Za-zà-ÿ0-9]+)*,\s*(?:n[°ºo]?\s*)?\d+(?:\s*[,/]\s*[A-Za-zà-ÿ0-9\s]+)*))re";
// The run of capitalised words the line-start expression captures, also searched on its own.
constexpr std::string_view kCapitalisedRun =
    R"re([A-Z][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*(?:[ ]+[A-Z][a-zà-ÿ]+(?:[ ]+(?:de|da|do|dos|das|van|von|del|di|el|la|le))*)+)re";

const std::string& line_start_capitals() {
  static const std::string expression = "(?m)^.*?(" + std::string(kCapitalisedRun) + ")";
  return expression;
}

const WordSet& stop_phrases() {
  static const WordSet set = {
      "Amendment No",
      "Amended And",
      "Annual Income",
      "Bank Account",
      "Banker Fee",
      "Capital Contribution",
      "Case Reference",
      "Closing Consideration",
      "Company Agreement",
      "Court File",
      "Credit Card",
      "Earn Out",
      "Emergency Contact",
      "Employment Information",
      "Financial Information",
      "Full Satisfaction",
      "General Release",
      "Limited Liability",
      "Medical Record",
      "Miscellaneous Except",
      "Net Proceeds",
      "Oak Street",
      "Restated Limited",
      "Side Agreements",
      "Social Security",
      "Tax Treatment",
      "Transaction Costs",
      "Witness Whereof",
      "Client Intake Form",
      "Court File Number",
      "Distribution Of Transaction",
      "Social Security Number",
      "Medical Record Number",
      "Cadastro Nacional",
      "Pessoas Jurídicas",
      "Objeto Do Contrato",
      "Prazo Do Contrato",
      "Cidade De",
      "Estado De",
      "Vila Santa",
  };
  return set;
}

const WordSet& stop_words() {
  static const WordSet set = {
      "The",
      "This",
      "That",
      "These",
      "Those",
      "Which",
      "What",
      "When",
      "Where",
      "While",
      "With",
      "From",
      "Into",
      "Upon",
      "After",
      "Before",
      "Between",
      "Under",
      "Over",
      "About",
      "Each",
      "All",
      "Any",
      "Such",
      "Every",
      "Both",
      "Some",
      "Most",
      "Many",
      "Other",
      "Another",
      "Several",
      "Few",
      "Following",
      "Including",
      "Except",
      "Without",
      "Amendment",
      "Amended",
      "Restated",
      "Limited",
      "Liability",
      "Company",
      "Agreement",
      "Recitals",
      "Whereas",
      "Transaction",
      "Closing",
      "Consideration",
      "Proceeds",
      "Members",
      "Section",
      "Article",
      "Pursuant",
      "Herein",
      "Thereof",
      "General",
      "Release",
      "Representation",
      "Satisfaction",
      "Capital",
      "Contribution",
      "Tax",
      "Treatment",
      "Miscellaneous",
      "Witness",
      "Whereof",
      "State",
      "Federal",
      "United",
      "States",
      "Distribution",
      "Costs",
      "Investment",
      "Payment",
      "Prior",
      "Financial",
      "Information",
      "Employment",
      "Emergency",
      "Contact",
      "Credit",
      "Card",
      "Account",
      "Bank",
      "Record",
      "Medical",
      "Social",
      "Security",
      "Number",
      "Court",
      "File",
      "Case",
      "Reference",
      "Annual",
      "Income",
      "Street",
      "Avenue",
      "Road",
      "Boulevard",
      "Drive",
      "Lane",
      "Plaza",
      "Rua",
      "Alameda",
      "Avenida",
      "Travessa",
      "Praça",
      "Estrada",
      "Rodovia",
      "Vila",
      "Bairro",
      "Jardim",
      "Parque",
      "Centro",
      "Not",
      "For",
      "Avoidance",
      "Doubt",
      "Exhibit",
      "Schedule",
      "Appendix",
      "Annex",
      "Name",
      "Date",
      "Contrato",
      "Contratante",
      "Contratada",
      "Contratado",
      "Cláusula",
      "Objeto",
      "Prazo",
      "Presente",
      "Serviços",
      "Cadastro",
      "Nacional",
      "Pessoas",
      "Jurídicas",
      "Cidade",
      "Estado",
      "Sede",
      "Inscrita",
      "Inscrito",
  };
  return set;
}

const WordSet& company_suffixes() {
  static const WordSet set = {
      "LLC", "Inc", "Inc.", "Corp",  "Corp.", "Corporation", "Ltd",    "Ltd.", "Limited", "LLP",
      "LP",  "PLC", "GmbH", "SA",    "S.A.",  "SARL",        "AG",     "BV",   "NV",      "Pty",
      "Co",  "Co.", "LTDA", "LTDA.", "Ltda",  "Ltda.",       "EIRELI", "ME",   "EPP",     "S/S",
      "SS",  "Cia", "Cia.", "Lda",   "Lda.",  "LDA",         "LDA.",
  };
  return set;
}

const WordSet& company_words() {
  static const WordSet set = {
      "Industries", "Enterprises", "Holdings",     "Ventures",      "Partners",
      "Associates", "Solutions",   "Technologies", "Services",      "Consulting",
      "Advisors",   "Systems",     "Networks",     "International", "Global",
  };
  return set;
}

constexpr std::array<std::string_view, 12> kParticles = {"de",  "da",  "do", "dos", "das", "van",
                                                         "von", "del", "di", "el",  "la",  "le"};

constexpr std::array<std::string_view, 28> kBlockedPhrases = {
    "limited liability",
    "company agreement",
    "amended and",
    "closing consideration",
    "earn out",
    "net proceeds",
    "transaction cost",
    "general release",
    "tax treatment",
    "capital contribution",
    "side agreement",
    "witness whereof",
    "authorized representative",
    "amendment no",
    "full satisfaction",
    "file number",
    "record number",
    "security number",
    "intake form",
    "objeto do contrato",
    "prazo do contrato",
    "cadastro nacional",
    "pessoas jurídicas",
    "prestação de serviços",
    "contrato de",
    "gestão personalizada",
    "cidade de são paulo",
    "estado de são paulo",
};

constexpr std::array<std::string_view, 37> kContextKeywords = {
    "Member",      "Shareholder", "Manager",    "Director",   "Officer",  "by:",
    "By:",         "Signed by",   "signed by",  "DocuSigned", "Name:",    "name:",
    "between",     "among",       "party",      "Party",      "executed", "Executed",
    "undersigned", "behalf",      "Signature",  "signature",  "witness",  "Witness",
    "representad", "sócio",       "sócia",      "diretor",    "diretora", "administrador",
    "procurador",  "assinatura",  "testemunha", "entre",      "partes",   "contratante",
    "contratad",
};

constexpr std::size_t kContextWindow = 80;

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Whether `text` holds `word` at `at` once its ASCII capitals are lowered.
bool lower_case_at(std::string_view text, std::size_t at, std::string_view word) {
  if (word.size() > text.size() - at) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = text[at + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) return false;
  }
  return true;
}

bool is_particle(std::string_view word) {
  // Lower-casing turns each character into one or more, so a word of more than three
  // characters never becomes a particle; an ASCII word is compared without lower-casing it.
  std::size_t characters = 0;
  bool ascii = true;
  for (char ch : word) {
    const auto b = static_cast<unsigned char>(ch);
    ascii = ascii && b < 0x80;
    characters += (b & 0xC0) != 0x80;
  }
  if (characters > 3) return false;
  if (ascii) {
    for (std::string_view p : kParticles) {
      if (p.size() == word.size() && lower_case_at(word, 0, p)) return true;
    }
    return false;
  }
  const std::string lower = unicode::to_lower(word);
  for (std::string_view p : kParticles) {
    if (lower == p) return true;
  }
  return false;
}

using Words = std::vector<std::string_view>;

Words words_without_particles(const Words& words) {
  Words out;
  for (std::string_view w : words) {
    if (!is_particle(w)) out.push_back(w);
  }
  return out;
}

Words words_without_particles(std::string_view candidate) {
  return words_without_particles(unicode::split_words(candidate));
}

bool any_word_in(const Words& words, const WordSet& set) {
  for (std::string_view w : words) {
    if (set.contains(w)) return true;
  }
  return false;
}

bool any_word_in(std::string_view candidate, const WordSet& set) {
  return any_word_in(unicode::split_words(candidate), set);
}

bool is_capital(char32_t c) { return (c >= 'A' && c <= 'Z') || unicode::is_uppercase(c); }
bool is_small(char32_t c) { return (c >= 'a' && c <= 'z') || unicode::is_lowercase(c); }

// At least two bytes and a capital first character; with `strict`, the rest only small
// letters, hyphens and apostrophes.
bool name_shaped(std::string_view word, bool strict) {
  if (word.size() < 2) return false;
  std::size_t len;
  if (!is_capital(unicode::decode(word, 0, &len))) return false;
  if (!strict) return true;
  for (std::size_t i = len; i < word.size(); i += len) {
    char32_t c = unicode::decode(word, i, &len);
    if (!is_small(c) && c != '-' && c != '\'') return false;
  }
  return true;
}

bool names_shaped(const std::vector<std::string_view>& words, bool strict) {
  if (words.size() < 2) return false;
  for (std::string_view w : words) {
    if (!name_shaped(w, strict)) return false;
  }
  return true;
}

// For each byte, the context keywords that start with it: one pass over a window looks only at
// the keywords that can start at each position, instead of one search per keyword.
const std::array<std::vector<std::string_view>, 256>& keywords_by_first_byte() {
  static const auto table = [] {
    std::array<std::vector<std::string_view>, 256> t;
    for (std::string_view k : kContextKeywords) t[static_cast<unsigned char>(k[0])].push_back(k);
    return t;
  }();
  return table;
}

bool contains_keyword(std::string_view window) {
  const auto& by_first = keywords_by_first_byte();
  for (std::size_t i = 0; i < window.size(); ++i) {
    for (std::string_view k : by_first[static_cast<unsigned char>(window[i])]) {
      if (window.substr(i, k.size()) == k) return true;
    }
  }
  return false;
}

// A context keyword within 80 bytes before `start` or after `end`; window edges that fall
// inside a character move inward to the next boundary.
bool has_context(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t before_from =
      unicode::ceil_boundary(text, start > kContextWindow ? start - kContextWindow : 0);
  if (before_from < start && contains_keyword(text.substr(before_from, start - before_from))) {
    return true;
  }
  const std::size_t after_to =
      unicode::floor_boundary(text, std::min(text.size(), end + kContextWindow));
  return after_to > end && contains_keyword(text.substr(end, after_to - end));
}

// Lower-casing turns every character beyond ASCII into characters beyond ASCII, but for the
// Kelvin sign (k) and the capital I with a dot above (i and a combining dot). So a word of ASCII
// small letters without a k, and not ending in i, is in a lower-cased text exactly where it is in
// the text with only its ASCII capitals lowered: it is looked for without lower-casing a copy.
constexpr bool found_without_lower_casing(std::string_view word) {
  for (char c : word) {
    if (c < 'a' || c > 'z' || c == 'k') return false;
  }
  return !word.empty() && word.back() != 'i';
}

// Words that make a company candidate the title of a document instead.
constexpr std::array<std::string_view, 3> kDocumentWords = {"restated", "amended", "agreement"};
constexpr std::string_view kLiability = "liability";
static_assert(std::ranges::all_of(kDocumentWords, found_without_lower_casing) &&
              found_without_lower_casing(kLiability));

// Whether `candidate` lower-cased holds one of `words`.
template <class Words>
bool holds_lower_case(std::string_view candidate, const Words& words) {
  for (std::size_t at = 0; at < candidate.size(); ++at) {
    for (std::string_view w : words) {
      if (lower_case_at(candidate, at, w)) return true;
    }
  }
  return false;
}

bool is_name_letter(char32_t c) {
  return unicode::is_word(c) && !unicode::is_decimal_digit(c) && c != '_';
}

// The end of the word that holds byte `pos`, inner hyphens and apostrophes included.
std::size_t word_end(std::string_view text, std::size_t pos) {
  std::size_t len;
  while (pos < text.size()) {
    const char32_t c = unicode::decode(text, pos, &len);
    if (is_name_letter(c)) {
      pos += len;
      continue;
    }
    std::size_t next_len;
    const bool inner = (c == '-' || c == '\'' || c == U'\u2019') && pos + len < text.size() &&
                       is_name_letter(unicode::decode(text, pos + len, &next_len));
    if (!inner) break;
    pos += len;
  }
  return pos;
}

// The expressions know neither hyphenated nor inner-capital surnames and may take "do" of
// "dos": a name they stop inside a word ("Gonçalves do|s Soares", "Allen|-Nguyen",
// "Mc|Allister") goes on to the end of that word and takes the particles and capitalised
// words that follow it on the line. A name never ends on a particle ("Silva de acordo").
std::size_t complete_name(std::string_view text, std::size_t start, std::size_t end) {
  if (end < text.size() && word_end(text, end) > end) {
    end = word_end(text, end);
    while (end + 1 < text.size() && text[end] == ' ') {
      const std::size_t next = word_end(text, end + 1);
      if (next == end + 1) break;
      const std::string_view word = text.substr(end + 1, next - end - 1);
      if (!name_shaped(word, /*strict=*/false) && !is_particle(word)) break;
      end = next;
    }
  }
  while (end > start) {
    const std::size_t space = text.rfind(' ', end - 1);
    if (space == std::string_view::npos || space < start) break;
    if (!is_particle(text.substr(space + 1, end - space - 1))) break;
    end = space;
  }
  return end;
}

bool only_contract_words(const Words& words) {
  for (std::string_view w : words) {
    if (!is_particle(w) && !names::is_contract_word(names::name_key(w))) return false;
  }
  return true;
}

// "A Delaware Limited Liability Company", "a Texas limited partnership": "Limited" there
// begins the name of a legal form, not a company's suffix (which ends at `end`).
bool names_a_legal_form(std::string_view text, std::size_t end) {
  if (!text.substr(0, end).ends_with("Limited")) return false;
  const std::string after = unicode::to_lower(text.substr(end, 13));
  return after.starts_with(" liability") || after.starts_with(" partnership");
}

// "A Delaware Limited Liability Company": after the indefinite article, a place and a legal
// form say what kind of entity the party is, not which one.
bool describes_a_form(std::string_view text, std::size_t start, std::size_t end) {
  const std::string lower = unicode::to_lower(text.substr(start, end - start));
  if (!lower.ends_with(" limited liability company") && !lower.ends_with(" limited partnership")) {
    return false;
  }
  std::size_t before = start;
  while (before > 0 && text[before - 1] == ' ') --before;
  if (before == start) return false;
  std::size_t from = before;
  while (from > 0 && !std::isspace(static_cast<unsigned char>(text[from - 1]))) --from;
  const std::string_view word = text.substr(from, before - from);
  return word == "A" || word == "a";
}

// A title written out opens the line's capitalised words ("Exmo. Senhor Coelho,"): the name
// starts after it.
std::size_t after_titles(std::string_view text, std::size_t start, std::size_t end) {
  for (std::string_view w : unicode::split_words(text.substr(start, end - start))) {
    if (!names::is_title(names::name_key(w))) break;
    start = static_cast<std::size_t>(w.data() + w.size() - text.data());
    while (start < end && text[start] == ' ') ++start;
  }
  return start;
}

// The line-start pass has no role or share to go by, so a phrase of capitalised words is a
// person only when one of its words is a known given name or surname that is no contract word
// ("Work", "Case") and that the page does not also write in small letters, and when it is not
// a defined term (quoted, or after "the"/"o"/"a"), a heading or label ("Governing Law.",
// "Tenant:") or holds a place ("Comarca de São Paulo").
bool looks_like_person(std::string_view text, std::size_t start, std::size_t end,
                       const names::PageWords& page_words) {
  const names::Gazetteer& gazetteer = names::Gazetteer::shared();
  bool known = false, first = true, given_first = false;
  for (std::string_view w : unicode::split_words(text.substr(start, end - start))) {
    const std::string key = names::name_key(w);
    if (names::starts_place(key)) return false;
    const bool ordinary = names::is_contract_word(key) || page_words.written_small(key);
    const bool given = gazetteer.is_given(key) && !ordinary;
    if (first) given_first = given;
    first = false;
    if (is_particle(w) || ordinary) continue;
    known = known || given || gazetteer.is_surname(key);
  }
  if (!known) return false;
  if (names::follows_quote(text, start) || names::is_heading(text, start, end)) return false;
  if (names::follows_the(text, start)) return false;
  return given_first || !names::follows_article(text, start);
}

// Where an expression's shape fixes its group within the whole match, the group is read off the
// match: RE2 locating the group costs more than finding the match.
//
// kNameWithRole: the name is all before the comma ahead of the role; a name holds no comma.
Span name_before_role(std::string_view text, Span whole) {
  const std::size_t comma = text.substr(whole.start, whole.end - whole.start).find(',');
  return {whole.start, whole.start + comma};
}

// kNameAfterRepresentation: the name starts at the match's first capital; the words of the
// clause before it are all in small letters.
Span name_after_cue(std::string_view text, Span whole) {
  std::size_t len;
  for (std::size_t p = whole.start; p < whole.end; p += len) {
    const char32_t c = unicode::decode(text, p, &len);
    if ((c >= 'A' && c <= 'Z') || (c >= U'\u00C0' && c <= U'\u00DA')) return {p, whole.end};
  }
  return whole;
}

// kStreetAddress: the street starts after "na" or "à" and the white space after them; a street
// word starts with a capital, so neither can open it.
Span street_after_preposition(std::string_view text, Span whole) {
  const std::string_view w = text.substr(whole.start, whole.end - whole.start);
  std::size_t start = whole.start;
  if (w.starts_with("na")) {
    start += 2;
    std::size_t len;
    while (start < whole.end && unicode::is_white_space(unicode::decode(text, start, &len))) {
      start += len;
    }
  } else if (w.starts_with("à")) {
    start += std::string_view("à").size();
  }
  return {start, whole.end};
}

// kOwnerWithShare, kNameWithShare: the owner is all of the match before its first dash, less
// the white space ahead of that dash; an owner holds no dash, and neither the name's letters nor
// a suffix's dot are white space.
Span owner_before_share(std::string_view text, Span whole) {
  const std::string_view w = text.substr(whole.start, whole.end - whole.start);
  std::size_t dash = w.size();
  for (std::string_view d :
       {std::string_view("-"), std::string_view("\u2013"), std::string_view("\u2014")}) {
    dash = std::min(dash, w.find(d));
  }
  std::size_t end = whole.start + dash;
  std::size_t len;
  while (end > whole.start) {
    const std::size_t last = unicode::prev_boundary(text, end);
    if (!unicode::is_white_space(unicode::decode(text, last, &len))) break;
    end = last;
  }
  return {whole.start, end};
}

// kCompanyAfterPreposition: the company starts after the preposition and the white space after
// it, and runs to the match's end.
Span company_after_cue(std::string_view text, Span whole) {
  std::size_t start = whole.start, len;
  while (start < whole.end && !unicode::is_white_space(unicode::decode(text, start, &len))) {
    start += len;
  }
  while (start < whole.end && unicode::is_white_space(unicode::decode(text, start, &len))) {
    start += len;
  }
  return {start, whole.end};
}

}  // namespace

const std::vector<std::string_view>& HeuristicScanner::expressions() {
  static const std::vector<std::string_view> list = {
      kCompanyWithLegalForm, kOwnerWithShare,      kCompanyAfterPreposition,
      kNameWithRole,         kNameWithShare,       kNameAfterRepresentation,
      kStreetAddress,        line_start_capitals()};
  return list;
}

HeuristicScanner::HeuristicScanner() {
  for (std::string_view e : expressions()) h_.push_back(fixed_regex(e));
  capitalised_run_ = fixed_regex(kCapitalisedRun);
  // Build the sets now rather than during the first scan.
  stop_phrases();
  stop_words();
  company_suffixes();
  company_words();
}

HeuristicScanner::~HeuristicScanner() = default;

bool HeuristicScanner::is_stop_phrase(std::string_view candidate) const {
  return stop_phrase(candidate, unicode::split_words(candidate));
}

// is_stop_phrase with the candidate's words already split.
bool HeuristicScanner::stop_phrase(std::string_view candidate,
                                   const std::vector<std::string_view>& words) {
  if (stop_phrases().contains(candidate)) return true;
  if (words.empty()) return true;
  bool all_stop = !stop_words().empty();
  for (std::string_view w : words) all_stop = all_stop && stop_words().contains(w);
  if (all_stop) return true;
  const std::string lower = unicode::to_lower(candidate);
  for (std::string_view p : kBlockedPhrases) {
    if (lower.find(p) != std::string::npos) return true;
  }
  return false;
}

bool HeuristicScanner::maybe_add_name(std::string_view text, std::size_t start, std::size_t end,
                                      std::uint32_t page, double confidence,
                                      std::vector<PiiEntity>& out, Claims& claimed) const {
  end = complete_name(text, start, end);
  const std::string_view candidate = text.substr(start, end - start);
  if (has_line_break(candidate)) return false;
  // A tab or a run of spaces is the gap between two cells of a table flattened to text, and
  // a name does not start inside a word ("Du|Bois"): either is two names cut wrongly.
  if (candidate.find('\t') != std::string_view::npos ||
      candidate.find("   ") != std::string_view::npos) {
    return false;
  }
  std::size_t len;
  if (start > 0 &&
      is_name_letter(unicode::decode(text, unicode::prev_boundary(text, start), &len))) {
    return false;
  }
  if (claimed.intersects(start, end)) return false;
  const Words words = unicode::split_words(candidate);
  if (stop_phrase(candidate, words)) return false;
  if (any_word_in(words, company_suffixes())) return false;
  if (!names_shaped(words_without_particles(words), /*strict=*/false)) return false;
  if (only_contract_words(words)) return false;  // a role: "Diretora Presidente"
  claimed.add(start, end);
  out.push_back(
      make_entity(text, start, end, PiiCategory::PersonName, confidence, kLayerHeuristic, page));
  return true;
}

bool HeuristicScanner::maybe_add_entity(std::string_view text, std::size_t start, std::size_t end,
                                        std::uint32_t page, PiiCategory category, double confidence,
                                        std::vector<PiiEntity>& out, Claims& claimed) const {
  const std::string_view candidate = text.substr(start, end - start);
  if (has_line_break(candidate)) return false;
  if (holds_lower_case(candidate, kDocumentWords) || lower_case_at(candidate, 0, kLiability)) {
    return false;
  }
  if (claimed.intersects(start, end)) return false;
  claimed.add(start, end);
  out.push_back(make_entity(text, start, end, category, confidence, kLayerHeuristic, page));
  return true;
}

std::vector<PiiEntity> HeuristicScanner::scan(std::string_view text, std::uint32_t page,
                                              const std::vector<ClaimedRange>& claimed) const {
  return scan(text, page, claimed, names::PageWords(text));
}

std::vector<PiiEntity> HeuristicScanner::scan(std::string_view text, std::uint32_t page,
                                              const std::vector<ClaimedRange>& claimed_in,
                                              const names::PageWords& page_words) const {
  Claims claimed(claimed_in);
  std::vector<PiiEntity> out;
  const UnicodeRegex &company_with_legal_form = *h_[0], &owner_with_share = *h_[1],
                     &company_after_preposition = *h_[2], &name_with_role = *h_[3],
                     &name_with_share = *h_[4], &name_after_representation = *h_[5],
                     &street_address = *h_[6], &line_start_capitals = *h_[7];

  // 1. Companies with a legal form: name and suffix together. The name group opens the match
  // and the suffix group closes it, so the whole match is the span, and RE2 need not locate the
  // groups, which cost more than finding the match.
  company_with_legal_form.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const std::size_t start = m.span(0).start, end = m.span(0).end;
    if (end - start < 4) return;
    if (names_a_legal_form(text, end)) return;
    maybe_add_entity(text, start, end, page, PiiCategory::CompanyName, 0.9, out, claimed);
  });
  // 2. Owner lines with a percentage: only when the name carries a legal form.
  owner_with_share.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const auto [start, end] = owner_before_share(text, m.span(0));
    if (any_word_in(text.substr(start, end - start), company_suffixes())) {
      maybe_add_entity(text, start, end, page, PiiCategory::CompanyName, 0.9, out, claimed);
    }
  });
  // 3. Companies after a preposition.
  company_after_preposition.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const Span g = company_after_cue(text, m.span(0));
    const std::string_view company = text.substr(g.start, g.end - g.start);
    if (holds_lower_case(company, kDocumentWords) ||
        holds_lower_case(company, std::array{kLiability})) {
      return;
    }
    maybe_add_entity(text, g.start, g.end, page, PiiCategory::CompanyName, 0.88, out, claimed);
  });
  // 4.-6. Names followed by a role, by a percentage, or after a representation clause.
  name_with_role.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const Span g = name_before_role(text, m.span(0));
    maybe_add_name(text, g.start, g.end, page, 0.92, out, claimed);
  });
  name_with_share.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const Span g = owner_before_share(text, m.span(0));
    maybe_add_name(text, g.start, g.end, page, 0.9, out, claimed);
  });
  name_after_representation.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const Span g = name_after_cue(text, m.span(0));
    maybe_add_name(text, g.start, g.end, page, 0.92, out, claimed);
  });
  // 7. Street addresses.
  street_address.for_each_whole_match(text, [&](const UnicodeRegex::Match& m) {
    const Span g = street_after_preposition(text, m.span(0));
    maybe_add_entity(text, g.start, g.end, page, PiiCategory::Address, 0.88, out, claimed);
  });
  // 8. The first run of capitalised words on each line.
  // The expression's match runs from a line's start to the end of the line's leftmost run of
  // capitalised words, and no run holds a line break: each line is searched for its first run
  // alone, which costs less than the expression on text broken into short lines. The
  // expression's "any character" does not cross a byte sequence that is not well-formed UTF-8:
  // where one stands before the run, the expression itself judges the line.
  auto line_run = [&](std::size_t line_start, std::string_view line) -> std::optional<Span> {
    const std::optional<Span> run = capitalised_run_->first_whole_match(line);
    if (!run) return std::nullopt;
    if (util::is_valid_utf8(line.substr(0, run->start))) {
      return Span{line_start + run->start, line_start + run->end};
    }
    const std::optional<Span> whole = line_start_capitals.first_whole_match(line);
    if (!whole) return std::nullopt;
    // Its group is the run that ends the match: searching the match for it costs less than
    // RE2 locating the group.
    const Span found =
        capitalised_run_->first_whole_match(line.substr(0, whole->end)).value_or(*whole);
    return Span{line_start + found.start, line_start + found.end};
  };
  auto judge = [&](const Span g) {
    auto [start, end] = g;
    if (claimed.intersects(g.start, g.end)) return;
    // A label ("Entre:", "Tenant:") names a role, neither a person nor a company.
    if (end < text.size() && text[end] == ':') return;
    const std::string_view candidate = text.substr(start, end - start);
    if (any_word_in(candidate, company_suffixes()) || any_word_in(candidate, company_words())) {
      if (describes_a_form(text, start, end)) return;
      maybe_add_entity(text, start, end, page, PiiCategory::CompanyName, 0.8, out, claimed);
      return;
    }
    start = after_titles(text, start, end);
    const std::vector<std::string_view> words =
        words_without_particles(text.substr(start, end - start));
    if (!names_shaped(words, /*strict=*/true)) return;
    bool has_stop_word = false;
    for (std::string_view w : words) has_stop_word = has_stop_word || stop_words().contains(w);
    const bool accepted =
        has_stop_word ? has_context(text, start, end) : !is_stop_phrase(candidate);
    if (accepted && looks_like_person(text, start, end, page_words)) {
      maybe_add_name(text, start, end, page, 0.75, out, claimed);
    }
  };
  for (std::size_t line_start = 0; line_start < text.size();) {
    const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
    const std::optional<Span> run =
        line_run(line_start, text.substr(line_start, line_end - line_start));
    line_start = line_end + 1;
    if (run) judge(*run);
  }
  return out;
}

}  // namespace veldra::pipeline
