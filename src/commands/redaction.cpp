// Review commands: list a document's redactions and entities, decide on one redaction,
// approve many at once, and add a redaction marked by hand. Each maps onto one or a few
// database operations; the manual steps are separate operations, not one transaction.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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
// properties, a PDF's bookmarks) says which, so the review can show where it lies; one made
// from words read by OCR gives the engine's confidence in them ("ocrConfidence").
Result get_redactions(Call& c) {
  const std::string document_id = c.args.str("documentId");
  auto rows = rows_or_error(c.state.db.get_redactions(document_id));
  if (!rows) return rows;
  const auto parts = model_parts(c.state, document_id);
  const auto ocr = model_ocr_words(c.state, document_id);
  if (parts.empty() && ocr.empty()) return rows;
  for (OJson& row : *rows) {
    const auto page = row.value("page", -1);
    if (page < 0) continue;
    if (auto words = ocr.find(static_cast<std::uint32_t>(page)); words != ocr.end()) {
      const int start = std::max(row.value("start_offset", 0), 0);
      const int end = std::max(row.value("end_offset", 0), start);
      if (auto confidence = document::ocr_confidence(words->second, start, end)) {
        row["ocrConfidence"] = *confidence;
      }
    }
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

// {"x0", "y0", "x1", "y1"} in page-model points, each a finite number, enclosing some room.
std::expected<storage::PageArea, std::string> decode_area(const Json& v) {
  if (!v.is_object()) return std::unexpected("the area must be {x0, y0, x1, y1}");
  storage::PageArea a;
  for (auto [key, dst] : {std::pair{"x0", &a.x0}, std::pair{"y0", &a.y0}, std::pair{"x1", &a.x1},
                          std::pair{"y1", &a.y1}}) {
    auto it = v.find(key);
    if (it == v.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
      return std::unexpected(fmt::format("the area's `{}` must be a number", key));
    }
    *dst = it->get<double>();
  }
  if (a.x1 <= a.x0 || a.y1 <= a.y0) {
    return std::unexpected("the area must end right of and below where it starts");
  }
  return a;
}

// Whether the DOCX model's page `page` shows the picture numbered `picture`.
std::expected<void, std::string> check_picture(AppState& state,
                                               const storage::DocumentRow& document,
                                               std::int32_t page, std::int32_t picture) {
  if (auto stored = ensure_page_model(state, document); !stored) {
    return std::unexpected(stored.error());
  }
  auto model = read_model_page(state, document.id, static_cast<std::uint32_t>(page));
  if (!model) return std::unexpected(model.error());
  const bool shown =
      std::any_of(model->pictures.begin(), model->pictures.end(),
                  [&](const auto& p) { return static_cast<std::int64_t>(p.index) == picture; });
  if (!shown)
    return std::unexpected(fmt::format("There is no picture {} on page {}.", picture, page + 1));
  return {};
}

// A mark made by hand: a range of the page text, or (with `area`) a rectangle drawn over a
// PDF page, such as a signature, a picture or a scanned page without text, or (with
// `picture`) a picture of a DOCX part by its number in the model. An area or a picture is
// removed whole and holds no text of its own, so it takes no offsets and no overview entry. A
// mark may be stored approved at once (`status`), as the review does: the person chose it.
Result add_manual_redaction(Call& c) {
  const std::string document_id = c.args.str("documentId");
  const std::int32_t page = c.args.i32("page");
  const std::optional<storage::PageArea> area =
      c.args.has("area") ? std::optional(c.args.record<storage::PageArea>("area", decode_area))
                         : std::nullopt;
  const std::optional<std::int32_t> picture =
      c.args.has("picture") && !area ? std::optional(c.args.i32("picture")) : std::nullopt;
  const bool whole = area || picture;
  const std::int32_t start = whole ? -1 : c.args.i32("startOffset");
  const std::int32_t end = whole ? -1 : c.args.i32("endOffset");
  const std::string original_text =
      whole ? c.args.opt_str("originalText").value_or("") : c.args.str("originalText");
  const std::string replacement = c.args.str("replacement");
  const std::string category = c.args.str("category");
  const std::string status_text = c.args.opt_str("status").value_or("pending");
  storage::Database& db = c.state.db;
  const std::string layer(pipeline::kLayerManual);

  // A mark on nothing would be stored, counted and shown, and then cover nothing.
  auto document = fetch_document(c.state, document_id);
  if (!document) return std::unexpected(document.error());
  if (!whole && (start < 0 || end <= start)) {
    return std::unexpected(
        "Invalid offsets: the mark must start at 0 or later and end after its start");
  }
  if (page < 0 || (document->page_count > 0 && page >= document->page_count)) {
    return std::unexpected(fmt::format("Page {} does not exist", page));
  }
  if (area && document->file_type == "docx") {
    return std::unexpected("An area can be marked on a PDF page only");
  }
  if (picture && document->file_type != "docx") {
    return std::unexpected("A picture can be marked by its number in a DOCX only");
  }
  if (picture) {
    if (auto shown = check_picture(c.state, *document, page, *picture); !shown) {
      return std::unexpected(shown.error());
    }
  }
  const auto status = storage::redaction_status_from_text(status_text);
  if (!status || *status == storage::RedactionStatus::kRejected) {
    return std::unexpected(fmt::format("Unknown status: {}", status_text));
  }

  const std::string id = util::uuid_v4();
  if (auto r = db.insert_manual_mark({.id = id,
                                      .document_id = document_id,
                                      .page = page,
                                      .start_offset = start,
                                      .end_offset = end,
                                      .original_text = original_text,
                                      .replacement = replacement,
                                      .category = category,
                                      .status = *status,
                                      .area = area,
                                      .picture = picture});
      !r) {
    return std::unexpected(fmt::format("Failed to add redaction: {}", r.error()));
  }
  // The entity row feeds the overview only; the redaction above is what counts.
  if (!whole) {
    (void)db.insert_entity(util::uuid_v4(), document_id, original_text,
                           std::string(pipeline::unicode::trim(original_text)), category, page,
                           start, end, 1.0, layer);
  }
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
