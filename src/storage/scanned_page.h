#pragma once
// The records in which a scan's results enter storage: one page's text, its cleaned text and
// its findings, each finding to be stored as a pending redaction and as an entity. They carry
// plain texts, so storage needs nothing of the detection code.

#include <cstdint>
#include <string>
#include <vector>

namespace veldra::storage {

struct ScannedFinding {
  std::string redaction_id;
  std::string entity_id;
  std::string original_text;
  std::string normalized_text;
  std::string replacement;
  std::string category;
  std::string detection_layer;
  std::int32_t start_offset = 0;
  std::int32_t end_offset = 0;
  double confidence = 0;
};

struct ScannedPage {
  std::int32_t page_number = 0;
  std::string raw_text;
  std::string cleaned_text;
  std::vector<ScannedFinding> findings;
};

}  // namespace veldra::storage
