/*
 * Picks a Content-Type for a path from its extension. The final path component is taken, its
 * extension after the last dot is lowercased, and the result is searched for in a fixed table.
 * Anything without an extension, or with an extension not in the table, is served as
 * application/octet-stream.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "shell/assets.h"

namespace veldra::shell {

std::string_view content_type_for(std::string_view path) {
  // Module scripts and WebAssembly streaming are refused without the right type, so every
  // kind of file a bundler emits needs an entry.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},
  }};
  // Only the final component counts, so a dot in a folder name, as in "a.b/file", is no extension.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // For example, "js/App.MJS" gives "mjs" and so text/javascript, while "x.tar.gz" gives "gz" and
  // so octet-stream; "file." gives an empty extension, which matches nothing.
  std::string ext(name.substr(dot + 1));
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace veldra::shell
