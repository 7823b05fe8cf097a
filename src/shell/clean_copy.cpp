/*
 * Finds the files a document row points to on disk and builds the download header for them. Each
 * lookup rejects an id that is not a plain component. It then resolves both the expected folder
 * under app_data_dir and the stored path with canonical, so links and ".." are resolved before the
 * parents are compared. Every failure gives the same message, which does not reveal the step that
 * failed.
 */
#include "shell/clean_copy.h"

#include <fmt/format.h>

#include <system_error>

#include "context/app_state.h"
#include "util/files.h"

namespace veldra::shell {

namespace fs = std::filesystem;

std::expected<CleanCopy, std::string> find_clean_copy(AppState& state, std::string_view id) {
  constexpr const char* kNone = "No clean copy of this document";
  if (!util::is_plain_component(id)) return std::unexpected(kNone);
  auto row = state.db.get_document(std::string(id));
  if (!row || !*row || !(*row)->clean_path || (*row)->clean_path->empty()) {
    return std::unexpected(kNone);
  }
  std::error_code ec;
  const fs::path folder = fs::canonical(state.app_data_dir / "clean" / std::string(id), ec);
  if (ec) return std::unexpected(kNone);
  const fs::path file = fs::canonical(fs::path(*(*row)->clean_path), ec);
  // The stored path must resolve to a regular file directly inside the expected folder. A file in
  // a subfolder of it has another parent and is refused.
  if (ec || file.parent_path() != folder || !fs::is_regular_file(file, ec)) {
    return std::unexpected(kNone);
  }
  const std::string ext = file.extension().string();
  // Here the content type comes from the file's extension, while find_original uses the row's
  // file_type. Anything other than ".docx" is served as PDF.
  return CleanCopy{file, file.filename().string(),
                   ext == ".docx"
                       ? "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                       : "application/pdf"};
}

std::expected<CleanCopy, std::string> find_original(AppState& state, std::string_view id) {
  constexpr const char* kNone = "Document not found";
  if (!util::is_plain_component(id)) return std::unexpected(kNone);
  auto row = state.db.get_document(std::string(id));
  if (!row || !*row) return std::unexpected(kNone);
  std::error_code ec;
  const fs::path folder = fs::canonical(state.app_data_dir / "documents", ec);
  if (ec) return std::unexpected(kNone);
  const fs::path file = fs::canonical(fs::path((*row)->original_path), ec);
  if (ec || file.parent_path() != folder || !fs::is_regular_file(file, ec)) {
    return std::unexpected(kNone);
  }
  return CleanCopy{file, (*row)->filename,
                   (*row)->file_type == "docx"
                       ? "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                       : "application/pdf"};
}

std::string attachment_header(std::string_view filename) {
  std::string ascii;
  std::string encoded;
  for (unsigned char c : filename) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    // Each byte goes into both forms. For "résumé.pdf", the two UTF-8 bytes of each "é" become
    // "%C3%A9" in the encoded form, giving "r%C3%A9sum%C3%A9.pdf", and "_" each in the quoted
    // form, giving "r__sum__.pdf".
    encoded += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    // Quotes, backslashes and control or non-ASCII bytes have no safe place in the quoted form.
    ascii += (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') ? static_cast<char>(c) : '_';
  }
  return fmt::format("attachment; filename=\"{}\"; filename*=UTF-8''{}", ascii, encoded);
}

}  // namespace veldra::shell
