#pragma once
// Whole-file reads and writes with error texts in the operating system's words,
// e.g. "No such file or directory (os error 2)".

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace veldra::util {

std::string os_error_text(int errno_value);
std::string error_text(const std::error_code& ec);

std::expected<std::string, std::string> read_file(const std::filesystem::path& path);
std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view bytes);
std::expected<void, std::string> create_dirs(const std::filesystem::path& path);
std::expected<void, std::string> copy_file(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

// True when `name` can be used as one file-name component: not empty, no "/", not "." or "..".
bool is_plain_component(std::string_view name);

// Final component of a path given as text ("a/b/c.pdf" -> "c.pdf"); empty when there is none.
std::string final_component(std::string_view path);

}  // namespace veldra::util
