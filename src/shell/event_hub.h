#pragma once
// Fan-out of backend events to the open event streams. Each subscriber has its own queue so
// a slow client never delays a command; a client that falls far behind is dropped (an
// EventSource reconnects by itself).
//
// Nothing here blocks: a stream takes what is queued, and when nothing is, it parks itself
// and is woken by the next frame or by close_all(). So a waiting stream holds no thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veldra::shell {

class EventHub {
 public:
  struct Subscriber {
    std::deque<std::string> frames;
    bool closed = false;
    bool parked = false;
    std::function<void()> wake;
  };

  static constexpr std::size_t kMaxQueued = 4096;

  // `wake` is called, under the hub's lock, once after each take() that parked.
  std::shared_ptr<Subscriber> subscribe(std::function<void()> wake);
  void unsubscribe(const std::shared_ptr<Subscriber>& s);
  // Queues one frame for every subscriber.
  void publish(const std::string& frame);
  // Closes every subscriber, and every later one; their takes return kClosed.
  void close_all();

  enum class Take { kFrame, kParked, kClosed };
  // Moves the next frame into `frame`. When nothing is queued, calls `park` under the hub's
  // lock (so no wake can come before it) and returns kParked.
  Take take(const std::shared_ptr<Subscriber>& s, std::string& frame,
            const std::function<void()>& park);

 private:
  static void wake_if_parked(Subscriber& s);

  std::mutex mu_;
  bool closed_ = false;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
};

}  // namespace veldra::shell
