// Document commands: upload, document access, scan, manual redaction, exports, open, delete,
// reset.
#include <fmt/format.h>

#include <filesystem>

#include "app/app_state.h"
#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/upload.h"
#include "util/base64.h"
#include "util/files.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;

Result to_result(std::expected<std::string, std::string> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return OJson(std::move(*r));
}

Result upload_document(Call& c) {
  const std::string file_path = c.args.str("filePath");
  const std::int32_t page_count = c.args.i32("pageCount");
  std::string name = util::final_component(file_path);
  if (name.empty()) name = "unknown";
  return to_result(process_upload(file_path, name, page_count, c.state));
}

Result upload_document_bytes(Call& c) {
  const std::string filename = c.args.str("filename");
  const std::string data = c.args.str("data");
  return to_result(upload_bytes(filename, data, c.state));
}

Result get_document(Call& c) {
  const std::string id = c.args.str("id");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  return OJson(*row);
}

}  // namespace

std::expected<storage::DocumentRow, std::string> fetch_document(AppState& state,
                                                                const std::string& id) {
  auto row = state.db.get_document(id);
  if (!row) return std::unexpected(fmt::format("Database error: {}", row.error()));
  if (!*row) return std::unexpected("Document not found");
  return std::move(**row);
}

void register_document_commands(CommandTable& t) {
  t["upload_document"] = upload_document;
  t["upload_document_bytes"] = upload_document_bytes;
  t["get_document"] = get_document;
}

}  // namespace veldra::commands
