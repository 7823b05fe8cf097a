/*
 * Answers the word and context questions the name rules ask: fixed lists of contract words,
 * titles, particles, place starts and person cues, small tests of the text just before a candidate
 * name (a cue, an opening quote, an article, a heading), and PageWords, which tells whether a page
 * writes a key in small letters. Short lists go through in<>, which checks a table of first bytes
 * and lengths before it walks the list. The contract words and the page's words go through KeySet.
 * PageWords reads the page's words once, on first use, and builds its small-letter answers lazily
 * in two stages. The first stage covers only the keys of the page's own words. The second covers
 * every small word, and runs only when a key outside the first stage is asked about. Every key it
 * keeps is a view into the page text or into a buffer the size of the page, so the PageWords must
 * outlive any view it hands out.
 */
#include "pipeline/names/name_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "pipeline/names/gazetteer.h"
#include "pipeline/names/letters.h"
#include "pipeline/unicode.h"

namespace veldra::pipeline::names {
namespace {

// Built on the first call and kept until the program ends; C++ static initialisation makes
// concurrent first callers wait for this one build. The set stores views into kWords, whose string
// literals live for the whole program, as KeySet requires of the words it holds. A word listed
// twice is stored once, since insert returns when it finds a match.
const KeySet& contract_words() {
  // Entries are keys: lower case and without accents. A word matches only when its whole key
  // equals an entry.
  static constexpr std::string_view kWords[] = {
      // Articles, pronouns and sentence openers.
      "the",
      "this",
      "that",
      "these",
      "those",
      "each",
      "every",
      "any",
      "all",
      "both",
      "such",
      "other",
      "another",
      "no",
      "not",
      "our",
      "your",
      "his",
      "her",
      "its",
      "their",
      "we",
      "you",
      "it",
      "if",
      "in",
      "on",
      "at",
      "by",
      "for",
      "from",
      "to",
      "of",
      "and",
      "or",
      "as",
      "an",
      "upon",
      "under",
      "within",
      "without",
      "whereas",
      "between",
      "among",
      "dear",
      "please",
      "following",
      "including",
      "except",
      "notwithstanding",
      "pursuant",
      "whereof",
      "hereby",
      "os",
      "as",
      "um",
      "uma",
      "pelo",
      "pela",
      "neste",
      "nesta",
      "este",
      "esta",
      "entre",
      "aos",
      // Roles and parties.
      "tenant",
      "landlord",
      "lessor",
      "lessee",
      "buyer",
      "seller",
      "purchaser",
      "vendor",
      "client",
      "customer",
      "provider",
      "contractor",
      "consultant",
      "employee",
      "employer",
      "company",
      "party",
      "parties",
      "member",
      "members",
      "manager",
      "managers",
      "director",
      "directors",
      "officer",
      "officers",
      "president",
      "secretary",
      "treasurer",
      "partner",
      "agent",
      "trustee",
      "guarantor",
      "recipient",
      "discloser",
      "disclosing",
      "receiving",
      "licensor",
      "licensee",
      "witness",
      "attorney",
      "counsel",
      "chief",
      "executive",
      "authorized",
      "signatory",
      "representative",
      "plaintiff",
      "defendant",
      "claimant",
      "insurer",
      "insured",
      "patient",
      "applicant",
      "borrower",
      "lender",
      "holder",
      "owner",
      "locador",
      "locadora",
      "locatario",
      "locataria",
      "fiador",
      "fiadora",
      "contratante",
      "contratada",
      "contratado",
      "outorgante",
      "outorgantes",
      "senhorio",
      "arrendatario",
      "arrendataria",
      "cliente",
      "empresa",
      "sociedade",
      "socio",
      "socia",
      "gerente",
      "diretor",
      "diretora",
      "presidente",
      "administrador",
      "administradora",
      "procurador",
      "procuradora",
      "testemunha",
      "testemunhas",
      "autor",
      "autora",
      "reu",
      "empregado",
      "empregador",
      "tomador",
      "prestador",
      "primeira",
      "primeiro",
      "segunda",
      "segundo",
      "terceira",
      "terceiro",
      // Headings, defined terms and document words.
      "agreement",
      "contract",
      "amendment",
      "addendum",
      "exhibit",
      "schedule",
      "appendix",
      "annex",
      "section",
      "article",
      "clause",
      "recitals",
      "definitions",
      "notice",
      "notices",
      "effective",
      "date",
      "dates",
      "term",
      "terms",
      "termination",
      "principal",
      "office",
      "registered",
      "force",
      "majeure",
      "governing",
      "law",
      "laws",
      "entire",
      "confidential",
      "information",
      "payment",
      "payments",
      "fee",
      "fees",
      "total",
      "amount",
      "balance",
      "deposit",
      "security",
      "settlement",
      "release",
      "general",
      "limited",
      "liability",
      "capital",
      "contribution",
      "contributions",
      "distribution",
      "distributions",
      "invoice",
      "statement",
      "work",
      "services",
      "service",
      "support",
      "access",
      "premises",
      "vehicles",
      "insurance",
      "policy",
      "claim",
      "case",
      "action",
      "civil",
      "court",
      "district",
      "county",
      "state",
      "states",
      "united",
      "federal",
      "city",
      "street",
      "avenue",
      "road",
      "suite",
      "floor",
      "bank",
      "account",
      "routing",
      "number",
      "name",
      "full",
      "title",
      "signature",
      "signed",
      "by",
      "attn",
      "attention",
      "mobile",
      "phone",
      "home",
      "email",
      "address",
      "emergency",
      "contact",
      "identification",
      "passport",
      "license",
      "licence",
      "driver",
      "medical",
      "record",
      "social",
      "birth",
      "due",
      "description",
      "travel",
      "consulting",
      "expenses",
      "qty",
      "unit",
      "tax",
      "id",
      "dismissal",
      "reimbursement",
      "interest",
      "counterparts",
      "headings",
      "representations",
      "warranties",
      "indemnification",
      "assignment",
      "severability",
      "waiver",
      "remedies",
      "survival",
      "formation",
      "purpose",
      "business",
      "management",
      "meetings",
      "voting",
      "transfer",
      "dissolution",
      "schedule",
      "contrato",
      "clausula",
      "artigo",
      "paragrafo",
      "objeto",
      "prazo",
      "valor",
      "pagamento",
      "codigo",
      "lei",
      "foro",
      "comarca",
      "tribunal",
      "juizo",
      "vara",
      "processo",
      "cidade",
      "estado",
      "rua",
      "avenida",
      "nome",
      "data",
      "morada",
      "endereco",
      "telefone",
      "celular",
      "telemovel",
      "contacto",
      "contato",
      "cartao",
      "cidadao",
      "registro",
      "registo",
      "informacoes",
      "confidenciais",
      "fatura",
      "descricao",
      "consultoria",
      "total",
      "renda",
      "aluguel",
      "veiculo",
      "placa",
      "banco",
      "conta",
      "agencia",
      "emissao",
      "vencimento",
      "deslocamento",
      "deslocacoes",
      "prontuario",
      "sinistro",
      "protocolo",
      // Organisations and the words around them ("Wilson Memorial Fund").
      "fund",
      "memorial",
      "foundation",
      "trust",
      "institute",
      "university",
      "college",
      "school",
      "hospital",
      "clinic",
      "church",
      "center",
      "centre",
      "museum",
      "society",
      "association",
      "exchange",
      "stock",
      "board",
      "committee",
      "council",
      "department",
      "agency",
      "bureau",
      "commission",
      "authority",
      "group",
      "holdings",
      "period",
      "caso",
      "diretoria",
      "gerencia",
      "conselho",
      "associacao",
      "fundacao",
      "instituto",
      "universidade",
      "hospital",
      "igreja",
      "camara",
      "ministerio",
      "secretaria",
      // Months and days, capitalised in dates.
      "january",
      "february",
      "march",
      "april",
      "may",
      "june",
      "july",
      "august",
      "september",
      "october",
      "november",
      "december",
      "monday",
      "tuesday",
      "wednesday",
      "thursday",
      "friday",
      "saturday",
      "sunday",
      "janeiro",
      "fevereiro",
      "marco",
      "abril",
      "maio",
      "junho",
      "julho",
      "agosto",
      "setembro",
      "outubro",
      "novembro",
      "dezembro",
  };
  // The constructor sizes the table once for all the entries, to the first power of two at least
  // twice their count, so none of the inserts below rehashes.
  static const KeySet set = [] {
    KeySet s(std::size(kWords));
    for (std::string_view w : kWords) s.insert(w);
    return s;
  }();
  return set;
}

// Each array's size must equal its number of entries. A larger size would leave empty entries, and
// kFirstByteLengths and in<> read the first byte of every entry.
constexpr std::array<std::string_view, 11> kTitles = {
    "mr", "mrs", "ms", "dr", "prof", "sr", "sra", "srta", "dra", "senhor", "senhora"};
constexpr std::array<std::string_view, 13> kParticles = {
    "da", "de", "do", "dos", "das", "van", "von", "der", "del", "di", "du", "la", "le"};
// starts_place sees the key of a single word. In for_each_piece, a match that only particles
// precede gives the rest of the run to the place.
constexpr std::array<std::string_view, 14> kPlaceStarts = {
    "sao",  "santo", "santa", "rio", "belo", "porto", "vila",
    "nova", "novo",  "new",   "san", "los",  "fort",  "mount"};

// Lower-cased, as the text before a candidate is compared with them.
constexpr std::array<std::string_view, 51> kPersonCues = {"represented by",
                                                          "representada por",
                                                          "representado por",
                                                          "signed by",
                                                          "assinado por",
                                                          "assinada por",
                                                          "attn:",
                                                          "attn.",
                                                          "attention:",
                                                          "c/o",
                                                          "care of",
                                                          "aos cuidados de",
                                                          "ao cuidado de",
                                                          "tenant:",
                                                          "landlord:",
                                                          "guarantor:",
                                                          "buyer:",
                                                          "seller:",
                                                          "employee:",
                                                          "patient:",
                                                          "witness:",
                                                          "contact:",
                                                          "name:",
                                                          "by:",
                                                          "dear",
                                                          "locatário:",
                                                          "locador:",
                                                          "locatária:",
                                                          "fiador:",
                                                          "fiadora:",
                                                          "senhorio:",
                                                          "arrendatário:",
                                                          "testemunha:",
                                                          "nome:",
                                                          "contato de emergência:",
                                                          "contacto de emergência:",
                                                          "emergency contact:",
                                                          "paciente:",
                                                          "responsável:",
                                                          "gestor de conta é",
                                                          "full name:",
                                                          "legal name:",
                                                          "printed name:",
                                                          "print name:",
                                                          "patient name:",
                                                          "our client:",
                                                          "your insured:",
                                                          "opposing party:",
                                                          "nome completo:",
                                                          "outorgante:",
                                                          "a/c"};

// Bit min(length, 31) of entry b is set when some word of `List` starts with byte b and has
// that length: one look-up turns most keys away before the list is walked.
template <const auto& List>
constexpr std::array<std::uint32_t, 256> kFirstByteLengths = [] {
  // One 32-bit mask per possible first byte. Lengths of 31 and above share bit 31, so for those
  // lengths the filter cannot tell lengths apart, and the walk in in<> decides.
  std::array<std::uint32_t, 256> t{};
  // For kTitles, entry 'm' gets bit 2 (from "mr" and "ms") and bit 3 (from "mrs").
  for (std::string_view w : List) {
    t[static_cast<unsigned char>(w[0])] |= std::uint32_t{1} << std::min<std::size_t>(w.size(), 31);
  }
  return t;
}();

// Linear search over a short constant list, behind the first-byte filter. The template argument is
// the list itself, so each list gets its own filter table at compile time.
template <const auto& List>
bool in(std::string_view key) {
  // Returns before key[0] is read, so an empty key never matches.
  if (key.empty()) return false;
  const std::uint32_t lengths = kFirstByteLengths<List>[static_cast<unsigned char>(key[0])];
  // For example, "moura" looks up the 'm' mask of kTitles, finds bit 5 clear, and returns false
  // without walking the list; "mx" passes the filter on bit 2 and fails in the walk.
  if (!((lengths >> std::min<std::size_t>(key.size(), 31)) & 1)) return false;
  for (std::string_view w : List) {
    // The first bytes are compared first, so most entries are passed over without a full
    // comparison.
    if (w[0] == key[0] && w == key) return true;
  }
  return false;
}

// A line break is not a gap here. A cue, article or sentence end on the line above therefore never
// reaches the word that starts the next line.
bool is_horizontal_space(char c) { return c == ' ' || c == '\t'; }

// The person cues in the order of their last bytes: those ending in byte b are
// order[first[b]] to order[first[b + 1]] (exclusive).
struct CuesByEnd {
  // first[b] counts the cues whose last byte is below b. Entry 256 closes the range of byte 255.
  std::array<std::uint8_t, 257> first{};
  // Indices into kPersonCues fit in a byte because the list has 51 entries.
  std::array<std::uint8_t, kPersonCues.size()> order{};
};
// A counting sort on the cues' last bytes. Cues that share a last byte keep their list order.
constexpr CuesByEnd kCuesByEnd = [] {
  CuesByEnd t{};
  // The count is stored one place up, so that after the prefix sum first[b] is where byte b's
  // range starts. "represented by" and "signed by" are the only cues ending in 'y', so first['y' +
  // 1] - first['y'] comes out as 2.
  for (std::string_view cue : kPersonCues) ++t.first[static_cast<unsigned char>(cue.back()) + 1u];
  for (std::size_t b = 1; b < t.first.size(); ++b) t.first[b] += t.first[b - 1];
  std::array<std::uint8_t, 256> next{};
  // next is the write position for each byte's range. It starts at the range's first slot and
  // advances once for each cue placed.
  for (std::size_t b = 0; b < next.size(); ++b) next[b] = t.first[b];
  for (std::size_t k = 0; k < kPersonCues.size(); ++k) {
    t.order[next[static_cast<unsigned char>(kPersonCues[k].back())]++] =
        static_cast<std::uint8_t>(k);
  }
  return t;
}();

// The cue at `at` of the lower-cased text before a name must start a word: "subname:" is no
// "name:".
bool cue_starts_word(std::string_view before, std::size_t at) {
  // at == 0 means the cue starts the window or tail being examined. Otherwise the byte before the
  // cue must not be a letter: "subname:" has 'b' there, so it is not read as "name:".
  return at == 0 || !std::isalpha(static_cast<unsigned char>(before[at - 1]));
}

}  // namespace

bool is_title(std::string_view key) { return in<kTitles>(key); }
bool is_particle(std::string_view key) { return in<kParticles>(key); }
bool is_contract_word(std::string_view key) { return contract_words().contains(key); }
bool starts_place(std::string_view key) { return in<kPlaceStarts>(key); }
// Only a key of "marco" whose written form has no ç or Ç gives true. "Marco" passes, and so can
// still be a given name beside other name words. "Março" gives false and is always treated as the
// month.
bool is_month_by_key_only(std::string_view key, std::string_view written) {
  return key == "marco" && written.find("ç") == std::string_view::npos &&
         written.find("Ç") == std::string_view::npos;
}

// Looks for a cue that ends right before start, with only spaces or tabs between. For "Tenant: Ana
// Costa", with start at 'A', end backs up to just after ':'. The tail "Tenant:" is all ASCII and
// lowers to "tenant:", which starts at offset 0 of the tail, so the result is true.
bool follows_person_cue(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end > 0 && is_horizontal_space(text[end - 1])) --end;
  // The window starts at most 40 bytes back. It is moved forward to a character boundary so that
  // the lowering below never starts inside a multi-byte character.
  const std::size_t from = unicode::ceil_boundary(text, end > 40 ? end - 40 : 0);
  // Most words follow none: a last character in ASCII that ends no cue, in small letters, rules
  // them all out before the text is lower-cased.
  static constexpr auto kCueEnds = [] {
    std::array<bool, 256> ends{};
    for (std::string_view cue : kPersonCues) ends[static_cast<unsigned char>(cue.back())] = true;
    return ends;
  }();
  // No text before the candidate means no cue.
  if (end == from) return false;
  // A last byte outside ASCII skips this quick test, because a cue such as "gestor de conta é"
  // ends in a byte above 0x7F.
  if (const auto last = static_cast<unsigned char>(text[end - 1]); last < 0x80) {
    const unsigned lower = last >= 'A' && last <= 'Z' ? last - 'A' + 'a' : last;
    if (!kCueEnds[lower]) return false;
  }
  // The window is at most 40 bytes. Where its last bytes, as many as the longest cue and one
  // more, are ASCII, as they nearly always are, they decide: they are lowered as they are, even
  // when a letter before them is not ASCII. Then only the cues that end in the last byte are
  // compared with them, a byte lowered at a time.
  const std::string_view window = text.substr(from, end - from);
  // Computed from the list at compile time, so adding a longer cue widens the tail by itself.
  static constexpr std::size_t kLongestCue =
      std::max_element(kPersonCues.begin(), kPersonCues.end(), [](auto a, auto b) {
        return a.size() < b.size();
      })->size();
  // One byte more than the longest cue, so that cue_starts_word can look at the byte before a cue
  // of maximum length.
  const std::string_view tail =
      window.substr(window.size() - std::min(window.size(), kLongestCue + 1));
  // A cue with non-ASCII bytes can never match an all-ASCII tail, so in this branch the
  // byte-by-byte lowering is all that is needed.
  if (std::all_of(tail.begin(), tail.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const auto last = static_cast<unsigned char>(lower(tail.back()));
    // Only the cues ending in the tail's lowered last byte are compared, using the range
    // kCuesByEnd gives for that byte.
    for (std::size_t k = kCuesByEnd.first[last]; k < kCuesByEnd.first[last + 1]; ++k) {
      const std::string_view cue = kPersonCues[kCuesByEnd.order[k]];
      // Near the start of the text the tail can be shorter than a cue, and that cue is passed
      // over.
      if (cue.size() > tail.size()) continue;
      const std::size_t at = tail.size() - cue.size();
      if (!std::equal(cue.begin(), cue.end(), tail.begin() + static_cast<std::ptrdiff_t>(at),
                      [&](char a, char b) { return a == lower(b); })) {
        continue;
      }
      if (cue_starts_word(tail, at)) return true;
    }
    return false;
  }
  // The slow path, used when the tail holds any non-ASCII byte. It lowers the whole window with
  // Unicode rules and checks every cue.
  const std::string lowered = unicode::to_lower(window);
  for (std::string_view cue : kPersonCues) {
    if (std::string_view(lowered).ends_with(cue) &&
        cue_starts_word(lowered, lowered.size() - cue.size())) {
      return true;
    }
  }
  return false;
}

// True when the character right before start is an opening quote (ASCII double or single, left
// curly double or single, or «). Such a candidate is read as a defined term.
bool follows_quote(std::string_view text, std::size_t start) {
  if (start == 0) return false;
  // The step back goes to the previous character boundary, so a multi-byte quote is decoded whole.
  const std::size_t p = unicode::prev_boundary(text, start);
  std::size_t len;
  const char32_t c = unicode::decode(text, p, &len);
  return c == '"' || c == '\'' || c == U'\u201C' || c == U'\u2018' || c == U'\u00AB';
}

namespace {

// The word right before `start`, separated from it by spaces only.
std::string_view word_before(std::string_view text, std::size_t start) {
  // Returns an empty view unless at least one space or tab separates the word from start.
  std::size_t end = start;
  while (end > 0 && is_horizontal_space(text[end - 1])) --end;
  // A word that touches start directly, as in "xMaria", is not treated as an article before it.
  if (end == start) return {};
  std::size_t from = end;
  while (from > 0 && std::isalpha(static_cast<unsigned char>(text[from - 1]))) --from;
  if (from > 0) {
    std::size_t len;
    // If the ASCII letters are preceded by another letter, they are the end of a longer word. In
    // "Praça Maria" the final "a" follows 'ç', so nothing is returned and the "a" is not mistaken
    // for an article.
    if (is_letter(unicode::decode(text, unicode::prev_boundary(text, from), &len))) return {};
  }
  return text.substr(from, end - from);
}

}  // namespace

// Only "the" and "The" count; "THE" in a capitals heading does not.
bool follows_the(std::string_view text, std::size_t start) {
  const std::string_view word = word_before(text, start);
  return word == "the" || word == "The";
}

// Adds the Portuguese articles "o" and "a", in either case, to "the".
bool follows_article(std::string_view text, std::size_t start) {
  const std::string_view word = word_before(text, start);
  return follows_the(text, start) || word == "o" || word == "a" || word == "O" || word == "A";
}

// A run of words counts as a heading when a dot or colon closes it and it stands at the start of
// the text, at the start of a line, or after a sentence end on the same line.
bool is_heading(std::string_view text, std::size_t start, std::size_t end) {
  // Without a dot or colon right after the words, they are never a heading.
  if (end >= text.size() || (text[end] != '.' && text[end] != ':')) return false;
  std::size_t before = start;
  while (before > 0 && is_horizontal_space(text[before - 1])) --before;
  if (before == 0) return true;
  // before < start requires at least one space after the sentence end, so "Mr.Smith." is not read
  // as a run-in heading.
  const char c = text[before - 1];
  // Run-in headings follow the sentence before them on the same line: "… days. Key Personnel."
  return c == '\n' || c == '\r' || (before < start && (c == '.' || c == '!' || c == '?'));
}

// Two stages. The first pass records only the page's own word keys, which are the keys the scanner
// usually asks about. A key outside them triggers the full set, built once.
bool PageWords::written_small(std::string_view key) const {
  // One-letter keys always give false, and the first stage never records them.
  if (key.size() < 2) return false;  // one letter is no word
  if (!built_) build(false);
  // A key among the page's own words is answered here, without building the full set.
  if (const std::size_t k = asked_.find(key); k != KeySet::kNone) return asked_small_[k] != 0;
  // After the full set is built, add stores every small key in small_, so this line is the only
  // place where the second stage is built.
  if (!built_all_) build(true);
  return small_.contains(key);
}

const std::vector<Word>& PageWords::words() const {
  // The page is read once. The keys are written into a buffer the size of the page, and the words,
  // along with the views to them, stay valid as long as this object.
  if (!word_keys_) {
    word_keys_ = std::make_unique_for_overwrite<char[]>(text_.size());
    words_ = read_words(text_, word_keys_.get(), &small_words_);
  }
  return words_;
}

// A 14-bit filter position made from the low five bits of the first two bytes and the length,
// capped at 15. The key must have at least two bytes. For "silva": ('s' & 31) = 19, ('i' & 31) =
// 9, length 5, giving 19 << 9 | 9 << 4 | 5 = 9877, which is bit 21 of word 154.
std::size_t PageWords::filter_bit(std::string_view key) {
  const auto b = [&](std::size_t i) { return static_cast<std::size_t>(key[i]) & 31; };
  return b(0) << 9 | b(1) << 4 | std::min<std::size_t>(key.size(), 15);
}

void PageWords::add(std::string_view key) const {
  // In the second stage every small word is kept; KeySet ignores repeats.
  if (all_) {
    small_.insert(key);
    return;
  }
  const std::size_t bit = filter_bit(key);
  // A clear bit proves the key is not among the page's own words, so the hash lookup is skipped. A
  // set bit can be shared by other keys, which then cost only a lookup.
  if ((asked_filter_[bit >> 6] >> (bit & 63) & 1) == 0) return;
  // find returns the index in first-insertion order, which is the index asked_small_ uses for the
  // same key.
  if (const std::size_t k = asked_.find(key); k != KeySet::kNone) asked_small_[k] = 1;
}

// The small words come from the same pass that reads the page's words (read_words), which
// already leaves out those of e-mail and web addresses.
void PageWords::build(bool all) const {
  // Reading the words also fills small_words_, which the loop below walks.
  const std::vector<Word>& words = this->words();
  all_ = all;
  if (all) {
    built_all_ = true;
    // The first stage only looked keys up and kept none, so the folded-key buffer can be filled
    // again from its start.
    folded_used_ = 0;
    small_.reserve(small_words_.size());
  } else {
    built_ = true;
    // 2^14 bits, the full range of filter_bit, in 64-bit words.
    asked_filter_.assign((std::size_t{1} << 14) / 64, 0);
    // The table is reserved for every word of the page, so repeated keys leave the table larger
    // than it needs to be, but never too small.
    asked_.reserve(words.size());
    for (const Word& w : words) {
      if (w.key.size() < 2) continue;  // a small word has two letters at least
      asked_.insert(w.key);
      const std::size_t bit = filter_bit(w.key);
      asked_filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    asked_small_.assign(asked_.size(), 0);
    // With no keys to mark, the walk over the small words would do nothing, so it is skipped.
    if (asked_.empty()) return;
  }
  for (const SmallWord& w : small_words_) {
    const std::string_view word = text_.substr(w.start, w.end - w.start);
    if (w.ascii) {
      // An ASCII small word is its own key, so the view points into the page text itself.
      add(word);  // its own key: no copy
    } else {
      add_folded(word);
    }
  }
}

// The key of a word that is not its own key, kept in the page's key buffer: a key is never
// longer than its word, so the buffer never outgrows the page and its views stay put.
void PageWords::add_folded(std::string_view word) const {
  // Allocated on first need. It is left uninitialised because name_key writes each key before the
  // key is read.
  if (!folded_keys_) folded_keys_ = std::make_unique_for_overwrite<char[]>(text_.size());
  // The key is written at the first free byte. In the first stage that spot is overwritten by the
  // next word, because nothing keeps the key.
  const std::string_view key = name_key(word, folded_keys_.get() + folded_used_);
  // One-letter keys are dropped, as in the first stage.
  if (key.size() <= 1) return;
  // Only keys that small_ will keep claim space in the buffer. Advancing before add keeps the next
  // key from overwriting this one.
  if (all_) folded_used_ += key.size();
  add(key);
}

}  // namespace veldra::pipeline::names
