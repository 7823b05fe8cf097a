/*
 * The `us` pack: social security and tax-identifier rows, both at priority 10, told apart by where
 * their dashes fall.
 */
#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline::patterns {

std::vector<PatternDef> us_patterns() {
  return {
      row(PiiCategory::SocialSecurityNumber, 10, R"re(\b\d{3}-\d{2}-\d{4}\b)re"),
      row(PiiCategory::TaxId, 10, R"re(\b\d{2}-\d{7}\b)re"),
  };
}

}  // namespace veldra::pipeline::patterns
