#pragma once
// Generated contract-style page texts for the detection benchmarks: English and Portuguese
// clauses with en dashes and accented letters, as PDF pages arrive (no line breaks), each
// with a known mix of names, companies, identifiers, amounts and dates that vary by page.

#include <fmt/format.h>

#include <string>

namespace veldra::bench {

inline std::string english_clause(int n) {
  return fmt::format(
      "This Agreement is entered into on March {}rd, 2024 between Acme {} Holdings LLC and "
      "John Smith{}, Manager – resident of the State of Delaware. Payment of ${},234.56 shall "
      "be made to account DE8937040044053201{:04d} or by card 4111111111111111. Contact: "
      "jane.doe{}@example.com or 555-123-{:04d}. The parties agree – subject to Section 4.2 "
      "and the “Confidential Information” schedule – that the obligations herein survive "
      "termination; notwithstanding the foregoing, either party may disclose information as "
      "required by applicable law, regulation or court order. ",
      n % 28 + 1, static_cast<char>('A' + n % 26), static_cast<char>('a' + n % 26), n % 9 + 1,
      n % 10000, n, n % 10000);
}

inline std::string portuguese_clause(int n) {
  return fmt::format(
      "Pelo presente instrumento, a CONTRATANTE, representada por seu sócio João Pereira{}, "
      "inscrita no CNPJ 12.345.678/{:04d}-95, com sede na Rua Augusta, {}, São Paulo, CEP "
      "01305-{:03d}, e a CONTRATADA, Maria da Silva – {}%, CPF 123.456.{:03d}-09, ajustam a "
      "prestação dos serviços descritos na cláusula primeira, mediante pagamento de R$ "
      "1.500,00 até 05/12/2024. As partes elegem o foro da comarca da capital, com renúncia a "
      "qualquer outro, por mais privilegiado que seja, e declaram ciência das obrigações "
      "previstas na legislação aplicável à proteção de dados pessoais. ",
      static_cast<char>('a' + n % 26), n % 10000, 100 + n, n % 1000, n % 90 + 10, n % 1000);
}

// About `bytes` of text made of alternating or single-language clauses.
inline std::string page_text(std::size_t bytes, bool english, bool portuguese, int seed) {
  std::string out;
  for (int n = seed; out.size() < bytes; ++n) {
    if (english) out += english_clause(n);
    if (portuguese && out.size() < bytes) out += portuguese_clause(n);
  }
  return out;
}

}  // namespace veldra::bench
