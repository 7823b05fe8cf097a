#include "pipeline/names/name_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pipeline/names/gazetteer.h"
#include "pipeline/names/letters.h"
#include "pipeline/names/name_words.h"
#include "pipeline/unicode.h"

namespace veldra::pipeline {
namespace {

using Found = std::vector<std::pair<std::string, double>>;  // text, confidence

Found scan(std::string_view text, const std::vector<ClaimedRange>& claimed = {},
           const std::vector<std::string>& known = {}) {
  Found out;
  for (const PiiEntity& e : NameScanner::shared().scan(text, 0, claimed, known)) {
    EXPECT_EQ(e.detection_layer, "names");
    EXPECT_EQ(e.category, PiiCategory::PersonName);
    EXPECT_EQ(text.substr(e.start_offset, e.end_offset - e.start_offset), e.original_text);
    out.emplace_back(e.original_text, e.confidence);
  }
  return out;
}

constexpr double kFull = NameScanner::kConfidence;
constexpr double kWeak = NameScanner::kWeakConfidence;
constexpr double kAlone = NameScanner::kSurnameConfidence;

TEST(Gazetteer, KeysFoldCaseAccentsAndApostrophes) {
  const std::pair<const char*, const char*> cases[] = {
      {"João", "joao"},
      {"O'Brien", "obrien"},
      {"O’Brien", "obrien"},
      {"MÜLLER", "muller"},
      {"Gonçalves", "goncalves"},
      {"Flores-Lewis", "flores-lewis"},
      {"Łukasz", "lukasz"},
      {"Straße", ""},
      {"R2D2", ""},
      {"Σοφία", ""},
      {"", ""},
  };
  for (const auto& [word, key] : cases) EXPECT_EQ(names::name_key(word), key) << word;
}

TEST(Gazetteer, KnowsEnglishAndPortugueseNames) {
  const names::Gazetteer& g = names::Gazetteer::shared();
  EXPECT_GT(g.given_count(), 5000u);
  EXPECT_GT(g.surname_count(), 10000u);
  enum Kind { kGiven, kSurname, kNeither };
  const std::pair<const char*, Kind> cases[] = {
      {"laura", kGiven},          {"joao", kGiven},         {"goncalo", kGiven},
      {"bennett", kSurname},      {"pereira", kSurname},    {"obrien", kSurname},
      {"smith-nguyen", kSurname},  // either part of a double-barrelled name
      {"effective", kNeither},    {"outorgante", kNeither}, {"", kNeither},
  };
  for (const auto& [key, kind] : cases) {
    switch (kind) {
      case kGiven:
        EXPECT_TRUE(g.is_given(key)) << key;
        break;
      case kSurname:
        EXPECT_TRUE(g.is_surname(key)) << key;
        break;
      case kNeither:
        EXPECT_FALSE(g.is_given(key) || g.is_surname(key)) << key;
        break;
    }
  }
}

// The name rules answer the accented Latin letters from their own table and decode two-byte
// characters inline; every answer must be Unicode's (ASCII has its own rules: "_" is no letter).
TEST(NameLetters, AgreeWithUnicode) {
  for (char32_t c = 0x80; c < 0x800; ++c) {
    EXPECT_EQ(names::is_word_char(c), unicode::is_word(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(names::is_letter(c), unicode::is_word(c) && !unicode::is_decimal_digit(c))
        << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(names::is_upper(c), unicode::is_uppercase(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(names::is_lower(c), unicode::is_lowercase(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(names::is_digit(c), unicode::is_decimal_digit(c))
        << std::hex << static_cast<unsigned>(c);
  }
  // Every lead byte with every second byte, and cut short at the end of the text.
  for (unsigned b0 = 0x80; b0 < 0x100; ++b0) {
    for (unsigned b1 = 0; b1 < 0x100; ++b1) {
      for (const std::string s : {std::string{char(b0), char(b1)}, std::string{char(b0)}}) {
        std::size_t len = 0, want_len = 0;
        EXPECT_EQ(names::char_at(s, 0, &len), unicode::decode(s, 0, &want_len)) << b0 << " " << b1;
        EXPECT_EQ(len, want_len) << b0 << " " << b1;
      }
    }
  }
}

// A page's small words are split one way for chunks of ASCII and another for the rest; both
// must agree on what a small word is and which chunks are no running text.
TEST(PageWords, SmallWordsOfRunningTextOnly) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"the law applies", "law", true},
      {"The Law applies", "law", false},
      {"(law), law; law.", "law", true},
      {"lawyer", "law", false},
      {"a law", "a", false},            // one letter is no word
      {"eBay and ebAY", "ebay", true},  // a capital inside: by its key
      {"joão paga", "joao", true},      // accents: by the key
      {"João paga", "joao", false},
      {"ação–law", "law", true},  // an ASCII word in a chunk with accents
      {"joao.silva@example.com", "silva", false},
      {"see www.silva.com", "silva", false},
      {"www-silva.com", "silva", true},  // no "www." in it
      {"docs/silva", "silva", false},
      {"first_silva", "silva", false},
      {"silva\tsilva", "silva", true},
      // A key of one of the page's own capitalised words is answered another way than any
      // other key: the same rules must hold for it.
      {"Law and law", "law", true},
      {"Law and lawyer", "law", false},
      {"João e joão", "joao", true},
      {"JOÃO e ação–joão", "joao", true},
      {"Silva joao.silva@example.com", "silva", false},
      {"Silva see www.silva.com", "silva", false},
      {"Silva first_silva", "silva", false},
      {"Ebay eBay", "ebay", true},
      {"Ab ab", "ab", true},
      // Small words are runs of letters: a word the name rules read whole is split at its
      // digits and inner marks, and a run inside a capitalised word counts too.
      {"Brien O'brien", "brien", true},
      {"Jones 2jones", "jones", true},
      {"Cruz Vera-cruz", "cruz", true},
      {"Law x-Law", "law", false},
      {"Ana 3Ana", "ana", false},
      {"Cruz joão-cruz@example.com", "cruz", false},
  };
  for (const auto& [text, key, small] : cases) {
    EXPECT_EQ(names::PageWords(text).written_small(key), small) << text << " / " << key;
    // Once a key outside the page's words has had every small word gathered, the same answer.
    const names::PageWords after_other(text);
    EXPECT_FALSE(after_other.written_small("zzzz"));
    EXPECT_EQ(after_other.written_small(key), small) << text << " / " << key;
  }
}

TEST(NameScanner, NamesWhereverTheyStand) {
  struct Case {
    const char* text;
    Found want;
  };
  const Case cases[] = {
      // Given name and surname in running text, with a middle initial, with particles.
      {"Notices go to Laura M. Bennett at the office.", {{"Laura M. Bennett", kFull}}},
      {"paid to Maria da Costa Pereira by wire", {{"Maria da Costa Pereira", kFull}}},
      {"signed by Chloe van der Meer and others", {{"Chloe van der Meer", kFull}}},
      {"shares held by Brian Allen-Nguyen alone", {{"Brian Allen-Nguyen", kFull}}},
      // Capitals in a signature block.
      {"______________________\nANA PAULA DOS REIS\nCPF", {{"ANA PAULA DOS REIS", kFull}}},
      {"______________________\nCONCEIÇÃO DE SOUZA ALMEIDA\n",
       {{"CONCEIÇÃO DE SOUZA ALMEIDA", kFull}}},
      {"______________________\nZELINDRA DE SOUZA ALMEIDA\n",
       {{"ZELINDRA DE SOUZA ALMEIDA", kWeak}}},
      // Brazilian given names beyond the shorter lists.
      {"Nome: ______\nassinado Rogério Valadares em Recife", {{"Rogério Valadares", kWeak}}},
      // ... before the role a signature gives, and with a particle inside running text.
      {"By: ______\nVINCENT DE GROOT, Managing Director\n", {{"VINCENT DE GROOT", kWeak}}},
      {"By: ______\nTHOMAS DELACROIX, Diretor\n", {{"THOMAS DELACROIX", kWeak}}},
      {"in the action captioned IMOGEN VAN BUREN v. Larkspur, Case No.",
       {{"IMOGEN VAN BUREN", kWeak}}},
      // "Marco" is the name; only "Março" is the month.
      {"paid to Douglas De Marco by wire", {{"Douglas De Marco", kFull}}},
      {"De Marco shall pay.", {{"De Marco", kWeak}}},
      {"______\nMARCO AURÉLIO DA SILVA\n", {{"MARCO AURÉLIO DA SILVA", kFull}}},
      // A possessive is no part of the name; an apostrophe inside one is.
      {"of Dr. Abernathy's report", {{"Abernathy", kFull}}},
      {"Laura O'Donnell’s claim and JOHN SMITH'S reply",
       {{"Laura O'Donnell", kFull}, {"JOHN SMITH", kFull}}},
      // Titles: what follows is a name even when the gazetteer does not know it.
      {"Mr. Smith agrees.", {{"Smith", kFull}}},
      {"Ms. Laura M. Bennett agrees.", {{"Laura M. Bennett", kFull}}},
      {"entregues pela Sra. Cavalcanti hoje", {{"Cavalcanti", kFull}}},
      {"Dr. Hiroshi Tanaka will testify", {{"Hiroshi Tanaka", kFull}}},
      // A title's dot ends no sentence, and a name after a title is no heading or label.
      {"an admission of liability by Mr. Ferraro.\n", {{"Ferraro", kFull}}},
      {"assistido por seu advogado, Dr. Tomás Wellington Vasconcelos.",
       {{"Tomás Wellington Vasconcelos", kFull}}},
      {"Dear Dr. Okafor:\nThis firm represents", {{"Okafor", kFull}}},
      {"Exmo. Senhor Rezende,\n\nNa qualidade", {{"Rezende", kFull}}},
      // Role cues.
      {"represented by Olumide Adeyemi, its President", {{"Olumide Adeyemi", kFull}}},
      {"representada por Iara Tavares, CPF", {{"Iara Tavares", kFull}}},
      {"Tenant: Kwame Okonkwo\nLandlord: Sven Ivarsson",
       {{"Kwame Okonkwo", kFull}, {"Sven Ivarsson", kFull}}},
      {"Locatário: Heitor Bezerra", {{"Heitor Bezerra", kFull}}},
      {"Attn: Ngozi Achebe\n104 Park Parkway", {{"Ngozi Achebe", kFull}}},
      {"Nome completo: Rogério Bragança\nData", {{"Rogério Bragança", kFull}}},
      // A cue after accented words and dashes is read as in plain ASCII.
      {"Ação nº 12 — Attn: Ngozi Achebe", {{"Ngozi Achebe", kFull}}},
      {"Contato de emergência: Ngozi Achebe", {{"Ngozi Achebe", kFull}}},
      {"SEGUNDA OUTORGANTE: Hélder Valadares, solteira", {{"Hélder Valadares", kFull}}},
      {"Full Legal Name: Tamara Ferraro\n", {{"Tamara Ferraro", kFull}}},
      {"A/C Gilberto Barros Garcia\nRua", {{"Gilberto Barros Garcia", kFull}}},
      // One known name beside a word shaped like a name: less sure.
      {"shall pay Thomas Delacroix the sum", {{"Thomas Delacroix", kWeak}}},
      {"examined Olumide Hill on", {{"Olumide Hill", kWeak}}},
      // Portuguese "a" before a known given name is a preposition, not an article.
      {"enviadas a Maria do Bezerra, no endereço", {{"Maria do Bezerra", kWeak}}},
      // Two names joined by "e" are two names.
      {"entre João Silva e Maria Costa", {{"João Silva", kFull}, {"Maria Costa", kFull}}},
      // ... but "e" also joins one person's surnames.
      {"o sócio Sara Simões e Xavier, com poderes", {{"Sara Simões e Xavier", kFull}}},
      {"______\nSARA SIMÕES E XAVIER\n", {{"SARA SIMÕES E XAVIER", kFull}}},
      // A table flattened to text: its cells are two names, not one.
      {"Elliot C. Sorensen                Laura M. Bennett\n",
       {{"Elliot C. Sorensen", kFull}, {"Laura M. Bennett", kFull}}},
      {"Laura Bennett\tJohn Smith\n", {{"Laura Bennett", kFull}, {"John Smith", kFull}}},
      {"paid to Maria da Costa e Silva by wire", {{"Maria da Costa e Silva", kFull}}},
      // An e-mail address writes names in small letters; that makes them no ordinary words.
      {"write to maria.silva@x.org. Maria Silva replies.", {{"Maria Silva", kFull}}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

TEST(NameScanner, PhrasesThatAreNoNames) {
  const char* cases[] = {
      "as of the Effective Date,",
      "at the Principal Office of the Company",
      "Its Registered Agent is named below.",
      "The Manager shall decide.",
      "Force Majeure. Neither Party shall be liable.",
      "The Chief Executive Officer shall report.",
      "adiante designada por \"Primeira Outorgante\"; e o Segundo Outorgante",
      "Fica eleito o foro da Comarca de São Paulo.",
      "prestados em São Paulo, Rio de Janeiro, Belo Horizonte ou Porto Alegre",
      "reuniões no Porto ou em Santa Maria da Feira",
      "Governing Law. This Agreement is governed by Delaware law.",
      "Key Personnel. The Provider shall staff it.",
      "within the Grace Period for any payment",
      "terms such as \"Grace Period\" apply",
      "MUTUAL NON-DISCLOSURE AGREEMENT\n",
      "Each Party represents",
      // "Rose" is a given name, but this page writes it in small letters.
      "Rose Garden tickets are sold; every rose is red.",
      // A label names a role.
      "Full Name: \n",
      "The Wilson Memorial Fund is no party.",
      "Civil Action No. 12",
      "Dear Sir or Madam:",
      "Title: Chief Executive Officer\n",
      // Capitals within a line without a particle are a heading's too.
      "as set out in THOMAS DELACROIX HOLDINGS PLAN below",
      "GOVERNING LAW, Section 12 applies",
      "Lisboa, 7 de Março de 2021, às 10h",
  };
  for (const char* text : cases) EXPECT_EQ(scan(text), Found{}) << text;
}

TEST(NameScanner, SurnameAloneOnceTheFullNameIsFound) {
  struct Case {
    const char* why;
    const char* text;
    std::vector<std::string> known;
    Found want;
  };
  const Case cases[] = {
      {"full name found here",
       "John Smith signs. Smith shall pay.",
       {},
       {{"John Smith", kFull}, {"Smith", kAlone}}},
      {"with its particle",
       "Chloe van Dijk signs; van Dijk shall pay.",
       {},
       {{"Chloe van Dijk", kWeak}, {"van Dijk", kAlone}}},
      {"full name from an earlier layer", "Smith shall pay.", {"John Smith"}, {{"Smith", kAlone}}},
      {"no full name: a surname alone is nobody", "Smith shall pay.", {}, {}},
      {"a defined term is not the person",
       "John Smith signs the \"Smith\" form.",
       {},
       {{"John Smith", kFull}}},
      {"unless it is defined as the person",
       "Laura M. Bennett, residing here (\"Bennett\"), signs.",
       {},
       {{"Laura M. Bennett", kFull}, {"Bennett", kAlone}}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text, {}, c.known), c.want) << c.why;
}

// A name an earlier layer found may stop before "e" and the surname it joins; the rest is
// the same person's. After a claim that is no such name, or before another person, it is not.
TEST(NameScanner, ContinuesAnEarlierLayersNameAfterE) {
  const std::string text = "FIADOR Otávio de Matos e Valadares, portador";
  const std::size_t end = text.find(" e ");
  const ClaimedRange name{text.find("Otávio"), end};
  EXPECT_EQ(scan(text, {name}, {"Otávio de Matos"}), (Found{{"e Valadares", kFull}}));
  EXPECT_EQ(scan(text, {name}, {}), Found{});
  const std::string two = "Otávio de Matos e Maria Costa assinam";
  EXPECT_EQ(scan(two, {{0, two.find(" e ")}}, {"Otávio de Matos"}),
            (Found{{"Maria Costa", kFull}}));
  // A known surname right after the name is the rest of it; another capitalised word is not.
  const std::string cut = "BILL TO:\nVeronica Monica O'Donnell\nQUARRYSTONE";
  const std::size_t at = cut.find("Veronica");
  EXPECT_EQ(scan(cut, {{at, cut.find(" O'")}}, {"Veronica Monica"}), (Found{{"O'Donnell", kFull}}));
  const std::string day = "Laura Bennett Tuesday called";
  EXPECT_EQ(scan(day, {{0, 13}}, {"Laura Bennett"}), Found{});
}

TEST(NameScanner, NeverReportsAClaimedRange) {
  const std::string text = "paid to Laura Bennett today";
  EXPECT_EQ(scan(text, {{8, 13}}), Found{});  // "Laura" claimed: "Bennett" alone is no name
  EXPECT_EQ(scan(text, {{0, 7}}), (Found{{"Laura Bennett", kFull}}));
  EXPECT_EQ(scan(text, {{21, 27}}), (Found{{"Laura Bennett", kFull}}));
  // An empty claim holds the position inside a word, not one at its edge.
  EXPECT_EQ(scan(text, {{10, 10}}), Found{});
  EXPECT_EQ(scan(text, {{8, 8}, {21, 21}}), (Found{{"Laura Bennett", kFull}}));
  // Claims that touch or overlap, in any order, hold their union.
  EXPECT_EQ(scan(text, {{14, 18}, {0, 5}, {3, 8}}), Found{});
  EXPECT_EQ(scan(text, {{0, 5}, {3, 7}}), (Found{{"Laura Bennett", kFull}}));
}

// Read across a line break, the page's words join anew where a break parts them: the wrapped
// reading reuses the plain reading's words, as the pipeline runs them, and joins them again.
TEST(NameScanner, WrappedReadingJoinsAtTheBreaksOnly) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"with a copy to Attention: Renée\nScott, at the office", {"Renée\nScott"}},
      {"paid to Laura\nBennett today", {"Laura\nBennett"}},
      {"paid to Laura \nBennett today", {"Laura \nBennett"}},
      {"paid to Laura\n   Bennett today", {}},  // a break and three spaces: two cells
      {"paid to Laura\tBen\nBennett today", {"Ben\nBennett"}},  // a tab parts Laura
      {"Laura Bennett\nsigned today", {}},                      // the line holds it whole
      {"Represented by Ana Sousa e\nSilva, the Tenant\nsigned", {}},
  };
  const NameScanner& scanner = NameScanner::shared();
  for (const auto& [text, want] : cases) {
    const std::string_view page = text;
    const names::PageWords words(page);
    std::vector<ClaimedRange> claimed;
    for (const PiiEntity& e : scanner.scan(page, 0, {}, {}, words)) {
      claimed.emplace_back(e.start_offset, e.end_offset);
    }
    const SoftBreaks breaks(page);
    std::vector<std::string> found;
    for (const PiiEntity& e : scanner.scan_wrapped(breaks, page, 0, claimed, {}, words)) {
      EXPECT_EQ(page.substr(e.start_offset, e.end_offset - e.start_offset), e.original_text);
      found.push_back(e.original_text);
    }
    EXPECT_EQ(found, want) << text;
    // The same as reading the joined page from scratch.
    std::vector<std::string> fresh;
    for (const PiiEntity& e :
         scanner.scan(breaks.joined, 0, claimed, {}, names::PageWords(breaks.joined))) {
      if (breaks.crossed(e.start_offset, e.end_offset)) {
        fresh.push_back(std::string(page.substr(e.start_offset, e.end_offset - e.start_offset)));
      }
    }
    EXPECT_EQ(found, fresh) << text;
  }
}

}  // namespace
}  // namespace veldra::pipeline
