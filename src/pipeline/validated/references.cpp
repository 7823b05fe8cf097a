// Court and case numbers (US federal dockets, state court numbers) and the identifiers that
// follow a case, claim, policy, record or client label.
#include <cctype>

#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

// After a label, a reference has a digit and four characters or more, and is neither a bare
// year nor a clause number ("2021", "4.2.1").
std::optional<Span> reference_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  const std::string d = digits_of(v);
  if (d.empty() || v.size() < 4) return std::nullopt;
  if (d.size() == v.size() && v.size() == 4) return std::nullopt;
  bool clause = true;
  int run = 0;
  for (char ch : v) {
    if (ch == '.') {
      run = 0;
    } else if (std::isdigit(static_cast<unsigned char>(ch)) && ++run <= 2) {
    } else {
      clause = false;
    }
  }
  if (clause) return std::nullopt;
  return c.value;
}

// A state court number carries a year: four digits from 1950 to 2099, or two digits in the
// compact "19STCV12345" form.
std::optional<Span> state_case_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  for (std::size_t i = 0; i + 4 <= v.size(); ++i) {
    const std::string_view y = v.substr(i, 4);
    if ((y.starts_with("19") || y.starts_with("20")) && digits_of(y).size() == 4 &&
        (i == 0 || v[i - 1] == '-') && (i + 4 == v.size() || v[i + 4] == '-')) {
      const int year = std::stoi(std::string(y));
      if (year >= 1950 && year <= 2099) return c.value;
    }
  }
  if (v.size() >= 9 && std::isdigit(static_cast<unsigned char>(v[0])) &&
      std::isdigit(static_cast<unsigned char>(v[1])) &&
      std::isupper(static_cast<unsigned char>(v[2]))) {
    return c.value;
  }
  return std::nullopt;
}

// Capitalised or all-capital forms of a label word: "Case", "CASE".
std::string word(std::string_view w) {
  std::string upper;
  for (char ch : w) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return "[" + std::string(1, w[0]) + std::string(1, static_cast<char>(std::tolower(w[0]))) + "]" +
         std::string(w.substr(1)) + "|" + upper;
}

// Letters, digits and single inner separators, so a sentence's final dot stays outside.
constexpr std::string_view kReference = R"re([A-Z0-9](?:[A-Z0-9]|[\-./:][A-Z0-9]){2,30})re";

}  // namespace

std::vector<Rule> reference_rules() {
  using C = PiiCategory;
  std::string cases;
  for (std::string_view w :
       {"Case", "Claim", "Matter", "Policy", "Docket", "File", "Reference", "Ticket", "Protocol",
        "Protocolo", "Processo", "Sinistro", "Apólice", "Reclamação", "Incident"}) {
    cases += (cases.empty() ? "" : "|") + word(w);
  }
  cases += R"re(|Ref\.|Proc\.)re";
  const std::string records =
      R"re(MRN|[Mm]edical\s+[Rr]ecord(?:\s+[Nn]umber)?|MEDICAL\s+RECORD|[Pp]atient\s+ID|PATIENT\s+ID|[Hh]ealth\s+[Rr]ecord|[Pp]rontuário|PRONTUÁRIO|[Pp]rocesso\s+[Cc]línico)re";
  const std::string clients =
      R"re([Cc]lient\s+(?:ID|[Nn]o\.?|[Nn]umber)|CLIENT\s+(?:ID|NO\.?)|[Cc]ustomer\s+(?:ID|[Nn]o\.?|[Nn]umber)|CUSTOMER\s+(?:ID|NO\.?)|[Mm]ember\s+ID|[Aa]ccount\s+ID|[Nn][º°]\s+d[oe]\s+[Cc]liente|[Nn]\.[º°]\s+d[eo]\s+[Cc]liente|[Nn]úmero\s+d[eo]\s+[Cc]liente|[Cc]ódigo\s+d[eo]\s+[Cc]liente|[Cc]liente\s+[Nn]\.?[º°]|CLIENTE\s+N\.?[º°]|[Mm]atrícula|MATRÍCULA)re";
  return {
      {C::CourtFileNumber, R"re(\d:\d{2}-[a-z]{2,4}-\d{3,6}(?:-[A-Z]{2,4}){0,3})re", nullptr, 0.95},
      {C::MedicalRecordNumber, parts::labelled(records, kReference), reference_check, 0.9},
      {C::ClientId, parts::labelled(clients, kReference), reference_check, 0.88},
      {C::CaseNumber, parts::labelled(cases, kReference), reference_check, 0.88},
      {C::CourtFileNumber,
       R"re([A-Z]{2,4}-\d{4}-\d{4,7}|\d{4}-[A-Z]{1,4}-\d{4,7}|\d{2}[A-Z]{2,4}\d{5,6})re",
       state_case_check, 0.85},
  };
}

}  // namespace veldra::pipeline::validated
