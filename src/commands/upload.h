#pragma once
// Ingestion: a file becomes a stored document. The extension decides the type ("pdf" or
// "docx", case-insensitive); the bytes are fingerprinted with SHA-256, copied into the data
// directory's "documents" folder as "{id}.enc" and recorded in status "processing".

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace veldra {
struct AppState;
}

namespace veldra::commands {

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
