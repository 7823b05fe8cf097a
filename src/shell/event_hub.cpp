/*
 * Every subscriber's queue and flags are guarded by the hub's one mutex. publish appends to the
 * queues and wakes parked subscribers. take hands out one frame at a time and parks a subscriber
 * whose queue is empty. close_all ends every stream.
 */
#include "shell/event_hub.h"

#include <algorithm>

namespace veldra::shell {

std::shared_ptr<EventHub::Subscriber> EventHub::subscribe(std::function<void()> wake) {
  auto s = std::make_shared<Subscriber>();
  s->wake = std::move(wake);
  std::lock_guard lock(mu_);
  // A subscriber that joins after close_all starts closed, so its first take returns kClosed.
  s->closed = closed_;
  subscribers_.push_back(s);
  return s;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscriber>& s) {
  std::lock_guard lock(mu_);
  std::erase(subscribers_, s);
}

void EventHub::wake_if_parked(Subscriber& s) {
  if (!s.parked) return;
  // The flag is cleared before the wake, so each park brings at most one wake.
  s.parked = false;
  if (s.wake) s.wake();
}

void EventHub::publish(const std::string& frame) {
  std::lock_guard lock(mu_);
  for (auto& s : subscribers_) {
    // A full queue closes the subscriber rather than growing; its queued frames are never taken,
    // because take checks closed first.
    if (s->frames.size() >= kMaxQueued) s->closed = true;
    if (!s->closed) s->frames.push_back(frame);
    wake_if_parked(*s);
  }
}

void EventHub::close_all() {
  std::lock_guard lock(mu_);
  closed_ = true;
  for (auto& s : subscribers_) {
    s->closed = true;
    wake_if_parked(*s);
  }
}

EventHub::Take EventHub::take(const std::shared_ptr<Subscriber>& s, std::string& frame,
                              const std::function<void()>& park) {
  std::lock_guard lock(mu_);
  if (s->closed) return Take::kClosed;
  if (s->frames.empty()) {
    // park runs before parked is set, both under the lock, so no publish can fall between them.
    park();
    s->parked = true;
    return Take::kParked;
  }
  frame = std::move(s->frames.front());
  s->frames.pop_front();
  return Take::kFrame;
}

}  // namespace veldra::shell
