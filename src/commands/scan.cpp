// scan_document_text (pages sent by the caller) and scan_document (pages from the document's
// own page model): store each page text (file and row), run the detection pipeline on it,
// store every finding as a pending redaction and an entity, store the cleaned text and move
// the document to review. Rows are written a few pages at a time
// (Database::store_scanned_pages), so a page that fails leaves nothing half-written while the
// pages before it stay stored; the database lock is never held while a page is scanned.
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "ai/llm_scanner.h"
#include "ai/llm_state.h"
#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/page_models.h"
#include "context/app_state.h"
#include "context/document_files.h"
#include "detection/pipeline.h"
#include "document/pdf_page_image.h"
#include "document/zip_package.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/unicode.h"
#include "util/base64.h"
#include "util/files.h"
#include "util/utf8.h"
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
// is loaded. A page the AI layer fails on is scanned again without it. `names` holds the
// names of the document's pages scanned before this one.
std::vector<PiiEntity> detect_page(AppState& state, const AppHandle& app, const std::string& id,
                                   std::uint32_t page, const std::string& text,
                                   const detection::ScanSettings& settings,
                                   detection::DocumentNames& names) {
  llm::LlmState& llm = *state.llm_state;
  if (llm.enabled.load() && settings.runs(pipeline::kLayerLlm)) {
    // The interface reads the chunk index under the key "tokensGenerated".
    const llm::ProgressFn progress = [&app, &id, page](std::uint64_t chunk_index,
                                                       const std::string& phase) {
      emit_quietly(app, "llm-progress",
                   OJson{{"documentId", id},
                         {"page", page},
                         {"tokensGenerated", chunk_index},
                         {"phase", phase}});
    };
    std::vector<PiiEntity> found;
    // A failed attempt must not leave its names behind.
    detection::DocumentNames attempt = names;
    auto used = llm.with_runtime([&](llm::LlmRuntime& runtime) {
      llm::AiLayer ai_layer(runtime, &progress);
      found = detection::run_pipeline(text, page, settings, &ai_layer, &attempt);
    });
    if (used && *used) {
      names = std::move(attempt);
      return found;
    }
    if (!used) spdlog::error("AI layer failed on page {}: {}", page, used.error());
  }
  return detection::run_pipeline(text, page, settings, nullptr, &names);
}

// The person's settings as a scan command receives them: "jurisdiction" ("global" when left
// out) and "sensitivity" (0 to 100; 0, every finding, when left out).
std::expected<detection::ScanSettings, std::string> settings_of(const Args& args) {
  detection::ScanSettings settings = detection::default_settings();
  if (args.has("jurisdiction")) {
    auto packs = detection::packs_of_jurisdiction(args.str("jurisdiction"));
    if (!packs) return std::unexpected(packs.error());
    settings.jurisdictions = std::move(*packs);
  }
  if (args.has("sensitivity")) {
    auto bar = detection::min_confidence_of_sensitivity(args.u32("sensitivity"));
    if (!bar) return std::unexpected(bar.error());
    settings.min_confidence = *bar;
  }
  return settings;
}

// The page text with every finding replaced by its label, built in one pass so a dense page
// costs its length plus its findings. Findings that overlap are one run, labelled by the first.
std::string cleaned_text(const std::string& text, std::vector<const PiiEntity*> found) {
  std::erase_if(found, [&text](const PiiEntity* e) {
    return e->start_offset >= e->end_offset || e->end_offset > text.size();
  });
  std::stable_sort(found.begin(), found.end(), [](const PiiEntity* a, const PiiEntity* b) {
    return a->start_offset < b->start_offset;
  });
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;  // text before this is copied or covered
  for (const PiiEntity* e : found) {
    if (e->start_offset < done) {  // overlaps the run just labelled: widen it
      done = std::max<std::size_t>(done, e->end_offset);
      continue;
    }
    out.append(text, done, e->start_offset - done);
    out += e->replacement;
    done = e->end_offset;
  }
  out.append(text, done);
  return out;
}

// The rows of one scanned page: its cleaned text and one redaction and one entity per
// finding. The redaction keeps the finding's id; the entity gets a fresh one.
storage::ScannedPage page_rows(std::int32_t page, const std::string& text,
                               const std::vector<PiiEntity>& found) {
  std::vector<const PiiEntity*> refs;
  for (const PiiEntity& e : found) refs.push_back(&e);
  storage::ScannedPage rows{page, text, cleaned_text(text, refs), {}};
  for (const PiiEntity& e : found) {
    rows.findings.push_back(storage::ScannedFinding{
        .redaction_id = e.id,
        .entity_id = util::uuid_v4(),
        .original_text = e.original_text,
        .normalized_text = std::string(pipeline::unicode::trim(e.original_text)),
        .replacement = e.replacement,
        .category = pipeline::to_string(e.category),
        .detection_layer = e.detection_layer,
        .start_offset = static_cast<std::int32_t>(e.start_offset),
        .end_offset = static_cast<std::int32_t>(e.end_offset),
        .confidence = e.confidence});
  }
  return rows;
}

// Stores the pages (see Database::store_scanned_pages) and names the failed write.
std::expected<void, std::string> store_pages(storage::Database& db, const std::string& id,
                                             const std::vector<storage::ScannedPage>& pages) {
  auto r = db.store_scanned_pages(id, pages);
  if (r) return {};
  using Write = storage::Database::ScanWrite;
  if (r.error().write == Write::kDocument) return std::unexpected(r.error().message);
  const char* what = "Failed to store page text: {}";
  if (r.error().write == Write::kRedaction) what = "Failed to store redaction: {}";
  if (r.error().write == Write::kEntity) what = "Failed to store entity: {}";
  return std::unexpected(fmt::format(fmt::runtime(what), r.error().message));
}

// Pages are stored in batches of about this much scanning time: few commits for fast pages,
// and little work at risk when pages are slow (the AI layer).
constexpr auto kBatchTime = std::chrono::milliseconds(200);

// Scans `page_count` pages whose texts `page_text` gives, storing them as scan_document_text
// says.
using PageTextFn = std::function<std::expected<std::string, std::string>(std::uint32_t)>;

// `document_pages` is what the document counts as its pages: the model's pages that hold texts
// kept outside them (document/pdf_parts.h, docx_parts.h) are scanned but not counted.
Result scan_pages(Call& c, const std::string& id, std::uint32_t page_count,
                  std::uint32_t document_pages, const PageTextFn& page_text,
                  const detection::ScanSettings& settings,
                  const util::CancelBoard::Ticket& ticket) {
  AppState& state = c.state;
  llm::LlmState& llm = *state.llm_state;
  const bool llm_active = llm.enabled.load() && llm.is_model_loaded();

  // The id names the page files, so it must not reach outside the "text" folder.
  if (!util::is_plain_component(id)) {
    return std::unexpected(fmt::format("Failed to write text: {}", util::os_error_text(EINVAL)));
  }
  // Rows and page files for an id without a document would never be removed.
  if (auto row = fetch_document(state, id); !row) return std::unexpected(row.error());
  const fs::path text_dir = state.app_data_dir / "text";
  if (auto r = util::create_dirs(text_dir); !r) {
    return std::unexpected(fmt::format("Failed to create text dir: {}", r.error()));
  }

  // A scan again replaces what is still pending and keeps every decision: a finding where a
  // decided (or hand-made) one already stands is not stored twice.
  if (auto r = state.db.clear_pending_findings(id); !r) {
    return std::unexpected(fmt::format("Database error: {}", r.error()));
  }
  auto kept = state.db.get_redactions(id);
  if (!kept) return std::unexpected(fmt::format("Database error: {}", kept.error()));
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> standing;
  for (const auto& r : *kept) standing.insert({r.page, r.start_offset, r.end_offset});

  // Stores a batch; when the document was deleted meanwhile, the page texts this scan wrote
  // after the deletion removed its files go too.
  auto store = [&](const std::vector<storage::ScannedPage>& batch) {
    auto r = store_pages(state.db, id, batch);
    if (!r && document_deleted(state, id)) {
      remove_document_files(state.app_data_dir, id);
    }
    return r;
  };

  std::uint32_t total = static_cast<std::uint32_t>(kept->size());
  detection::DocumentNames names;
  std::vector<storage::ScannedPage> pending;
  auto batch_start = std::chrono::steady_clock::now();
  for (std::uint32_t i = 0; i < page_count; ++i) {
    if (ticket.cancelled()) {
      if (auto s = store(pending); !s) return std::unexpected(s.error());
      return std::unexpected(std::string(util::kCancelled));
    }
    emit_quietly(c.app, "scan-progress",
                 OJson{{"documentId", id},
                       {"page", i},
                       {"totalPages", page_count},
                       {"llmActive", llm_active},
                       {"phase", llm_active ? "llm" : "heuristic"}});
    auto text = page_text(i);
    if (!text) {
      if (auto s = store(pending); !s) return std::unexpected(s.error());
      return std::unexpected(text.error());
    }
    if (auto r = util::write_file(text_dir / fmt::format("{}_{}.txt", id, i), *text); !r) {
      if (auto s = store(pending); !s) return std::unexpected(s.error());
      return std::unexpected(fmt::format("Failed to write text: {}", r.error()));
    }
    if (pending.empty()) batch_start = std::chrono::steady_clock::now();
    std::vector<PiiEntity> found = detect_page(state, c.app, id, i, *text, settings, names);
    std::erase_if(found, [&](const PiiEntity& e) {
      return standing.contains({static_cast<std::int32_t>(i),
                                static_cast<std::int32_t>(e.start_offset),
                                static_cast<std::int32_t>(e.end_offset)});
    });
    pending.push_back(page_rows(static_cast<std::int32_t>(i), *text, found));
    total += static_cast<std::uint32_t>(pending.back().findings.size());
    if (i + 1 == page_count || std::chrono::steady_clock::now() - batch_start >= kBatchTime) {
      if (auto r = store(pending); !r) return std::unexpected(r.error());
      pending.clear();
    }
  }

  if (auto r = state.db.update_document_page_count(id, static_cast<std::int32_t>(document_pages));
      !r) {
    return std::unexpected(fmt::format("Failed to update page count: {}", r.error()));
  }
  if (auto r = state.db.update_document_status(id, storage::DocumentStatus::kReview,
                                               static_cast<std::int32_t>(total));
      !r) {
    return std::unexpected(fmt::format("Failed to update document: {}", r.error()));
  }
  (void)state.db.insert_audit_log(
      id, "scan_complete", fmt::format("Found {} PII entities across {} pages", total, page_count));
  return OJson(total);
}

// A scan stopped before its last page leaves the document "processing" (it is scanned again
// when opened) with what it found so far still pending. Stopped because the document is being
// deleted, it writes nothing: the deletion may not have reached the document's row yet.
Result stop_scan(AppState& state, const std::string& id, const util::CancelBoard::Ticket& ticket) {
  if (ticket.removed() || document_deleted(state, id)) {
    return std::unexpected("Document not found");
  }
  (void)state.db.update_document_status(id, storage::DocumentStatus::kProcessing, 0);
  (void)state.db.insert_audit_log(id, "scan_cancelled", "Scan stopped before its last page");
  return std::unexpected(std::string(util::kCancelled));
}

Result scan_document_text(Call& c) {
  const std::string id = c.args.str("id");
  const std::vector<std::string> pages = c.args.str_array("pages");
  auto settings = settings_of(c.args);
  if (!settings) return std::unexpected(settings.error());
  const auto ticket = c.state.work->enter(id);
  const auto count = static_cast<std::uint32_t>(pages.size());
  auto scanned = scan_pages(
      c, id, count, count,
      [&pages](std::uint32_t i) -> std::expected<std::string, std::string> { return pages[i]; },
      *settings, ticket);
  if (!scanned && scanned.error() == util::kCancelled) return stop_scan(c.state, id, ticket);
  return scanned;
}

// A document whose file cannot be read is not left "processing": it is marked failed and the
// reason goes to its audit log.
Result fail_document(AppState& state, const std::string& id, const std::string& reason,
                     const util::CancelBoard::Ticket& ticket) {
  // Deleted while it was being read: its file went with it, which is no fault of the file.
  if (ticket.removed() || document_deleted(state, id)) {
    return std::unexpected("Document not found");
  }
  (void)state.db.update_document_status(id, storage::DocumentStatus::kFailed, 0);
  (void)state.db.insert_audit_log(id, "scan_failed", reason);
  return std::unexpected(reason);
}

// Scans a stored document from its own page model, read from the original file the first time.
// A PDF that needs a password is read with "password" when the call gives it; the password is
// used for that reading only and never stored, logged or quoted in an error.
Result scan_document(Call& c) {
  const std::string id = c.args.str("id");
  const std::optional<std::string> password = c.args.opt_str("password");
  // The interface's language, which scanned pages are read in first.
  const std::optional<std::string> language = c.args.opt_str("language");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  auto settings = settings_of(c.args);
  if (!settings) return std::unexpected(settings.error());
  const auto ticket = c.state.work->enter(id);
  auto count = ensure_page_model(
      c.state, *row,
      [&c, &id](std::uint32_t page, std::uint32_t total) {
        emit_quietly(c.app, "scan-progress",
                     OJson{{"documentId", id},
                           {"page", page},
                           {"totalPages", total},
                           {"llmActive", false},
                           {"phase", "extract"}});
      },
      [&ticket] { return ticket.cancelled(); },
      ModelReading{.password = password.value_or(""), .language = language.value_or("")});
  if (!count && count.error() == util::kCancelled) return stop_scan(c.state, id, ticket);
  if (!count) return fail_document(c.state, id, count.error(), ticket);
  std::uint32_t document_pages = *count;
  for (const auto& [page, part] : model_parts(c.state, id)) {
    if (part.part != "body" && page < *count) --document_pages;
  }
  auto scanned = scan_pages(
      c, id, *count, document_pages,
      [&c, &id](std::uint32_t i) -> std::expected<std::string, std::string> {
        auto page = read_model_page(c.state, id, i);
        if (!page) return std::unexpected(page.error());
        return std::move(page->text);
      },
      *settings, ticket);
  if (!scanned && scanned.error() == util::kCancelled) return stop_scan(c.state, id, ticket);
  if (!scanned) return fail_document(c.state, id, scanned.error(), ticket);
  return scanned;
}

// A DOCX part's paragraphs for the review, at byte offsets into the page text.
OJson blocks_json(const std::vector<document::TextBlock>& blocks) {
  OJson out = OJson::array();
  for (const auto& b : blocks) {
    OJson styled = OJson::array();
    for (const auto& s : b.styled) {
      styled.push_back(
          OJson{{"start", s.start}, {"end", s.end}, {"bold", s.bold}, {"italic", s.italic}});
    }
    out.push_back(OJson{{"start", b.start},
                        {"end", b.end},
                        {"cell", b.table < 0 ? OJson() : OJson::array({b.table, b.row, b.cell})},
                        {"box", b.box < 0 ? OJson() : OJson(b.box)},
                        {"styled", std::move(styled)}});
  }
  return out;
}

// A DOCX part's pictures for the review, each with its place, size and what a reader is told it
// shows, and, for a format a browser draws, the picture itself as a data address (read from
// the stored file now: the model keeps no copy of the bytes). A picture too large to send, or
// past what the part sends in all, is drawn as a frame of its size.
OJson pictures_json(const std::vector<document::DocxPicture>& pictures,
                    const std::filesystem::path& original) {
  // One picture, and all of a part's together: past these a document of many photographs would
  // answer with hundreds of megabytes.
  constexpr std::uint64_t kMostBytesSent = std::uint64_t{8} << 20;
  constexpr std::uint64_t kMostBytesSentPerPart = std::uint64_t{32} << 20;
  std::uint64_t sent = 0;
  std::optional<std::string> package;
  std::optional<document::ZipReader> zip;
  if (auto bytes = util::read_file(original)) {
    package = std::move(*bytes);
    if (auto opened = document::ZipReader::open(*package)) zip = std::move(*opened);
  }
  OJson out = OJson::array();
  for (const auto& p : pictures) {
    OJson src;
    const std::string_view mime = p.format == "png"    ? "image/png"
                                  : p.format == "jpeg" ? "image/jpeg"
                                  : p.format == "gif"  ? "image/gif"
                                  : p.format == "bmp"  ? "image/bmp"
                                                       : "";
    if (zip && !mime.empty() && !p.media.empty()) {
      zip->limits.entry_bytes = kMostBytesSent;
      if (auto index = zip->locate(p.media)) {
        auto bytes = zip->read(*index);
        if (bytes && sent + bytes->size() <= kMostBytesSentPerPart) {
          sent += bytes->size();
          src = fmt::format("data:{};base64,{}", mime, util::base64_encode(*bytes));
        }
      }
    }
    out.push_back(OJson{{"index", p.index},
                        {"entry", p.entry},
                        {"rel", p.rel_id},
                        {"at", p.at},
                        {"block", p.block < 0 ? OJson() : OJson(p.block)},
                        {"media", p.media},
                        {"format", p.format},
                        {"widthEmu", p.width_emu},
                        {"heightEmu", p.height_emu},
                        {"widthPx", p.width_px},
                        {"heightPx", p.height_px},
                        {"alt", util::utf8_lossy(p.alt)},
                        {"title", util::utf8_lossy(p.title)},
                        {"src", std::move(src)}});
  }
  return out;
}

// A page of the stored model for the review: its size, text and, for a PDF, the box of every
// character as four numbers (left, top, right, bottom; points from the page's top-left)
// beside its byte offset in the text; for a model page that stands for a part of the document
// outside its pages, the part's name and number (null otherwise); with `outline`, also the
// outline of every page. With `early` it does not wait for the model (page_models.h,
// read_page_early): the page and the outline as far as they are known, `outlineComplete` false
// until the model is stored.
Result get_page_model(Call& c) {
  const std::string id = c.args.str("id");
  const std::uint32_t page = c.args.u32("page");
  // The first open asks early, beside the scan that reads the model, so the first page is
  // drawn before the scan has read the last.
  const bool early = c.args.has("early") && c.args.boolean("early");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  std::uint32_t count = 0;
  if (!early) {
    auto stored = ensure_page_model(c.state, *row);
    if (!stored) return std::unexpected(stored.error());
    count = *stored;
    if (page >= count) return std::unexpected(fmt::format("There is no page {}.", page + 1));
  }
  auto p = early ? read_page_early(c.state, *row, page, c.args.opt_str("language").value_or(""))
                 : read_model_page(c.state, id, page);
  if (!p) return std::unexpected(p.error());
  OJson offsets = OJson::array();
  OJson boxes = OJson::array();
  for (const auto& ch : p->chars) {
    offsets.push_back(ch.offset);
    for (float v : {ch.box.x0, ch.box.y0, ch.box.x1, ch.box.y1}) boxes.push_back(v);
  }
  OJson out{{"page", page},
            {"pageCount", count},
            {"width", p->width},
            {"height", p->height},
            {"hasTextLayer", p->has_text_layer},
            {"ocr", p->ocr},
            {"text", util::utf8_lossy(p->text)},
            {"offsets", std::move(offsets)},
            {"boxes", std::move(boxes)},
            {"part", p->part.empty() ? OJson() : OJson(p->part)},
            {"partNumber", p->part_number ? OJson(p->part_number) : OJson()}};
  // A DOCX part's layout: its paragraphs, the cell or text box each stands in, bold and italic.
  if (!p->blocks.empty()) out["blocks"] = blocks_json(p->blocks);
  if (!p->pictures.empty()) out["pictures"] = pictures_json(p->pictures, row->original_path);
  // Asked for with the first page: every page's size and whether it has text, so a long
  // document is laid out, and its pages without text counted, before any other page is read.
  if (c.args.has("outline") && c.args.boolean("outline")) {
    std::expected<EarlyOutline, std::string> outline;
    if (early) {
      outline = read_outline_early(c.state, *row);
    } else if (auto stored = read_outline(c.state, *row)) {
      outline = EarlyOutline{std::move(*stored), true};
    } else {
      outline = std::unexpected(stored.error());
    }
    if (!outline) return std::unexpected(outline.error());
    OJson pages = OJson::array();
    for (const auto& o : outline->pages) {
      pages.push_back(OJson{{"width", o.width},
                            {"height", o.height},
                            {"hasTextLayer", o.has_text_layer},
                            {"ocr", o.ocr},
                            {"part", o.part.empty() ? OJson() : OJson(o.part)},
                            {"partNumber", o.part_number ? OJson(o.part_number) : OJson()},
                            {"onlyPictures", o.only_pictures}});
    }
    // An early outline knows the pages' sizes only; the model's comes once it is stored.
    out["outlineComplete"] = outline->complete;
    if (early) out["pageCount"] = outline->pages.size();
    out["outline"] = std::move(pages);
  }
  return out;
}

// A PDF page drawn by the backend, `width` pixels wide, as a JPEG data URL with its size in
// pixels: the review shows it until its own PDF library has opened the file, which for a long
// document takes longer than reading and drawing one page here. It is drawn from the original
// file, so it does not wait for a scan reading the model.
Result get_page_image(Call& c) {
  const std::string id = c.args.str("id");
  const std::uint32_t page = c.args.u32("page");
  const std::uint32_t width = c.args.u32("width");
  const std::optional<std::string> password = c.args.opt_str("password");
  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  if (row->file_type != "pdf") return std::unexpected("Only a PDF's pages are drawn.");
  auto image = document::draw_pdf_file_page(row->original_path, page, width, password.value_or(""));
  if (!image) return std::unexpected(image.error());
  return OJson{{"width", image->width},
               {"height", image->height},
               {"image", "data:image/jpeg;base64," + util::base64_encode(image->jpeg)}};
}

}  // namespace

// Asks the scan or export running on a document to stop at its next page; says whether one
// was running.
Result cancel_work(Call& c) { return OJson(c.state.work->cancel(c.args.str("id"))); }

void register_scan_commands(CommandTable& t) {
  t["cancel_work"] = cancel_work;
  t["scan_document_text"] = scan_document_text;
  t["scan_document"] = scan_document;
  t["get_page_model"] = get_page_model;
  t["get_page_image"] = get_page_image;
}

}  // namespace veldra::commands
