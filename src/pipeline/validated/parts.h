#pragma once
// Pieces of expression the rule families share.

#include <string>
#include <string_view>

namespace veldra::pipeline::validated::parts {

// What may sit between a label and its value: "No.", "Number", "nº", "n.º", "#", "ID", a colon.
inline constexpr std::string_view kLabelTail =
    R"re((?:\s*(?:[Nn]o\.?|[Nn]umber|[Nn]úmero|[Nn]\.?\s?[º°]\.?|#|ID))?\s*[:#]?\s*)re";

// Capital and small letters of the Latin-1 range, the ones contract names are written in.
inline constexpr std::string_view kUpper = "A-ZÀ-ÖØ-Þ";
inline constexpr std::string_view kLower = "a-zß-öø-ÿ";

// `label` followed by kLabelTail and the value expression as group 1.
inline std::string labelled(std::string_view label, std::string_view value) {
  return "(?:" + std::string(label) + ")" + std::string(kLabelTail) + "(" + std::string(value) +
         ")";
}

}  // namespace veldra::pipeline::validated::parts
