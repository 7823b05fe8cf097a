#pragma once
// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding).
// Decoding is strict: the length must be a multiple of four, padding must be present and
// correct, and the unused bits of the last symbol must be zero.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace veldra::util {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Returns the decoded bytes, or a short description of the first defect found.
std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace veldra::util
