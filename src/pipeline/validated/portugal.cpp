// Portuguese identifiers: NIF and NIPC, the Cartão de Cidadão number and the NISS.
#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {

std::vector<Rule> portugal_rules() {
  using C = PiiCategory;
  return {
      // Nine digits with a mod-11 digit are too common to stand alone: the label must be there.
      {C::TaxId,
       parts::labelled(
           R"re(NIF|NIPC|N\.I\.F\.|NIF/NIPC|[Cc]ontribuinte|[Pp]essoa\s+[Cc]oletiva|[Ii]dentificação\s+[Ff]iscal)re",
           R"re(\d{3}\s?\d{3}\s?\d{3})re"),
       accept_if<nif_valid>, 0.95},
      {C::NationalId, R"re(\d{8}\s?\d\s?[A-Z]{2}\d)re", accept_if<cc_valid>, 0.97},
      {C::SocialSecurityNumber,
       parts::labelled(R"re(NISS|[Ss]egurança\s+[Ss]ocial)re", R"re(\d{11})re"),
       accept_if<niss_valid>, 0.95},
  };
}

}  // namespace veldra::pipeline::validated
