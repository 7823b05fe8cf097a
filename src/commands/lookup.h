#pragma once
// Small lookups several command groups share.

#include <expected>
#include <string>

#include "storage/rows.h"

namespace veldra {
struct AppState;
}

namespace veldra::commands {

// The document row, or "Database error: {}" / "Document not found".
std::expected<storage::DocumentRow, std::string> fetch_document(AppState& state,
                                                                const std::string& id);

}  // namespace veldra::commands
