#pragma once
// Where the browser's download of a clean copy comes from. Only the latest clean copy of the
// document asked for is served, and only from that document's own folder under the data
// directory's clean folder: a path stored elsewhere (an older layout, a row edited by hand) is
// not followed. The window opens the folder instead and never asks for this.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldra {
struct AppState;
}

namespace veldra::shell {

struct CleanCopy {
  std::filesystem::path path;
  // The file's own name, for the browser to save it under.
  std::string filename;
  std::string_view content_type;
};

// The clean copy of document `id`, or why there is none to serve (as a 404's text).
std::expected<CleanCopy, std::string> find_clean_copy(AppState& state, std::string_view id);

// The stored original of document `id`, which the browser's viewer draws, from the data
// directory's documents folder only; or why there is none (as a 404's text).
std::expected<CleanCopy, std::string> find_original(AppState& state, std::string_view id);

// `attachment` with the name as UTF-8 (RFC 6266) and a plain ASCII stand-in for old clients.
std::string attachment_header(std::string_view filename);

}  // namespace veldra::shell
