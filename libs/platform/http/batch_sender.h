// BatchSender: the background side of a reporting client (error events, trace spans). Callers hand over
// items without ever blocking; one thread takes what is queued, up to a batch at a time, and hands it to
// the send function, which posts it and forgets it whatever the outcome.
//
// The queue is bounded: an item offered to a full queue is dropped and counted. Stop drops what is still
// queued, interrupts the send in progress (the send function polls Stopping()) and joins the thread.
//
// Thread safety: Enqueue, Flush, Dropped and Stopping may be called from any thread; Stop from any thread
// but the sender's own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/platform/time/duration.h"

namespace platform::http {

template <class T>
class BatchSender {
 public:
  // Gets the sender to poll Stopping() while it waits on the network.
  using SendFn = std::function<void(std::vector<T>& batch, const BatchSender& sender)>;

  // Use Start.
  BatchSender(std::size_t capacity, std::size_t maxBatch, SendFn send)
      : capacity_(capacity), maxBatch_(maxBatch == 0 ? 1 : maxBatch), send_(std::move(send)) {}
  ~BatchSender() = default;

  // The thread holds a reference of its own. The owner must call Stop before letting go of its last
  // reference; after Stop the send function is never called again.
  static std::shared_ptr<BatchSender> Start(std::size_t capacity, std::size_t maxBatch, SendFn send) {
    auto s = std::make_shared<BatchSender>(capacity, maxBatch, std::move(send));
    s->thread_ = std::thread([s] { s->run(); });
    return s;
  }

  // False when the item was dropped (queue full or sender stopping).
  bool Enqueue(T item) {
    {
      std::lock_guard lock(mu_);
      if (stopping_ || queue_.size() >= capacity_) {
        ++dropped_;
        return false;
      }
      queue_.push_back(std::move(item));
    }
    wake_.notify_one();
    return true;
  }

  // Blocks until nothing is queued or being sent, or `timeout` passes; true when idle.
  bool Flush(Duration timeout) {
    std::unique_lock lock(mu_);
    return idle_.wait_for(lock, timeout, [&] { return queue_.empty() && !busy_; });
  }

  bool Stopping() const {
    std::lock_guard lock(mu_);
    return stopping_;
  }

  std::size_t Dropped() const {
    std::lock_guard lock(mu_);
    return dropped_;
  }

  void Stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
      dropped_ += queue_.size();
      queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    idle_.notify_all();
  }

 private:
  void run() {
    for (;;) {
      std::vector<T> batch;
      {
        std::unique_lock lock(mu_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        while (!queue_.empty() && batch.size() < maxBatch_) {
          batch.push_back(std::move(queue_.front()));
          queue_.pop_front();
        }
        busy_ = true;
      }
      send_(batch, *this);
      {
        std::lock_guard lock(mu_);
        busy_ = false;
      }
      idle_.notify_all();
    }
  }

  const std::size_t capacity_;
  const std::size_t maxBatch_;
  const SendFn send_;
  std::thread thread_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<T> queue_;
  std::size_t dropped_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
};

}  // namespace platform::http
