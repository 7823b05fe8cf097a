#pragma once
// Long work (a scan, an export) enters the board under the id of what it works on and asks
// its ticket between steps whether to stop. Stopping one piece of work or all of it (the
// process is shutting down) only raises flags: the work itself decides where it can stop
// without leaving anything half-written.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace veldra::util {

// The error text of work that stopped because it was asked to.
inline constexpr std::string_view kCancelled = "Cancelled.";

class CancelBoard {
 public:
  // Why work was asked to stop: a user's cancel, or the removal of what it works on (the work
  // then writes nothing more about it, not even that it stopped).
  enum class Stop : std::uint8_t { kNot, kAsked, kRemoved };

  class Ticket {
   public:
    Ticket() = default;  // never cancelled
    Ticket(Ticket&& o) noexcept { *this = std::move(o); }
    Ticket& operator=(Ticket&& o) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();
    bool cancelled() const {
      return (flag_ && flag_->load(std::memory_order_relaxed) != Stop::kNot) ||
             (all_ && all_->load(std::memory_order_relaxed));
    }
    bool removed() const { return flag_ && flag_->load() == Stop::kRemoved; }

   private:
    friend class CancelBoard;
    CancelBoard* board_ = nullptr;
    std::string key_;
    std::shared_ptr<std::atomic<Stop>> flag_;
    const std::atomic<bool>* all_ = nullptr;
  };

  CancelBoard() = default;
  CancelBoard(const CancelBoard&) = delete;
  CancelBoard& operator=(const CancelBoard&) = delete;

  // A ticket for work on `key`; several pieces of work may hold the same key.
  Ticket enter(std::string key);
  // Asks every piece of work on `key` to stop; false when none is running.
  bool cancel(std::string_view key, Stop why = Stop::kAsked);
  // Asks all work, running and to come, to stop.
  void cancel_all() { all_.store(true); }
  bool stopping() const { return all_.load(); }

 private:
  void leave(const std::string& key, const std::shared_ptr<std::atomic<Stop>>& flag);

  struct Entry {
    std::shared_ptr<std::atomic<Stop>> flag;
    int holders = 0;
  };
  std::mutex mu_;
  std::map<std::string, Entry, std::less<>> running_;
  std::atomic<bool> all_{false};
};

}  // namespace veldra::util
