#pragma once
// HTTP/1.1 framing over a connected socket, just what the loopback bridge needs: requests
// with a Content-Length body (no chunked uploads), responses with a known length, and the
// open-ended head of an event stream.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldra::shell {

struct HttpRequest {
  std::string method;
  std::string target;                                        // as sent: path and query
  std::string path;                                          // percent-decoded, without the query
  std::string query;                                         // raw, without the "?"
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;
  bool keep_alive = true;

  // First header with this (lower-case) name.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

enum class ReadOutcome { kRequest, kClosed, kBadRequest, kTooLarge, kUnsupported };

struct ReadLimits {
  std::size_t max_head = 64 * 1024;
  std::size_t max_body = 512 * 1024 * 1024;  // a Base64 upload of a large contract
};

// Reads one request from `fd`. `pending` carries bytes already received past the previous
// request on a kept-alive connection.
ReadOutcome read_request(int fd, std::string& pending, HttpRequest& out, ReadLimits limits = {});

// Parses the head (request line and headers, without the blank line). False when malformed.
bool parse_request_head(std::string_view head, HttpRequest& out);

// Value of `name` in a query string ("a=1&token=x"), percent-decoded.
std::optional<std::string> query_param(std::string_view query, std::string_view name);
// Value of cookie `name` in a Cookie header.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);
// "%2Fa+b" -> "/a+b"; nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

std::string_view reason_phrase(int status);

// Writes all of `bytes`; false when the peer is gone.
bool write_all(int fd, std::string_view bytes);
// Serializes a complete response with Content-Length (no body for HEAD).
std::string serialize(const HttpResponse& r, bool keep_alive, bool head_only);

}  // namespace veldra::shell
