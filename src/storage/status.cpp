/*
 * Maps the two status enums to the fixed texts held in the database and parses a redaction status
 * back from text. Parsing compares against to_text, so the two directions cannot drift apart.
 */
#include "storage/status.h"

namespace veldra::storage {

std::string_view to_text(DocumentStatus status) {
  switch (status) {
    case DocumentStatus::kProcessing:
      return "processing";
    case DocumentStatus::kReview:
      return "review";
    case DocumentStatus::kComplete:
      return "complete";
    case DocumentStatus::kFailed:
      return "failed";
  }
  // Reached only for a value outside the named enumerators, such as one cast from an integer.
  return {};
}

std::string_view to_text(RedactionStatus status) {
  switch (status) {
    case RedactionStatus::kPending:
      return "pending";
    case RedactionStatus::kApproved:
      return "approved";
    case RedactionStatus::kRejected:
      return "rejected";
  }
  return {};
}

std::optional<RedactionStatus> redaction_status_from_text(std::string_view text) {
  for (RedactionStatus s :
       {RedactionStatus::kPending, RedactionStatus::kApproved, RedactionStatus::kRejected}) {
    if (to_text(s) == text) return s;
  }
  return std::nullopt;
}

}  // namespace veldra::storage
