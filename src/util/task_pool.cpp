/*
 * Runs tasks on a fixed set of threads that share one mutex-guarded queue. submit appends a task
 * and wakes one worker, which takes tasks from the front.
 */
#include "util/task_pool.h"

namespace veldra::util {

TaskPool::TaskPool(std::size_t threads) {
  // At least one worker is started, or submitted tasks would never run.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // A worker ends only when the queue is empty, so tasks queued before destruction still run.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace veldra::util
