/*
 * Builds content-stream text. Each call appends its token and a space, and ok_ turns false once
 * any number was non-finite.
 */
#include "document/pdf_ops.h"

#include <fmt/format.h>

namespace veldra::document {

std::string format_real(float v) {
  std::string s = fmt::format("{}", v);
  // The shortest form can use an exponent, as in 1e-05. That value is then written with 12
  // decimals and trimmed to "0.00001".
  if (s.find_first_of("eE") == std::string::npos) return s;
  // PDF has no exponent syntax: spell the value out and drop the trailing zeros.
  s = fmt::format("{:.12f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

ContentOps& ContentOps::num(float v) {
  if (!std::isfinite(v)) ok_ = false;
  out_ += format_real(v);
  out_ += ' ';
  return *this;
}

ContentOps& ContentOps::name(std::string_view n) {
  out_ += '/';
  out_.append(n);
  out_ += ' ';
  return *this;
}

ContentOps& ContentOps::literal(std::string_view bytes) {
  out_ += '(';
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out_ += '\\';
    out_ += c;
  }
  out_ += ") ";
  return *this;
}

}  // namespace veldra::document
