// Document commands: upload, document access, scan, manual redaction, exports, open, delete,
// reset.
#include <fmt/format.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/upload.h"
#include "context/app_state.h"
#include "context/document_files.h"
#include "document/docx_parser.h"
#include "util/base64.h"
#include "util/files.h"
#include "util/launcher.h"
#include "util/utf8.h"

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
  // The name to show; by default the file's own (a browser's upload arrives under a temporary
  // name and sends the one it had).
  std::string name =
      c.args.has("filename") ? c.args.str("filename") : util::final_component(file_path);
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

Result get_document_bytes(Call& c) {
  const std::string id = c.args.str("id");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  auto bytes = util::read_file(row->original_path);
  if (!bytes) return std::unexpected(fmt::format("Failed to read file: {}", bytes.error()));
  return OJson(util::base64_encode(*bytes));
}

std::string page_text_name(const std::string& id, std::int64_t page) {
  return fmt::format("{}_{}.txt", id, page);
}

Result get_document_text(Call& c) {
  const std::string id = c.args.str("id");
  const std::uint32_t page = c.args.u32("page");
  // An id that is not one plain name must not reach outside the "text" folder.
  if (!util::is_plain_component(id)) {
    return std::unexpected(
        fmt::format("Failed to read page text: {}", util::os_error_text(ENOENT)));
  }
  auto text = util::read_file(c.state.app_data_dir / "text" / page_text_name(id, page));
  if (!text) return std::unexpected(fmt::format("Failed to read page text: {}", text.error()));
  if (!util::is_valid_utf8(*text)) {
    return std::unexpected("Failed to read page text: stream did not contain valid UTF-8");
  }
  return OJson(std::move(*text));
}

Result get_document_pages(Call& c) {
  const std::string document_id = c.args.str("documentId");
  return rows_or_error(c.state.db.get_document_pages(document_id));
}

Result extract_docx_text(Call& c) {
  const std::string id = c.args.str("id");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  if (row->file_type != "docx") return std::unexpected("Not a DOCX document");
  auto bytes = util::read_file(row->original_path);
  if (!bytes) return std::unexpected(fmt::format("Failed to read file: {}", bytes.error()));
  auto temp = util::TemporaryFile::write(c.state.app_data_dir / fmt::format("{}_tmp.docx", row->id),
                                         *bytes);
  if (!temp) return std::unexpected(fmt::format("Failed to write temp file: {}", temp.error()));
  bytes->clear();
  bytes->shrink_to_fit();
  auto pages = document::docx_parser::extract_docx_text(temp->path());
  if (!pages) {
    return std::unexpected(fmt::format("Failed to extract DOCX text: {}", pages.error()));
  }
  OJson texts = OJson::array();
  for (auto& p : *pages) texts.push_back(std::move(p.text));
  return texts;
}

Result delete_document(Call& c) {
  const std::string id = c.args.str("id");
  // A scan or export of the document stops at its next page instead of writing on.
  c.state.work->cancel(id, util::CancelBoard::Stop::kRemoved);
  auto row = c.state.db.get_document(id);
  if (!row) return std::unexpected(fmt::format("DB error: {}", row.error()));
  if (*row) {
    // Files go first and each failure is ignored: a file already gone is the goal reached.
    const storage::DocumentRow& d = **row;
    std::error_code ec;
    if (!d.original_path.empty()) fs::remove(d.original_path, ec);
    if (d.clean_path && !d.clean_path->empty()) fs::remove(*d.clean_path, ec);
  }
  remove_document_files(c.state.app_data_dir, id);
  if (auto r = c.state.db.delete_document(id); !r) {
    return std::unexpected(fmt::format("Database error: {}", r.error()));
  }
  // Work still running may have written files after the first sweep while the row stood;
  // whatever it writes from now on it removes itself when it finds the row gone.
  remove_document_files(c.state.app_data_dir, id);
  return OJson(nullptr);
}

Result reset_app_data(Call& c) {
  for (const char* folder : {"text", "model", "clean", "documents"}) {
    std::error_code ec;
    fs::remove_all(c.state.app_data_dir / folder, ec);
  }
  if (auto r = c.state.db.delete_all_rows(); !r)
    return std::unexpected(fmt::format("DB reset failed: {}", r.error()));
  return OJson(nullptr);
}

// `path` resolved, links and all, when it names a file inside one of the data directory's
// folders of documents and clean copies. Anything else would hand the desktop's opener
// whatever the caller chose: another file, a URL, an option.
std::expected<fs::path, std::string> openable_file(const fs::path& data_dir,
                                                   const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected("the path contains a NUL byte");
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) return std::unexpected(util::error_text(ec));
  for (const char* folder : {"clean", "documents"}) {
    const fs::path base = fs::canonical(data_dir / folder, ec);
    if (ec) continue;
    const fs::path inside = target.lexically_relative(base);
    if (!inside.empty() && *inside.begin() != ".." && inside != "." &&
        fs::is_regular_file(target, ec)) {
      return target;
    }
  }
  return std::unexpected("only files in the clean and documents folders can be opened");
}

Result open_file(Call& c) {
  auto path = openable_file(c.state.app_data_dir, c.args.str("path"));
  if (!path) return std::unexpected(fmt::format("Failed to open file: {}", path.error()));
  auto r =
      c.app.open_path ? c.app.open_path(path->string()) : util::open_with_desktop(path->string());
  if (!r) return std::unexpected(fmt::format("Failed to open file: {}", r.error()));
  return OJson(nullptr);
}

}  // namespace

std::expected<storage::DocumentRow, std::string> fetch_document(AppState& state,
                                                                const std::string& id) {
  auto row = state.db.get_document(id);
  if (!row) return std::unexpected(fmt::format("Database error: {}", row.error()));
  if (!*row) return std::unexpected("Document not found");
  return std::move(**row);
}

bool document_deleted(AppState& state, const std::string& id) {
  auto row = state.db.get_document(id);
  return row && !*row;
}

void register_document_commands(CommandTable& t) {
  t["upload_document"] = upload_document;
  t["upload_document_bytes"] = upload_document_bytes;
  t["get_document"] = get_document;
  t["get_document_bytes"] = get_document_bytes;
  t["get_document_text"] = get_document_text;
  t["get_document_pages"] = get_document_pages;
  t["extract_docx_text"] = extract_docx_text;
  t["delete_document"] = delete_document;
  t["reset_app_data"] = reset_app_data;
  t["open_file"] = open_file;
}

}  // namespace veldra::commands
