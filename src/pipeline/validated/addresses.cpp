// Whole postal addresses, reported as one finding: US street lines with their unit and
// "City, ST 12345(-6789)", Brazilian and Portuguese street lines with number, complement,
// district, city, state and CEP or postcode. A street line alone is reported when no
// city line follows it, and a CEP after its label when no street line comes before it.
#include <string>

#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

const std::string kUp = "[" + std::string(parts::kUpper) + "]";
const std::string kLow = "[" + std::string(parts::kLower) + "]";

std::string us_street() {
  const std::string type =
      R"re((?:Street|St\.|Avenue|Ave\.|Road|Rd\.|Boulevard|Blvd\.|Drive|Dr\.|Lane|Ln\.|Way|Court|Ct\.|Place|Pl\.|Parkway|Pkwy\.|Highway|Hwy\.|Terrace|Circle|Square|Trail|Plaza|Alley|Row|STREET|AVENUE|ROAD|BOULEVARD|DRIVE|LANE))re";
  // "Suite 400", "# 12", and floors by their ordinal ("25th Floor").
  const std::string unit =
      R"re((?:,?[ ](?:Suite|Ste\.?|Apt\.?|Apartment|Unit|Floor|Fl\.|Room|Rm\.|Bldg\.?|Building|SUITE|APT\.?|UNIT)[ ]?#?[A-Z0-9\-]{1,6}|[ ]#[ ]?[A-Z0-9\-]{1,6}|,?[ ]\d{1,3}(?:st|nd|rd|th)[ ](?:Floor|Fl\.|FLOOR)))re";
  // A street is named by words or by its ordinal ("West 57th Street").
  const std::string street_word = R"re((?:[A-Z][A-Za-z'\-]+\.?|\d{1,3}(?:st|nd|rd|th)))re";
  return R"re((?:\d{1,6}[A-Z]?[ ](?:(?:[NSEW]\.?|North|South|East|West)[ ])?(?:)re" + street_word +
         R"re([ ]){1,3})re" + type + unit + "?" + R"re(|P\.?[ ]?O\.?[ ]Box[ ]\d{1,6}))re";
}

std::string us_city_line() {
  const std::string states =
      "(?:AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|"
      "NV|NH|NJ|NM|NY|NC|ND|OH|OK|OR|PA|PR|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY)";
  // After a comma, or on the next line as letterheads and envelopes write it.
  return R"re((?:,[ ]|)re"
         "[ ]?\n"
         R"re()(?:[A-Z][A-Za-z'\-]*\.?[ ]){0,3}[A-Z][A-Za-z'\-]+,?[ ])re" +
         states + R"re([ ]\d{5}(?:-\d{4})?)re";
}

// "Rua Augusta, nº 1.500": the street type, its name up to the comma, the house number.
// "R." for "Rua" is also a middle initial ("David R. Campbell, 3278 ..."): only a whole
// address, ending in its CEP or postcode, may start with it.
std::string iberian_street(bool with_initial) {
  const std::string type =
      std::string(with_initial ? "(?:R\\.|" : "(?:") +
      R"re((?:Rua|RUA|Avenida|AVENIDA|Av\.|Avda\.|Travessa|Tv\.|Trav\.|Alameda|Al\.|Praça|Pç\.|Rodovia|Rod\.|Estrada|Estr\.|Largo|Praceta|Beco|Calçada|Viela|Quadra|Setor))re" +
      ")";
  return type +
         R"re([ ][^,)re"
         "\n"
         R"re(;()]{1,60}?(?:,[ ]?(?:[Nn]\.?[ ]?[º°o]\.?[ ]?|[Nn]úmero[ ]|[Nn][º°][ ]?)?|[ ](?:[Nn]\.?[ ]?[º°]\.?[ ]?|[Nn]úmero[ ]))(?:\d{1,3}(?:\.\d{3})+|\d{1,6}[A-Za-z]?|[Ss]/[Nn]|[Kk]m[ ]\d{1,4}(?:,\d)?))re";
}

// Between the street line and the end of the address: complement, district, city, each up
// to the next comma or dash.
const std::string kPart = R"re((?:[ ]?[,;][ ]?|[ ][–\-][ ]|)re"
                          "[ ]?\n"
                          R"re()[^,)re"
                          "\n"
                          R"re(;()–]{1,40}?)re";

std::string brazil_end() {
  const std::string ufs =
      "(?:AC|AL|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PA|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SC|SP|SE|TO)";
  // ", São Paulo – SP, CEP 01305-100", "São Paulo/SP", "– CEP 01305100", ", 1100-048 Lisboa".
  // "CEP nº 01305-100" too.
  const std::string cep = R"re((?:CEP(?:[ ]?[Nn][º°.]+)?:?[ ]?\d{5}-?\d{3}|\d{5}-\d{3}))re";
  return R"re((?:(?:[ ]?[,;][ ]?|[ ][–\-][ ]|)re"
         "[ ]?\n"
         R"re()(?:)re" +
         cep + R"re()|(?:[ ]?,[ ]?|[ ]?/[ ]?|[ ][–\-][ ])(?:)re" + ufs +
         R"re()(?:(?:[ ]?[,;][ ]?|[ ][–\-][ ])(?:)re" + cep + R"re())?))re";
}

std::string portugal_end() {
  return R"re((?:[ ]?,[ ]?|[ ]|)re"
         "[ ]?\n"
         R"re()\d{4}-\d{3}[ ])re" +
         kUp + kLow + R"re(+(?:[ ](?:(?:de|da|do|dos|das)[ ])?)re" + kUp + kLow + "+){0,3}";
}

// A CEP found after its label alone is reported without the label.
std::optional<Span> address_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  if (!v.starts_with("CEP")) return c.value;
  const std::size_t digits = v.find_first_of("0123456789");
  return Span{c.value.start + digits, c.value.end};
}

}  // namespace

std::vector<Rule> address_rules() {
  // One expression, alternatives in order of preference at the same start: a whole address,
  // a street line alone, and a CEP after its label ("CEP 01305100", "CEP de residência
  // 01305-100") where no street line comes before it.
  return {
      {PiiCategory::Address,
       us_street() + us_city_line() + "|" + iberian_street(true) + "(?:" + kPart +
           "){0,6}?(?:" + brazil_end() + "|" + portugal_end() + ")|" + us_street() + "|" +
           iberian_street(false) + "|" + R"re(CEP[^\d)re" + "\n" + R"re(]{0,24}?\d{5}-?\d{3})re",
       address_check, 0.9},
  };
}

}  // namespace veldra::pipeline::validated
