#pragma once
// Database owns the process's one SQLite connection and offers one method per operation the
// application runs, so no caller writes SQL. Every method takes the lock, runs its
// statement(s) and releases the lock; no transaction spans two methods. Errors come back as
// SQLite's own message text.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/rows.h"
#include "storage/scanned_page.h"
#include "storage/status.h"

struct sqlite3;

namespace veldra::storage {

template <class T>
using DbResult = std::expected<T, std::string>;

// The schema batch run at every open; every statement is guarded with IF NOT EXISTS.
extern const char* const kSchemaSql;

class Database {
 public:
  static DbResult<Database> open(const std::filesystem::path& path);

  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  // Runs `action` with the connection while holding the lock. For tests and diagnostics that
  // inspect or damage the file; the application goes through the named operations.
  DbResult<void> with_conn(const std::function<DbResult<void>(sqlite3*)>& action);
  // Runs a multi-statement batch; stops at the first failing statement.
  static DbResult<void> exec_batch(sqlite3* conn, const char* sql);

  DbResult<void> insert_document(const std::string& id, const std::string& filename,
                                 const std::string& file_type, const std::string& file_hash,
                                 std::int32_t page_count, const std::string& original_path);
  DbResult<std::optional<DocumentRow>> get_document(const std::string& id);
  DbResult<std::vector<DocumentRow>> get_history(std::int64_t offset, std::int64_t limit);
  DbResult<std::vector<DocumentRow>> search_history(const std::string& query);
  // The other documents stored from a file with this SHA-256, in the order they were stored.
  DbResult<std::vector<DocumentRow>> documents_with_hash(const std::string& file_hash,
                                                         const std::string& except_id);
  DbResult<void> update_document_status(const std::string& id, DocumentStatus status,
                                        std::int32_t pii_count);
  DbResult<void> update_document_page_count(const std::string& id, std::int32_t page_count);
  DbResult<void> update_document_clean_path(const std::string& id, const std::string& clean_path);
  DbResult<void> delete_document(const std::string& id);
  // The id of every document.
  DbResult<std::vector<std::string>> document_ids();

  DbResult<void> insert_document_page(const std::string& document_id, std::int32_t page_number,
                                      const std::string& raw_text);
  DbResult<std::vector<DocumentPageRow>> get_document_pages(const std::string& document_id);
  DbResult<void> update_page_cleaned_text(const std::string& document_id, std::int32_t page_number,
                                          const std::string& cleaned_text);

  DbResult<void> insert_entity(const std::string& id, const std::string& document_id,
                               const std::string& original_text, const std::string& normalized_text,
                               const std::string& category, std::int32_t page,
                               std::int32_t start_offset, std::int32_t end_offset,
                               double confidence, const std::string& detection_layer);
  DbResult<std::vector<EntityRow>> get_entities_by_document(const std::string& document_id);
  DbResult<std::vector<EntitySummary>> get_entity_summary();

  DbResult<void> insert_redaction(const std::string& id, const std::string& document_id,
                                  std::int32_t page, std::int32_t start_offset,
                                  std::int32_t end_offset, const std::string& original_text,
                                  const std::string& replacement, const std::string& category,
                                  const std::string& detection_layer, double confidence);
  // A mark made by hand, with its decision and, for a drawn area or a picture, which; stored whole
  // or not at all, so no area is ever left without its row or a row of an area without it.
  struct ManualMark {
    std::string id;
    std::string document_id;
    std::int32_t page = 0;
    std::int32_t start_offset = 0;
    std::int32_t end_offset = 0;
    std::string original_text;
    std::string replacement;
    std::string category;
    RedactionStatus status = RedactionStatus::kPending;
    std::optional<PageArea> area;
    std::optional<std::int32_t> picture;  // of a DOCX, as RedactionRow::picture
  };
  DbResult<void> insert_manual_mark(const ManualMark& mark);
  DbResult<std::vector<RedactionRow>> get_redactions(const std::string& document_id);
  // False when no redaction has that id.
  DbResult<bool> update_redaction_status(const std::string& id, RedactionStatus status,
                                         const std::optional<std::string>& replacement);
  DbResult<void> bulk_approve_redactions(const std::string& document_id,
                                         const std::optional<std::string>& category);

  // Before a document is scanned again: removes the findings still pending (manual marks
  // stay) and the entities of the findings removed, so the new scan neither duplicates what
  // stays nor loses a decision.
  DbResult<void> clear_pending_findings(const std::string& document_id);

  // Which write of store_scanned_pages failed; kPage also covers the transaction around the
  // pages.
  // kDocument: the document was deleted meanwhile.
  enum class ScanWrite { kPage, kRedaction, kEntity, kDocument };
  struct ScanStoreError {
    ScanWrite write = ScanWrite::kPage;
    std::string message;
  };
  // Stores scanned pages in one transaction, each page inside its own savepoint: the page row,
  // its cleaned text (a failure there is ignored) and one pending redaction and one entity per
  // finding. A page whose rows fail leaves none of them, the pages before it are committed,
  // the pages after it are not stored, and the failure is returned. Several pages share one
  // commit because every commit waits for the disk.
  std::expected<void, ScanStoreError> store_scanned_pages(const std::string& document_id,
                                                          std::span<const ScannedPage> pages);

  // Deletes every row of every table, the audit log included. Stops at the first failing
  // table; the tables before it stay emptied.
  DbResult<void> delete_all_rows();

  DbResult<void> insert_audit_log(const std::optional<std::string>& document_id,
                                  const std::string& action,
                                  const std::optional<std::string>& details);

 private:
  struct Conn;
  explicit Database(std::unique_ptr<Conn> conn);
  // Runs `body` in one transaction while holding the lock, so no other thread's statement
  // lands inside it: commits when `body` succeeds, rolls back and returns its error when it
  // fails. `body` may call any method of this class (the lock is re-entrant).
  DbResult<void> transaction(const std::function<DbResult<void>()>& body);
  // One page of store_scanned_pages, inside the caller's savepoint.
  std::expected<void, ScanStoreError> store_page_rows(const std::string& document_id,
                                                      const ScannedPage& page);
  std::unique_ptr<Conn> conn_;
};

}  // namespace veldra::storage
