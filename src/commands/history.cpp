// History commands: the document list, its search, the entity summary across documents and the
// documents stored from the same file.
#include <fmt/format.h>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "context/app_state.h"

namespace veldra::commands {
namespace {

Result get_history(Call& c) {
  const std::int64_t offset = c.args.i64("offset");
  const std::int64_t limit = c.args.i64("limit");
  return rows_or_error(c.state.db.get_history(offset, limit));
}

Result search_history(Call& c) {
  const std::string query = c.args.str("query");
  return rows_or_error(c.state.db.search_history(query));
}

Result get_entity_summary(Call& c) { return rows_or_error(c.state.db.get_entity_summary()); }

// The documents stored before from the same file (the same SHA-256) as document `id`, oldest
// first, so a second upload of a file can offer the copy already reviewed.
Result find_same_file(Call& c) {
  auto row = fetch_document(c.state, c.args.str("id"));
  if (!row) return std::unexpected(row.error());
  return rows_or_error(c.state.db.documents_with_hash(row->file_hash, row->id));
}

}  // namespace

void register_history_commands(CommandTable& t) {
  t["get_history"] = get_history;
  t["search_history"] = search_history;
  t["get_entity_summary"] = get_entity_summary;
  t["find_same_file"] = find_same_file;
}

}  // namespace veldra::commands
