#include "shell/event_hub.h"

#include <algorithm>

namespace veldra::shell {

std::shared_ptr<EventHub::Subscriber> EventHub::subscribe() {
  auto s = std::make_shared<Subscriber>();
  std::lock_guard lock(mu_);
  subscribers_.push_back(s);
  return s;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscriber>& s) {
  std::lock_guard lock(mu_);
  std::erase(subscribers_, s);
}

void EventHub::publish(const std::string& frame) {
  {
    std::lock_guard lock(mu_);
    for (auto& s : subscribers_) {
      if (s->frames.size() >= kMaxQueued) s->closed = true;
      if (!s->closed) s->frames.push_back(frame);
    }
  }
  cv_.notify_all();
}

void EventHub::close_all() {
  {
    std::lock_guard lock(mu_);
    for (auto& s : subscribers_) s->closed = true;
  }
  cv_.notify_all();
}

std::optional<std::string> EventHub::next(const std::shared_ptr<Subscriber>& s,
                                          std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, timeout, [&] { return s->closed || !s->frames.empty(); });
  if (s->closed) return std::nullopt;
  if (s->frames.empty()) return std::string();
  std::string f = std::move(s->frames.front());
  s->frames.pop_front();
  return f;
}

}  // namespace veldra::shell
