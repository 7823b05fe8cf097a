// United States identifiers: ITIN, Medicare beneficiary identifier, and the driver's licence
// and passport numbers that follow their label.
#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
std::vector<Rule> us_id_rules() {
  using C = PiiCategory;
  return {
      {C::TaxId, parts::labelled("ITIN", R"re(9\d{2}-?\d{2}-?\d{4})re"), accept_if<itin_valid>,
       0.95},
      {C::MedicalRecordNumber, R"re([1-9][A-Z][A-Z0-9]\d-?[A-Z][A-Z0-9]\d-?[A-Z]{2}\d{2})re",
       accept_if<mbi_valid>, 0.9},
      {C::DriversLicense,
       parts::labelled(
           R"re([Dd]river'?s?’?s?\s+[Ll]icen[cs]e|DRIVER'?S?\s+LICEN[CS]E|DL|D\.L\.|[Cc]arteira\s+de\s+[Mm]otorista)re",
           R"re([A-Z0-9]{1,13}(?:[\- ][A-Z0-9]{2,5}){0,3})re"),
       code_with_digit<5, 16>, 0.9},
      {C::PassportNumber,
       parts::labelled(R"re([Pp]assport|PASSPORT|[Pp]assaporte|PASSAPORTE)re",
                       R"re([A-Z]{0,2}\d{6,9})re"),
       code_with_digit<5, 16>, 0.9},
  };
}

}  // namespace veldra::pipeline::validated
