// Phone numbers: North American in every common form, Brazilian mobile and fixed lines,
// Portuguese, and other international numbers written with their country code.
#include "pipeline/validated/checks.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

// A price is no phone number: nothing that follows a currency sign.
bool after_currency(const Candidate& c) {
  std::size_t i = c.match.start;
  while (i > 0 && c.page[i - 1] == ' ') --i;
  const std::string_view before = c.page.substr(0, i);
  return before.ends_with("$") || before.ends_with("€") || before.ends_with("£") ||
         before.ends_with("USD") || before.ends_with("EUR") || before.ends_with("BRL");
}

// North American numbers: area code and exchange start with 2-9.
std::optional<Span> nanp_check(const Candidate& c) {
  if (after_currency(c)) return std::nullopt;
  std::string d = digits_of(c.value_text());
  if (d.size() > 10 && d[0] == '1') d.erase(0, 1);
  if (d.size() < 10 || d[0] < '2' || d[3] < '2') return std::nullopt;
  return c.value;
}

// Brazil: two-digit area code without a zero, local number starting 2-9.
std::optional<Span> brazil_check(const Candidate& c) {
  if (after_currency(c)) return std::nullopt;
  std::string d = digits_of(c.value_text());
  if (d.starts_with("55") && d.size() > 11) d.erase(0, 2);
  if (d.size() < 10 || d[0] == '0' || d[1] == '0' || d[2] < '2') return std::nullopt;
  return c.value;
}

// International: 8 to 15 digits in all (E.164).
std::optional<Span> international_check(const Candidate& c) {
  const std::size_t n = digits_of(c.value_text()).size();
  if (n < 8 || n > 15) return std::nullopt;
  return c.value;
}

std::optional<Span> not_a_price(const Candidate& c) {
  if (after_currency(c)) return std::nullopt;
  return c.value;
}

}  // namespace

std::vector<Rule> phone_rules() {
  using C = PiiCategory;
  return {
      {C::PhoneNumber,
       R"re((?:\+1[\s.\-]?|1[\s.\-])?(?:\(\d{3}\)[\s.\-]?|\d{3}[\s.\-])\d{3}[\s.\-]\d{4}(?:,?\s*(?:ext\.?|x|ramal)\s*\d{1,5})?)re",
       nanp_check, 0.9},
      // The mobile's leading 9 is often set apart: "(11) 9 8765-4321".
      {C::PhoneNumber, R"re((?:\+55\s?)?(?:\(\d{2}\)|\d{2})\s?(?:9\s?)?\d{4}[\s\-]\d{4})re",
       brazil_check, 0.9},
      // Brazilian toll-free lines: "0800 123 4567".
      {C::PhoneNumber, R"re(0800[\s\-]?\d{3}[\s\-]?\d{4})re", not_a_price, 0.88},
      {C::PhoneNumber,
       R"re((?:\+351\s?)?(?:9[1236]\d\s\d{3}\s\d{3}|2\d\s\d{3}\s\d{4}|2\d{2}\s\d{3}\s\d{3})|\+351\s?\d{9})re",
       not_a_price, 0.88},
      {C::PhoneNumber, R"re(\+[1-9]\d{0,2}(?:[\s.\-]?\(?\d{1,5}\)?){2,6})re", international_check,
       0.88},
  };
}

}  // namespace veldra::pipeline::validated
