#pragma once
// The loopback HTTP transport of `veldra serve`: the embedded interface, `POST /ipc/<command>`
// and the backend's events as Server-Sent Events on `GET /events`; `GET /clean/<document id>`
// downloads the document's latest clean copy (see clean_copy.h).
//
// It listens on 127.0.0.1 only. Every request must carry the secret made fresh for this
// launch: in the `token` query parameter (the printed address has it; a page request with it
// is redirected to the same path without it and the secret moves into a cookie), in the
// cookie, or in an `X-Veldra-Token` header. A Host header other than this loopback address and
// port, or an Origin other than this server, is refused. This keeps other web sites and other
// local users' pages from driving the commands.
//
// HTTP itself is GNU libmicrohttpd's, on a small thread pool. The secret, Host and Origin are
// checked from a request's headers, before any of its body is read; a refused request is
// answered and its connection closed. Command bodies are capped, generously only for the
// commands that carry a file or all pages of one. A connection that has not yet shown the
// secret times out soon, and only a few such connections are kept: a new one pushes out the
// oldest, so sockets held open by someone without the secret cannot crowd out the interface.
// While a command runs on the Dispatcher's workers, or an event stream waits for its next
// event, the connection is parked and holds no thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "commands/dispatcher.h"
#include "shell/event_hub.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace veldra {
struct AppState;
}

namespace veldra::shell {

class HttpBridge {
 public:
  using OpenPath = std::function<std::expected<void, std::string>(const std::string&)>;

  struct Limits {
    // Without the secret: how long a connection may stay silent, and how many may be open.
    std::chrono::seconds stranger_timeout{10};
    std::size_t max_strangers = 8;
    // Beyond max_strangers, the oldest is closed once it has had this long to show the secret.
    std::chrono::milliseconds stranger_grace{250};
    // A connection that has shown the secret may idle this long between requests.
    std::chrono::seconds idle_timeout{120};
    std::size_t small_body = 8 << 20;        // most commands' arguments
    std::size_t bulk_body = 512 << 20;       // a Base64 upload of a large contract, page images
    std::uint64_t upload_body = 4ULL << 30;  // a file sent to /upload, written to disk
  };

  // `port` 0 lets the system choose a free port.
  HttpBridge(AppState& state, std::uint16_t port, OpenPath open_path = {});
  HttpBridge(AppState& state, std::uint16_t port, Limits limits, OpenPath open_path = {});
  ~HttpBridge();
  HttpBridge(const HttpBridge&) = delete;
  HttpBridge& operator=(const HttpBridge&) = delete;

  std::expected<void, std::string> start();
  // Ends every event stream, lets running commands finish and answer, then closes every
  // connection.
  void stop();

  std::uint16_t port() const { return port_; }
  const std::string& secret() const { return secret_; }
  // http://127.0.0.1:<port>/?token=<secret>
  std::string address() const;

  // What commands' AppHandle::emit does: sends the event to every event-stream client.
  void emit(std::string_view event, const commands::OJson& payload);

 private:
  friend struct BridgeCallbacks;
  struct Peer;
  struct Request;
  struct EventStream;

  // Keeping the count of connections without the secret, pushing out the oldest.
  void peer_opened(Peer* peer);
  void peer_closed(Peer* peer);
  void peer_trusted(Peer* peer);

  std::string refusal(MHD_Connection* connection) const;
  std::string cookie_name() const;
  bool start_command(Request& req, const std::string& name);
  void ping_loop();

  AppState& state_;
  std::uint16_t port_;
  std::string secret_;
  Limits limits_;
  EventHub hub_;
  MHD_Daemon* daemon_ = nullptr;
  bool stopping_ = false;  // guarded by mu_

  std::mutex mu_;
  std::condition_variable cv_;
  std::list<Peer*> strangers_;  // oldest first
  std::size_t running_commands_ = 0;
  std::thread pinger_;

  // Last, so it is destroyed first: no command outlives the bridge it reports to.
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

}  // namespace veldra::shell
