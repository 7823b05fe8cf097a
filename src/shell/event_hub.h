#pragma once
// Fan-out of backend events to the open event streams. Each subscriber has its own queue so
// a slow client never delays a command; a client that falls far behind is dropped (an
// EventSource reconnects by itself).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veldra::shell {

class EventHub {
 public:
  struct Subscriber {
    std::deque<std::string> frames;
    bool closed = false;
  };

  static constexpr std::size_t kMaxQueued = 4096;

  std::shared_ptr<Subscriber> subscribe();
  void unsubscribe(const std::shared_ptr<Subscriber>& s);
  // Queues one frame for every subscriber.
  void publish(const std::string& frame);
  // Closes every subscriber; their waits return nullopt.
  void close_all();

  // Waits up to `timeout` for the next frame. nullopt when closed; an empty string on timeout.
  std::optional<std::string> next(const std::shared_ptr<Subscriber>& s,
                                  std::chrono::milliseconds timeout);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
};

}  // namespace veldra::shell
