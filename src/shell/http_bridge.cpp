#include "shell/http_bridge.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>

#include "shell/assets.h"
#include "shell/command_router.h"
#include "shell/http_io.h"
#include "shell/policy.h"
#include "util/files.h"

namespace veldra::shell {

namespace {

constexpr std::size_t kMaxConnections = 128;
constexpr auto kEventStreamPing = std::chrono::seconds(15);

std::string random_secret() {
  unsigned char bytes[32];
  // Without a random source there is no safe secret to offer.
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool same_secret(std::string_view given, const std::string& secret) {
  return given.size() == secret.size() &&
         CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

void add_common_headers(HttpResponse& r) {
  r.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  r.headers.emplace_back("Cache-Control", "no-store");
}

HttpResponse text_response(int status, std::string body) {
  HttpResponse r{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
  add_common_headers(r);
  return r;
}

HttpResponse json_response(int status, const commands::OJson& value) {
  HttpResponse r{status, {{"Content-Type", "application/json"}}, value.dump()};
  add_common_headers(r);
  return r;
}

// The query without its token parameter, so the secret does not stay in the address bar.
std::string query_without_token(std::string_view query) {
  std::string out;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair == "token" || pair.starts_with("token=") || pair.empty()) continue;
    if (!out.empty()) out += '&';
    out += pair;
  }
  return out;
}

}  // namespace

HttpBridge::HttpBridge(AppState& state, std::uint16_t port, OpenPath open_path)
    : port_(port), secret_(random_secret()) {
  commands::AppHandle app;
  app.emit = [this](std::string_view event, const commands::OJson& payload) {
    emit(event, payload);
  };
  app.open_path = std::move(open_path);
  dispatcher_ = std::make_unique<commands::Dispatcher>(state, std::move(app));
}

HttpBridge::~HttpBridge() { stop(); }

std::string HttpBridge::address() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", port_, secret_);
}

std::string HttpBridge::cookie_name() const {
  // Cookies are not kept apart by port; two servers on one machine must not overwrite each
  // other's secret.
  return fmt::format("veldra_token_{}", port_);
}

std::expected<void, std::string> HttpBridge::start() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(fmt::format("socket: {}", util::os_error_text(errno)));
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
    const int err = errno;
    close(fd);
    return std::unexpected(
        fmt::format("Failed to listen on 127.0.0.1:{}: {}", port_, util::os_error_text(err)));
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  listen_fd_ = fd;
  acceptor_ = std::thread([this] { accept_loop(); });
  return {};
}

void HttpBridge::stop() {
  if (listen_fd_ < 0 || stopping_.exchange(true)) return;
  shutdown(listen_fd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  close(listen_fd_);
  hub_.close_all();
  std::unique_lock lock(conn_mu_);
  for (int fd : connections_) shutdown(fd, SHUT_RDWR);
  conn_cv_.wait(lock, [&] { return connections_.empty(); });
}

void HttpBridge::accept_loop() {
  while (!stopping_) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) break;
      if (errno == EMFILE || errno == ENFILE)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    {
      std::lock_guard lock(conn_mu_);
      if (connections_.size() >= kMaxConnections || stopping_) {
        close(fd);
        continue;
      }
      connections_.insert(fd);
    }
    // An idle kept-alive connection must not hold its thread for ever.
    timeval tv{120, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::thread([this, fd] { serve_connection(fd); }).detach();
  }
}

void HttpBridge::serve_connection(int fd) {
  std::string pending;
  HttpRequest req;
  for (;;) {
    const ReadOutcome outcome = read_request(fd, pending, req);
    if (outcome == ReadOutcome::kClosed) break;
    if (outcome != ReadOutcome::kRequest) {
      const int status = outcome == ReadOutcome::kTooLarge      ? 413
                         : outcome == ReadOutcome::kUnsupported ? 501
                                                                : 400;
      write_all(fd,
                serialize(text_response(status, std::string(reason_phrase(status))), false, false));
      break;
    }
    if (!handle(fd, req) || !req.keep_alive || stopping_) break;
  }
  std::lock_guard lock(conn_mu_);
  connections_.erase(fd);
  close(fd);
  conn_cv_.notify_all();
}

std::string HttpBridge::refusal(const HttpRequest& req) const {
  // A foreign Host means the name was resolved to us by someone else (DNS rebinding).
  const std::string ip_host = fmt::format("127.0.0.1:{}", port_);
  const std::string name_host = fmt::format("localhost:{}", port_);
  const auto host = req.header("host");
  if (!host || (*host != ip_host && *host != name_host)) return "Forbidden: unexpected Host";
  if (auto origin = req.header("origin")) {
    if (*origin != "http://" + ip_host && *origin != "http://" + name_host) {
      return "Forbidden: foreign Origin";
    }
  }
  if (auto t = query_param(req.query, "token"); t && same_secret(*t, secret_)) return {};
  if (auto t = req.header("x-veldra-token"); t && same_secret(*t, secret_)) return {};
  if (auto c = req.header("cookie")) {
    if (auto t = cookie_value(*c, cookie_name()); t && same_secret(*t, secret_)) return {};
  }
  return "Forbidden: open the address that veldra serve printed";
}

bool HttpBridge::handle(int fd, const HttpRequest& req) {
  const bool head = req.method == "HEAD";
  HttpResponse response;
  if (std::string why = refusal(req); !why.empty()) {
    response = text_response(403, std::move(why));
  } else if (req.path == "/events") {
    if (req.method != "GET") {
      response = text_response(405, "Method Not Allowed");
    } else {
      stream_events(fd);
      return false;
    }
  } else if (req.path.starts_with("/ipc/")) {
    response = req.method == "POST" ? call_command(req) : text_response(405, "Method Not Allowed");
  } else if (req.method == "GET" || head) {
    if (query_param(req.query, "token")) {
      // Move the secret from the address into a cookie the page's own requests carry.
      const std::string path = req.target.substr(0, req.target.find('?'));
      const std::string rest = query_without_token(req.query);
      response = text_response(303, "See Other");
      response.headers.emplace_back("Location", rest.empty() ? path : path + "?" + rest);
      response.headers.emplace_back(
          "Set-Cookie",
          fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", cookie_name(), secret_));
    } else {
      response = serve_asset(req);
    }
  } else {
    response = text_response(405, "Method Not Allowed");
  }
  return write_all(fd, serialize(response, req.keep_alive, head));
}

HttpResponse HttpBridge::serve_asset(const HttpRequest& req) const {
  const Asset* asset = resolve_asset(embedded_assets(), req.path);
  if (!asset) return text_response(404, "Not Found");
  HttpResponse r{
      200, {{"Content-Type", std::string(asset->content_type)}}, std::string(asset->bytes)};
  add_common_headers(r);
  return r;
}

HttpResponse HttpBridge::call_command(const HttpRequest& req) {
  auto promise = std::make_shared<std::promise<CallOutcome>>();
  auto future = promise->get_future();
  route_call(*dispatcher_, req.path.substr(5), req.body,
             [promise](CallOutcome outcome) { promise->set_value(std::move(outcome)); });
  const CallOutcome outcome = future.get();
  switch (outcome.kind) {
    case CallOutcome::Kind::kValue:
      return json_response(200, outcome.value);
    case CallOutcome::Kind::kFailed:
      return json_response(422, outcome.error);
    case CallOutcome::Kind::kBadArguments:
      return json_response(400, outcome.error);
    case CallOutcome::Kind::kUnknownCommand:
      return json_response(404, outcome.error);
  }
  return json_response(500, "unknown outcome");
}

void HttpBridge::stream_events(int fd) {
  auto sub = hub_.subscribe();
  // The comment line tells a client its subscription is in place.
  bool alive = write_all(fd,
                         "HTTP/1.1 200 OK\r\n"
                         "Content-Type: text/event-stream\r\n"
                         "Cache-Control: no-store\r\n"
                         "X-Content-Type-Options: nosniff\r\n"
                         "Connection: close\r\n\r\n"
                         ": connected\n\n");
  while (alive) {
    auto frame = hub_.next(sub, kEventStreamPing);
    if (!frame) break;
    alive = write_all(fd, frame->empty() ? std::string_view(": ping\n\n") : *frame);
  }
  hub_.unsubscribe(sub);
}

void HttpBridge::emit(std::string_view event, const commands::OJson& payload) {
  hub_.publish(fmt::format("event: {}\ndata: {}\n\n", event, payload.dump()));
}

}  // namespace veldra::shell
