#include "context/startup.h"

#include <fmt/format.h>

#include <cstdlib>

#include "context/document_files.h"
#include "util/files.h"

namespace veldra {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> resolve_data_dir() {
  // The XDG base directory rules ignore relative values.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    return fs::path(xdg) / kAppIdentifier;
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return fs::path(home) / ".local" / "share" / kAppIdentifier;
  }
  return std::unexpected("neither XDG_DATA_HOME nor HOME is an absolute path");
}

std::expected<std::unique_ptr<AppState>, std::string> start_up_in(const fs::path& app_data_dir) {
  if (auto r = util::create_dirs(app_data_dir); !r) {
    return std::unexpected(fmt::format("Failed to create app data directory: {}", r.error()));
  }
  auto db = storage::Database::open(app_data_dir / "veldra.db");
  if (!db) return std::unexpected(fmt::format("Failed to initialize database: {}", db.error()));
  // Page texts and copies of documents deleted while a scan or an export was still writing, or
  // before deletion found files by id, hold personal data that nothing would ever remove.
  remove_orphan_files(app_data_dir, [&]() -> std::optional<std::set<std::string>> {
    auto ids = db->document_ids();
    if (!ids) return std::nullopt;
    return std::set<std::string>(ids->begin(), ids->end());
  });
  return std::make_unique<AppState>(
      AppState{app_data_dir, std::make_shared<llm::LlmState>(), std::move(*db)});
}

std::expected<std::unique_ptr<AppState>, std::string> start_up() {
  auto dir = resolve_data_dir();
  if (!dir)
    return std::unexpected(fmt::format("Failed to get app data directory: {}", dir.error()));
  return start_up_in(*dir);
}

}  // namespace veldra
