/*
 * SQLite storage for documents, their page text, findings (redactions), extracted entities, the
 * areas and pictures of hand-made marks, and an audit log. Database owns a Conn holding one
 * sqlite3 handle and a recursive mutex, and the public methods take that mutex, either through
 * Conn::execute and Conn::select or directly. Each call prepares its own Stmt, binds its arguments
 * as ?1, ?2, … in order, and decodes rows with RowReader; select_sql and read_row walk the same
 * for_each_column list, so SQL column i always lands in field i. open must succeed first: it
 * switches the file to a write-ahead log, sets the busy wait and creates any missing tables. Scan
 * results go in through store_scanned_pages, one transaction with a savepoint per page.
 */
#include "storage/database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/clock.h"

namespace veldra::storage {

// Every statement uses IF NOT EXISTS, so open runs this on each start and leaves existing tables
// and their rows as they are.
const char* const kSchemaSql = R"SQL(
CREATE TABLE IF NOT EXISTS documents (
    id TEXT PRIMARY KEY,
    filename TEXT NOT NULL,
    file_type TEXT NOT NULL,
    file_hash TEXT NOT NULL,
    page_count INTEGER,
    original_path TEXT NOT NULL,
    clean_path TEXT,
    status TEXT NOT NULL,
    pii_count INTEGER DEFAULT 0,
    created_at TEXT NOT NULL,
    completed_at TEXT
);

CREATE TABLE IF NOT EXISTS redactions (
    id TEXT PRIMARY KEY,
    document_id TEXT REFERENCES documents(id),
    page INTEGER NOT NULL,
    start_offset INTEGER NOT NULL,
    end_offset INTEGER NOT NULL,
    original_text TEXT NOT NULL,
    replacement TEXT NOT NULL,
    category TEXT NOT NULL,
    detection_layer TEXT NOT NULL,
    confidence REAL NOT NULL,
    status TEXT NOT NULL,
    reviewed_at TEXT
);

-- Extracted entities: every PII occurrence found in a document,
-- stored for cross-document analysis and occurrence history
CREATE TABLE IF NOT EXISTS entities (
    id TEXT PRIMARY KEY,
    document_id TEXT REFERENCES documents(id),
    original_text TEXT NOT NULL,
    normalized_text TEXT NOT NULL,
    category TEXT NOT NULL,
    page INTEGER NOT NULL,
    start_offset INTEGER NOT NULL,
    end_offset INTEGER NOT NULL,
    confidence REAL NOT NULL,
    detection_layer TEXT NOT NULL,
    created_at TEXT NOT NULL
);

-- Create index for fast lookups by normalized text (cross-document search)
CREATE INDEX IF NOT EXISTS idx_entities_normalized ON entities(normalized_text);
CREATE INDEX IF NOT EXISTS idx_entities_category ON entities(category);
CREATE INDEX IF NOT EXISTS idx_entities_document ON entities(document_id);

-- Extracted page text: full text of each page for reconstruction
CREATE TABLE IF NOT EXISTS document_pages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_id TEXT REFERENCES documents(id),
    page_number INTEGER NOT NULL,
    raw_text TEXT NOT NULL,
    cleaned_text TEXT,
    created_at TEXT NOT NULL,
    UNIQUE(document_id, page_number)
);

-- The area of a mark drawn by hand, in page-model points; at most one per redaction.
CREATE TABLE IF NOT EXISTS redaction_areas (
    redaction_id TEXT PRIMARY KEY REFERENCES redactions(id),
    x0 REAL NOT NULL,
    y0 REAL NOT NULL,
    x1 REAL NOT NULL,
    y1 REAL NOT NULL
);

-- The picture of a DOCX a mark made by hand removes, by its number among the package's
-- pictures; at most one per redaction.
CREATE TABLE IF NOT EXISTS redaction_pictures (
    redaction_id TEXT PRIMARY KEY REFERENCES redactions(id),
    picture INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    document_id TEXT,
    action TEXT NOT NULL,
    details TEXT,
    created_at TEXT NOT NULL
);
)SQL";

namespace {

// Ten seconds: how long a statement waits on a lock held by another connection before failing as
// busy.
constexpr int kBusyTimeoutMs = 10'000;
// The detection layer of marks made by hand, as the pipeline names it.
constexpr std::string_view kManualLayer = "manual";

// The last error of that connection, so it must be read before another call on the same handle
// replaces it.
std::string conn_error(sqlite3* db) { return sqlite3_errmsg(db); }

// A prepared statement that lives for one call.
class Stmt {
 public:
  // A failed prepare is only recorded in rc_; callers check ok() before binding, and finalizing
  // the null statement left behind does nothing.
  Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  // Not copyable, so each prepared statement is finalized exactly once.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool ok() const { return rc_ == SQLITE_OK; }
  std::string error() const { return conn_error(db_); }

  // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as to_text results or
  // now_rfc3339() strings may be destroyed before the statement steps.
  void bind(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
  // An empty optional binds SQL NULL, as audit_log's document_id and details use.
  void bind(int i, const std::optional<std::string>& v) {
    if (v) {
      bind(i, *v);
    } else {
      sqlite3_bind_null(stmt_, i);
    }
  }
  void bind(int i, std::int32_t v) { sqlite3_bind_int(stmt_, i, v); }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }

  // Parameters are numbered from 1 and the comma fold runs left to right, so execute(sql, a, b)
  // binds a to ?1 and b to ?2.
  template <class... Args>
  void bind_all(const Args&... args) {
    int i = 1;
    (bind(i++, args), ...);
  }

  // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_); }
  // Raw handle for RowReader and direct sqlite3_column_* reads.
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Names for RowReader's error messages; any code not listed is reported as "Null".
const char* type_name(int t) {
  switch (t) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// Reads columns by position with the rules of the row records: NULL only into optional
// fields, integers must fit 32 bits, REAL accepts stored integers.
class RowReader {
 public:
  // Reads columns in call order from index 0, one reader per row. After the first failure every
  // later read still advances the column but changes nothing, so error() keeps the first message.
  explicit RowReader(sqlite3_stmt* s) : s_(s) {}

  // The storage class must be TEXT; a value stored as another class fails instead of being
  // converted.
  void read(std::string& out) {
    int i = next();
    if (!fail_ && check_type(i, SQLITE_TEXT)) out = column_text(i);
  }
  // NULL resets the field; any other non-text value is a type error.
  void read(std::optional<std::string>& out) {
    int i = next();
    if (fail_) return;
    if (sqlite3_column_type(s_, i) == SQLITE_NULL) {
      out.reset();
    } else if (check_type(i, SQLITE_TEXT)) {
      out = column_text(i);
    }
  }
  // Read as 64 bits and range-checked, so 3000000000 fails with "Integer 3000000000 is out of
  // range" instead of wrapping.
  void read(std::int32_t& out) {
    int i = next();
    if (fail_ || !check_type(i, SQLITE_INTEGER)) return;
    sqlite3_int64 v = sqlite3_column_int64(s_, i);
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
      error_ = fmt::format("Integer {} is out of range at index {}", v, i);
      fail_ = true;
      return;
    }
    out = static_cast<std::int32_t>(v);
  }
  void read(std::optional<std::int32_t>& out) {
    // Looks at col_ without advancing because the NULL test must be made on the column the next
    // read takes; only the NULL case advances here, otherwise read(v) does.
    if (!fail_ && sqlite3_column_type(s_, col_) == SQLITE_NULL) {
      next();
      out.reset();
      return;
    }
    std::int32_t v = 0;
    read(v);
    if (!fail_) out = v;
  }
  // INTEGER storage is accepted and converted, so a confidence stored as 1 reads as 1.0.
  void read(double& out) {
    int i = next();
    if (fail_) return;
    int t = sqlite3_column_type(s_, i);
    if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) {
      type_error(i, t);
      return;
    }
    out = sqlite3_column_double(s_, i);
  }

  // Stored as SQL's json_array(x0, y0, x1, y1); anything else is a damaged row.
  void read(std::optional<PageArea>& out) {
    // A NULL column yields no area rather than an error.
    std::optional<std::string> text;
    read(text);
    if (fail_ || !text) {
      out.reset();
      return;
    }
    // Parsing without exceptions returns a discarded value on malformed text, which the is_array
    // test rejects; "[1,2,3,4]" gives PageArea{1,2,3,4}, while "[1,2,3]" fails, with col_ - 1 as
    // the index of the column just read.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_array() || j.size() != 4 ||
        !std::all_of(j.begin(), j.end(), [](const auto& v) { return v.is_number(); })) {
      error_ = fmt::format("Invalid area at index {}: {}", col_ - 1, *text);
      fail_ = true;
      return;
    }
    out = PageArea{j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
  }

  bool failed() const { return fail_; }
  const std::string& error() const { return error_; }

 private:
  int next() { return col_++; }
  // The text is fetched before the byte count so the count is of that text; a null pointer becomes
  // an empty string, and the explicit length keeps embedded NUL bytes.
  std::string column_text(int i) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s_, i)));
  }
  bool check_type(int i, int want) {
    int t = sqlite3_column_type(s_, i);
    if (t == want) return true;
    type_error(i, t);
    return false;
  }
  void type_error(int i, int t) {
    error_ = fmt::format("Invalid column type {} at index: {}, name: {}", type_name(t), i,
                         sqlite3_column_name(s_, i));
    fail_ = true;
  }

  sqlite3_stmt* s_;
  int col_ = 0;
  bool fail_ = false;
  std::string error_;
};

// Each descriptor's member is a pointer to a field of Row, and the field's type picks the read
// overload.
template <class Row>
void read_row(RowReader& r, Row& row) {
  for_each_column<Row>([&](const auto& c) { r.read(row.*c.member); });
}

// "SELECT" with the row's columns, then `rest` (FROM, WHERE, ORDER BY ...).
template <class Row>
std::string select_sql(std::string_view rest) {
  // A column with an expression is emitted with its name as alias: columns id and (expression e,
  // name n) give "SELECT id, e AS n " followed by rest.
  std::string sql = "SELECT ";
  const char* separator = "";
  for_each_column<Row>([&](const auto& c) {
    sql += separator;
    separator = ", ";
    sql += c.expression ? fmt::format("{} AS {}", c.expression, c.name) : c.name;
  });
  sql += ' ';
  sql += rest;
  return sql;
}

}  // namespace

// The handle is opened with SQLITE_OPEN_NOMUTEX, so SQLite does no locking of its own on it and mu
// is the only guard for every use.
struct Database::Conn {
  // Re-entrant so a transaction can run this class's own methods while it holds the lock.
  std::recursive_mutex mu;
  sqlite3* db = nullptr;
  ~Conn() {
    if (db) sqlite3_close_v2(db);
  }

  // Steps to the end, discarding any rows; any code other than SQLITE_DONE becomes the
  // connection's message. The Stmt is declared after the lock, so it is finalized and its error
  // read while the lock is still held.
  template <class... Args>
  DbResult<void> execute(const std::string& sql, const Args&... args) {
    std::lock_guard lock(mu);
    Stmt s(db, sql);
    if (!s.ok()) return std::unexpected(s.error());
    s.bind_all(args...);
    int rc = s.step();
    while (rc == SQLITE_ROW) rc = s.step();
    if (rc != SQLITE_DONE) return std::unexpected(s.error());
    return {};
  }

  // Reads every row of "SELECT <Row's columns> `rest`".
  template <class Row, class... Args>
  DbResult<std::vector<Row>> select(std::string_view rest, const Args&... args) {
    std::lock_guard lock(mu);
    Stmt s(db, select_sql<Row>(rest));
    if (!s.ok()) return std::unexpected(s.error());
    s.bind_all(args...);
    std::vector<Row> rows;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      RowReader reader(s.get());
      Row row;
      read_row(reader, row);
      if (reader.failed()) return std::unexpected(reader.error());
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return std::unexpected(s.error());
    return rows;
  }
};

Database::Database(std::unique_ptr<Conn> conn) : conn_(std::move(conn)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

DbResult<Database> Database::open(const std::filesystem::path& path) {
  auto conn = std::make_unique<Conn>();
  // CREATE makes the file when missing, URI lets the path be a file: URI, and NOMUTEX leaves
  // locking to Conn::mu.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &conn->db, flags, nullptr);
  // The handle may exist even when opening fails; its message is then preferred, and Conn's
  // destructor closes it when conn goes out of scope.
  if (rc != SQLITE_OK) {
    std::string msg = conn->db ? conn_error(conn->db) : sqlite3_errstr(rc);
    return std::unexpected(msg);
  }
  sqlite3_extended_result_codes(conn->db, 1);
  // `veldra invoke` may share the file with a running server or window. With a write-ahead
  // log, readers and the writer never block each other; two writers queue, and the busy wait
  // is long enough for the other's transaction to end instead of failing with "locked".
  sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
  // The journal mode is stored in the file, so it stays in force for other connections that open
  // it later.
  if (auto r = exec_batch(conn->db, "PRAGMA journal_mode=WAL"); !r)
    return std::unexpected(r.error());
  {
    std::lock_guard lock(conn->mu);
    if (auto r = exec_batch(conn->db, kSchemaSql); !r) return std::unexpected(r.error());
  }
  return Database(std::move(conn));
}

// Runs one or more semicolon-separated statements and does not lock; callers hold mu or own the
// handle alone. The message SQLite allocates must go back through sqlite3_free, which ignores
// null.
DbResult<void> Database::exec_batch(sqlite3* conn, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(conn, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : conn_error(conn);
    sqlite3_free(err);
    return std::unexpected(msg);
  }
  return {};
}

// The handle is only valid for use inside the callback, while the lock is held.
DbResult<void> Database::with_conn(const std::function<DbResult<void>(sqlite3*)>& action) {
  std::lock_guard lock(conn_->mu);
  return action(conn_->db);
}

// BEGIN IMMEDIATE takes the write lock at the start, so waiting for another writer happens here
// rather than at the first write inside body. The recursive mutex lets body call execute and
// select; calling transaction again inside body fails, since SQLite rejects a nested BEGIN. A
// failed COMMIT is rolled back and its error returned; a failing ROLLBACK is ignored.
DbResult<void> Database::transaction(const std::function<DbResult<void>()>& body) {
  std::lock_guard lock(conn_->mu);
  if (auto r = exec_batch(conn_->db, "BEGIN IMMEDIATE"); !r) return r;
  DbResult<void> result = body();
  if (result) result = exec_batch(conn_->db, "COMMIT");
  if (!result) exec_batch(conn_->db, "ROLLBACK");
  return result;
}

// A new document starts as processing, stamped with the current time; pii_count defaults to 0 and
// a duplicate id fails on the primary key.
DbResult<void> Database::insert_document(const std::string& id, const std::string& filename,
                                         const std::string& file_type, const std::string& file_hash,
                                         std::int32_t page_count,
                                         const std::string& original_path) {
  return conn_->execute(
      "INSERT INTO documents (id, filename, file_type, file_hash, page_count, original_path, "
      "status, created_at)\n             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      id, filename, file_type, file_hash, page_count, original_path,
      to_text(DocumentStatus::kProcessing), util::now_rfc3339());
}

// An unknown id is a success holding no row; only SQL or decoding errors fail.
DbResult<std::optional<DocumentRow>> Database::get_document(const std::string& id) {
  auto rows = conn_->select<DocumentRow>("FROM documents WHERE id = ?1", id);
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::optional<DocumentRow>{};
  return std::optional<DocumentRow>(std::move(rows->front()));
}

// limit binds ?1 and offset ?2, the reverse of the parameter order: offset 20, limit 10 returns
// the 21st to 30th newest.
DbResult<std::vector<DocumentRow>> Database::get_history(std::int64_t offset, std::int64_t limit) {
  return conn_->select<DocumentRow>("FROM documents ORDER BY created_at DESC LIMIT ?1 OFFSET ?2",
                                    limit, offset);
}

// Reads the single text column directly, without RowReader, so no type check is made.
DbResult<std::vector<std::string>> Database::document_ids() {
  std::lock_guard lock(conn_->mu);
  Stmt s(conn_->db, "SELECT id FROM documents");
  if (!s.ok()) return std::unexpected(s.error());
  std::vector<std::string> ids;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    ids.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
  }
  if (rc != SQLITE_DONE) return std::unexpected(s.error());
  return ids;
}

// The query is wrapped in %, so any % or _ it contains also acts as a wildcard; at most 50 rows,
// newest first.
DbResult<std::vector<DocumentRow>> Database::search_history(const std::string& query) {
  return conn_->select<DocumentRow>(
      "FROM documents WHERE filename LIKE ?1 ORDER BY created_at DESC LIMIT 50", "%" + query + "%");
}

// Other documents with the same content hash, oldest insertion first.
DbResult<std::vector<DocumentRow>> Database::documents_with_hash(const std::string& file_hash,
                                                                 const std::string& except_id) {
  return conn_->select<DocumentRow>(
      "FROM documents WHERE file_hash = ?1 AND id <> ?2 ORDER BY rowid", file_hash, except_id);
}

DbResult<void> Database::update_document_status(const std::string& id, DocumentStatus status,
                                                std::int32_t pii_count) {
  return conn_->execute("UPDATE documents SET status = ?1, pii_count = ?2 WHERE id = ?3",
                        to_text(status), pii_count, id);
}

DbResult<void> Database::update_document_page_count(const std::string& id,
                                                    std::int32_t page_count) {
  return conn_->execute("UPDATE documents SET page_count = ?1 WHERE id = ?2", page_count, id);
}

// Sets the output path and marks the document complete with the current time in one statement.
DbResult<void> Database::update_document_clean_path(const std::string& id,
                                                    const std::string& clean_path) {
  return conn_->execute(
      "UPDATE documents SET clean_path = ?1, status = ?2, completed_at = ?3 WHERE id = ?4",
      clean_path, to_text(DocumentStatus::kComplete), util::now_rfc3339(), id);
}

// Areas and pictures are found through their redactions, so they must go before the redactions,
// and all children before the document row. Each statement commits on its own: the first failure
// stops the loop and the deletes already run stay.
DbResult<void> Database::delete_document(const std::string& id) {
  for (const char* sql :
       {"DELETE FROM entities WHERE document_id = ?1",
        "DELETE FROM document_pages WHERE document_id = ?1",
        "DELETE FROM redaction_areas WHERE redaction_id IN "
        "(SELECT id FROM redactions WHERE document_id = ?1)",
        "DELETE FROM redaction_pictures WHERE redaction_id IN "
        "(SELECT id FROM redactions WHERE document_id = ?1)",
        "DELETE FROM redactions WHERE document_id = ?1", "DELETE FROM documents WHERE id = ?1"}) {
    if (auto r = conn_->execute(sql, id); !r) return r;
  }
  return {};
}

// Writes the page row and its cleaned text, then a redaction and an entity for each finding,
// tagging an error with the write that failed. The cleaned-text update's result is ignored.
std::expected<void, Database::ScanStoreError> Database::store_page_rows(
    const std::string& document_id, const ScannedPage& page) {
  auto fail = [](ScanWrite write, std::string message) {
    return std::unexpected(ScanStoreError{write, std::move(message)});
  };
  if (auto r = insert_document_page(document_id, page.page_number, page.raw_text); !r) {
    return fail(ScanWrite::kPage, r.error());
  }
  (void)update_page_cleaned_text(document_id, page.page_number, page.cleaned_text);
  for (const ScannedFinding& f : page.findings) {
    if (auto r = insert_redaction(f.redaction_id, document_id, page.page_number, f.start_offset,
                                  f.end_offset, f.original_text, f.replacement, f.category,
                                  f.detection_layer, f.confidence);
        !r) {
      return fail(ScanWrite::kRedaction, r.error());
    }
    if (auto r = insert_entity(f.entity_id, document_id, f.original_text, f.normalized_text,
                               f.category, page.page_number, f.start_offset, f.end_offset,
                               f.confidence, f.detection_layer);
        !r) {
      return fail(ScanWrite::kEntity, r.error());
    }
  }
  return {};
}

// Example: pages 1, 2 and 3, where a redaction insert on page 2 fails: page 1 is committed, page
// 2's rows are rolled back, page 3 is never tried, and the error carries kRedaction.
std::expected<void, Database::ScanStoreError> Database::store_scanned_pages(
    const std::string& document_id, std::span<const ScannedPage> pages) {
  std::optional<ScanStoreError> failure;
  sqlite3* db = conn_->db;
  auto r = transaction([&]() -> DbResult<void> {
    // Rows of a document deleted while it was being scanned would belong to nothing.
    auto exists = conn_->select<DocumentRow>("FROM documents WHERE id = ?1", document_id);
    if (!exists) return std::unexpected(exists.error());
    // Returning success, not an error, lets the empty transaction commit while failure reports
    // kDocument; with no pages a missing document is not an error.
    if (exists->empty() && !pages.empty()) {
      failure = ScanStoreError{ScanWrite::kDocument, "Document not found"};
      return {};
    }
    for (const ScannedPage& page : pages) {
      // One savepoint per page, so a failing page undoes only its own rows.
      if (auto s = exec_batch(db, "SAVEPOINT scan_page"); !s) return s;
      if (auto s = store_page_rows(document_id, page); !s) {
        failure = std::move(s.error());
        (void)exec_batch(db, "ROLLBACK TO scan_page");
        (void)exec_batch(db, "RELEASE scan_page");
        return {};  // commit the pages before this one
      }
      if (auto s = exec_batch(db, "RELEASE scan_page"); !s) return s;
    }
    return {};
  });
  // Failures of BEGIN, a savepoint or COMMIT undo the whole batch and are reported as kPage.
  if (!r) return std::unexpected(ScanStoreError{ScanWrite::kPage, r.error()});
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

// One batch outside any transaction: children before parents, each statement committing on its
// own, and the audit log is emptied too.
DbResult<void> Database::delete_all_rows() {
  std::lock_guard lock(conn_->mu);
  return exec_batch(
      conn_->db,
      "DELETE FROM entities; DELETE FROM document_pages; DELETE FROM redaction_areas; "
      "DELETE FROM redaction_pictures; "
      "DELETE FROM redactions; "
      "DELETE FROM documents; DELETE FROM audit_log;");
}

// OR REPLACE with UNIQUE(document_id, page_number) means storing a page number again replaces the
// earlier row, including its cleaned text.
DbResult<void> Database::insert_document_page(const std::string& document_id,
                                              std::int32_t page_number,
                                              const std::string& raw_text) {
  return conn_->execute(
      "INSERT OR REPLACE INTO document_pages (document_id, page_number, raw_text, created_at)\n"
      "             VALUES (?1, ?2, ?3, ?4)",
      document_id, page_number, raw_text, util::now_rfc3339());
}

DbResult<std::vector<DocumentPageRow>> Database::get_document_pages(
    const std::string& document_id) {
  return conn_->select<DocumentPageRow>(
      "FROM document_pages WHERE document_id = ?1 ORDER BY page_number", document_id);
}

// An update that matches no page still succeeds.
DbResult<void> Database::update_page_cleaned_text(const std::string& document_id,
                                                  std::int32_t page_number,
                                                  const std::string& cleaned_text) {
  return conn_->execute(
      "UPDATE document_pages SET cleaned_text = ?1 WHERE document_id = ?2 AND page_number = ?3",
      cleaned_text, document_id, page_number);
}

DbResult<void> Database::insert_entity(const std::string& id, const std::string& document_id,
                                       const std::string& original_text,
                                       const std::string& normalized_text,
                                       const std::string& category, std::int32_t page,
                                       std::int32_t start_offset, std::int32_t end_offset,
                                       double confidence, const std::string& detection_layer) {
  return conn_->execute(
      "INSERT INTO entities (id, document_id, original_text, normalized_text, category, page, "
      "start_offset, end_offset, confidence, detection_layer, created_at)\n"
      "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
      id, document_id, original_text, normalized_text, category, page, start_offset, end_offset,
      confidence, detection_layer, util::now_rfc3339());
}

DbResult<std::vector<EntityRow>> Database::get_entities_by_document(
    const std::string& document_id) {
  return conn_->select<EntityRow>(
      "FROM entities WHERE document_id = ?1 ORDER BY page, start_offset", document_id);
}

DbResult<std::vector<EntitySummary>> Database::get_entity_summary() {
  // occurrence_count is ordered by as the alias EntitySummary's column list gives it; rows are one
  // per normalized text and category pair.
  return conn_->select<EntitySummary>(
      "FROM entities GROUP BY normalized_text, category ORDER BY occurrence_count DESC");
}

// Findings start pending with no review time.
DbResult<void> Database::insert_redaction(const std::string& id, const std::string& document_id,
                                          std::int32_t page, std::int32_t start_offset,
                                          std::int32_t end_offset, const std::string& original_text,
                                          const std::string& replacement,
                                          const std::string& category,
                                          const std::string& detection_layer, double confidence) {
  return conn_->execute(
      "INSERT INTO redactions (id, document_id, page, start_offset, end_offset, original_text, "
      "replacement, category, detection_layer, confidence, status)\n"
      "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
      id, document_id, page, start_offset, end_offset, original_text, replacement, category,
      detection_layer, confidence, to_text(RedactionStatus::kPending));
}

// One transaction, so a failing picture or area insert also removes the redaction. Hand-made marks
// use the manual layer and confidence 1.0; a picture and an area may both be present.
DbResult<void> Database::insert_manual_mark(const ManualMark& m) {
  return transaction([&]() -> DbResult<void> {
    if (auto r = insert_redaction(m.id, m.document_id, m.page, m.start_offset, m.end_offset,
                                  m.original_text, m.replacement, m.category,
                                  std::string(kManualLayer), 1.0);
        !r) {
      return r;
    }
    if (m.status != RedactionStatus::kPending) {
      // The bool (whether a row matched) is dropped; only an error fails the mark.
      if (auto r = update_redaction_status(m.id, m.status, std::nullopt); !r) {
        return std::unexpected(r.error());
      }
    }
    if (m.picture) {
      if (auto r = conn_->execute(
              "INSERT INTO redaction_pictures (redaction_id, picture) VALUES (?1, ?2)", m.id,
              *m.picture);
          !r) {
        return r;
      }
    }
    if (!m.area) return {};
    return conn_->execute(
        "INSERT INTO redaction_areas (redaction_id, x0, y0, x1, y1) VALUES (?1, ?2, ?3, ?4, ?5)",
        m.id, m.area->x0, m.area->y0, m.area->x1, m.area->y1);
  });
}

DbResult<std::vector<RedactionRow>> Database::get_redactions(const std::string& document_id) {
  return conn_->select<RedactionRow>(
      "FROM redactions WHERE document_id = ?1 ORDER BY page, start_offset", document_id);
}

// The lock is taken here, not only inside execute, so sqlite3_changes reads the count of this
// update before any other statement on the connection can change it. Without a replacement the
// stored one is kept; either way reviewed_at is set to now.
DbResult<bool> Database::update_redaction_status(const std::string& id, RedactionStatus status,
                                                 const std::optional<std::string>& replacement) {
  std::lock_guard lock(conn_->mu);
  auto r = replacement
               ? conn_->execute(
                     "UPDATE redactions SET status = ?1, replacement = ?2, "
                     "reviewed_at = ?3 WHERE id = ?4",
                     to_text(status), *replacement, util::now_rfc3339(), id)
               : conn_->execute("UPDATE redactions SET status = ?1, reviewed_at = ?2 WHERE id = ?3",
                                to_text(status), util::now_rfc3339(), id);
  if (!r) return std::unexpected(r.error());
  return sqlite3_changes(conn_->db) > 0;
}

// Only pending findings become approved, so rejected or already approved ones are untouched; a
// category narrows it to that category.
DbResult<void> Database::bulk_approve_redactions(const std::string& document_id,
                                                 const std::optional<std::string>& category) {
  const std::string_view approved = to_text(RedactionStatus::kApproved);
  const std::string_view pending = to_text(RedactionStatus::kPending);
  if (category) {
    return conn_->execute(
        "UPDATE redactions SET status = ?1, reviewed_at = ?2 WHERE document_id = ?3 AND "
        "category = ?4 AND status = ?5",
        approved, util::now_rfc3339(), document_id, *category, pending);
  }
  return conn_->execute(
      "UPDATE redactions SET status = ?1, reviewed_at = ?2 WHERE document_id = ?3 AND "
      "status = ?4",
      approved, util::now_rfc3339(), document_id, pending);
}

// Deletes pending findings that were not made by hand, then entities left with no redaction at the
// same page and offsets. Example: an entity on page 2 at [10, 20) whose pending finding was
// deleted goes; one whose finding was approved stays. Redactions must be deleted first, or every
// entity would still find its match.
DbResult<void> Database::clear_pending_findings(const std::string& document_id) {
  return transaction([&]() -> DbResult<void> {
    if (auto r = conn_->execute("DELETE FROM redactions WHERE document_id = ?1 AND status = ?2 AND "
                                "detection_layer != ?3",
                                document_id, to_text(RedactionStatus::kPending),
                                std::string_view(kManualLayer));
        !r) {
      return r;
    }
    return conn_->execute(
        "DELETE FROM entities WHERE document_id = ?1 AND NOT EXISTS (SELECT 1 FROM redactions r "
        "WHERE r.document_id = entities.document_id AND r.page = entities.page AND "
        "r.start_offset = entities.start_offset AND r.end_offset = entities.end_offset)",
        document_id);
  });
}

// document_id may be empty for actions that concern no single document; it is stored as NULL.
DbResult<void> Database::insert_audit_log(const std::optional<std::string>& document_id,
                                          const std::string& action,
                                          const std::optional<std::string>& details) {
  return conn_->execute(
      "INSERT INTO audit_log (document_id, action, details, created_at) VALUES (?1, ?2, ?3, ?4)",
      document_id, action, details, util::now_rfc3339());
}

}  // namespace veldra::storage
