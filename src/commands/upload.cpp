/*
 * Turns an uploaded file into a stored document. upload_bytes decodes base64 into a uniquely named
 * file in the data directory and passes its path to process_upload with a page count of 0.
 * process_upload checks the name, extension and page count, then hashes one open descriptor of the
 * source and copies it to documents/{id}.enc. Only after that does it insert the database row and
 * an audit entry. Every failure comes back as a user-facing message.
 */
#include "commands/upload.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "context/app_state.h"
#include "util/base64.h"
#include "util/files.h"
#include "util/sha256.h"
#include "util/uuid.h"

namespace veldra::commands {

namespace fs = std::filesystem;

std::string file_extension(std::string_view path) {
  std::string name = util::final_component(path);
  auto dot = name.rfind('.');
  // A dot at position 0 marks a hidden name such as ".pdf", which counts as having no extension;
  // "Report.PDF" yields "pdf".
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  // Only ASCII bytes are lowered, and bytes at or above 0x80 pass through unchanged.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return ext;
}

std::expected<std::string, std::string> process_upload(const std::string& source_path,
                                                       const std::string& file_name,
                                                       std::int32_t page_count, AppState& state) {
  if (source_path.find('\0') != std::string::npos) {
    return std::unexpected("Invalid file path: it contains a NUL byte");
  }
  if (file_name.find('\0') != std::string::npos) {
    return std::unexpected("Invalid file name: it contains a NUL byte");
  }
  const std::string ext = file_extension(source_path);
  if (ext != "pdf" && ext != "docx") {
    return std::unexpected("Unsupported file type. Please upload a PDF or DOCX.");
  }
  // Both bounds are inclusive, so 0 and kMaxPageCount are accepted.
  if (page_count < 0 || page_count > kMaxPageCount) {
    return std::unexpected(
        fmt::format("Invalid page count {}: it must be from 0 to {}", page_count, kMaxPageCount));
  }
  // One descriptor for the checks, the hash and the copy: the path cannot be swapped for a
  // pipe in between.
  auto source = util::RegularFile::open(source_path);
  if (!source) return std::unexpected(fmt::format("Failed to read file: {}", source.error()));
  if (source->size() == 0) return std::unexpected("The file is empty");
  // The id names both the stored file and the database row.
  const std::string id = util::uuid_v4();

  auto hash = util::sha256_fd_hex(source->fd());
  if (!hash) return std::unexpected(fmt::format("Failed to read file: {}", hash.error()));

  const fs::path dir = state.app_data_dir / "documents";
  if (auto r = util::create_dirs(dir); !r) {
    return std::unexpected(fmt::format("Failed to create storage dir: {}", r.error()));
  }
  const fs::path stored = dir / fmt::format("{}.enc", id);
  // A partial copy is removed so that no half-written file stays under the new id.
  if (auto r = source->copy_to(stored); !r) {
    std::error_code ec;
    fs::remove(stored, ec);
    return std::unexpected(fmt::format("Failed to copy file: {}", r.error()));
  }

  // The row is written only after the copy succeeded, and the audit entry's result is then
  // discarded, so a failed audit write does not fail the upload.
  if (auto r = state.db.insert_document(id, file_name, ext, *hash, page_count, stored.string());
      !r) {
    return std::unexpected(fmt::format("Database error: {}", r.error()));
  }
  (void)state.db.insert_audit_log(id, "upload", fmt::format("Uploaded {}", file_name));
  return id;
}

std::expected<std::string, std::string> upload_bytes(const std::string& file_name,
                                                     const std::string& base64_data,
                                                     AppState& state) {
  if (file_name.find('\0') != std::string::npos) {
    return std::unexpected("Invalid file name: it contains a NUL byte");
  }
  auto bytes = util::base64_decode(base64_data);
  if (!bytes) {
    return std::unexpected(fmt::format("Failed to decode base64 data: {}", bytes.error()));
  }
  // A per-upload name keeps two simultaneous uploads of the same file apart; the received
  // name's final component stays last so its extension is the one that counts.
  auto temp = util::TemporaryFile::write(
      state.app_data_dir / fmt::format("upload_{}_{}", util::uuid_v4().substr(0, 8),
                                       util::final_component(file_name)),
      *bytes);
  if (!temp) return std::unexpected(fmt::format("Failed to write temp file: {}", temp.error()));
  // The decoded bytes are released before ingestion, because process_upload reads from the
  // temporary file and not from memory.
  bytes->clear();
  bytes->shrink_to_fit();
  // Raw uploads carry no page count, so 0 is passed.
  return process_upload(temp->path().string(), file_name, 0, state);
}

}  // namespace veldra::commands
