#pragma once
// The records in which rows leave storage. Their JSON form keeps the column names as keys,
// in column order, with null for absent optional values.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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
};

struct EntitySummary {
  std::string normalized_text;
  std::string category;
  std::int32_t occurrence_count = 0;
  std::int32_t document_count = 0;
};

void to_json(nlohmann::ordered_json& j, const DocumentRow& r);
void to_json(nlohmann::ordered_json& j, const DocumentPageRow& r);
void to_json(nlohmann::ordered_json& j, const EntityRow& r);
void to_json(nlohmann::ordered_json& j, const RedactionRow& r);
void to_json(nlohmann::ordered_json& j, const EntitySummary& r);

}  // namespace veldra::storage
