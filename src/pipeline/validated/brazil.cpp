// Brazilian identifiers: CNPJ (numeric and the alphanumeric form), CPF, RG, CNH, CNS,
// PIS/PASEP/NIT, título de eleitor and the CNJ court case number (the CEP is with the
// addresses).
#include "pipeline/validated/checks.h"
#include "pipeline/validated/parts.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {

std::vector<Rule> brazil_rules() {
  using C = PiiCategory;
  // "CPF/MF sob o nº", "inscrita no CNPJ sob o nº".
  const std::string under = R"re((?:/MF)?(?:\s+sob\s+o)?)re";
  return {
      {C::CourtFileNumber, R"re(\d{7}-\d{2}\.\d{4}\.\d\.\d{2}\.\d{4})re", accept_if<cnj_valid>,
       0.97},
      {C::TaxId, R"re([0-9A-Z]{2}\.[0-9A-Z]{3}\.[0-9A-Z]{3}/[0-9A-Z]{4}-\d{2})re",
       accept_if<cnpj_valid>, 0.97},
      {C::TaxId, parts::labelled("CNPJ" + under, R"re([0-9A-Z]{12}\d{2})re"), accept_if<cnpj_valid>,
       0.95},
      {C::NationalId, parts::labelled("CPF" + under, R"re(\d{11})re"), accept_if<cpf_valid>, 0.95},
      {C::DriversLicense, parts::labelled(R"re(CNH|[Hh]abilitação|HABILITAÇÃO)re", R"re(\d{11})re"),
       accept_if<cnh_valid>, 0.95},
      {C::SocialSecurityNumber, R"re(\d{3}\.\d{5}\.\d{2}-\d)re", accept_if<pis_valid>, 0.95},
      {C::SocialSecurityNumber,
       parts::labelled(R"re(PIS|PASEP|NIT|NIS|PIS/PASEP|PIS/NIT)re", R"re(\d{11})re"),
       accept_if<pis_valid>, 0.95},
      {C::NationalId, R"re(\d{3}[ .]?\d{4}[ .]?\d{4}[ .]?\d{4})re", accept_if<cns_valid>, 0.9},
      {C::NationalId,
       parts::labelled(R"re([Tt]ítulo\s+(?:de\s+)?[Ee]leitor(?:al)?|TÍTULO\s+DE\s+ELEITOR)re",
                       R"re(\d{4}[ .]?\d{4}[ .]?\d{4})re"),
       accept_if<titulo_eleitor_valid>, 0.95},
      // The RG has a check digit only in some states: its label must be there.
      {C::NationalId,
       parts::labelled(R"re(RG|R\.G\.|[Ii]dentidade|IDENTIDADE|[Cc]édula\s+de\s+[Ii]dentidade)re",
                       R"re(\d{1,2}\.?\d{3}\.?\d{3}-?[\dXx])re"),
       nullptr, 0.9},
  };
}

}  // namespace veldra::pipeline::validated
