#include "storage/rows.h"

namespace veldra::storage {
namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const DocumentRow& r) {
  j = nlohmann::ordered_json::object();
  j["id"] = r.id;
  j["filename"] = r.filename;
  j["file_type"] = r.file_type;
  j["file_hash"] = r.file_hash;
  j["page_count"] = r.page_count;
  j["original_path"] = r.original_path;
  j["clean_path"] = optional_text(r.clean_path);
  j["status"] = r.status;
  j["pii_count"] = r.pii_count;
  j["created_at"] = r.created_at;
  j["completed_at"] = optional_text(r.completed_at);
}

void to_json(nlohmann::ordered_json& j, const DocumentPageRow& r) {
  j = nlohmann::ordered_json::object();
  j["document_id"] = r.document_id;
  j["page_number"] = r.page_number;
  j["raw_text"] = r.raw_text;
  j["cleaned_text"] = optional_text(r.cleaned_text);
  j["created_at"] = r.created_at;
}

void to_json(nlohmann::ordered_json& j, const EntityRow& r) {
  j = nlohmann::ordered_json::object();
  j["id"] = r.id;
  j["document_id"] = r.document_id;
  j["original_text"] = r.original_text;
  j["normalized_text"] = r.normalized_text;
  j["category"] = r.category;
  j["page"] = r.page;
  j["start_offset"] = r.start_offset;
  j["end_offset"] = r.end_offset;
  j["confidence"] = r.confidence;
  j["detection_layer"] = r.detection_layer;
  j["created_at"] = r.created_at;
}

void to_json(nlohmann::ordered_json& j, const RedactionRow& r) {
  j = nlohmann::ordered_json::object();
  j["id"] = r.id;
  j["document_id"] = r.document_id;
  j["page"] = r.page;
  j["start_offset"] = r.start_offset;
  j["end_offset"] = r.end_offset;
  j["original_text"] = r.original_text;
  j["replacement"] = r.replacement;
  j["category"] = r.category;
  j["detection_layer"] = r.detection_layer;
  j["confidence"] = r.confidence;
  j["status"] = r.status;
  j["reviewed_at"] = optional_text(r.reviewed_at);
}

void to_json(nlohmann::ordered_json& j, const EntitySummary& r) {
  j = nlohmann::ordered_json::object();
  j["normalized_text"] = r.normalized_text;
  j["category"] = r.category;
  j["occurrence_count"] = r.occurrence_count;
  j["document_count"] = r.document_count;
}

}  // namespace veldra::storage
