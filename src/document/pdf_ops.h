#pragma once
// Content-stream text for the drawing operations the writers emit. Operands are 32-bit reals
// written in their shortest decimal form without an exponent ("1", "0.4", "98.5").

#include <cmath>
#include <string>
#include <string_view>

namespace veldra::document {

class ContentOps {
 public:
  // Appends "operands operator\n".
  ContentOps& op(std::string_view name) {
    out_.append(name);
    out_ += '\n';
    return *this;
  }
  ContentOps& num(float v);
  ContentOps& name(std::string_view n);
  // A literal string of the given bytes, with "(", ")" and "\" escaped.
  ContentOps& literal(std::string_view bytes);

  // False once a non-finite number was added: such a stream cannot be encoded.
  bool ok() const { return ok_; }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
  bool ok_ = true;
};

std::string format_real(float v);

}  // namespace veldra::document
