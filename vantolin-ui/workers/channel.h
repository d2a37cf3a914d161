// Unbounded first-in-first-out channel with one sending and one receiving end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantolin::ui {

namespace channel_detail {

template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
};

}  // namespace channel_detail

// What a non-blocking receive found: a message, nothing yet, or a closed channel.
template <class T>
struct TryReceived {
  std::optional<T> message;
  bool closed = false;  // no message and the sending end is gone
};

// The sending end. Sending never blocks.
template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Queues the message; gives it back when the receiving end is gone.
  [[nodiscard]] std::optional<T> send(T message) {
    if (!state_) return std::optional<T>(std::move(message));
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return std::optional<T>(std::move(message));
      state_->queue.push_back(std::move(message));
    }
    state_->ready.notify_one();
    return std::nullopt;
  }

 private:
  void close() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_alive = false;
    }
    // A receiver waiting on an empty queue must wake to see "closed".
    state_->ready.notify_all();
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// The receiving end. Messages still queued are delivered after the sender is gone.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits for the next message; nothing once the sender is gone and the queue is empty.
  std::optional<T> receive() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || !state_->sender_alive; });
    if (state_->queue.empty()) return std::nullopt;
    T message = std::move(state_->queue.front());
    state_->queue.pop_front();
    return std::optional<T>(std::move(message));
  }

  // Waits at most `timeout` for the next message: a message, the channel found closed,
  // or neither when the time ran out.
  template <class Rep, class Period>
  TryReceived<T> receive_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return {std::nullopt, true};
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || !state_->sender_alive; });
    if (state_->queue.empty()) return {std::nullopt, !state_->sender_alive};
    T message = std::move(state_->queue.front());
    state_->queue.pop_front();
    return {std::optional<T>(std::move(message)), false};
  }

  TryReceived<T> try_receive() {
    if (!state_) return {std::nullopt, true};
    std::lock_guard lock(state_->mutex);
    if (state_->queue.empty()) return {std::nullopt, !state_->sender_alive};
    T message = std::move(state_->queue.front());
    state_->queue.pop_front();
    return {std::optional<T>(std::move(message)), false};
  }

 private:
  void close() {
    if (!state_) return;
    std::deque<T> unread;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      unread.swap(state_->queue);
    }
    // Unread messages are released here, outside the lock.
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
struct ChannelEnds {
  Sender<T> sender;
  Receiver<T> receiver;
};

template <class T>
ChannelEnds<T> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(std::move(state))};
}

}  // namespace vantolin::ui
