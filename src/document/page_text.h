#pragma once
// The text of one page as it leaves a document reader.

#include <cstdint>
#include <string>

namespace veldra::document {

struct PageText {
  std::uint32_t page_number = 0;  // zero-based
  std::string text;
};

}  // namespace veldra::document
