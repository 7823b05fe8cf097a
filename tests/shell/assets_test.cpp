/*
 * Checks the embedded static-file table and the helpers that serve it. resolve_asset maps a
 * request path to an entry, with fallbacks; find_asset looks up an exact table path;
 * content_type_for picks a MIME type from the extension; percent_decode undoes URL escapes. The
 * embedded table must be strictly sorted by path and must hold a start page titled Veldra. The
 * test tables are written in the same sorted order.
 */
#include "shell/assets.h"

#include <gtest/gtest.h>

#include "shell/url_path.h"

namespace veldra::shell {
namespace {

TEST(Assets, RequestPathsFallBackToTheSinglePage) {
  const Asset table[] = {
      {"about.html", "text/html", "about"},
      {"assets/app.js", "text/javascript", "app"},
      {"docs/index.html", "text/html", "docs"},
      {"index.html", "text/html", "index"},
  };
  struct Case {
    const char* request;
    const char* served;
  };
  // Leading and trailing slashes and directory names all reach an entry: "/docs" serves
  // docs/index.html and "/about" serves about.html. Any path that matches nothing, the bare
  // "/assets" prefix included, falls back to index.html.
  for (auto c :
       {Case{"/", "index"}, Case{"", "index"}, Case{"/index.html", "index"},
        Case{"/assets/app.js", "app"}, Case{"/about", "about"}, Case{"/docs", "docs"},
        Case{"/docs/", "docs"}, Case{"/review", "index"}, Case{"/assets/missing.js", "index"},
        Case{"/assets", "index"}, Case{"/assets/app.js/", "app"}}) {
    const Asset* a = resolve_asset(table, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->bytes, c.served) << c.request;
  }
  // The first two entries hold no index.html to fall back on, so an unmatched path gives nullptr.
  EXPECT_EQ(resolve_asset(std::span<const Asset>(table, 2), "/nothing"), nullptr);
}

TEST(Assets, EmbeddedTableIsSortedAndHasTheStartPage) {
  auto table = embedded_assets();
  ASSERT_FALSE(table.empty());
  // Strict ordering also rules out duplicate paths.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].path, table[i].path);
  const Asset* index = find_asset(table, "index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index->bytes.find("<title>Veldra</title>"), std::string_view::npos);
}

TEST(Assets, ContentTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Extensions match in any letter case and only within the last path segment, so "dir.js/file"
  // has none. Unknown extensions such as .bcmap get the generic binary type.
  for (auto c :
       {Case{"index.html", "text/html; charset=utf-8"},
        Case{"assets/pdf.worker.min.mjs", "text/javascript; charset=utf-8"},
        Case{"a/B.JS", "text/javascript; charset=utf-8"}, Case{"x.wasm", "application/wasm"},
        Case{"x.css", "text/css; charset=utf-8"}, Case{"x.svg", "image/svg+xml"},
        Case{"f.woff2", "font/woff2"}, Case{"cmaps/78-H.bcmap", "application/octet-stream"},
        Case{"no_extension", "application/octet-stream"},
        Case{"dir.js/file", "application/octet-stream"}}) {
    EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
  }
}

TEST(UrlPath, PercentDecoding) {
  struct Case {
    const char* raw;
    std::optional<std::string> decoded;
  };
  // A '+' stays literal, an escaped slash decodes to '/', and hex digits may be upper or lower
  // case. Escapes of a multi-byte character decode to its UTF-8 bytes. A '%' without two hex
  // digits after it gives nullopt for the whole path.
  for (const Case& c :
       {Case{"/a%20b/c", "/a b/c"}, Case{"%2Fa+b", "/a+b"}, Case{"/%e2%82%ac", "/\u20ac"},
        Case{"/%C3%A9", "/\u00e9"}, Case{"", ""}, Case{"/%zz", std::nullopt},
        Case{"/%2", std::nullopt}, Case{"/%", std::nullopt}, Case{"/%g0", std::nullopt}}) {
    EXPECT_EQ(percent_decode(c.raw), c.decoded) << c.raw;
  }
}

}  // namespace
}  // namespace veldra::shell
