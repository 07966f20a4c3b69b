// Context: the first argument of every logic and store operation. An immutable, cheaply copied value
// (two shared pointers) that carries request values, a deadline, cancellation and the current trace span.
//
// Deriving never changes the parent: WithValue, WithSpan, WithTimeout, WithDeadline and WithCancel return
// a new context whose chain ends in the parent's. A value is found by walking the chain from the newest
// entry, so a derived value hides an older one under the same key.
//
// Keys are either identities (a ContextKey object, compared by address, so two packages cannot collide
// even with equal names) or plain texts ("endpoint", "payload").
//
// Cancellation: a derived context is done when its own cancel function runs, its own deadline passes or
// its parent is done. Err() tells which (ErrCanceled or ErrDeadlineExceeded); an empty Error means live.
// Detached() keeps the values and the span but leaves cancellation and deadline behind: background work
// that must outlive the request starts from it and adds a deadline of its own.
//
// OnCancel lets a wait that cannot poll (a call of a client library in flight) end at the cancellation: the
// callback runs once, on the thread that cancels, or at once when the context is cancelled already. A passed
// deadline does not run it; such a wait is given the deadline itself.
//
// Thread safety: Context values may be copied and read from any number of threads. A CancelFunc may be
// called from any thread, any number of times. A CancelCallback belongs to the thread that holds it.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace platform {

namespace tracing {
class Span;
}

// The identity of a context value. Define one per key at namespace scope and export it (or not);
// the name serves messages and debugging only.
class ContextKey {
 public:
  explicit constexpr ContextKey(std::string_view name) : name_(name) {}
  ContextKey(const ContextKey&) = delete;
  ContextKey& operator=(const ContextKey&) = delete;
  std::string_view Name() const { return name_; }

 private:
  std::string_view name_;
};

// The errors of a done context.
extern const Error ErrCanceled;          // "context canceled"
extern const Error ErrDeadlineExceeded;  // "context deadline exceeded"

using CancelFunc = std::function<void()>;
using SteadyTime = std::chrono::steady_clock::time_point;

// A callback registered on a context's cancellation (Context::OnCancel). Destroying it unregisters the
// callback; when the callback runs on another thread just then, the destruction waits for it to end, so
// that what the callback touches may go right after. Empty (nothing registered) by default.
class CancelCallback {
 public:
  CancelCallback() = default;

 private:
  friend class Context;
  std::unique_ptr<std::stop_callback<std::function<void()>>> registration_;
};

class Context {
 public:
  // The empty root: no values, no deadline, never done.
  Context() = default;
  static Context Background() { return Context(); }

  Context WithValue(const ContextKey& key, std::any value) const;
  Context WithValue(std::string_view key, std::any value) const;
  // The newest value under the key, or nullptr.
  const std::any* Value(const ContextKey& key) const;
  const std::any* Value(std::string_view key) const;
  // The newest value under the key when it holds a T; nullptr when absent or of another type.
  template <class T, class K>
  const T* ValueAs(const K& key) const {
    const std::any* v = Value(key);
    return v ? std::any_cast<T>(v) : nullptr;
  }

  // The current trace span (nullptr when none).
  Context WithSpan(std::shared_ptr<tracing::Span> span) const;
  const std::shared_ptr<tracing::Span>& Span() const;

  // A child that is done when `cancel` runs or the parent is done.
  std::pair<Context, CancelFunc> WithCancel() const;
  // A child with a deadline (the earlier of `deadline` and the parent's counts). The returned function
  // releases the child early; calling it is optional.
  std::pair<Context, CancelFunc> WithDeadline(SteadyTime deadline) const;
  std::pair<Context, CancelFunc> WithTimeout(Duration timeout) const;
  // The same values and span, with no deadline and no cancellation.
  Context Detached() const;

  // The earliest deadline along the chain, if any.
  std::optional<SteadyTime> Deadline() const;
  // Empty while live; ErrCanceled or ErrDeadlineExceeded once done.
  Error Err() const;
  bool Done() const { return !Err().Empty(); }
  // Blocks until the context is done or `timeout` passes; true when done.
  bool WaitDone(Duration timeout) const;
  // Runs `callback` once the context is cancelled (by its own cancel function or an ancestor's), or at once
  // when it is cancelled already; never for a context that cannot be cancelled, nor for a passed deadline.
  // Keep the answer for as long as the callback may run (see CancelCallback).
  [[nodiscard]] CancelCallback OnCancel(std::function<void()> callback) const;

  struct ValueNode;
  struct CancelState;

 private:
  Context(std::shared_ptr<const ValueNode> values, std::shared_ptr<CancelState> cancel)
      : values_(std::move(values)), cancel_(std::move(cancel)) {}
  std::pair<Context, CancelFunc> withCancelState(std::optional<SteadyTime> deadline) const;

  std::shared_ptr<const ValueNode> values_;
  std::shared_ptr<CancelState> cancel_;
};

}  // namespace platform
