// A search skips text where no match of its pattern can lie. These cases hold every fixed
// pattern of the rule layers to the matches, groups included, of a search that hands RE2 the
// whole rest of the text, on texts built to sit at the edges of what the skipping assumes:
// matches as short as the pattern allows and hemmed in by the characters no match holds, matches
// that start as far before their trigger as the pattern allows, context shared by neighbours,
// stretches longer than a search window, non-ASCII digits and spaces, line starts and the
// text's own edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/heuristic_scanner.h"
#include "pipeline/patterns/patterns.h"
#include "pipeline/unicode_regex.h"
#include "pipeline/validated/validated_scanner.h"

namespace veldra::pipeline {
namespace {

std::vector<std::string_view> fixed_patterns() {
  std::vector<std::string_view> all;
  for (auto pack : {patterns::global_patterns(), patterns::us_patterns(), patterns::eu_patterns(),
                    patterns::br_patterns(), patterns::de_patterns()}) {
    for (const PatternDef& row : pack) all.push_back(row.source);
  }
  for (std::string_view e : HeuristicScanner::expressions()) all.push_back(e);
  for (const auto& rule : ValidatedScanner::shared().rules()) all.push_back(rule.pattern);
  return all;
}

// Every match as the spans of all its groups ("-" for a group that took no part).
std::string spans(const UnicodeRegex& re, std::string_view text, bool groups) {
  std::string out;
  auto visit = [&](const UnicodeRegex::Match& m) {
    for (int g = 0; g <= (groups ? re.group_count() : 0); ++g) {
      if (!m.matched(g)) {
        out += "- ";
        continue;
      }
      const Span s = m.span(g);
      out += std::to_string(s.start) + ":" + std::to_string(s.end) + " ";
    }
    out += "| ";
  };
  if (groups) {
    re.for_each_match(text, visit);
  } else {
    re.for_each_whole_match(text, visit);
  }
  return out;
}

std::vector<std::string> edge_texts() {
  std::vector<std::string> texts = {
      "123-45-6789",
      "x 123-45-6789 x123-45-6789 123-45-6789x 123-45-6789,987-65-4321 12-3456789",
      "4111111111111111 5500000000000004 340000000000009 41111111111111111",
      "DE89370400440532013000 BR9700360305000010009795493P1 GB29NWBK60161331926819.",
      "IBAN: PT50 0002 0123 1234 5678 9015 4, NIB 0002 0123 12345678901 54",
      "10.0.0.1 256.1.1.1 1.2.3 192.168.000.001.",
      "http://a.b/c?d=e, https://www.example.com/path_(x). www.veldra.test/a",
      "fe80::1 ::1 2001:db8::ff00:42:8329",
      "$1,234.56 $ 5 R$ 1.500,00 R$1.500,00 USD 1,000 EUR1.000,00 R . R, US$ 20 € 3,50 2.375,50 €",
      "March 7, 2021 Mar. 7, 2021 7th of March 2021 7 de março de 2021 May 1st,2024 June 30 2020",
      "05/12/2024 1-2-24 2023-06-30 09:15:42 30.06.2023 31/12/99",
      "+1 415 555 0192 (312) 555-0147 312.555.0147 1-800-555-0199 +55 11 98765-4321 "
      "(11) 98765-4321 +351 912 345 678 21 234 5678 +44 20 7946 0958",
      "123.456.789-09 12.345.678/0001-95 12.ABC.345/01DE-35 01305-100 01305100",
      "12 345 67890 12345 67890 1234567890 DE123456789 AB12345678901",
      "CPF 123.456.789-09, CNPJ/MF sob o nº 12.345.678/0001-95, RG 12.345.678-9, CNH 12345678900",
      "NIF 123456789, NIPC 501234567, Cartão de Cidadão 12345678 9 ZZ1, NISS 12345678901",
      "ITIN 912-70-1234, MBI 1EG4-TE5-MK73, Driver's License No. D1234567, DL# 12345, "
      "Passport No. 123456789",
      "Case No. 3:21-cv-01977-ABC, CV-2019-004512, 0001234-56.2021.8.26.0100, Processo nº 123/2020",
      "MRN 12345678, Medical Record No. A-99, Prontuário 4455, Client ID C-1001, Nº do cliente 77",
      "ABC-1234 ABC1D23 AA-00-AA plate 7XYZ123 License Plate: 8ABC234",
      "routing 021000021 ABA: 011000015 account 12345678 acct. 987654 agência 1234-5 conta "
      "corrente 12345-6 C/C 999-1",
      "twelve thousand five hundred dollars trinta e dois mil reais",
      "1600 Pennsylvania Ave. NW, Suite 200, Washington, DC 20500-0001 Austin, TX",
      "Rua Augusta, 112, apto. 45, Consolação, São Paulo – SP, CEP 01305-100; Av. Paulista, nº "
      "1000",
      "Avenida da Liberdade, 1250-140 Lisboa; na Rua das Flores, 25/3",
      "Acme Holdings LLC, ARCO-ÍRIS LOGÍSTICA S.A., Banco S.A. e Beta Ltda. and Gamma Co. "
      "by Delta Inc. of Epsilon Corp. Zeta S/A Eta EIRELI Theta ME",
      "John Smith, Manager Maria da Silva – 45% Jane Roe - 12.5% Acme LLC – 30%",
      "representada por seu sócio João Pereira dos Santos, firmado pela diretora Ana Paula Reis",
      "John Smith\nMaria da Silva\n\nEffective Date\nLaura M. Bennett\nTenant: Ana\n",
      "Entre:\nCONTRATANTE: ANA PAULA DOS REIS\r\nAttn: Mr. Smith",
      "١٢٣-٤٥-٦٧٨٩ ١٢٣٤٥-٦٧٨ ４１１１１１１１１１１１１１１１ 12\u00a0345\u00a067890 12\u2009345 "
      "67890",
      "jane.doe@example.com a@b.co x.y+z@sub.example.org @example.com a@b",
  };
  // A stretch longer than a search window, with matches at both ends and in the middle.
  std::string long_stretch = "123-45-6789 ";
  for (int i = 0; i < 300; ++i) long_stretch += "Word ";
  long_stretch += "Acme Holdings LLC ";
  for (int i = 0; i < 300; ++i) long_stretch += std::to_string(i % 10);
  long_stretch += " 987-65-4321";
  texts.push_back(long_stretch);
  // Everything at once, joined by characters that are barriers for some patterns and not for
  // others, and with no separator at all.
  const std::vector<std::string> pieces = texts;
  for (const char* joint : {"", " ", "\n", ", ", "–", "\u00a0", ".", "-", "/"}) {
    std::string all;
    for (const std::string& p : pieces) all += p + joint;
    texts.push_back(all);
  }
  return texts;
}

TEST(SkipAhead, FindsWhatASearchOfTheWholeRestFinds) {
  const std::vector<std::string> texts = edge_texts();
  for (std::string_view pattern : fixed_patterns()) {
    auto skipping = UnicodeRegex::compile(pattern);
    auto whole = UnicodeRegex::compile(pattern, UnicodeRegex::Search::kWholeRest);
    ASSERT_TRUE(skipping.has_value() && whole.has_value()) << pattern;
    for (const std::string& text : texts) {
      for (bool groups : {true, false}) {
        ASSERT_EQ(spans(**skipping, text, groups), spans(**whole, text, groups))
            << pattern << "\non: " << text;
      }
    }
  }
}

}  // namespace
}  // namespace veldra::pipeline
