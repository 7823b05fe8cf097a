#pragma once
// The interface files compiled into the binary: a table of path -> bytes and content type,
// generated at build time from ui/dist (or from the built-in fallback page while the
// interface has not been built). Both transports serve from it and nothing else, so no file
// on disk is ever reachable through them.

#include <span>
#include <string_view>

namespace veldra::shell {

struct Asset {
  std::string_view path;  // relative, no leading "/": "index.html", "assets/app-1a2b.js"
  std::string_view content_type;
  std::string_view bytes;
};

// The generated table, sorted by path.
std::span<const Asset> embedded_assets();

// The Content-Type for a file name, by its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// Exact lookup in a table sorted by path.
const Asset* find_asset(std::span<const Asset> table, std::string_view path);

// Lookup of a request path ("/review", "/assets/x.js?v=1" without its query) with the
// single-page fallbacks: the path itself, then path + ".html", then path + "/index.html",
// then "index.html". Null only when the table has no "index.html".
const Asset* resolve_asset(std::span<const Asset> table, std::string_view request_path);

}  // namespace veldra::shell
