/*
 * The `de` pack is one tax-identifier row, its digit groups optionally parted by a space.
 */
#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline::patterns {

std::vector<PatternDef> de_patterns() {
  return {
      row(PiiCategory::TaxId, 10, R"re(\b\d{2}\s?\d{3}\s?\d{5}\b)re"),
  };
}

}  // namespace veldra::pipeline::patterns
