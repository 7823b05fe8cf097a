/*
 * Reads and writes HTTP/1.x messages directly on a socket descriptor. read_request collects bytes
 * until the blank line that ends the head and passes the head to parse_request_head. It then takes
 * exactly Content-Length body bytes, first from `pending` and then from the socket. Bytes past
 * that stay in `pending` for the next request on the same connection. query_param, cookie_value
 * and percent_decode pull single values out of a parsed request, and serialize with write_all
 * sends a response of known length.
 */
#include "shell/http_io.h"

#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace veldra::shell {

namespace {

// Each byte goes through unsigned char because std::tolower of a negative char is undefined.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// -1 marks a byte that is not a hex digit, which percent_decode treats as a malformed escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns bytes read, 0 on orderly close, -1 on error or timeout.
ssize_t receive(int fd, char* buf, std::size_t n) {
  for (;;) {
    ssize_t r = recv(fd, buf, n, 0);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

}  // namespace

// Linear scan that returns the first match; names were lower-cased when parsed, so `name` must be
// lower-case to match at all.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return std::string_view(v);
  }
  return std::nullopt;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two more characters: for a trailing "%4", i + 2 equals the size and decoding
    // fails rather than reading past the end. '+' is left as it is.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool parse_request_head(std::string_view head, HttpRequest& out) {
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  // The first and last spaces split the line, so "GET /a?b HTTP/1.1" gives method "GET", target
  // "/a?b" and version "HTTP/1.1"; a single space makes sp1 equal sp2, which is refused.
  const auto sp1 = line.find(' ');
  const auto sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  out.method = std::string(line.substr(0, sp1));
  out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  const std::string_view version = line.substr(sp2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  if (out.method.empty() || out.target.empty() || out.target[0] != '/') return false;

  const auto q = out.target.find('?');
  // Only the part before '?' is decoded; the query stays raw so query_param can split on '&' and
  // '=' before decoding each value.
  auto path = percent_decode(std::string_view(out.target).substr(0, q));
  if (!path) return false;
  out.path = std::move(*path);
  out.query = q == std::string::npos ? std::string() : out.target.substr(q + 1);

  out.headers.clear();
  std::string_view rest =
      line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view h = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (h.empty()) continue;
    const auto colon = h.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    out.headers.emplace_back(lower(h.substr(0, colon)), std::string(trim(h.substr(colon + 1))));
  }
  const std::string connection = lower(out.header("connection").value_or(""));
  // HTTP/1.1 keeps the connection unless the Connection value contains "close"; HTTP/1.0 keeps it
  // only when it contains "keep-alive", which matches "Keep-Alive" because the value was
  // lower-cased.
  out.keep_alive = version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                         : connection.find("keep-alive") != std::string::npos;
  return true;
}

ReadOutcome read_request(int fd, std::string& pending, HttpRequest& out, ReadLimits limits) {
  char buf[16384];
  std::size_t head_end;
  while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
    // This check runs before each receive, so the buffer may grow to max_head plus one 16 KiB read
    // before it is refused; the check after the loop then applies the exact limit to where the
    // head ends.
    if (pending.size() > limits.max_head) return ReadOutcome::kTooLarge;
    const ssize_t n = receive(fd, buf, sizeof buf);
    // End of stream or an error with nothing buffered is a clean close between requests; with part
    // of a head buffered it is a bad request.
    if (n <= 0) return pending.empty() ? ReadOutcome::kClosed : ReadOutcome::kBadRequest;
    pending.append(buf, static_cast<std::size_t>(n));
  }
  if (head_end > limits.max_head) return ReadOutcome::kTooLarge;
  if (!parse_request_head(std::string_view(pending).substr(0, head_end), out)) {
    return ReadOutcome::kBadRequest;
  }
  pending.erase(0, head_end + 4);

  // Any Transfer-Encoding is refused, because the body is read only by length.
  if (out.header("transfer-encoding")) return ReadOutcome::kUnsupported;
  std::size_t length = 0;
  if (auto cl = out.header("content-length")) {
    // from_chars must consume the whole value, so "12abc", a sign or an empty value fail; with no
    // Content-Length header the body is empty.
    auto [p, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), length);
    if (ec != std::errc() || p != cl->data() + cl->size()) return ReadOutcome::kBadRequest;
  }
  if (length > limits.max_body) return ReadOutcome::kTooLarge;
  out.body.clear();
  out.body.reserve(length);
  // Body bytes already buffered after the head are used first; anything past `length` stays in
  // pending as the start of the next request.
  const std::size_t from_pending = std::min(length, pending.size());
  out.body.append(pending, 0, from_pending);
  pending.erase(0, from_pending);
  while (out.body.size() < length) {
    // Each read asks for no more than the bytes still missing, so bytes of a following request are
    // never pulled into this body.
    const ssize_t n = receive(fd, buf, std::min(sizeof buf, length - out.body.size()));
    if (n <= 0) return ReadOutcome::kBadRequest;
    out.body.append(buf, static_cast<std::size_t>(n));
  }
  return ReadOutcome::kRequest;
}

std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) != name) continue;
    // A bare "token" with no '=' yields an empty string, which differs from nullopt for an absent
    // name; the first matching pair wins.
    if (eq == std::string_view::npos) return std::string();
    return percent_decode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto semi = header.find(';');
    const std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
  }
  return std::nullopt;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 422:
      return "Unprocessable Content";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Unknown";
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process; a short write is continued from where it stopped.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string serialize(const HttpResponse& r, bool keep_alive, bool head_only) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", r.status, reason_phrase(r.status));
  for (const auto& [k, v] : r.headers) out += fmt::format("{}: {}\r\n", k, v);
  // Content-Length is the full body's size even when head_only leaves the body out.
  out += fmt::format("Content-Length: {}\r\n", r.body.size());
  out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!head_only) out += r.body;
  return out;
}

}  // namespace veldra::shell
