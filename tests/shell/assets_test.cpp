#include "shell/assets.h"

#include <gtest/gtest.h>

#include "shell/http_io.h"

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
  for (auto c :
       {Case{"/", "index"}, Case{"", "index"}, Case{"/index.html", "index"},
        Case{"/assets/app.js", "app"}, Case{"/about", "about"}, Case{"/docs", "docs"},
        Case{"/docs/", "docs"}, Case{"/review", "index"}, Case{"/assets/missing.js", "index"},
        Case{"/assets", "index"}, Case{"/assets/app.js/", "app"}}) {
    const Asset* a = resolve_asset(table, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->bytes, c.served) << c.request;
  }
  EXPECT_EQ(resolve_asset(std::span<const Asset>(table, 2), "/nothing"), nullptr);
}

TEST(Assets, EmbeddedTableIsSortedAndHasTheStartPage) {
  auto table = embedded_assets();
  ASSERT_FALSE(table.empty());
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

TEST(HttpIo, ParsesRequestHeads) {
  HttpRequest r;
  ASSERT_TRUE(parse_request_head(
      "GET /a%20b/c?token=x%2By&q=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\nX-Thing:  v \r\n", r));
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/a b/c");
  EXPECT_EQ(r.query, "token=x%2By&q=1");
  EXPECT_EQ(r.header("x-thing"), "v");
  EXPECT_EQ(query_param(r.query, "token"), "x+y");
  EXPECT_EQ(query_param(r.query, "tok"), std::nullopt);
  EXPECT_TRUE(r.keep_alive);

  ASSERT_TRUE(parse_request_head("GET / HTTP/1.0\r\n", r));
  EXPECT_FALSE(r.keep_alive);
  ASSERT_TRUE(parse_request_head("GET / HTTP/1.1\r\nConnection: Close\r\n", r));
  EXPECT_FALSE(r.keep_alive);

  for (const char* bad : {"GET /\r\n", "GET / HTTP/2\r\n", "GET x HTTP/1.1\r\n",
                          "GET /%zz HTTP/1.1\r\n", "GET /%2 HTTP/1.1\r\n",
                          "GET / HTTP/1.1\r\nno colon\r\n", "GET / HTTP/1.1\r\n: empty\r\n"}) {
    EXPECT_FALSE(parse_request_head(bad, r)) << bad;
  }
}

TEST(HttpIo, FindsCookies) {
  EXPECT_EQ(cookie_value("a=1; veldra_token_5=abc; b=2", "veldra_token_5"), "abc");
  EXPECT_EQ(cookie_value("veldra_token_55=abc", "veldra_token_5"), std::nullopt);
  EXPECT_EQ(cookie_value("", "x"), std::nullopt);
}

}  // namespace
}  // namespace veldra::shell
