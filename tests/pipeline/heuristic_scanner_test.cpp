#include "pipeline/heuristic_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace veldra::pipeline {
namespace {

using Found = std::vector<std::tuple<std::string, std::string, double>>;  // category, text, conf

Found scan(std::string_view text, const std::vector<ClaimedRange>& claimed = {}) {
  Found out;
  for (const PiiEntity& e : HeuristicScanner().scan(text, 0, claimed)) {
    EXPECT_EQ(e.detection_layer, "heuristic");
    EXPECT_EQ(text.substr(e.start_offset, e.end_offset - e.start_offset), e.original_text);
    out.emplace_back(to_string(e.category), e.original_text, e.confidence);
  }
  return out;
}

TEST(HeuristicScanner, Samples) {
  struct Case {
    std::string text;
    Found want;
  };
  const Case cases[] = {
      {"Acme Holdings LLC", {{"CompanyName", "Acme Holdings LLC", 0.9}}},
      {"John Smith, Manager", {{"PersonName", "John Smith", 0.92}}},
      {"Maria da Silva – 25%", {{"PersonName", "Maria da Silva", 0.9}}},
      {"Acme Holdings LLC – 50%", {{"CompanyName", "Acme Holdings LLC", 0.9}}},
      {"Acme Holdings – 50%", {{"PersonName", "Acme Holdings", 0.9}}},
      // Any dash and any white space before it end the owner of a share.
      {"Maria da Silva\u00A0\u2003— 25%", {{"PersonName", "Maria da Silva", 0.9}}},
      {"Ana Reis-5%", {{"PersonName", "Ana Reis", 0.9}}},
      {"representada por seu sócio João Pereira", {{"PersonName", "João Pereira", 0.92}}},
      {"Rua Augusta, 1500", {{"Address", "Rua Augusta, 1500", 0.88}}},
      // What precedes a street or a name inside the match stays out of the finding.
      {"com sede na  Rua Augusta, 100, centro", {{"Address", "Rua Augusta, 100, centro", 0.88}}},
      {"sede naRua Augusta, 100", {{"Address", "Rua Augusta, 100", 0.88}}},
      {"entregue à Rua Augusta, 100", {{"Address", "Rua Augusta, 100", 0.88}}},
      {"firmado pela Ana Reis, Manager of it", {{"PersonName", "Ana Reis", 0.92}}},
      {"representada pela sua diretora Ângela Reis", {{"PersonName", "Ângela Reis", 0.92}}},
      {"Limited Liability Company Agreement", {}},
      {"Name: John Smith", {{"PersonName", "John Smith", 0.75}}},
      {"Witness Whereof", {}},
      {"Witness Whereof, signed by the parties", {}},
      {"De Souza, Director", {}},
      {"José Silva", {{"PersonName", "José Silva", 0.75}}},
      // Company passes that the set tests reject.
      {"Restated Agreement LLC", {}},
      {"sold to Amended Holdings LLC", {}},
      {"Liability Partners Inc", {}},
      {"sold to ACME AMENDED HOLDINGS LLC", {}},
      {"owned by Grupo Acme Agreement\u00A0LTDA", {}},
      // Pass 3: a company after a preposition, across a line-free page.
      {"shares held by Alpha Beta Corporation", {{"CompanyName", "Alpha Beta Corporation", 0.9}}},
      {"owned by Grupo Silva e Filhos LTDA", {{"CompanyName", "Grupo Silva e Filhos LTDA", 0.9}}},
      {"owned by\u00A0 Grupo Silva\u00A0LTDA", {{"CompanyName", "Grupo Silva\u00A0LTDA", 0.88}}},
      // Pass 8 sends words from the company lists to the company test.
      {"Northwind Global Services", {{"CompanyName", "Northwind Global Services", 0.8}}},
      // A kind of entity is no company.
      {"OF\nA Delaware Limited Liability Company\n", {}},
      {"Acme Limited agrees", {{"CompanyName", "Acme Limited", 0.9}}},
      // A title written out opens the line but is no part of the name.
      {"Exmo. Senhor Coelho,\n", {}},
      {"Senhora Ana Paula Reis, residente", {{"PersonName", "Ana Paula Reis", 0.75}}},
      // A line break inside a candidate stops it.
      {"John\nSmith, Manager", {}},
      // Only the first run of capitalised words on each line, one per line.
      {"Alice Walker met Bob Stone\nCarol Jones",
       {{"PersonName", "Alice Walker", 0.75}, {"PersonName", "Carol Jones", 0.75}}},
      {"\n\nAlice Walker\n\n", {{"PersonName", "Alice Walker", 0.75}}},
      // A stray byte before a line's run hides it, one after it does not; the encoded
      // surrogate, which is not well-formed either, is crossed like any character.
      {"\xFF Alice Walker\nCarol Jones", {{"PersonName", "Carol Jones", 0.75}}},
      {"Alice Walker \xFF\n\xED\xA0\x80 Carol Jones",
       {{"PersonName", "Alice Walker", 0.75}, {"PersonName", "Carol Jones", 0.75}}},
      // Stop words need a context keyword within 80 bytes.
      {"Between Alice Walker and the undersigned", {{"PersonName", "Between Alice Walker", 0.75}}},
      {"Between Alice Walker and others", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

TEST(HeuristicScanner, LineStartPhrasesNeedAKnownNameAndNoTermShape) {
  struct Case {
    std::string text;
    Found want;
  };
  const Case cases[] = {
      // No word is a known given name or surname.
      {"Código Civil", {}},
      {"Primeira Outorgante", {}},
      {"Chief Executive Officer", {}},
      // Known words that are contract words or that the page writes in small letters.
      {"Statement of Work No. 5", {}},
      {"Rose Garden, where each rose in the garden is red", {}},
      // Places, defined terms, headings and labels.
      {"São Paulo, 7 de março de 2021", {}},
      {"Fica eleito o foro da Comarca de São Paulo", {}},
      {"\"Laura Bennett\" means the trust", {}},
      {"the Laura Bennett Trust and the undersigned", {}},
      {"Grace Murray. The parties agree.", {}},
      {"Laura Bennett: see below", {}},
      // A known name, in no such shape, stays a name.
      {"Laura Bennett agrees", {{"PersonName", "Laura Bennett", 0.75}}},
      {"Em São Paulo, Maria Costa assina", {}},  // the line's first run is the place
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

TEST(HeuristicScanner, NamesEndWhereTheirLastWordEnds) {
  struct Case {
    std::string text;
    Found want;
  };
  const Case cases[] = {
      // "do" of "dos" and names the expressions cannot spell are completed (the role and the
      // share passes cannot spell them at all, so the line-start pass finds them).
      {"representada por seu sócio Luciana Gonçalves dos Soares, CPF",
       {{"PersonName", "Luciana Gonçalves dos Soares", 0.92}}},
      {"Brian Allen-Nguyen, Manager", {{"PersonName", "Brian Allen-Nguyen", 0.75}}},
      {"Amanda McAllister, President", {{"PersonName", "Amanda McAllister", 0.75}}},
      {"Charles Miller-Young – 10%", {{"PersonName", "Charles Miller-Young", 0.75}}},
      // A name never ends on a particle.
      {"Maria Silva de acordo", {{"PersonName", "Maria Silva", 0.75}}},
      // Nor spans the gap between two cells of a table, nor starts inside a word.
      {"Elliot C. Sorensen                                  Rebecca Kathleen Delgado\n", {}},
      {"Heather O. DuBois  Gwendolyn Abernathy\n", {}},
      // A role after a representation clause is no name.
      {"neste ato representada por sua Diretora Presidente, CPF", {}},
      {"Tenant: Kwame Okonkwo  Smith\n", {{"PersonName", "Kwame Okonkwo  Smith", 0.75}}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

TEST(HeuristicScanner, ContextWindowIsEightyBytesClippedToCharacters) {
  // "Between Alice Walker" holds a stop word, so it needs a keyword near it.
  const std::string candidate = "Between Alice Walker";
  struct Case {
    const char* why;
    std::string before, after;
    bool found;
  };
  const std::string x74(74, 'x'), x75(75, 'x'), x78(78, 'x');  // fillers
  const Case cases[] = {
      {"keyword ends exactly 80 bytes after", " ", " " + std::string(74, 'x') + "Name:", true},
      {"keyword one byte too far after", " ", " " + std::string(75, 'x') + "Name:", false},
      {"keyword starts exactly 80 bytes before", "Name:" + x74 + " ", " ", true},
      {"keyword one byte too far before", "Name:" + x75 + " ", " ", false},
      // The window's far edge falls inside "é": it moves inward past the character, and
      // the keyword right after it is still inside.
      {"edge inside a character before", "xé" + std::string("party") + std::string(73, 'x') + " ",
       " ", true},
      {"edge inside a character after", " ", " " + std::string(73, 'x') + "Name:é", true},
      {"accents right at the edges", "ãé" + std::string(78, 'y') + " ", " " + x78 + "ç", false},
  };
  for (const Case& c : cases) {
    const std::string text = c.before + candidate + c.after;
    Found got = scan(text);
    EXPECT_EQ(!got.empty(), c.found) << c.why;
  }
}

TEST(HeuristicScanner, StopPhrases) {
  HeuristicScanner s;
  struct Case {
    const char* candidate;
    bool stop;
  };
  const Case cases[] = {
      {"Oak Street", true},   // listed whole
      {"   ", true},          // no words
      {"The Company", true},  // only stop words
      {"Closing Consideration Payment", true},
      {"Our Limited Liability Deal", true},  // blocked phrase inside, any case
      {"Prestação De Serviços Gerais", true},
      {"Estado De São Paulo", true},
      {"John Smith", false},
      {"Oak Streets", false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.is_stop_phrase(c.candidate), c.stop) << c.candidate;
}

TEST(HeuristicScanner, NeverReportsAClaimedRange) {
  const std::string text = "John Smith, Manager";
  // A claim over part of the name drops the candidate whole, and the scan keeps the caller's
  // list unchanged.
  const std::vector<ClaimedRange> claimed = {{5, 7}};
  EXPECT_EQ(scan(text, claimed), Found{});
  EXPECT_EQ(claimed, (std::vector<ClaimedRange>{{5, 7}}));
  // Claims just outside the candidate do not matter.
  EXPECT_EQ(scan(text, {{10, 19}}).size(), 1u);
}

TEST(HeuristicScanner, PassesClaimForLaterPasses) {
  // Pass 1 takes the company; pass 5 would otherwise report its name as a person.
  const std::string text = "Acme Holdings LLC – 50% and Maria da Silva – 25%";
  Found got = scan(text);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], Found::value_type("CompanyName", "Acme Holdings LLC", 0.9));
  EXPECT_EQ(got[1], Found::value_type("PersonName", "Maria da Silva", 0.9));
}

}  // namespace
}  // namespace veldra::pipeline
