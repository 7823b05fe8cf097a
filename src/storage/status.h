#pragma once
// The closed vocabularies of the two status columns. Writers hand Database these enums, so no
// other value can be stored; the texts `to_text` gives are what the database files hold and
// what the interface reads, and must not change. Rows read back keep the status as text:
// databases written before the vocabulary was enforced may hold other values, and reading
// them must keep working.

#include <optional>
#include <string_view>

namespace veldra::storage {

// A document's lifecycle: stored at upload, scanned and under review, exported; or failed,
// when its file could not be read or scanned (a password, a damaged file).
enum class DocumentStatus { kProcessing, kReview, kComplete, kFailed };

// A redaction's review state: found, kept for the clean copy, or dismissed.
enum class RedactionStatus { kPending, kApproved, kRejected };

std::string_view to_text(DocumentStatus status);
std::string_view to_text(RedactionStatus status);

// The status whose text is exactly `text`; none for any other text.
std::optional<RedactionStatus> redaction_status_from_text(std::string_view text);

}  // namespace veldra::storage
