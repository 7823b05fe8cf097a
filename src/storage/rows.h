#pragma once
// The records in which rows leave storage. Each record's columns are declared once, in its
// `Columns` table below: the SELECT list, the reader and the JSON writer are all driven by it.
// The JSON form keeps the column names as keys, in column order, with null for absent
// optional values.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>

namespace veldra::storage {

struct DocumentRow {
  std::string id;
  std::string filename;
  std::string file_type;
  std::string file_hash;
  std::int32_t page_count = 0;
  std::string original_path;
  std::optional<std::string> clean_path;
  std::string status;
  std::int32_t pii_count = 0;
  std::string created_at;
  std::optional<std::string> completed_at;
};

struct DocumentPageRow {
  std::string document_id;
  std::int32_t page_number = 0;
  std::string raw_text;
  std::optional<std::string> cleaned_text;
  std::string created_at;
};

struct EntityRow {
  std::string id;
  std::string document_id;
  std::string original_text;
  std::string normalized_text;
  std::string category;
  std::int32_t page = 0;
  std::int32_t start_offset = 0;
  std::int32_t end_offset = 0;
  double confidence = 0;
  std::string detection_layer;
  std::string created_at;
};

// A rectangle on a page in the page model's points, origin at the top-left of the visible page.
struct PageArea {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  bool operator==(const PageArea&) const = default;
};

struct RedactionRow {
  std::string id;
  std::string document_id;
  std::int32_t page = 0;
  std::int32_t start_offset = 0;
  std::int32_t end_offset = 0;
  std::string original_text;
  std::string replacement;
  std::string category;
  std::string detection_layer;
  double confidence = 0;
  std::string status;
  std::optional<std::string> reviewed_at;
  // Set on a mark drawn by hand over part of a page (a picture, a signature, a scanned page):
  // the area is removed as drawn, whatever text it holds.
  std::optional<PageArea> area;
  // Set on a mark made by hand on a picture of a DOCX: its number among the package's pictures
  // (document/page_text.h, DocxPicture::index). The picture is removed, whatever it shows.
  std::optional<std::int32_t> picture;
};

struct EntitySummary {
  std::string normalized_text;
  std::string category;
  std::int32_t occurrence_count = 0;
  std::int32_t document_count = 0;
};

// One column of a row record: its name (also its JSON key), the member it fills, and the
// SELECT expression when the column is computed rather than stored.
template <class Row, class T>
struct Column {
  const char* name;
  T Row::*member;
  const char* expression = nullptr;
};

template <class Row, class T>
constexpr Column<Row, T> column(const char* name, T Row::*member,
                                const char* expression = nullptr) {
  return {name, member, expression};
}

// The column tables, in SELECT and JSON order. They are the wire shape of the rows: the
// interface's types (ui/src/api/types.ts) mirror them, so a change here is a change there.
template <class Row>
struct Columns;

template <>
struct Columns<DocumentRow> {
  static constexpr std::tuple kAll{
      column("id", &DocumentRow::id),
      column("filename", &DocumentRow::filename),
      column("file_type", &DocumentRow::file_type),
      column("file_hash", &DocumentRow::file_hash),
      column("page_count", &DocumentRow::page_count),
      column("original_path", &DocumentRow::original_path),
      column("clean_path", &DocumentRow::clean_path),
      column("status", &DocumentRow::status),
      column("pii_count", &DocumentRow::pii_count),
      column("created_at", &DocumentRow::created_at),
      column("completed_at", &DocumentRow::completed_at),
  };
};

template <>
struct Columns<DocumentPageRow> {
  static constexpr std::tuple kAll{
      column("document_id", &DocumentPageRow::document_id),
      column("page_number", &DocumentPageRow::page_number),
      column("raw_text", &DocumentPageRow::raw_text),
      column("cleaned_text", &DocumentPageRow::cleaned_text),
      column("created_at", &DocumentPageRow::created_at),
  };
};

template <>
struct Columns<EntityRow> {
  static constexpr std::tuple kAll{
      column("id", &EntityRow::id),
      column("document_id", &EntityRow::document_id),
      column("original_text", &EntityRow::original_text),
      column("normalized_text", &EntityRow::normalized_text),
      column("category", &EntityRow::category),
      column("page", &EntityRow::page),
      column("start_offset", &EntityRow::start_offset),
      column("end_offset", &EntityRow::end_offset),
      column("confidence", &EntityRow::confidence),
      column("detection_layer", &EntityRow::detection_layer),
      column("created_at", &EntityRow::created_at),
  };
};

template <>
struct Columns<RedactionRow> {
  static constexpr std::tuple kAll{
      column("id", &RedactionRow::id),
      column("document_id", &RedactionRow::document_id),
      column("page", &RedactionRow::page),
      column("start_offset", &RedactionRow::start_offset),
      column("end_offset", &RedactionRow::end_offset),
      column("original_text", &RedactionRow::original_text),
      column("replacement", &RedactionRow::replacement),
      column("category", &RedactionRow::category),
      column("detection_layer", &RedactionRow::detection_layer),
      column("confidence", &RedactionRow::confidence),
      column("status", &RedactionRow::status),
      column("reviewed_at", &RedactionRow::reviewed_at),
      column("area", &RedactionRow::area,
             "(SELECT json_array(x0, y0, x1, y1) FROM redaction_areas a "
             "WHERE a.redaction_id = redactions.id)"),
      column("picture", &RedactionRow::picture,
             "(SELECT picture FROM redaction_pictures p WHERE p.redaction_id = redactions.id)"),
  };
};

// Counted over the entities of all documents, grouped by normalized text and category.
template <>
struct Columns<EntitySummary> {
  static constexpr std::tuple kAll{
      column("normalized_text", &EntitySummary::normalized_text),
      column("category", &EntitySummary::category),
      column("occurrence_count", &EntitySummary::occurrence_count, "COUNT(*)"),
      column("document_count", &EntitySummary::document_count, "COUNT(DISTINCT document_id)"),
  };
};

// Calls `f` with each column of `Row`, in order.
template <class Row, class F>
void for_each_column(F&& f) {
  std::apply([&f](const auto&... c) { (f(c), ...); }, Columns<Row>::kAll);
}

void to_json(nlohmann::ordered_json& j, const DocumentRow& r);
void to_json(nlohmann::ordered_json& j, const DocumentPageRow& r);
void to_json(nlohmann::ordered_json& j, const EntityRow& r);
void to_json(nlohmann::ordered_json& j, const RedactionRow& r);
void to_json(nlohmann::ordered_json& j, const EntitySummary& r);

}  // namespace veldra::storage
