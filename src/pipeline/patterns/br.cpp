/*
 * Builds the `br` pack: national and tax identifiers at priority 10, then a five-plus-three digit
 * address code at priority 7.
 */
#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline::patterns {

std::vector<PatternDef> br_patterns() {
  return {
      row(PiiCategory::NationalId, 10, R"re(\b\d{3}\.\d{3}\.\d{3}-\d{2}\b)re"),
      row(PiiCategory::TaxId, 10, R"re(\b\d{2}\.\d{3}\.\d{3}/\d{4}-\d{2}\b)re"),
      row(PiiCategory::Address, 7, R"re(\b\d{5}-\d{3}\b)re"),
  };
}

}  // namespace veldra::pipeline::patterns
