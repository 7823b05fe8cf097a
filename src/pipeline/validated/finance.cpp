// Payment cards, IBANs, the Portuguese NIB, US routing and account numbers, and Brazilian
// branch and account numbers.
#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

// The IBAN ends where its country's length is reached; whatever the expression took beyond
// that belongs to the next word.
std::optional<Span> iban_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  const int length = iban_length(v.substr(0, 2));
  if (length == 0) return std::nullopt;
  int seen = 0;
  std::size_t end = 0;
  for (; end < v.size() && seen < length; ++end) {
    if (v[end] != ' ' && v[end] != '-') ++seen;
  }
  if (seen < length || !iban_valid(v.substr(0, end))) return std::nullopt;
  return Span{c.value.start, c.value.start + end};
}

// Account numbers have 5 to 17 digits.
std::optional<Span> account_check(const Candidate& c) {
  const std::size_t n = digits_of(c.value_text()).size();
  if (n < 5 || n > 17) return std::nullopt;
  return c.value;
}

}  // namespace

std::vector<Rule> finance_rules() {
  using C = PiiCategory;
  return {
      {C::IBAN, R"re([A-Z]{2}\d{2}(?:[ \-]?[A-Z0-9]{4}){2,7}(?:[ \-]?[A-Z0-9]{1,4})?)re",
       iban_check, 0.97},
      {C::BankAccount, R"re(\d{4}[ .]?\d{4}[ .]?\d{11}[ .]?\d{2})re", accept_if<nib_valid>, 0.95},
      {C::CreditCard, R"re(\d{4}(?:[ \-]\d{4}){3}|\d{4}[ \-]\d{6}[ \-]\d{4,5}|\d{13,19})re",
       accept_if<card_valid>, 0.97},
      {C::BankAccount,
       R"re((?:[Rr]outing|ABA|RTN|[Tt]ransit)[^\d)re"
       "\n"
       R"re(]{0,30}?(\d{9}|\d{4}-\d{4}-\d))re",
       accept_if<aba_valid>, 0.95},
      {C::BankAccount,
       parts::labelled(R"re([Aa]ccount|ACCOUNT|[Aa]cct\.?|A/C|IBAN/[Aa]ccount)re",
                       R"re(\d[\d\-]{3,20}\d)re"),
       account_check, 0.85},
      {C::BankAccount,
       parts::labelled(R"re([Aa]g[êe]ncia|AG[ÊE]NCIA|[Aa]g\.)re", R"re(\d{3,5}(?:-[\dXx])?)re"),
       nullptr, 0.85},
      {C::BankAccount,
       parts::labelled(
           R"re((?:[Cc]onta|CONTA)(?:\s+(?:[Cc]orrente|[Pp]oupança|[Bb]ancária|[Ss]alário))?|C/C)re",
           R"re(\d{3,12}-[\dXx]|\d{5,12})re"),
       nullptr, 0.85},
  };
}

}  // namespace veldra::pipeline::validated
