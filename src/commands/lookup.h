#pragma once
// Small lookups several command groups share.

#include <fmt/format.h>

#include <expected>
#include <string>

#include "commands/channel.h"
#include "storage/database.h"
#include "storage/rows.h"

namespace veldra {
struct AppState;
}

namespace veldra::commands {

// The document row, or "Database error: {}" / "Document not found".
std::expected<storage::DocumentRow, std::string> fetch_document(AppState& state,
                                                                const std::string& id);

// True only when the database answers that document `id` does not exist (deleted while work on
// it ran); a failed read answers false.
bool document_deleted(AppState& state, const std::string& id);

// A database read returned as JSON, or its failure as "Database error: {}".
template <class T>
Result rows_or_error(storage::DbResult<T> rows) {
  if (!rows) return std::unexpected(fmt::format("Database error: {}", rows.error()));
  return OJson(std::move(*rows));
}

// A database write answered with null, or its failure as "Database error: {}".
inline Result done_or_error(storage::DbResult<void> r) {
  if (!r) return std::unexpected(fmt::format("Database error: {}", r.error()));
  return OJson(nullptr);
}

}  // namespace veldra::commands
