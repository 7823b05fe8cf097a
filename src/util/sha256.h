#pragma once
// SHA-256 as 64 lower-case hexadecimal digits.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldra::util {

std::string sha256_hex(std::string_view bytes);

// Hashes a file as it is read, in blocks, so a large upload is never held in memory.
// Errors are the operating system's text.
std::expected<std::string, std::string> sha256_file_hex(const std::filesystem::path& path);
// The same for an open file, from its start whatever its offset.
std::expected<std::string, std::string> sha256_fd_hex(int fd);

}  // namespace veldra::util
