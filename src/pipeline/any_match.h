#pragma once
// AnyMatch tells, in one pass of one automaton over a page, which of a list of expressions have
// a match somewhere in it, so that a scanner runs only those instead of searching the page once
// per expression. It answers "maybe" for every expression when the combined automaton cannot
// be built or outgrows its memory on some page, so using it never changes what is found.
// Immutable; may be shared between threads.

#include <memory>
#include <string_view>
#include <vector>

namespace veldra::pipeline {

class UnicodeRegex;

class AnyMatch {
 public:
  explicit AnyMatch(const std::vector<const UnicodeRegex*>& expressions);
  ~AnyMatch();
  AnyMatch(const AnyMatch&) = delete;
  AnyMatch& operator=(const AnyMatch&) = delete;

  // hits[i] is false only when expression i surely has no match in `text`.
  std::vector<bool> hits(std::string_view text) const;

 private:
  struct Set;
  std::unique_ptr<Set> set_;
  std::size_t count_;
};

}  // namespace veldra::pipeline
