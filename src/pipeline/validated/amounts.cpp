// Amounts of money in figures with a currency before or after them ("US$ 1,000.00",
// "2.375,50 €", "R$ 1.000,00") and in words in English and Portuguese when a currency word
// ends them ("twelve thousand five hundred dollars", "trinta e dois mil reais").
#include <cctype>
#include <string>

#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

constexpr std::string_view kFigure = R"re((?:\d{1,3}(?:[.,]\d{3})+|\d+)(?:[.,]\d{1,2})?)re";

// A number word, capitalised or not, in English or Portuguese.
const std::string& number_word() {
  static const std::string w = [] {
    std::string out = "(?:";
    bool first = true;
    for (std::string_view word :
         {"one",        "two",        "three",      "four",       "five",         "six",
          "seven",      "eight",      "nine",       "ten",        "eleven",       "twelve",
          "thirteen",   "fourteen",   "fifteen",    "sixteen",    "seventeen",    "eighteen",
          "nineteen",   "twenty",     "thirty",     "forty",      "fifty",        "sixty",
          "seventy",    "eighty",     "ninety",     "hundred",    "thousand",     "million",
          "billion",    "um",         "uma",        "dois",       "duas",         "três",
          "quatro",     "cinco",      "seis",       "sete",       "oito",         "nove",
          "dez",        "onze",       "doze",       "treze",      "catorze",      "quatorze",
          "quinze",     "dezesseis",  "dezasseis",  "dezessete",  "dezassete",    "dezoito",
          "dezenove",   "dezanove",   "vinte",      "trinta",     "quarenta",     "cinquenta",
          "sessenta",   "setenta",    "oitenta",    "noventa",    "cem",          "cento",
          "duzentos",   "duzentas",   "trezentos",  "trezentas",  "quatrocentos", "quatrocentas",
          "quinhentos", "quinhentas", "seiscentos", "seiscentas", "setecentos",   "setecentas",
          "oitocentos", "oitocentas", "novecentos", "novecentas", "mil",          "milhão",
          "milhões",    "bilhão",     "bilhões",    "mil milhões"}) {
      out += first ? "" : "|";
      first = false;
      const char c = word[0];
      out += "[" + std::string(1, c) + std::string(1, static_cast<char>(c - 'a' + 'A')) + "]" +
             std::string(word.substr(1));
      // Sums are also written in capitals ("FIFTY THOUSAND DOLLARS").
      if (word.find_first_of("\x80\xFF") == std::string_view::npos) {
        std::string upper(word);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out += "|" + upper;
      }
    }
    return out + ")";
  }();
  return w;
}

}  // namespace

std::vector<Rule> amount_rules() {
  using C = PiiCategory;
  const std::string before = R"re((?:US\$|U\$S|R\$|C\$|A\$|\$|€|£|USD|EUR|BRL|GBP|CHF)\s?)re";
  const std::string after = R"re(\s?(?:€|EUR|USD|BRL|[Ee]uros?|[Rr]eais|[Dd]ólares|[Dd]ollars))re";
  const std::string joint = R"re((?:[\s\-]+|\s+and\s+|\s+e\s+|,\s+))re";
  const std::string currency_word =
      R"re(\s+(?:de\s+)?(?:(?:U\.S\.|US|United\s+States)\s+)?(?:[Dd]ollars|DOLLARS|[Ee]uros|EUROS|[Rr]eais|REAIS|[Dd]ólares|[Pp]ounds))re";
  // Figures after a currency, figures before one, words ending in one: one expression, as
  // none of them needs a check.
  return {
      {C::MonetaryAmount,
       before + std::string(kFigure) + "|" + std::string(kFigure) + after + "|" + number_word() +
           "(?:" + joint + number_word() + ")*" + currency_word,
       nullptr, 0.9},
  };
}

}  // namespace veldra::pipeline::validated
