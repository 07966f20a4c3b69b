#include "libs/platform/context/context.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace platform {

const Error ErrCanceled = Error::New("context canceled");
const Error ErrDeadlineExceeded = Error::New("context deadline exceeded");

struct Context::ValueNode {
  std::shared_ptr<const ValueNode> parent;
  std::variant<std::monostate, const ContextKey*, std::string> key;
  std::any value;
  // The span in force at this point of the chain, so that Span() needs no walk.
  std::shared_ptr<tracing::Span> span;
};

// Explicit cancellation travels down to registered children at once; a passed deadline is noticed by
// whoever asks (Err) or waits (WaitDone), so no timer thread is needed.
struct Context::CancelState {
  std::shared_ptr<CancelState> parent;
  std::optional<SteadyTime> deadline;  // this level's own deadline

  std::mutex mu;
  std::condition_variable cv;
  Error err;                                       // guarded by mu
  std::vector<std::weak_ptr<CancelState>> children;  // guarded by mu
  // Made by the first OnCancel only: most contexts never get a callback.
  std::stop_source callbacks{std::nostopstate};  // guarded by mu

  void Cancel(const Error& why) {
    std::vector<std::weak_ptr<CancelState>> toCancel;
    std::stop_source toRun{std::nostopstate};
    {
      std::lock_guard lock(mu);
      if (!err.Empty()) return;
      err = why;
      toCancel.swap(children);
      toRun = callbacks;
    }
    cv.notify_all();
    toRun.request_stop();
    for (auto& weak : toCancel) {
      if (auto child = weak.lock()) child->Cancel(why);
    }
  }

  // Registers `child` unless this level is already cancelled, in which case the child is cancelled too.
  void Adopt(const std::shared_ptr<CancelState>& child) {
    Error already;
    {
      std::lock_guard lock(mu);
      already = err;
      if (already.Empty()) {
        // Long-lived parents see many short children: drop the dead ones before the list grows.
        if (children.size() >= 16 && children.size() == children.capacity()) {
          std::erase_if(children, [](const auto& w) { return w.expired(); });
        }
        children.push_back(child);
      }
    }
    if (!already.Empty()) child->Cancel(already);
  }
};

Context Context::WithValue(const ContextKey& key, std::any value) const {
  auto node = std::make_shared<ValueNode>();
  node->parent = values_;
  node->key = &key;
  node->value = std::move(value);
  node->span = Span();
  return Context(std::move(node), cancel_);
}

Context Context::WithValue(std::string_view key, std::any value) const {
  auto node = std::make_shared<ValueNode>();
  node->parent = values_;
  node->key = std::string(key);
  node->value = std::move(value);
  node->span = Span();
  return Context(std::move(node), cancel_);
}

const std::any* Context::Value(const ContextKey& key) const {
  for (const ValueNode* n = values_.get(); n != nullptr; n = n->parent.get()) {
    if (const auto* k = std::get_if<const ContextKey*>(&n->key); k && *k == &key) return &n->value;
  }
  return nullptr;
}

const std::any* Context::Value(std::string_view key) const {
  for (const ValueNode* n = values_.get(); n != nullptr; n = n->parent.get()) {
    if (const auto* k = std::get_if<std::string>(&n->key); k && *k == key) return &n->value;
  }
  return nullptr;
}

Context Context::WithSpan(std::shared_ptr<tracing::Span> span) const {
  auto node = std::make_shared<ValueNode>();
  node->parent = values_;
  node->span = std::move(span);
  return Context(std::move(node), cancel_);
}

const std::shared_ptr<tracing::Span>& Context::Span() const {
  static const std::shared_ptr<tracing::Span> none;
  return values_ ? values_->span : none;
}

std::pair<Context, CancelFunc> Context::withCancelState(std::optional<SteadyTime> deadline) const {
  auto state = std::make_shared<CancelState>();
  state->parent = cancel_;
  state->deadline = deadline;
  if (cancel_) cancel_->Adopt(state);
  std::weak_ptr<CancelState> weak = state;
  CancelFunc cancel = [weak] {
    if (auto s = weak.lock()) s->Cancel(ErrCanceled);
  };
  return {Context(values_, std::move(state)), std::move(cancel)};
}

std::pair<Context, CancelFunc> Context::WithCancel() const { return withCancelState(std::nullopt); }

std::pair<Context, CancelFunc> Context::WithDeadline(SteadyTime deadline) const {
  return withCancelState(deadline);
}

std::pair<Context, CancelFunc> Context::WithTimeout(Duration timeout) const {
  return withCancelState(std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
}

Context Context::Detached() const { return Context(values_, nullptr); }

std::optional<SteadyTime> Context::Deadline() const {
  std::optional<SteadyTime> earliest;
  for (const CancelState* s = cancel_.get(); s != nullptr; s = s->parent.get()) {
    if (s->deadline && (!earliest || *s->deadline < *earliest)) earliest = s->deadline;
  }
  return earliest;
}

Error Context::Err() const {
  if (!cancel_) return Error();
  {
    // Cancellation reaches every registered descendant, so this level's error covers its ancestors'.
    std::lock_guard lock(cancel_->mu);
    if (!cancel_->err.Empty()) return cancel_->err;
  }
  if (auto d = Deadline(); d && std::chrono::steady_clock::now() >= *d) return ErrDeadlineExceeded;
  return Error();
}

bool Context::WaitDone(Duration timeout) const {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
  if (!cancel_) {
    std::this_thread::sleep_until(until);
    return false;
  }
  const auto deadline = Deadline();
  const SteadyTime wakeAt = deadline ? std::min(until, *deadline) : until;
  {
    std::unique_lock lock(cancel_->mu);
    if (cancel_->cv.wait_until(lock, wakeAt, [&] { return !cancel_->err.Empty(); })) return true;
  }
  return Done();
}

CancelCallback Context::OnCancel(std::function<void()> callback) const {
  CancelCallback kept;
  if (!cancel_) return kept;
  std::stop_token token;
  bool cancelled = false;
  {
    std::lock_guard lock(cancel_->mu);
    cancelled = !cancel_->err.Empty();
    if (!cancelled) {
      if (!cancel_->callbacks.stop_possible()) cancel_->callbacks = std::stop_source();
      token = cancel_->callbacks.get_token();
    }
  }
  // Cancelled before: the cancellation ran the callbacks it had, and this one was not among them.
  if (cancelled) {
    callback();
    return kept;
  }
  // Runs the callback here and now when the cancellation came in between.
  kept.registration_ =
      std::make_unique<std::stop_callback<std::function<void()>>>(std::move(token), std::move(callback));
  return kept;
}

}  // namespace platform
