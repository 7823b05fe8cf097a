// Review commands: list a document's redactions and entities, decide on one redaction,
// approve many at once, and add a redaction marked by hand. Each maps onto one or a few
// database operations; the manual steps are separate operations, not one transaction.
#include <fmt/format.h>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/page_models.h"
#include "context/app_state.h"
#include "pipeline/types.h"
#include "pipeline/unicode.h"
#include "util/uuid.h"

namespace veldra::commands {
namespace {

// A finding on a model page that stands for a part of the document (a footnote, the
// properties, a PDF's bookmarks) says which, so the review can show where it lies.
Result get_redactions(Call& c) {
  const std::string document_id = c.args.str("documentId");
  auto rows = rows_or_error(c.state.db.get_redactions(document_id));
  if (!rows) return rows;
  const auto parts = model_parts(c.state, document_id);
  if (parts.empty()) return rows;
  for (OJson& row : *rows) {
    const auto page = row.value("page", -1);
    if (page < 0) continue;
    auto part = parts.find(static_cast<std::uint32_t>(page));
    if (part == parts.end()) continue;
    row["part"] = part->second.part;
    row["part_number"] = part->second.number ? OJson(part->second.number) : OJson();
  }
  return rows;
}

Result get_document_entities(Call& c) {
  const std::string document_id = c.args.str("documentId");
  return rows_or_error(c.state.db.get_entities_by_document(document_id));
}

Result update_redaction(Call& c) {
  const std::string id = c.args.str("id");
  const std::string status = c.args.str("status");
  const std::optional<std::string> replacement = c.args.opt_str("replacement");
  // A text outside the vocabulary would be stored and then match neither the export's
  // "approved" nor the interface's filters: the decision would look saved and do nothing.
  const std::optional<storage::RedactionStatus> decided =
      storage::redaction_status_from_text(status);
  if (!decided) return std::unexpected(fmt::format("Unknown status: {}", status));
  auto found = c.state.db.update_redaction_status(id, *decided, replacement);
  if (!found) return std::unexpected(fmt::format("Database error: {}", found.error()));
  if (!*found) return std::unexpected("Redaction not found");
  return OJson(nullptr);
}

Result bulk_approve(Call& c) {
  const std::string document_id = c.args.str("documentId");
  const std::optional<std::string> category = c.args.opt_str("category");
  return done_or_error(c.state.db.bulk_approve_redactions(document_id, category));
}

Result add_manual_redaction(Call& c) {
  const std::string document_id = c.args.str("documentId");
  const std::int32_t page = c.args.i32("page");
  const std::int32_t start = c.args.i32("startOffset");
  const std::int32_t end = c.args.i32("endOffset");
  const std::string original_text = c.args.str("originalText");
  const std::string replacement = c.args.str("replacement");
  const std::string category = c.args.str("category");
  storage::Database& db = c.state.db;
  const std::string layer(pipeline::kLayerManual);

  // A mark on nothing would be stored, counted and shown, and then cover nothing.
  auto document = fetch_document(c.state, document_id);
  if (!document) return std::unexpected(document.error());
  if (start < 0 || end <= start) {
    return std::unexpected(
        "Invalid offsets: the mark must start at 0 or later and end after its start");
  }
  if (page < 0 || (document->page_count > 0 && page >= document->page_count)) {
    return std::unexpected(fmt::format("Page {} does not exist", page));
  }

  const std::string id = util::uuid_v4();
  if (auto r = db.insert_redaction(id, document_id, page, start, end, original_text, replacement,
                                   category, layer, 1.0);
      !r) {
    return std::unexpected(fmt::format("Failed to add redaction: {}", r.error()));
  }
  // The entity row feeds the overview only; the redaction above is what counts.
  (void)db.insert_entity(util::uuid_v4(), document_id, original_text,
                         std::string(pipeline::unicode::trim(original_text)), category, page, start,
                         end, 1.0, layer);
  auto all = db.get_redactions(document_id);
  if (!all) return std::unexpected(fmt::format("DB error: {}", all.error()));
  if (auto r = db.update_document_status(document_id, storage::DocumentStatus::kReview,
                                         static_cast<std::int32_t>(all->size()));
      !r) {
    return std::unexpected(fmt::format("DB error: {}", r.error()));
  }
  return OJson(id);
}

}  // namespace

void register_redaction_commands(CommandTable& t) {
  t["get_redactions"] = get_redactions;
  t["get_document_entities"] = get_document_entities;
  t["update_redaction"] = update_redaction;
  t["bulk_approve"] = bulk_approve;
  t["add_manual_redaction"] = add_manual_redaction;
}

}  // namespace veldra::commands
