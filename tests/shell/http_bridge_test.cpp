/*
 * Runs a live HttpBridge on loopback and drives it with hand-written HTTP requests, to pin how it
 * answers at the wire. One fixture starts the bridge with default limits and checks authentication
 * through the secret, Host, Origin and a per-port cookie, plus static assets, /ipc/ commands, file
 * uploads, original and clean downloads, and the /events stream. A second fixture starts it with
 * tight Limits to exercise body caps, timeouts and eviction of connections that have not spoken
 * yet. Each request goes through a new socket that asks for Connection: close, except where a test
 * keeps a stream or a silent socket open on purpose.
 */
#include "shell/http_bridge.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <thread>

#include "document/docx_builder.h"
#include "document/pdf_pages.h"
#include "shell/assets.h"
#include "shell/http_client.h"
#include "support/foreign_name_docx.h"
#include "support/test_support.h"
#include "util/base64.h"
#include "util/utf8.h"

namespace veldra::shell {
namespace {

namespace fs = std::filesystem;
using testing::exchange;
using testing::HttpReply;

// The bridge is built from app_'s state. Because app_ is declared first, it is constructed before
// the bridge and destroyed after it.
class HttpBridgeTest : public ::testing::Test {
 protected:
  // The bridge is created with port 0, so every test reads the real port back through
  // bridge_.port() instead of assuming one.
  void SetUp() override { ASSERT_TRUE(bridge_.start().has_value()); }

  // Used both as the Host header value and inside expected cookie names, so it must match the port
  // the bridge actually reports.
  std::string host() const { return fmt::format("127.0.0.1:{}", bridge_.port()); }
  // Carries the secret in a header. The tests also try it in the query string and in a cookie.
  std::string token_header() const { return "X-Veldra-Token: " + bridge_.secret() + "\r\n"; }

  // Every header in `extra` must end with CRLF. The request always asks for Connection: close, so
  // exchange() can read the reply up to end of stream.
  HttpReply send(const std::string& method, const std::string& target, const std::string& extra,
                 const std::string& body = "") {
    // Content-Length is the byte size of `body`, so a non-ASCII body is still framed correctly.
    return exchange(
        bridge_.port(),
        fmt::format("{} {} HTTP/1.1\r\n{}Content-Length: {}\r\nConnection: close\r\n\r\n{}", method,
                    target, extra, body.size(), body));
  }
  // A command call that always carries a valid Host header and the secret, so any failure comes
  // from the command itself.
  HttpReply ipc(const std::string& command, const std::string& body) {
    return send("POST", "/ipc/" + command, "Host: " + host() + "\r\n" + token_header(), body);
  }

  testing::TestApp app_;
  HttpBridge bridge_{app_.state(), 0};
};

// Each case lacks a valid secret or names a foreign Host or Origin. All must get 403, and the
// reply must not contain the page title, so nothing of the interface leaks.
TEST_F(HttpBridgeTest, RefusesRequestsWithoutTheSecretOrFromElsewhere) {
  const std::string h = "Host: " + host() + "\r\n";
  const std::string good = token_header();
  struct Case {
    const char* what;
    std::string method, target, headers;
  };
  const Case cases[] = {
      {"no secret", "GET", "/", h},
      {"wrong secret in the query", "GET", "/?token=0123", h},
      {"wrong secret in a cookie", "GET", "/",
       h + fmt::format("Cookie: veldra_token_{}=abc\r\n", bridge_.port())},
      {"secret in another port's cookie", "GET", "/",
       h + fmt::format("Cookie: veldra_token_1={}\r\n", bridge_.secret())},
      {"command without secret", "POST", "/ipc/get_history", h},
      {"events without secret", "GET", "/events", h},
      {"foreign Host", "GET", "/", "Host: evil.example\r\n" + good},
      {"foreign Host on our port", "GET", "/",
       fmt::format("Host: evil.example:{}\r\n", bridge_.port()) + good},
      {"no Host", "GET", "/", good},
      {"foreign Origin", "POST", "/ipc/get_history", h + good + "Origin: http://evil.example\r\n"},
      {"opaque Origin", "POST", "/ipc/get_history", h + good + "Origin: null\r\n"},
      {"Origin on another port", "GET", "/", h + good + "Origin: http://127.0.0.1:1\r\n"},
  };
  for (const Case& c : cases) {
    // POST cases send "{}" so the request is complete; the refusal then cannot be blamed on a
    // missing body.
    HttpReply r = send(c.method, c.target, c.headers, c.method == "POST" ? "{}" : "");
    EXPECT_EQ(r.status, 403) << c.what;
    EXPECT_EQ(r.body.find("Veldra"), std::string::npos) << c.what;
  }
}

TEST_F(HttpBridgeTest, SecretInTheAddressBecomesACookieThatOpensThePage) {
  const std::string h = "Host: " + host() + "\r\n";
  // Opening the page with the secret in the query must redirect to "/", so the secret does not
  // stay in the address bar, and must set a cookie in its place.
  HttpReply first = send("GET", "/?token=" + bridge_.secret(), h);
  ASSERT_EQ(first.status, 303);
  EXPECT_EQ(first.headers["location"], "/");
  const std::string cookie = fmt::format("veldra_token_{}={}", bridge_.port(), bridge_.secret());
  // The cookie name includes the port, which is why a cookie for port 1 in the previous test does
  // not count.
  EXPECT_TRUE(first.headers["set-cookie"].starts_with(cookie + ";"));
  EXPECT_NE(first.headers["set-cookie"].find("HttpOnly"), std::string::npos);

  // Several client-side routes all serve the same HTML page, each under a policy that restricts
  // sources to the page's own origin.
  for (const std::string target : {"/", "/review", "/history/"}) {
    HttpReply page = send("GET", target, h + "Cookie: " + cookie + "\r\n");
    ASSERT_EQ(page.status, 200) << target;
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8") << target;
    EXPECT_NE(page.body.find("<title>Veldra</title>"), std::string::npos) << target;
    EXPECT_NE(page.headers["content-security-policy"].find("default-src 'self'"),
              std::string::npos);
  }
  // The localhost name works as well, with the same secret.
  HttpReply named = send("GET", "/",
                         fmt::format("Host: localhost:{}\r\n", bridge_.port()) + token_header() +
                             fmt::format("Origin: http://localhost:{}\r\n", bridge_.port()));
  EXPECT_EQ(named.status, 200);
}

TEST_F(HttpBridgeTest, ServesEveryEmbeddedFileWithItsType) {
  // Walks the whole embedded table, so any asset added later is covered without changing this
  // test.
  for (const Asset& a : embedded_assets()) {
    HttpReply r =
        send("GET", "/" + std::string(a.path), "Host: " + host() + "\r\n" + token_header());
    ASSERT_EQ(r.status, 200) << a.path;
    EXPECT_EQ(r.headers["content-type"], a.content_type) << a.path;
    EXPECT_EQ(r.body, a.bytes) << a.path;
  }
}

// Command failures map to 422 with a {code, message} body and an unknown command to 404. Malformed
// arguments give 400, whose body is only checked for its shape.
TEST_F(HttpBridgeTest, CommandsReplyWithTheirResultOrTheirCodedError) {
  struct Case {
    const char* command;
    const char* body;
    int status;
    const char* reply;
  };
  const Case cases[] = {
      {"get_document", R"({"id":"0b5a5c1e-0000-4000-8000-000000000000"})", 422,
       R"({"code":"document_not_found","message":"Document not found"})"},
      {"upload_document", R"({"filePath":"/tmp/x.pdf"})", 422,
       R"({"code":"invalid_arguments","message":"command upload_document missing required key pageCount"})"},
      {"upload_document", R"({"filePath":"/tmp/x.txt","pageCount":0})", 422,
       R"({"code":"unsupported_file_type","message":"Unsupported file type. Please upload a PDF or DOCX."})"},
      {"no_such_command", "{}", 404,
       R"({"code":"unknown_command","message":"command no_such_command not found"})"},
      {"get_document", "{not json", 400, nullptr},
      {"get_document", "[1]", 400, nullptr},
  };
  for (const Case& c : cases) {
    HttpReply r = ipc(c.command, c.body);
    EXPECT_EQ(r.status, c.status) << c.command << " " << c.body;
    EXPECT_EQ(r.headers["content-type"], "application/json");
    // Every failure is {code, message}, which the bridge turns into the rejection value.
    if (c.reply) {
      // Cases with a null reply skip this exact comparison and rely on the shape check below.
      EXPECT_EQ(r.body, c.reply) << c.command;
    }
    if (r.status != 200) {
      const auto error = commands::Json::parse(r.body);
      EXPECT_TRUE(error["code"].is_string() && error["message"].is_string()) << r.body;
    }
  }
}

TEST_F(HttpBridgeTest, TenConcurrentLongCommandsAllComplete) {
  // Uploads of a few megabytes each occupy the four command workers for a while; the other
  // requests must wait their turn, not fail.
  const std::string data = util::base64_encode(std::string(3 << 20, 'x'));
  // Pre-sized so that each thread writes only its own slot and the vector is never resized while
  // the threads run.
  std::vector<HttpReply> replies(10);
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    // Each upload carries 3 << 20 = 3,145,728 bytes, about 4 MiB once base64 encoded. Ten such
    // calls run at once.
    threads.emplace_back([&, i] {
      replies[i] = ipc("upload_document_bytes",
                       fmt::format(R"({{"filename":"contract-{}.pdf","data":"{}"}})", i, data));
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> ids;
  for (const HttpReply& r : replies) {
    ASSERT_EQ(r.status, 200) << r.body;
    ids.insert(commands::Json::parse(r.body).get<std::string>());
  }
  // Ten distinct ids prove that no two concurrent uploads were merged into one row or given the
  // same id.
  EXPECT_EQ(ids.size(), 10u);
  // Reading each row back shows that every upload was stored, not only acknowledged.
  for (const std::string& id : ids) {
    HttpReply row = ipc("get_document", fmt::format(R"({{"id":"{}"}})", id));
    ASSERT_EQ(row.status, 200) << row.body;
    EXPECT_EQ(commands::Json::parse(row.body)["id"], id);
  }
}

TEST_F(HttpBridgeTest, ABurstOfNewClientsIsNotTakenForStrangersAndPushedOut) {
  // Each client is a stranger until its headers are read; a burst larger than the strangers'
  // quota, all connected before any has spoken, must still all be answered.
  std::vector<int> fds;
  // All twelve sockets connect before any request is written, so at one moment they are all
  // unidentified clients.
  for (int i = 0; i < 12; ++i) fds.push_back(testing::connect_loopback(bridge_.port()));
  for (int fd : fds) {
    testing::send_text(fd, fmt::format("POST /ipc/get_entity_summary HTTP/1.1\r\nHost: {}\r\n{}"
                                       "Content-Length: 2\r\nConnection: close\r\n\r\n{{}}",
                                       host(), token_header()));
  }
  for (int fd : fds) {
    std::string raw;
    char buf[4096];
    // Reads until the server closes the connection or the 30 s receive timeout set in
    // connect_loopback runs out.
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, n);
    close(fd);
    EXPECT_TRUE(raw.starts_with("HTTP/1.1 200")) << raw;
  }
}

// Reads from `fd` until `needle` has arrived; returns everything read.
std::string read_until(int fd, const std::string& needle) {
  // Returns whatever has arrived even when the needle never comes, that is on close, error or
  // timeout, so callers check the content themselves.
  std::string in;
  char buf[4096];
  while (in.find(needle) == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero means the peer closed and a negative value means an error or the receive timeout; both
    // stop the loop.
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
  }
  return in;
}

TEST_F(HttpBridgeTest, EventStreamDeliversEmittedEventsInOrder) {
  const int fd = testing::connect_loopback(bridge_.port());
  testing::send_text(
      fd, fmt::format("GET /events HTTP/1.1\r\nHost: {}\r\n{}\r\n", host(), token_header()));
  // ": connected" is an event-stream comment line sent once the stream is open. Waiting for it
  // makes sure the subscription exists before anything is emitted.
  const std::string head = read_until(fd, ": connected\n\n");
  ASSERT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;

  for (int page = 0; page < 3; ++page) {
    // Events are emitted straight from the bridge, so only the stream's framing and order are
    // being tested here.
    bridge_.emit("scan-progress", commands::OJson{{"page", page}, {"total", 3}});
  }
  // The last event is the one to wait for; once it is in, the two earlier ones must already be in
  // the buffer.
  const std::string last = "data: {\"page\":2,\"total\":3}\n\n";
  const std::string stream = read_until(fd, last);
  close(fd);
  const auto p0 = stream.find("event: scan-progress\ndata: {\"page\":0,\"total\":3}\n\n");
  const auto p1 = stream.find("event: scan-progress\ndata: {\"page\":1,\"total\":3}\n\n");
  const auto p2 = stream.find("event: scan-progress\n" + last);
  ASSERT_NE(p2, std::string::npos) << stream;
  // A missing earlier event has position npos, the largest value, so it fails these ordering
  // checks instead of passing unnoticed.
  EXPECT_LT(p0, p1);
  EXPECT_LT(p1, p2);
}

TEST_F(HttpBridgeTest, EventStreamCarriesTheScanProgressOfAScanCalledOverHttp) {
  const int fd = testing::connect_loopback(bridge_.port());
  testing::send_text(
      fd, fmt::format("GET /events HTTP/1.1\r\nHost: {}\r\n{}\r\n", host(), token_header()));
  read_until(fd, ": connected\n\n");

  // A minimal PDF of two marker lines is enough for the upload to return an id that the scan
  // command can use.
  HttpReply upload = ipc("upload_document_bytes",
                         fmt::format(R"({{"filename":"c.pdf","data":"{}"}})",
                                     util::base64_encode(std::string_view("%PDF-1.4\n%%EOF\n"))));
  ASSERT_EQ(upload.status, 200) << upload.body;
  const std::string id = commands::Json::parse(upload.body).get<std::string>();
  HttpReply scan =
      ipc("scan_document_text",
          fmt::format(R"({{"id":"{}","pages":["Maria Silva","maria@example.com"]}})", id));
  ASSERT_EQ(scan.status, 200) << scan.body;

  // Waiting for page 1 means both progress events, for page 0 and page 1, should be in the buffer.
  const std::string stream = read_until(fd, "\"page\":1,");
  close(fd);
  for (int page = 0; page < 2; ++page) {
    EXPECT_NE(stream.find(fmt::format(
                  "event: scan-progress\ndata: {{\"documentId\":\"{}\",\"page\":{},", id, page)),
              std::string::npos)
        << stream;
  }
}

// The client never closes its stream, so stop() has to end the open event stream on its own.
TEST_F(HttpBridgeTest, StopsWhileAnEventStreamIsOpen) {
  const int fd = testing::connect_loopback(bridge_.port());
  testing::send_text(
      fd, fmt::format("GET /events HTTP/1.1\r\nHost: {}\r\n{}\r\n", host(), token_header()));
  read_until(fd, ": connected\n\n");
  bridge_.stop();  // must not wait for the client to go away
  // The stream's last chunk, then the end of the connection (not the read timeout).
  char buf[256];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
  }
  // Zero is an orderly close by the server. A negative value would mean the 30 s receive timeout
  // ran out, that is the connection was left hanging.
  EXPECT_EQ(n, 0);
  close(fd);
}

TEST_F(HttpBridgeTest, RepliesAndEventsStayUtf8WhateverBytesTheyQuote) {
  // A stored name from a Latin-1 file system, as a dropped file brings it.
  const std::string id = "0b5a5c1e-0000-4000-8000-00000000e9e9";
  // The row is inserted directly with a byte in its file name that is not valid UTF-8, as no
  // upload path would store it.
  ASSERT_TRUE(app_.state().db.insert_document(id, "caf\xe9.pdf", "pdf", "0", 0, "/nowhere"));
  HttpReply upload =
      ipc("upload_document_bytes", fmt::format(R"({{"filename":"c.docx","data":"{}"}})",
                                               util::base64_encode(testing::foreign_name_docx())));
  ASSERT_EQ(upload.status, 200) << upload.body;
  const std::string docx = commands::Json::parse(upload.body).get<std::string>();

  struct Case {
    const char* what;
    std::string command, body;
    int status;
    std::string quoted;
  };
  // The three cases quote non-UTF-8 bytes from a command name, a stored file name and an entry
  // name in an error message. Each reply must be valid UTF-8 and contain the expected text with
  // that byte replaced.
  const Case cases[] = {
      {"command name", "%ff", "{}", 404, "command \xef\xbf\xbd not found"},
      {"stored file name", "get_document", fmt::format(R"({{"id":"{}"}})", id), 200,
       "caf\xef\xbf\xbd.pdf"},
      {"entry name in an error", "export_clean",
       fmt::format(R"({{"id":"{}","redactionRects":[]}})", docx), 422,
       "caf\xef\xbf\xbd.bin expands to more than"},
  };
  for (const Case& c : cases) {
    HttpReply r = ipc(c.command, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_TRUE(util::is_valid_utf8(r.body)) << c.what;
    EXPECT_NE(r.body.find(c.quoted), std::string::npos) << c.what << ": " << r.body;
  }

  const int fd = testing::connect_loopback(bridge_.port());
  testing::send_text(
      fd, fmt::format("GET /events HTTP/1.1\r\nHost: {}\r\n{}\r\n", host(), token_header()));
  read_until(fd, ": connected\n\n");
  // The same byte is then sent through the event stream, whose data line must also arrive with it
  // replaced.
  bridge_.emit("scan-progress", commands::OJson{{"file", "caf\xe9.pdf"}});
  const std::string stream = read_until(fd, "caf\xef\xbf\xbd.pdf");
  close(fd);
  EXPECT_NE(stream.find("data: {\"file\":\"caf\xef\xbf\xbd.pdf\"}"), std::string::npos) << stream;
}

// The browser's download of a clean copy: the document's latest copy, streamed with its name, to
// the holder of the secret only, and nothing from outside the document's own clean folder.
TEST_F(HttpBridgeTest, ServesADocumentsOriginalFromItsFileForTheViewer) {
  const std::string pdf = testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Ana Lima) Tj ET"}});
  HttpReply upload =
      ipc("upload_document_bytes",
          fmt::format(R"({{"filename":"c.pdf","data":"{}"}})", util::base64_encode(pdf)));
  ASSERT_EQ(upload.status, 200) << upload.body;
  const std::string id = commands::Json::parse(upload.body).get<std::string>();
  const std::string h = "Host: " + host() + "\r\n";
  // The bytes served under /original/ must equal the uploaded PDF exactly, and be sent as
  // application/pdf.
  HttpReply r = send("GET", "/original/" + id, h + token_header());
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, pdf);
  EXPECT_EQ(r.headers["content-type"], "application/pdf");

  // A row whose file lies outside the documents folder is not followed.
  const std::string outside = (app_.data_dir() / "veldra.db").string();
  // The UPDATE has no WHERE clause, so every row, including this document, now points at the
  // database file outside the documents folder.
  ASSERT_TRUE(app_.state()
                  .db
                  .with_conn([&](sqlite3* db) {
                    return storage::Database::exec_batch(
                        db,
                        fmt::format("UPDATE documents SET original_path = '{}'", outside).c_str());
                  })
                  .has_value());
  struct Case {
    const char* what;
    std::string target, headers;
    int status;
  };
  // Every refusal after the first case is a 404, so an unknown id, a stored path outside the
  // folder and an encoded traversal all look the same.
  const Case cases[] = {
      {"without the secret", "/original/" + id, h, 403},
      {"stored outside its folder", "/original/" + id, h + token_header(), 404},
      {"unknown document", "/original/0b5a5c1e-0000-4000-8000-000000000000", h + token_header(),
       404},
      {"a path for an id", "/original/..%2Fveldra.db", h + token_header(), 404},
  };
  for (const Case& c : cases)
    EXPECT_EQ(send("GET", c.target, c.headers).status, c.status) << c.what;
}

// Files a browser uploads go to disk as they arrive; the temporary file never outlives the
// request, whatever its outcome.
TEST_F(HttpBridgeTest, UploadsAFileBodyUnderItsOwnName) {
  const std::string pdf = testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Ana Lima) Tj ET"}});
  const std::string h = "Host: " + host() + "\r\n";
  // Counts files named upload_* left in the data folder. It must be zero after the successes and
  // the failures alike.
  auto leftovers = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(app_.data_dir())) {
      if (e.path().filename().string().starts_with("upload_")) ++n;
    }
    return n;
  };
  // The file travels as the raw request body, and its name comes from the percent-encoded query
  // parameter.
  HttpReply up = send("POST", "/upload?filename=Acordo%20%C3%A9.pdf", h + token_header(), pdf);
  ASSERT_EQ(up.status, 200) << up.body;
  const std::string id = commands::Json::parse(up.body).get<std::string>();
  auto row = app_.state().db.get_document(id).value();
  ASSERT_TRUE(row.has_value());
  // The stored name is the percent-decoded query value, with the space and the accented letter
  // restored.
  EXPECT_EQ(row->filename, "Acordo é.pdf");
  EXPECT_EQ(testing::read_all(row->original_path), pdf);

  struct Case {
    const char* what;
    std::string target, headers, body;
    int status;
  };
  // Each case fails at a different stage: authentication (403), a missing name (400), a file type
  // that is not accepted (422) and an empty body (422).
  const Case cases[] = {
      {"without the secret", "/upload?filename=c.pdf", h, pdf, 403},
      {"without a name", "/upload", h + token_header(), pdf, 400},
      {"another type", "/upload?filename=notes.doc", h + token_header(), pdf, 422},
      {"empty", "/upload?filename=c.pdf", h + token_header(), "", 422},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send("POST", c.target, c.headers, c.body).status, c.status) << c.what;
  }
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(HttpBridgeTest, DownloadsTheLatestCleanCopyOfADocument) {
  HttpReply upload =
      ipc("upload_document_bytes",
          fmt::format(
              R"({{"filename":"Acordo é.docx","data":"{}"}})",
              util::base64_encode(testing::make_docx(testing::paragraphs({"Ana Lima paga."})))));
  ASSERT_EQ(upload.status, 200) << upload.body;
  const std::string id = commands::Json::parse(upload.body).get<std::string>();
  const std::string h = "Host: " + host() + "\r\n";
  // A document that has never been exported has no clean copy, so the download is a 404 rather
  // than an empty file.
  EXPECT_EQ(send("GET", "/clean/" + id, h + token_header()).status, 404);

  HttpReply exported = ipc("export_clean", fmt::format(R"({{"id":"{}"}})", id));
  ASSERT_EQ(exported.status, 200) << exported.body;
  // export_clean replies with the path of the file it wrote. The download below must match that
  // file byte for byte.
  const std::string path = commands::Json::parse(exported.body).get<std::string>();
  HttpReply r = send("GET", "/clean/" + id, h + token_header());
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, testing::read_all(path));
  EXPECT_EQ(r.headers["content-type"],
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  // The plain filename replaces each byte outside ASCII with '_'. "é" is two bytes in UTF-8, so
  // "Acordo é" plus "_redacted" gives "Acordo ___redacted". filename* carries the exact UTF-8
  // name, percent-encoded.
  EXPECT_EQ(r.headers["content-disposition"],
            "attachment; filename=\"Acordo ___redacted.docx\"; "
            "filename*=UTF-8''Acordo%20%C3%A9_redacted.docx");

  // A path stored outside the document's clean folder is not followed.
  const std::string outside = (app_.data_dir() / "elsewhere.docx").string();
  testing::write_all(outside, "secret");
  // The clean path is pointed at a file holding "secret" outside the document's clean folder. The
  // bridge must refuse to serve it.
  ASSERT_TRUE(app_.state().db.update_document_clean_path(id, outside).has_value());
  struct Case {
    const char* what;
    std::string target, headers;
    int status;
  };
  const Case cases[] = {
      {"without the secret", "/clean/" + id, h, 403},
      {"stored outside its folder", "/clean/" + id, h + token_header(), 404},
      {"unknown document", "/clean/0b5a5c1e-0000-4000-8000-000000000000", h + token_header(), 404},
      {"a path for an id", "/clean/..%2F..%2Fveldra.db", h + token_header(), 404},
  };
  for (const Case& c : cases) {
    HttpReply bad = send("GET", c.target, c.headers);
    EXPECT_EQ(bad.status, c.status) << c.what;
    // No refused reply may contain that file's content.
    EXPECT_EQ(bad.body.find("secret"), std::string::npos) << c.what;
  }
}

// Reads until the server closes the connection: true on its end, false on the read timeout.
bool closed_by_server(int fd) {
  // The contents are thrown away; only how the reading ends matters.
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
  }
  // Zero means the server closed the connection. -1 means the 30 s receive timeout, or another
  // error, ended the wait first.
  return n == 0;
}

// Each request announces a 268435456-byte body and sends one byte. The reply is read only up to
// the end of its headers, so the refusal has to come before any body.
TEST_F(HttpBridgeTest, RefusesFromTheHeadersWithoutWaitingForTheBody) {
  // Each announces a quarter of a gigabyte and sends none of it: the answer must not wait.
  const std::string h = "Host: " + host() + "\r\n";
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  // The last case is fully authenticated; it is refused only because the announced length is above
  // the body cap for this command.
  const Case cases[] = {
      {"no secret", h, 403},
      {"foreign Host", "Host: evil.example\r\n" + token_header(), 403},
      {"foreign Origin", h + token_header() + "Origin: http://evil.example\r\n", 403},
      {"over the cap of a small command", h + token_header(), 413},
  };
  for (const Case& c : cases) {
    const int fd = testing::connect_loopback(bridge_.port());
    testing::send_text(fd, fmt::format("POST /ipc/get_history HTTP/1.1\r\n{}"
                                       "Content-Length: 268435456\r\n\r\n{{",
                                       c.headers));
    std::string raw = read_until(fd, "\r\n\r\n");
    close(fd);
    // An empty read would mean the server said nothing before the socket timed out, which is what
    // this test rules out.
    ASSERT_FALSE(raw.empty()) << c.what;
    EXPECT_EQ(testing::parse_reply(raw).status, c.status) << c.what;
  }
}

// Runs a second bridge with small limits so that caps, timeouts and eviction can be reached
// quickly.
class HttpBridgeLimitsTest : public ::testing::Test {
 protected:
  static HttpBridge::Limits limits() {
    HttpBridge::Limits l;
    l.stranger_timeout = std::chrono::seconds(1);
    l.idle_timeout = std::chrono::seconds(1);
    // Only four connections that have not yet sent authenticated headers are kept at once, and
    // with zero grace a newer one can push an older one out at once.
    l.max_strangers = 4;
    l.stranger_grace = std::chrono::milliseconds(0);
    // Small commands take up to 1 KiB, bulk commands and file uploads up to 64 KiB each.
    l.small_body = 1024;
    l.bulk_body = 64 * 1024;
    l.upload_body = 64 * 1024;
    return l;
  }
  void SetUp() override { ASSERT_TRUE(bridge_.start().has_value()); }

  HttpReply ipc(const std::string& command, const std::string& body) {
    return exchange(bridge_.port(),
                    fmt::format("POST /ipc/{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                                "X-Veldra-Token: {}\r\nContent-Length: {}\r\n"
                                "Connection: close\r\n\r\n{}",
                                command, bridge_.port(), bridge_.secret(), body.size(), body));
  }

  testing::TestApp app_;
  HttpBridge bridge_{app_.state(), 0, limits()};
};

// The padded query is about 2 KiB, over the 1 KiB small cap, so 413. The 4 KiB-padded upload is
// over the small cap but within the 64 KiB bulk cap, so it reaches the command and fails there
// with 422. 80 KiB of data is over the bulk cap, so 413.
TEST_F(HttpBridgeLimitsTest, BodiesAreCappedByCommand) {
  const std::string pdf = util::base64_encode(std::string_view("%PDF-1.4\n%%EOF\n"));
  const std::string upload =
      fmt::format(R"({{"filename":"c.pdf","data":"{}{}"}})", pdf, std::string(4096, ' '));
  const std::string padded_query = fmt::format(R"({{"query":"x{}"}})", std::string(2048, ' '));
  struct Case {
    const char* command;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"get_entity_summary", "{}", 200},
      {"search_history", padded_query, 413},
      {"upload_document_bytes", upload, 422},  // past the small cap, within the bulk one
      {"upload_document_bytes",
       fmt::format(R"({{"filename":"c.pdf","data":"{}"}})", std::string(80 * 1024, 'A')), 413},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ipc(c.command, c.body).status, c.status) << c.command << " " << c.body.size();
  }
  // A file upload past its own cap is refused from its length, before a byte is written.
  const std::string big(128 * 1024, 'x');
  // 128 KiB is twice the 64 KiB upload cap, so the reply comes from Content-Length alone.
  HttpReply r = exchange(
      bridge_.port(),
      fmt::format("POST /upload?filename=c.pdf HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                  "X-Veldra-Token: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                  bridge_.port(), bridge_.secret(), big.size(), big));
  EXPECT_EQ(r.status, 413);
}

TEST_F(HttpBridgeLimitsTest, SilentConnectionsTimeOut) {
  // This socket never sends anything, so the server must close it after the one-second timeout for
  // clients that have not spoken.
  const int stranger = testing::connect_loopback(bridge_.port());
  EXPECT_TRUE(closed_by_server(stranger));
  close(stranger);

  // One answered request on a kept-alive connection, then silence.
  const int known = testing::connect_loopback(bridge_.port());
  // No Connection: close here. The reply is answered, then the silent kept-alive socket must be
  // closed by the idle timeout.
  testing::send_text(known, fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                                        "X-Veldra-Token: {}\r\n\r\n",
                                        bridge_.port(), bridge_.secret()));
  // closed_by_server reads through the page reply first, then waits for the close.
  EXPECT_TRUE(closed_by_server(known));
  close(known);
}

TEST_F(HttpBridgeLimitsTest, SocketsWithoutTheSecretCannotCrowdOutTheInterface) {
  // More idle sockets than the whole connection table holds.
  std::vector<int> strangers;
  // 300 silent sockets, far more than the four-connection quota for unidentified clients.
  for (int i = 0; i < 300; ++i) strangers.push_back(testing::connect_loopback(bridge_.port()));
  // An authenticated request must still be answered while all those sockets are open.
  EXPECT_EQ(ipc("get_entity_summary", "{}").status, 200);
  // All but the newest few have been pushed out.
  timeval quick{0, 200000};
  int open = 0;
  for (int fd : strangers) {
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
    char c;
    // With a 200 ms receive timeout, a negative return means the socket is still open; zero means
    // the server has already closed it.
    if (recv(fd, &c, 1, 0) < 0) ++open;
    close(fd);
  }
  // At most four survive, which is the max_strangers limit.
  EXPECT_LE(open, 4);
}

}  // namespace
}  // namespace veldra::shell
