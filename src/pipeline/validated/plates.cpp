// Licence plates: Brazilian (old and Mercosul), Portuguese, and US plates after their label.
#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
std::vector<Rule> plate_rules() {
  using C = PiiCategory;
  return {
      // Brazil (old and Mercosul), then Portugal's four generations.
      {C::LicensePlate,
       R"re([A-Z]{3}\d[A-Z]\d{2}|[A-Z]{3}-\d{4}|[A-Z]{2}-\d{2}-[A-Z]{2}|\d{2}-[A-Z]{2}-\d{2}|\d{2}-\d{2}-[A-Z]{2}|[A-Z]{2}-\d{2}-\d{2})re",
       nullptr, 0.85},
      {C::LicensePlate,
       parts::labelled(
           R"re([Ll]icen[cs]e\s+[Pp]late|[Pp]late|PLATE|[Tt]ag|[Pp]laca|PLACA|[Rr]egistration\s+[Pp]late)re",
           R"re([A-Z0-9]{1,4}[\- ]?[A-Z0-9]{1,4})re"),
       code_with_digit<2, 8>, 0.85},
  };
}

}  // namespace veldra::pipeline::validated
