// History commands: the document list, its search and the entity summary across documents.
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

}  // namespace

void register_history_commands(CommandTable& t) {
  t["get_history"] = get_history;
  t["search_history"] = search_history;
  t["get_entity_summary"] = get_entity_summary;
}

}  // namespace veldra::commands
