#pragma once
// Request paths as the window's scheme handler receives them: still percent-encoded.

#include <optional>
#include <string>
#include <string_view>

namespace veldra::shell {

// "%2Fa+b" -> "/a+b"; nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace veldra::shell
