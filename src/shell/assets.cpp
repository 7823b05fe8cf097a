/*
 * Looks up embedded interface files by path. The exact lookup binary-searches the sorted table,
 * and the request lookup trims slashes and then tries the single-page fallbacks.
 */
#include "shell/assets.h"

#include <algorithm>
#include <string>

namespace veldra::shell {

const Asset* find_asset(std::span<const Asset> table, std::string_view path) {
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const Asset& a, std::string_view p) { return a.path < p; });
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

const Asset* resolve_asset(std::span<const Asset> table, std::string_view request_path) {
  std::string_view path = request_path;
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  // A path that trims to empty, such as "/", goes straight to "index.html". A path like "/review/"
  // tries "review", then "review.html", then "review/index.html".
  if (!path.empty()) {
    const std::string p(path);
    for (const std::string& candidate : {p, p + ".html", p + "/index.html"}) {
      if (const Asset* a = find_asset(table, candidate)) return a;
    }
  }
  return find_asset(table, "index.html");
}

}  // namespace veldra::shell
