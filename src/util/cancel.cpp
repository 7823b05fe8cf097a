#include "util/cancel.h"

#include <utility>

namespace veldra::util {

CancelBoard::Ticket::~Ticket() {
  if (board_) board_->leave(key_, flag_);
}

CancelBoard::Ticket& CancelBoard::Ticket::operator=(Ticket&& o) noexcept {
  if (this == &o) return *this;
  if (board_) board_->leave(key_, flag_);
  board_ = std::exchange(o.board_, nullptr);
  key_ = std::move(o.key_);
  flag_ = std::move(o.flag_);
  all_ = std::exchange(o.all_, nullptr);
  return *this;
}

CancelBoard::Ticket CancelBoard::enter(std::string key) {
  std::lock_guard lock(mu_);
  Entry& e = running_[key];
  // Work that starts after a cancel of the same key is not cancelled by it; the work that was
  // cancelled keeps its own flag and is no longer counted here.
  if (!e.flag || e.flag->load() != Stop::kNot) {
    e.flag = std::make_shared<std::atomic<Stop>>(Stop::kNot);
    e.holders = 0;
  }
  ++e.holders;
  Ticket t;
  t.board_ = this;
  t.key_ = std::move(key);
  t.flag_ = e.flag;
  t.all_ = &all_;
  return t;
}

bool CancelBoard::cancel(std::string_view key, Stop why) {
  std::lock_guard lock(mu_);
  auto it = running_.find(key);
  if (it == running_.end() || it->second.holders == 0) return false;
  // Flags change only under the lock; a removal is not turned back into a plain cancel.
  if (why == Stop::kRemoved || it->second.flag->load() == Stop::kNot) it->second.flag->store(why);
  return true;
}

void CancelBoard::leave(const std::string& key, const std::shared_ptr<std::atomic<Stop>>& flag) {
  std::lock_guard lock(mu_);
  auto it = running_.find(key);
  if (it == running_.end() || it->second.flag != flag) return;
  if (--it->second.holders == 0) running_.erase(it);
}

}  // namespace veldra::util
