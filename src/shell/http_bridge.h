#pragma once
// The loopback HTTP transport of `veldra serve`: the embedded interface, `POST /ipc/<command>`
// and the backend's events as Server-Sent Events on `GET /events`.
//
// It listens on 127.0.0.1 only. Every request must carry the secret made fresh for this
// launch: in the `token` query parameter (the printed address has it; a page request with it
// is redirected to the same path without it and the secret moves into a cookie), in the
// cookie, or in an `X-Veldra-Token` header. A Host header other than this loopback address and
// port, or an Origin other than this server, is refused. This keeps other web sites and other
// local users' pages from driving the commands.
//
// Each connection gets a thread; commands run on the Dispatcher's worker pool.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "commands/dispatcher.h"
#include "shell/event_hub.h"

namespace veldra {
struct AppState;
}

namespace veldra::shell {

struct HttpRequest;
struct HttpResponse;

class HttpBridge {
 public:
  using OpenPath = std::function<std::expected<void, std::string>(const std::string&)>;

  // `port` 0 lets the system choose a free port.
  HttpBridge(AppState& state, std::uint16_t port, OpenPath open_path = {});
  ~HttpBridge();
  HttpBridge(const HttpBridge&) = delete;
  HttpBridge& operator=(const HttpBridge&) = delete;

  std::expected<void, std::string> start();
  // Closes the listening socket and every connection, and waits for their threads.
  void stop();

  std::uint16_t port() const { return port_; }
  const std::string& secret() const { return secret_; }
  // http://127.0.0.1:<port>/?token=<secret>
  std::string address() const;

  // What commands' AppHandle::emit does: sends the event to every event-stream client.
  void emit(std::string_view event, const commands::OJson& payload);

 private:
  void accept_loop();
  void serve_connection(int fd);
  // Returns false when the connection must close after this request.
  bool handle(int fd, const HttpRequest& req);
  std::string refusal(const HttpRequest& req) const;
  void stream_events(int fd);
  HttpResponse call_command(const HttpRequest& req);
  HttpResponse serve_asset(const HttpRequest& req) const;
  std::string cookie_name() const;

  std::uint16_t port_;
  std::string secret_;
  EventHub hub_;
  int listen_fd_ = -1;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};

  std::mutex conn_mu_;
  std::condition_variable conn_cv_;
  std::set<int> connections_;

  // Last, so it is destroyed first: no command outlives the bridge it reports to.
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

}  // namespace veldra::shell
