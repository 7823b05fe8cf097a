#pragma once
// A plain HTTP/1.1 server on 127.0.0.1 for the download tests: serves fixed responses by
// path, one connection at a time, and can hold requests until the test releases them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veldra::testing {

class LoopbackServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::string location;  // for redirects
    std::string headers;   // more header lines, each ended by "\r\n"
  };

  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 16);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // getsockname reads back the port the kernel chose.
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    // Releasing first lets a held request finish, so join cannot wait forever on it.
    release();
    stopping_ = true;
    // Shutting and closing the listening socket makes the blocked accept fail, which ends serve.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void set(const std::string& path, Response r) {
    std::lock_guard lock(mu_);
    responses_[path] = std::move(r);
  }

  // While held, every request waits before it is answered.
  void hold() {
    std::lock_guard lock(mu_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      held_ = false;
    }
    cv_.notify_all();
  }

  std::vector<std::string> requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      answer(client);
      close(client);
    }
  }

  void answer(int client) {
    std::string request;
    char buf[4096];
    // Only the headers are read; a connection closed before the blank line gets no reply.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const auto first_space = request.find(' ');
    // The text between the first two spaces of the request line: "GET /storage/model HTTP/1.1"
    // gives "/storage/model".
    const std::string path =
        request.substr(first_space + 1, request.find(' ', first_space + 1) - first_space - 1);
    Response r{404, "not found", ""};
    {
      std::unique_lock lock(mu_);
      // Recorded before the wait, so requests() already shows a held request.
      requests_.push_back(path);
      cv_.wait(lock, [this] { return !held_; });
      if (auto it = responses_.find(path); it != responses_.end()) r = it->second;
    }
    // The reason phrase is a fixed "X"; Connection: close because each connection is answered
    // once.
    std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                       " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                       "\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    head += r.headers;
    const std::string reply = head + "\r\n" + r.body;
    for (std::size_t sent = 0; sent < reply.size();) {
      // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE in the test process.
      ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;
  std::map<std::string, Response> responses_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace veldra::testing
