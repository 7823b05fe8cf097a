#include "shell/http_bridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <utility>

#include "commands/error_code.h"
#include "context/app_state.h"
#include "shell/assets.h"
#include "shell/clean_copy.h"
#include "shell/command_router.h"
#include "shell/policy.h"
#include "util/files.h"
#include "util/uuid.h"

namespace veldra::shell {

namespace {

constexpr unsigned kThreads = 4;
constexpr unsigned kMaxConnections = 256;
constexpr auto kEventStreamPing = std::chrono::seconds(15);
constexpr std::size_t kEventStreamBlock = 64 * 1024;
// GET /clean/<document id>: the document's latest clean copy, as a download.
constexpr std::string_view kCleanRoute = "/clean/";
constexpr std::string_view kOriginalRoute = "/original/";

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

bool same_secret(const char* given, const std::string& secret) {
  return given && std::strlen(given) == secret.size() &&
         CRYPTO_memcmp(given, secret.data(), secret.size()) == 0;
}

const char* header(MHD_Connection* c, MHD_ValueKind kind, const char* name) {
  return MHD_lookup_connection_value(c, kind, name);
}

// The commands whose arguments carry a whole file or every page of one.
bool carries_bulk(std::string_view command) {
  return command == "upload_document_bytes" || command == "export_clean_flat" ||
         command == "scan_document_text";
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

using Headers = std::initializer_list<std::pair<const char*, std::string>>;

void add_common_headers(MHD_Response* r) {
  MHD_add_response_header(r, "Content-Security-Policy", kContentSecurityPolicy);
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
  MHD_add_response_header(r, "Cache-Control", "no-store");
}

// Queues `r` and gives up our reference. `close` ends the connection after it, which also
// leaves an unread body unread.
MHD_Result queue(MHD_Connection* c, int status, MHD_Response* r, const char* type,
                 Headers extra = {}, bool close = false) {
  if (!r) return MHD_NO;
  add_common_headers(r);
  MHD_add_response_header(r, "Content-Type", type);
  for (const auto& [name, value] : extra) MHD_add_response_header(r, name, value.c_str());
  if (close) MHD_add_response_header(r, "Connection", "close");
  const MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(status), r);
  MHD_destroy_response(r);
  return ok;
}

MHD_Response* owned_body(std::string body) {
  auto* owned = new std::string(std::move(body));
  MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
      owned->size(), owned->data(), [](void* p) { delete static_cast<std::string*>(p); }, owned);
  if (!r) delete owned;
  return r;
}

MHD_Result text(MHD_Connection* c, int status, std::string body, Headers extra = {},
                bool close = false) {
  return queue(c, status, owned_body(std::move(body)), "text/plain; charset=utf-8", extra, close);
}

MHD_Result refuse(MHD_Connection* c, int status, std::string body) {
  return text(c, status, std::move(body), {}, /*close=*/true);
}

MHD_Result json(MHD_Connection* c, int status, const commands::OJson& value) {
  return queue(c, status, owned_body(commands::json_text(value)), "application/json");
}

}  // namespace

struct HttpBridge::Peer {
  int fd = -1;
  bool stranger = true;  // in strangers_ until a request shows the secret
  std::list<Peer*>::iterator place;
  std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
};

struct HttpBridge::Request {
  enum class Stage { kNew, kBody, kRunning, kAnswered };
  explicit Request(MHD_Connection* c, std::string t) : connection(c), target(std::move(t)) {}

  MHD_Connection* connection;
  std::string target;  // as sent: path and query, still encoded
  Stage stage = Stage::kNew;
  bool is_command = false;
  std::string command;
  std::string body;
  std::size_t cap = 0;
  // A file upload's body goes to this file as it arrives; the file goes with the request.
  int upload_fd = -1;
  std::filesystem::path upload_path;
  std::size_t uploaded = 0;

  ~Request() {
    if (upload_fd >= 0) ::close(upload_fd);
    if (!upload_path.empty()) {
      std::error_code ec;
      std::filesystem::remove(upload_path, ec);
    }
  }

  // Shared with the worker that runs the command.
  std::mutex mu;
  std::optional<CallOutcome> outcome;
  bool parked = false;
};

struct HttpBridge::EventStream {
  HttpBridge* bridge;
  MHD_Connection* connection;
  std::shared_ptr<EventHub::Subscriber> subscriber;
  // The comment line tells a client its subscription is in place.
  std::string frame = ": connected\n\n";
  std::size_t sent = 0;
};

// The C callbacks libmicrohttpd calls; none lets an exception through.
struct BridgeCallbacks {
  static void* on_uri(void*, const char* uri, MHD_Connection* c) {
    try {
      return new HttpBridge::Request(c, uri ? uri : "");
    } catch (...) {
      return nullptr;
    }
  }

  static void on_completed(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
    delete static_cast<HttpBridge::Request*>(*con_cls);
    *con_cls = nullptr;
  }

  static void on_connection(void* cls, MHD_Connection* c, void** socket_context,
                            MHD_ConnectionNotificationCode code) {
    auto* bridge = static_cast<HttpBridge*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      auto* peer = new (std::nothrow) HttpBridge::Peer{};
      if (!peer) return;
      peer->fd = info ? info->connect_fd : -1;
      *socket_context = peer;
      bridge->peer_opened(peer);
    } else if (auto* peer = static_cast<HttpBridge::Peer*>(*socket_context)) {
      bridge->peer_closed(peer);
      *socket_context = nullptr;
    }
  }

  static MHD_Result on_request(void* cls, MHD_Connection* c, const char* url, const char* method,
                               const char*, const char* data, std::size_t* size, void** con_cls) {
    auto* req = static_cast<HttpBridge::Request*>(*con_cls);
    if (!req) return MHD_NO;
    try {
      return answer(*static_cast<HttpBridge*>(cls), c, *req, url, method, data, size);
    } catch (...) {
      // The connection ends; the server goes on.
      return MHD_NO;
    }
  }

  static MHD_Result answer(HttpBridge& bridge, MHD_Connection* c, HttpBridge::Request& req,
                           std::string_view path, std::string_view method, const char* data,
                           std::size_t* size) {
    using Stage = HttpBridge::Request::Stage;
    switch (req.stage) {
      case Stage::kNew:
        return first_look(bridge, c, req, path, method);
      case Stage::kBody:
        if (*size == 0 && req.upload_fd >= 0) {
          ::close(std::exchange(req.upload_fd, -1));
          return run_command(bridge, c, req);
        }
        if (*size == 0)
          return req.is_command ? run_command(bridge, c, req)
                                : respond(bridge, c, req, path, method);
        if (!req.is_command) {
          *size = 0;  // a body where none belongs is read and dropped
          return MHD_YES;
        }
        if (req.upload_fd >= 0) return receive_upload(req, data, size);
        if (*size > req.cap - req.body.size()) return MHD_NO;  // past the cap: hang up
        req.body.append(data, *size);
        *size = 0;
        return MHD_YES;
      case Stage::kRunning:
        return reply_when_done(c, req);
      case Stage::kAnswered:
        *size = 0;
        return MHD_YES;
    }
    return MHD_NO;
  }

  // Decided from the request line and the headers, before any of the body. What passes is
  // answered once the request is complete: a reply queued earlier would close the connection.
  static MHD_Result first_look(HttpBridge& bridge, MHD_Connection* c, HttpBridge::Request& req,
                               std::string_view path, std::string_view method) {
    using Stage = HttpBridge::Request::Stage;
    req.stage = Stage::kAnswered;
    if (std::string why = bridge.refusal(c); !why.empty()) return refuse(c, 403, std::move(why));
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)) {
      if (auto* peer = static_cast<HttpBridge::Peer*>(info->socket_context)) {
        bridge.peer_trusted(peer);
      }
    }
    MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT,
                              static_cast<unsigned>(bridge.limits_.idle_timeout.count()));

    if (path.starts_with("/ipc/")) {
      if (method != "POST") return refuse(c, 405, "Method Not Allowed");
      req.is_command = true;
      req.command = std::string(path.substr(5));
      req.cap = carries_bulk(req.command) ? bridge.limits_.bulk_body : bridge.limits_.small_body;
      if (const char* length = header(c, MHD_HEADER_KIND, "Content-Length")) {
        // The library has already refused a length that is not a number.
        errno = 0;
        const unsigned long long n = std::strtoull(length, nullptr, 10);
        if (errno != 0 || n > req.cap) return refuse(c, 413, "Content Too Large");
      }
    } else if (path == "/upload") {
      if (method != "POST") return refuse(c, 405, "Method Not Allowed");
      if (auto r = begin_upload(bridge, c, req); r != MHD_YES) return r;
    } else if (path == "/events") {
      if (method != "GET") return refuse(c, 405, "Method Not Allowed");
    } else if (method != "GET" && method != "HEAD") {
      return refuse(c, 405, "Method Not Allowed");
    }
    req.stage = Stage::kBody;
    return MHD_YES;
  }

  // `POST /upload?filename=NAME` with the file as the body: written to a temporary file in the
  // data directory as it arrives (never held in memory), then stored by upload_document.
  static MHD_Result begin_upload(HttpBridge& bridge, MHD_Connection* c, HttpBridge::Request& req) {
    const char* name = header(c, MHD_GET_ARGUMENT_KIND, "filename");
    if (!name || !*name) return refuse(c, 400, "An upload names its file: /upload?filename=NAME");
    req.cap = bridge.limits_.upload_body;
    if (const char* length = header(c, MHD_HEADER_KIND, "Content-Length")) {
      errno = 0;
      const unsigned long long n = std::strtoull(length, nullptr, 10);
      if (errno != 0 || n > req.cap) return refuse(c, 413, "Content Too Large");
    }
    // The received name's final component stays last, so its extension is the one checked.
    req.upload_path =
        bridge.state_.app_data_dir /
        fmt::format("upload_{}_{}", util::uuid_v4().substr(0, 8), util::final_component(name));
    req.upload_fd = ::open(req.upload_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (req.upload_fd < 0) {
      req.upload_path.clear();
      return refuse(c, 500,
                    fmt::format("Failed to write temp file: {}", util::os_error_text(errno)));
    }
    req.is_command = true;
    req.command = "upload_document";
    req.body = commands::Json{{"filePath", req.upload_path.string()},
                              {"pageCount", 0},
                              {"filename", std::string(name)}}
                   .dump(-1, ' ', false, commands::Json::error_handler_t::replace);
    return MHD_YES;
  }

  static MHD_Result receive_upload(HttpBridge::Request& req, const char* data, std::size_t* size) {
    if (*size > req.cap - req.uploaded) return MHD_NO;  // past the cap: hang up
    for (std::size_t done = 0; done < *size;) {
      const ssize_t n = ::write(req.upload_fd, data + done, *size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return MHD_NO;  // a full disk: the request fails and its file goes
      done += static_cast<std::size_t>(n);
    }
    req.uploaded += *size;
    *size = 0;
    return MHD_YES;
  }

  // Pages, the redirect that moves the secret into a cookie, and event streams.
  static MHD_Result respond(HttpBridge& bridge, MHD_Connection* c, HttpBridge::Request& req,
                            std::string_view path, std::string_view method) {
    req.stage = HttpBridge::Request::Stage::kAnswered;
    if (path == "/events" && method == "GET") return open_event_stream(bridge, c);
    const std::string_view target = req.target;
    const auto q = target.find('?');
    if (header(c, MHD_GET_ARGUMENT_KIND, "token")) {
      const std::string plain(target.substr(0, q));
      const std::string rest = query_without_token(target.substr(q + 1));
      return text(c, 303, "See Other",
                  {{"Location", rest.empty() ? plain : plain + "?" + rest},
                   {"Set-Cookie", fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict",
                                              bridge.cookie_name(), bridge.secret_)}});
    }
    if (path.starts_with(kCleanRoute)) {
      auto copy = find_clean_copy(bridge.state_, path.substr(kCleanRoute.size()));
      if (!copy) return text(c, 404, copy.error());
      return send_file(c, *copy, {{"Content-Disposition", attachment_header(copy->filename)}});
    }
    if (path.starts_with(kOriginalRoute)) {
      auto original = find_original(bridge.state_, path.substr(kOriginalRoute.size()));
      if (!original) return text(c, 404, original.error());
      return send_file(c, *original, {});
    }
    const Asset* asset = resolve_asset(embedded_assets(), path);
    if (!asset) return text(c, 404, "Not Found");
    // The embedded bytes live as long as the program.
    MHD_Response* r = MHD_create_response_from_buffer(
        asset->bytes.size(), const_cast<char*>(asset->bytes.data()), MHD_RESPMEM_PERSISTENT);
    return queue(c, 200, r, std::string(asset->content_type).c_str());
  }

  // A document's file (a clean copy to download, the original for the viewer): streamed
  // from the file, never held in memory.
  static MHD_Result send_file(MHD_Connection* c, const CleanCopy& file, Headers headers) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      return text(c, 404, "Not Found");
    }
    // The response owns the descriptor from here and closes it when it is done.
    MHD_Response* r = MHD_create_response_from_fd64(static_cast<std::uint64_t>(st.st_size), fd);
    if (!r) {
      ::close(fd);
      return MHD_NO;
    }
    return queue(c, 200, r, std::string(file.content_type).c_str(), headers);
  }

  static MHD_Result run_command(HttpBridge& bridge, MHD_Connection* c, HttpBridge::Request& req) {
    req.stage = HttpBridge::Request::Stage::kRunning;
    if (!bridge.start_command(req, req.command)) {
      return refuse(c, 503, "Service Unavailable: the server is stopping");
    }
    std::lock_guard lock(req.mu);
    if (req.outcome) return answer_outcome(c, req);
    // The worker that finishes the command resumes the connection.
    req.parked = true;
    MHD_suspend_connection(c);
    return MHD_YES;
  }

  static MHD_Result reply_when_done(MHD_Connection* c, HttpBridge::Request& req) {
    std::lock_guard lock(req.mu);
    if (!req.outcome) return MHD_YES;
    return answer_outcome(c, req);
  }

  static MHD_Result answer_outcome(MHD_Connection* c, HttpBridge::Request& req) {
    req.stage = HttpBridge::Request::Stage::kAnswered;
    const CallOutcome& outcome = *req.outcome;
    switch (outcome.kind) {
      case CallOutcome::Kind::kValue:
        return json(c, 200, outcome.value);
      case CallOutcome::Kind::kFailed:
        return json(c, 422, commands::error_json(outcome.error));
      case CallOutcome::Kind::kBadArguments:
        return json(c, 400, commands::error_json(outcome.error));
      case CallOutcome::Kind::kUnknownCommand:
        return json(c, 404, commands::error_json(outcome.error));
    }
    return json(c, 500, "unknown outcome");
  }

  static MHD_Result open_event_stream(HttpBridge& bridge, MHD_Connection* c) {
    auto* stream = new HttpBridge::EventStream{&bridge, c, nullptr};
    stream->subscriber =
        bridge.hub_.subscribe([stream] { MHD_resume_connection(stream->connection); });
    MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kEventStreamBlock,
                                                        &read_events, stream, &end_events);
    if (!r) {
      end_events(stream);
      return MHD_NO;
    }
    MHD_add_response_header(r, "Content-Type", "text/event-stream");
    MHD_add_response_header(r, "Cache-Control", "no-store");
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    const MHD_Result ok = MHD_queue_response(c, 200, r);
    MHD_destroy_response(r);
    return ok;
  }

  static ssize_t read_events(void* cls, std::uint64_t, char* buf, std::size_t max) {
    auto* s = static_cast<HttpBridge::EventStream*>(cls);
    try {
      if (s->sent == s->frame.size()) {
        s->frame.clear();
        s->sent = 0;
        const auto took = s->bridge->hub_.take(s->subscriber, s->frame,
                                               [s] { MHD_suspend_connection(s->connection); });
        if (took == EventHub::Take::kClosed) return MHD_CONTENT_READER_END_OF_STREAM;
        if (took == EventHub::Take::kParked) return 0;
      }
      const std::size_t n = std::min(max, s->frame.size() - s->sent);
      std::memcpy(buf, s->frame.data() + s->sent, n);
      s->sent += n;
      return static_cast<ssize_t>(n);
    } catch (...) {
      return MHD_CONTENT_READER_END_WITH_ERROR;
    }
  }

  static void end_events(void* cls) {
    auto* s = static_cast<HttpBridge::EventStream*>(cls);
    s->bridge->hub_.unsubscribe(s->subscriber);
    delete s;
  }
};

HttpBridge::HttpBridge(AppState& state, std::uint16_t port, OpenPath open_path)
    : HttpBridge(state, port, Limits{}, std::move(open_path)) {}

HttpBridge::HttpBridge(AppState& state, std::uint16_t port, Limits limits, OpenPath open_path)
    : state_(state), port_(port), secret_(random_secret()), limits_(limits) {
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
  // Our own socket, so that a port in use is reported with the system's reason.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

  daemon_ = MHD_start_daemon(
      MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      &BridgeCallbacks::on_request, this, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE,
      kThreads, MHD_OPTION_CONNECTION_LIMIT, kMaxConnections, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(limits_.stranger_timeout.count()), MHD_OPTION_URI_LOG_CALLBACK,
      &BridgeCallbacks::on_uri, this, MHD_OPTION_NOTIFY_COMPLETED, &BridgeCallbacks::on_completed,
      this, MHD_OPTION_NOTIFY_CONNECTION, &BridgeCallbacks::on_connection, this, MHD_OPTION_END);
  if (!daemon_) {
    close(fd);
    return std::unexpected(fmt::format("Failed to start the HTTP server on 127.0.0.1:{}", port_));
  }
  pinger_ = std::thread([this] { ping_loop(); });
  return {};
}

void HttpBridge::stop() {
  {
    std::lock_guard lock(mu_);
    if (!daemon_ || stopping_) return;
    stopping_ = true;
  }
  cv_.notify_all();
  if (pinger_.joinable()) pinger_.join();
  // Every parked event stream wakes and ends.
  hub_.close_all();
  {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return running_commands_ == 0; });
  }
  // No connection is parked any more, as the library requires.
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

void HttpBridge::ping_loop() {
  std::unique_lock lock(mu_);
  while (!cv_.wait_for(lock, kEventStreamPing, [&] { return stopping_; })) {
    lock.unlock();
    // Keeps proxies and browsers from closing a quiet stream, and finds clients that left.
    hub_.publish(": ping\n\n");
    lock.lock();
  }
}

void HttpBridge::peer_opened(Peer* peer) {
  std::lock_guard lock(mu_);
  peer->place = strangers_.insert(strangers_.end(), peer);
  if (strangers_.size() <= limits_.max_strangers) return;
  // Every client is a stranger until its headers are read: one that has only just connected
  // is given the time to show the secret, so a burst of new connections, the interface's own
  // included, pushes none of them out.
  Peer* oldest = strangers_.front();
  if (std::chrono::steady_clock::now() - oldest->opened < limits_.stranger_grace) return;
  strangers_.pop_front();
  oldest->stranger = false;
  // Under the lock: the library reports a connection closed before it closes its socket, so
  // this descriptor still belongs to that connection. Its thread sees the end and cleans up.
  if (oldest->fd >= 0) shutdown(oldest->fd, SHUT_RDWR);
}

void HttpBridge::peer_trusted(Peer* peer) {
  std::lock_guard lock(mu_);
  if (!peer->stranger) return;
  peer->stranger = false;
  strangers_.erase(peer->place);
}

void HttpBridge::peer_closed(Peer* peer) {
  {
    std::lock_guard lock(mu_);
    if (peer->stranger) strangers_.erase(peer->place);
  }
  delete peer;
}

std::string HttpBridge::refusal(MHD_Connection* c) const {
  // A foreign Host means the name was resolved to us by someone else (DNS rebinding).
  const std::string ip_host = fmt::format("127.0.0.1:{}", port_);
  const std::string name_host = fmt::format("localhost:{}", port_);
  const char* host = header(c, MHD_HEADER_KIND, "Host");
  if (!host || (host != ip_host && host != name_host)) return "Forbidden: unexpected Host";
  if (const char* origin = header(c, MHD_HEADER_KIND, "Origin")) {
    if (origin != "http://" + ip_host && origin != "http://" + name_host) {
      return "Forbidden: foreign Origin";
    }
  }
  if (same_secret(header(c, MHD_GET_ARGUMENT_KIND, "token"), secret_)) return {};
  if (same_secret(header(c, MHD_HEADER_KIND, "X-Veldra-Token"), secret_)) return {};
  if (same_secret(header(c, MHD_COOKIE_KIND, cookie_name().c_str()), secret_)) return {};
  return "Forbidden: open the address that veldra serve printed";
}

bool HttpBridge::start_command(Request& req, const std::string& name) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return false;
    ++running_commands_;
  }
  Request* r = &req;
  route_call(*dispatcher_, name, req.body, [this, r](CallOutcome outcome) {
    {
      std::lock_guard lock(r->mu);
      r->outcome = std::move(outcome);
      if (r->parked) {
        r->parked = false;
        MHD_resume_connection(r->connection);
      }
    }
    // From here the request may be answered and gone.
    std::lock_guard lock(mu_);
    --running_commands_;
    cv_.notify_all();
  });
  // The arguments are decoded; the text is no longer needed.
  std::string().swap(req.body);
  return true;
}

void HttpBridge::emit(std::string_view event, const commands::OJson& payload) {
  hub_.publish(fmt::format("event: {}\ndata: {}\n\n", event, commands::json_text(payload)));
}

}  // namespace veldra::shell
