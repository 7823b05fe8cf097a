#pragma once
// Ingestion: a file becomes a stored document. The extension decides the type ("pdf" or
// "docx", case-insensitive); the bytes are fingerprinted with SHA-256, copied into the data
// directory's "documents" folder as "{id}.enc" and recorded in status "processing".
// Only a non-empty regular file is taken (a link to one counts); a path or name with a NUL
// byte is refused, since the system would read it as the shorter path before the NUL.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace veldra {
struct AppState;
}

namespace veldra::commands {

// More pages than any contract has; a larger count is a mistake or an attack on the loops
// that visit every page.
inline constexpr std::int32_t kMaxPageCount = 100'000;

// Lower-cased extension of the path's final component ("" when there is none).
std::string file_extension(std::string_view path);

std::expected<std::string, std::string> process_upload(const std::string& source_path,
                                                       const std::string& file_name,
                                                       std::int32_t page_count, AppState& state);

// Decodes `base64_data` into a temporary file beside the database and ingests it.
std::expected<std::string, std::string> upload_bytes(const std::string& file_name,
                                                     const std::string& base64_data,
                                                     AppState& state);

}  // namespace veldra::commands
