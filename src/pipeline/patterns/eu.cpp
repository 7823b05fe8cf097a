/*
 * The `eu` pack is one tax-identifier row: two capitals, then 8 to 12 digits.
 */
#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline::patterns {

std::vector<PatternDef> eu_patterns() {
  return {
      row(PiiCategory::TaxId, 10, R"re(\b[A-Z]{2}\d{8,12}\b)re"),
  };
}

}  // namespace veldra::pipeline::patterns
