#pragma once
// A copy of a PDF that is nothing but pictures of its pages: no text, no fonts, no objects of
// the original survive, for those who want the clean copy to be only what it shows. The pages
// are drawn by MuPDF (annotations and form fields as a viewer shows them) at `dpi` dots per
// inch, stored as JPEG, each at the size of the visible page.

#include <expected>
#include <string>
#include <string_view>

namespace veldra::document {

inline constexpr int kDefaultFlattenDpi = 150;

std::expected<std::string, std::string> flatten_pdf(std::string_view bytes,
                                                    int dpi = kDefaultFlattenDpi);

}  // namespace veldra::document
