// scan_document_text: stores each page text (file and row), runs the detection pipeline on
// it, stores every finding as a pending redaction and an entity, stores the cleaned text and
// moves the document to review. Rows are written a few pages per transaction with one
// savepoint per page, so a page that fails leaves nothing half-written while the pages before
// it stay stored; the database lock is never held while a page is scanned.
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "ai/llm_scanner.h"
#include "ai/llm_state.h"
#include "commands/dispatcher.h"
#include "context/app_state.h"
#include "detection/pipeline.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/unicode.h"
#include "util/files.h"
#include "util/uuid.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;
using pipeline::PiiEntity;

void emit_quietly(const AppHandle& app, std::string_view event, const OJson& payload) {
  if (!app.emit) return;
  try {
    app.emit(event, payload);
  } catch (...) {
    // A listener that fails must not stop the scan.
  }
}

// Runs the pipeline on one page, with the AI layer when it is switched on and a usable model
// is loaded. The runtime lock is held only around the pipeline call.
std::vector<PiiEntity> detect_page(AppState& state, const AppHandle& app, const std::string& id,
                                   std::uint32_t page, const std::string& text) {
  const auto& codes = pipeline::all_jurisdictions();
  llm::LlmState& llm = *state.llm_state;
  if (!llm.enabled.load()) return detection::run_pipeline(text, page, codes, nullptr);

  llm.last_used_secs.store(llm::unix_seconds());
  std::unique_lock lock(llm.runtime_mu);
  if (llm.runtime_broken || !llm.runtime) {
    lock.unlock();
    return detection::run_pipeline(text, page, codes, nullptr);
  }
  // The interface reads the chunk index under the key "tokensGenerated".
  const llm::ProgressFn progress = [&app, &id, page](std::uint64_t chunk_index,
                                                     const std::string& phase) {
    emit_quietly(app, "llm-progress",
                 OJson{{"documentId", id},
                       {"page", page},
                       {"tokensGenerated", chunk_index},
                       {"phase", phase}});
  };
  llm::AiLayer ai_layer(*llm.runtime, &progress);
  try {
    return detection::run_pipeline(text, page, codes, &ai_layer);
  } catch (const std::exception& e) {
    spdlog::error("AI layer failed on page {}: {}", page, e.what());
  } catch (...) {
    spdlog::error("AI layer failed on page {}", page);
  }
  // The runtime may be half-way through a run; no scan may use it again.
  llm.runtime_broken = true;
  lock.unlock();
  return detection::run_pipeline(text, page, codes, nullptr);
}

// The page text with every finding replaced by its label, last finding first so the
// offsets of the ones still to be replaced stay valid.
std::string cleaned_text(const std::string& text, std::vector<const PiiEntity*> found) {
  std::stable_sort(found.begin(), found.end(), [](const PiiEntity* a, const PiiEntity* b) {
    return a->start_offset > b->start_offset;
  });
  std::string out = text;
  for (const PiiEntity* e : found) {
    if (e->start_offset < out.size() && e->end_offset <= out.size()) {
      out.replace(e->start_offset, e->end_offset - e->start_offset, e->replacement);
    }
  }
  return out;
}

// One scanned page whose rows are not stored yet.
struct ScannedPage {
  std::int32_t page = 0;
  const std::string* text = nullptr;
  std::vector<PiiEntity> found;
};

// The page row, its cleaned text and one redaction and one entity per finding. On failure,
// `failure` receives the command's error text.
storage::DbResult<void> store_rows(storage::Database& db, const std::string& id,
                                   const ScannedPage& p, std::string& failure) {
  auto fail = [&failure](const char* what, const std::string& why) {
    failure = fmt::format(fmt::runtime(what), why);
    return std::unexpected(why);
  };
  std::vector<const PiiEntity*> refs;
  for (const PiiEntity& e : p.found) refs.push_back(&e);
  const std::string cleaned = cleaned_text(*p.text, refs);

  if (auto r = db.insert_document_page(id, p.page, *p.text); !r) {
    return fail("Failed to store page text: {}", r.error());
  }
  (void)db.update_page_cleaned_text(id, p.page, cleaned);  // a failure is not fatal
  for (const PiiEntity& e : p.found) {
    const std::string category = pipeline::to_string(e.category);
    const auto start = static_cast<std::int32_t>(e.start_offset);
    const auto end = static_cast<std::int32_t>(e.end_offset);
    if (auto r = db.insert_redaction(e.id, id, p.page, start, end, e.original_text, e.replacement,
                                     category, e.detection_layer, e.confidence);
        !r) {
      return fail("Failed to store redaction: {}", r.error());
    }
    const std::string normalized(pipeline::unicode::trim(e.original_text));
    if (auto r = db.insert_entity(util::uuid_v4(), id, e.original_text, normalized, category,
                                  p.page, start, end, e.confidence, e.detection_layer);
        !r) {
      return fail("Failed to store entity: {}", r.error());
    }
  }
  return {};
}

storage::DbResult<void> exec(storage::Database& db, const char* sql) {
  return db.with_conn([sql](sqlite3* c) { return storage::Database::exec_batch(c, sql); });
}

// Stores scanned pages in one transaction, each page inside its own savepoint: a page that
// fails leaves none of its rows, the pages before it are kept, and the error is returned.
// Committing once for several pages matters because every commit waits for the disk.
std::expected<void, std::string> store_pages(storage::Database& db, const std::string& id,
                                             const std::vector<ScannedPage>& pages) {
  std::string failure;
  auto r = db.transaction([&]() -> storage::DbResult<void> {
    for (const ScannedPage& p : pages) {
      if (auto s = exec(db, "SAVEPOINT scan_page"); !s) return s;
      if (auto s = store_rows(db, id, p, failure); !s) {
        (void)exec(db, "ROLLBACK TO scan_page");
        (void)exec(db, "RELEASE scan_page");
        return {};  // commit the pages before this one
      }
      if (auto s = exec(db, "RELEASE scan_page"); !s) return s;
    }
    return {};
  });
  if (!r) return std::unexpected(fmt::format("Failed to store page text: {}", r.error()));
  if (!failure.empty()) return std::unexpected(failure);
  return {};
}

// Pages are stored in batches of about this much scanning time: few commits for fast pages,
// and little work at risk when pages are slow (the AI layer).
constexpr auto kBatchTime = std::chrono::milliseconds(200);

Result scan_document_text(Call& c) {
  const std::string id = c.args.str("id");
  const std::vector<std::string> pages = c.args.str_array("pages");
  AppState& state = c.state;

  llm::LlmState& llm = *state.llm_state;
  const bool llm_active = llm.enabled.load() && llm.is_model_loaded();

  // The id names the page files, so it must not reach outside the "text" folder.
  if (!util::is_plain_component(id)) {
    return std::unexpected(fmt::format("Failed to write text: {}", util::os_error_text(EINVAL)));
  }
  const fs::path text_dir = state.app_data_dir / "text";
  if (auto r = util::create_dirs(text_dir); !r) {
    return std::unexpected(fmt::format("Failed to create text dir: {}", r.error()));
  }

  std::uint32_t total = 0;
  const auto page_count = static_cast<std::uint32_t>(pages.size());
  std::vector<ScannedPage> pending;
  auto batch_start = std::chrono::steady_clock::now();
  for (std::uint32_t i = 0; i < page_count; ++i) {
    const std::string& text = pages[i];
    emit_quietly(c.app, "scan-progress",
                 OJson{{"documentId", id},
                       {"page", i},
                       {"totalPages", page_count},
                       {"llmActive", llm_active},
                       {"phase", llm_active ? "llm" : "heuristic"}});
    if (auto r = util::write_file(text_dir / fmt::format("{}_{}.txt", id, i), text); !r) {
      if (auto s = store_pages(state.db, id, pending); !s) return std::unexpected(s.error());
      return std::unexpected(fmt::format("Failed to write text: {}", r.error()));
    }
    if (pending.empty()) batch_start = std::chrono::steady_clock::now();
    pending.push_back(
        ScannedPage{static_cast<std::int32_t>(i), &text, detect_page(state, c.app, id, i, text)});
    total += static_cast<std::uint32_t>(pending.back().found.size());
    if (i + 1 == page_count || std::chrono::steady_clock::now() - batch_start >= kBatchTime) {
      if (auto r = store_pages(state.db, id, pending); !r) return std::unexpected(r.error());
      pending.clear();
    }
  }

  if (auto r = state.db.update_document_page_count(id, static_cast<std::int32_t>(page_count)); !r) {
    return std::unexpected(fmt::format("Failed to update page count: {}", r.error()));
  }
  if (auto r = state.db.update_document_status(id, "review", static_cast<std::int32_t>(total));
      !r) {
    return std::unexpected(fmt::format("Failed to update document: {}", r.error()));
  }
  (void)state.db.insert_audit_log(
      id, "scan_complete", fmt::format("Found {} PII entities across {} pages", total, page_count));
  return OJson(total);
}

}  // namespace

void register_scan_commands(CommandTable& t) { t["scan_document_text"] = scan_document_text; }

}  // namespace veldra::commands
