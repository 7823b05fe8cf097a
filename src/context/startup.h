#pragma once
// The start-up step: resolve and create the data directory, open the database in it and
// create the AI runtime state. Every failure is fatal and comes back as the message the
// process ends with.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "context/app_state.h"

namespace veldra {

// Reverse-domain identifier; the data directory is named after it.
inline constexpr const char* kAppIdentifier = "app.veldra.desktop";

// $XDG_DATA_HOME/<identifier>, else ~/.local/share/<identifier>.
std::expected<std::filesystem::path, std::string> resolve_data_dir();

std::expected<std::unique_ptr<AppState>, std::string> start_up();
std::expected<std::unique_ptr<AppState>, std::string> start_up_in(
    const std::filesystem::path& app_data_dir);

}  // namespace veldra
