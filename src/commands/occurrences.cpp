// Occurrence commands: where a text stands in a stored document, how many places each finding's
// text covers, and one decision applied to every place at once. They search the page model with
// the same matching the export uses (document/text_match.h), so what the review counts and
// shows is what the clean copy loses. A regular expression search runs on RE2, linear in the
// page text, with its pattern and its memory bounded.
#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <set>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/page_models.h"
#include "context/app_state.h"
#include "document/redactor.h"
#include "document/text_match.h"
#include "pipeline/types.h"
#include "pipeline/unicode.h"
#include "storage/status.h"
#include "util/uuid.h"

namespace veldra::commands {
namespace {

// A pattern longer than this is more likely pasted text than a search, and RE2's compiled
// program grows with it.
constexpr std::size_t kMaxPatternBytes = 1000;
constexpr std::int64_t kRegexMemory = std::int64_t{8} << 20;
// One decision over more places than this is a pattern that matches nearly everything.
constexpr std::size_t kMaxHits = 20000;

struct Hit {
  std::uint32_t page = 0;
  document::TextRange range;
  std::string text;
};

struct Query {
  std::string text;
  bool regex = false;
};

// Reads the query arguments and refuses what cannot be searched.
std::expected<Query, std::string> query_of(Call& c) {
  Query q{c.args.str("text"), c.args.has("regex") && c.args.boolean("regex")};
  if (pipeline::unicode::trim(q.text).empty()) {
    return std::unexpected("Nothing to search for: the text is empty");
  }
  if (q.regex && q.text.size() > kMaxPatternBytes) {
    return std::unexpected(
        fmt::format("Invalid regular expression: longer than {} characters", kMaxPatternBytes));
  }
  return q;
}

// A match's range without the white space at either end, which no one means to redact.
document::TextRange trimmed(std::string_view text, document::TextRange r) {
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  while (r.begin < r.end && blank(text[r.begin])) ++r.begin;
  while (r.end > r.begin && blank(text[r.end - 1])) --r.end;
  return r;
}

using PageSearch = std::function<std::vector<document::TextRange>(std::string_view text)>;

std::expected<PageSearch, std::string> searcher_of(const Query& q) {
  if (!q.regex) {
    auto needle = std::make_shared<document::FoldedText>(document::fold_text(q.text));
    return [needle](std::string_view text) {
      return document::find_occurrences(text, document::fold_text(text), *needle);
    };
  }
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_case_sensitive(false);
  options.set_max_mem(kRegexMemory);
  options.set_log_errors(false);
  auto re = std::make_shared<RE2>(q.text, options);
  if (!re->ok()) return std::unexpected(fmt::format("Invalid regular expression: {}", re->error()));
  return [re](std::string_view text) {
    std::vector<document::TextRange> found;
    re2::StringPiece input(text.data(), text.size()), match;
    std::size_t pos = 0;
    while (pos <= text.size() && re->Match(input, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
      const auto begin = static_cast<std::size_t>(match.data() - text.data());
      const std::size_t end = begin + match.size();
      const auto r =
          trimmed(text, {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
      if (r.end > r.begin) found.push_back(r);
      if (found.size() > kMaxHits) break;
      // An empty match moves on by one code point, so the search always ends.
      pos = end > begin ? end : end + 1;
      while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return found;
  };
}

// Every hit on every page of the document's model, in page then text order.
std::expected<std::vector<Hit>, std::string> search_document(AppState& state,
                                                             const storage::DocumentRow& document,
                                                             const Query& q) {
  auto search = searcher_of(q);
  if (!search) return std::unexpected(search.error());
  auto count = ensure_page_model(state, document);
  if (!count) return std::unexpected(count.error());
  std::vector<Hit> hits;
  for (std::uint32_t n = 0; n < *count; ++n) {
    auto page = read_model_page(state, document.id, n);
    if (!page) return std::unexpected(page.error());
    for (const auto& r : (*search)(page->text)) {
      hits.push_back({n, r, page->text.substr(r.begin, r.end - r.begin)});
      if (hits.size() > kMaxHits) {
        return std::unexpected(
            fmt::format("More than {} places match; make the search narrower", kMaxHits));
      }
    }
  }
  return hits;
}

OJson hit_json(const Hit& h) {
  return OJson{{"page", h.page},
               {"start_offset", h.range.begin},
               {"end_offset", h.range.end},
               {"text", h.text}};
}

Result find_in_document(Call& c) {
  const std::string document_id = c.args.str("documentId");
  auto q = query_of(c);
  if (!q) return std::unexpected(q.error());
  auto document = fetch_document(c.state, document_id);
  if (!document) return std::unexpected(document.error());
  auto hits = search_document(c.state, *document, *q);
  if (!hits) return std::unexpected(hits.error());
  OJson out = OJson::array();
  for (const Hit& h : *hits) out.push_back(hit_json(h));
  return out;
}

// For each text the document's findings hold (as matching sees it), the places it stands and
// the findings that hold it. A finding whose text is found nowhere (one marked inside a word)
// still forms a group, of no places.
Result get_occurrences(Call& c) {
  const std::string document_id = c.args.str("documentId");
  auto document = fetch_document(c.state, document_id);
  if (!document) return std::unexpected(document.error());
  auto rows = c.state.db.get_redactions(document_id);
  if (!rows) return std::unexpected(fmt::format("Database error: {}", rows.error()));

  std::map<std::u32string, std::size_t> index;
  std::vector<document::FoldedText> needles;
  std::vector<std::vector<std::string>> ids;
  std::vector<std::string> texts;
  for (const auto& r : *rows) {
    document::FoldedText f = document::fold_text(r.original_text);
    if (f.chars.empty()) continue;
    auto [it, added] = index.emplace(f.chars, needles.size());
    if (added) {
      needles.push_back(std::move(f));
      ids.emplace_back();
      texts.push_back(r.original_text);
    }
    ids[it->second].push_back(r.id);
  }
  std::vector<std::size_t> counts(needles.size(), 0);
  if (!needles.empty()) {
    auto pages = ensure_page_model(c.state, *document);
    if (!pages) return std::unexpected(pages.error());
    const document::TextSet set(needles);
    for (std::uint32_t n = 0; n < *pages; ++n) {
      auto page = read_model_page(c.state, document_id, n);
      if (!page) return std::unexpected(page.error());
      for (const auto& hit : set.find_all(page->text, document::fold_text(page->text))) {
        ++counts[hit.needle];
      }
    }
  }
  OJson out = OJson::array();
  for (std::size_t i = 0; i < needles.size(); ++i) {
    out.push_back(OJson{{"text", texts[i]}, {"count", counts[i]}, {"ids", ids[i]}});
  }
  return out;
}

// Applies one decision to every place the text stands: findings already there take it, and,
// for an approval, each place no finding covers gets a new approved finding of the category.
// A rejection adds nothing: a place without a finding is kept anyway.
Result decide_occurrences(Call& c) {
  const std::string document_id = c.args.str("documentId");
  auto q = query_of(c);
  if (!q) return std::unexpected(q.error());
  const std::string status_text = c.args.str("status");
  const std::string category = c.args.str("category");
  const std::optional<std::string> replacement = c.args.opt_str("replacement");
  const auto status = storage::redaction_status_from_text(status_text);
  if (!status || *status == storage::RedactionStatus::kPending) {
    return std::unexpected(fmt::format("Unknown status: {}", status_text));
  }
  if (category.empty()) return std::unexpected("A category is needed");
  auto document = fetch_document(c.state, document_id);
  if (!document) return std::unexpected(document.error());
  auto hits = search_document(c.state, *document, *q);
  if (!hits) return std::unexpected(hits.error());
  auto rows = c.state.db.get_redactions(document_id);
  if (!rows) return std::unexpected(fmt::format("Database error: {}", rows.error()));

  storage::Database& db = c.state.db;
  const std::string label =
      replacement ? *replacement
                  : fmt::format("[REDACTED {}]", document::redactor::category_label(category));
  std::set<std::string> updated;
  std::size_t added = 0;
  for (const Hit& h : *hits) {
    bool covered = false;
    for (const auto& r : *rows) {
      if (r.page != static_cast<std::int32_t>(h.page) ||
          r.start_offset < static_cast<std::int32_t>(h.range.begin) ||
          r.end_offset > static_cast<std::int32_t>(h.range.end)) {
        continue;
      }
      // A finding of part of the place (a surname found alone) is decided too, but the place
      // still needs one of its own to be covered whole.
      if (r.start_offset == static_cast<std::int32_t>(h.range.begin) &&
          r.end_offset == static_cast<std::int32_t>(h.range.end)) {
        covered = true;
      }
      if (!updated.insert(r.id).second) continue;
      if (auto u = db.update_redaction_status(r.id, *status, replacement); !u) {
        return std::unexpected(fmt::format("Database error: {}", u.error()));
      }
    }
    if (covered || *status != storage::RedactionStatus::kApproved) continue;
    const std::string id = util::uuid_v4();
    const auto begin = static_cast<std::int32_t>(h.range.begin);
    const auto end = static_cast<std::int32_t>(h.range.end);
    if (auto r =
            db.insert_redaction(id, document_id, static_cast<std::int32_t>(h.page), begin, end,
                                h.text, label, category, std::string(pipeline::kLayerManual), 1.0);
        !r) {
      return std::unexpected(fmt::format("Database error: {}", r.error()));
    }
    if (auto r = db.update_redaction_status(id, *status, std::nullopt); !r) {
      return std::unexpected(fmt::format("Database error: {}", r.error()));
    }
    ++added;
  }
  if (added > 0) {
    if (auto r = db.update_document_status(document_id, storage::DocumentStatus::kReview,
                                           static_cast<std::int32_t>(rows->size() + added));
        !r) {
      return std::unexpected(fmt::format("Database error: {}", r.error()));
    }
  }
  return OJson{{"found", hits->size()}, {"updated", updated.size()}, {"added", added}};
}

}  // namespace

void register_occurrence_commands(CommandTable& t) {
  t["find_in_document"] = find_in_document;
  t["get_occurrences"] = get_occurrences;
  t["decide_occurrences"] = decide_occurrences;
}

}  // namespace veldra::commands
