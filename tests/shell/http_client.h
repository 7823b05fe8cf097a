/*
 * Gives bridge tests three helpers: open a loopback TCP socket with a receive timeout, write a
 * whole request, and split a raw reply into status, headers and body. exchange() chains them for
 * one request per connection: connect, send, read until the server closes, parse. Errors in
 * connect, send or a reply with no blank line are thrown as std::runtime_error.
 */
#pragma once
// A raw HTTP/1.1 client for the loopback bridge tests: every request is written by hand so
// the tests control each header (Host, Origin, Cookie) exactly.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace veldra::testing {

struct HttpReply {
  // Zero until a reply is parsed.
  int status = 0;
  // A repeated header keeps only its last value, because each occurrence overwrites the map entry.
  std::map<std::string, std::string> headers;  // lower-case names
  // Taken verbatim after the blank line; no chunked or other transfer framing is removed.
  std::string body;
};

inline int connect_loopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the socket is closed before throwing, so the caller never receives a descriptor it
  // must close.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("connect failed");
  }
  // Every later recv gives up after 30 s, so a server that never answers makes the test fail
  // instead of hang.
  timeval tv{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

inline void send_text(int fd, const std::string& text) {
  std::size_t off = 0;
  while (off < text.size()) {
    // send may write only part of the text, so the loop resumes at `off`. MSG_NOSIGNAL turns a
    // write to a closed peer into an error return instead of a SIGPIPE.
    const ssize_t n = send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    off += static_cast<std::size_t>(n);
  }
}

inline HttpReply parse_reply(const std::string& raw) {
  HttpReply r;
  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) throw std::runtime_error("no response head: " + raw);
  const std::string head = raw.substr(0, head_end);
  // The status code follows the 9 characters "HTTP/1.1 ". For example "HTTP/1.1 403 Forbidden"
  // gives 403.
  r.status = std::stoi(head.substr(9, 3));
  // Starts at the CRLF that ends the status line. Each turn takes the text between this CRLF and
  // the next one as one header line.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos && pos < head.size()) {
    const auto next = head.find("\r\n", pos + 2);
    const std::string line =
        head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // Header names are lower-cased so tests can look them up the same way whatever case the
      // server used.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The value starts at the first non-space character after the colon.
      r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    pos = next;
  }
  r.body = raw.substr(head_end + 4);
  return r;
}

// Sends `raw` (which should ask for Connection: close) and reads the reply to the end.
inline HttpReply exchange(std::uint16_t port, const std::string& raw) {
  // The request must ask for Connection: close; otherwise the read below only ends when the 30 s
  // timeout runs out.
  const int fd = connect_loopback(port);
  send_text(fd, raw);
  std::string in;
  char buf[65536];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return parse_reply(in);
}

}  // namespace veldra::testing
