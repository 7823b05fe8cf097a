#pragma once
// The regex layer's pattern packs. `global` is always active; the others are added by
// jurisdiction code. Rows are listed in the order their pack builds them, which is also the
// tie-break order among rows of equal priority. Pattern texts are stored exactly as written.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pipeline/types.h"
#include "pipeline/unicode_regex.h"

namespace veldra::pipeline {

struct PatternDef {
  std::shared_ptr<const UnicodeRegex> regex;
  std::uint8_t priority = 0;  // higher runs first
  PiiCategory category = PiiCategory::PersonName;
  std::string_view source;  // the pattern as written
};

}  // namespace veldra::pipeline

namespace veldra::pipeline::patterns {

std::vector<PatternDef> global_patterns();
std::vector<PatternDef> us_patterns();
std::vector<PatternDef> eu_patterns();
std::vector<PatternDef> br_patterns();
std::vector<PatternDef> de_patterns();

// One row: compiles (or reuses) the expression.
PatternDef row(PiiCategory category, std::uint8_t priority, std::string_view pattern);

}  // namespace veldra::pipeline::patterns
