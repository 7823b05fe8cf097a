/*
 * Combines the expressions' translated patterns into one unanchored RE2::Set; hits runs it once
 * over a text and answers true for every expression whenever the set failed to build or the match
 * reports an error.
 */
#include "pipeline/any_match.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <cstdint>

#include "pipeline/unicode_regex.h"

namespace veldra::pipeline {

struct AnyMatch::Set {
  static RE2::Options options() {
    RE2::Options o;
    o.set_log_errors(false);
    o.set_max_mem(std::int64_t{64} << 20);
    return o;
  }
  RE2::Set set{options(), RE2::UNANCHORED};
  bool usable = true;
};

AnyMatch::AnyMatch(const std::vector<const UnicodeRegex*>& expressions)
    : set_(std::make_unique<Set>()), count_(expressions.size()) {
  for (const UnicodeRegex* re : expressions) {
    // Add runs before the && so every pattern is still tried; a single failure leaves the whole
    // set unusable.
    set_->usable = set_->set.Add(re->translated(), nullptr) >= 0 && set_->usable;
  }
  set_->usable = set_->usable && set_->set.Compile();
}

AnyMatch::~AnyMatch() = default;

std::vector<bool> AnyMatch::hits(std::string_view text) const {
  std::vector<int> found;
  RE2::Set::ErrorInfo error{RE2::Set::kNoError};
  if (!set_->usable ||
      (!set_->set.Match(re2::StringPiece(text.data(), text.size()), &found, &error) &&
       error.kind != RE2::Set::kNoError)) {
    // A false Match with no error means nothing matched; an error such as exhausted memory answers
    // maybe for all.
    return std::vector<bool>(count_, true);
  }
  std::vector<bool> out(count_, false);
  for (int i : found) out[static_cast<std::size_t>(i)] = true;
  return out;
}

}  // namespace veldra::pipeline
