// Error and Result: the one error type of the project.
//
// An Error is a cheap, immutable value (one shared pointer) holding a message and an optional cause.
// Named errors (ErrNotFound and the rest of InternalErrors) are single shared values made once with
// Error::New; code recognises them by identity with Is(), never by their text, so a wrapped error
// ("reading bill: not found") still Is(ErrNotFound).
//
// Result<T> is std::expected<T, Error>; Result<void> carries no value. Operations return it and callers
// check it at the call site; exceptions never cross a folder boundary.
//
// Thread safety: Error values are immutable and may be shared and copied freely between threads.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Error {
 public:
  // A fresh error with its own identity. Named errors are made once with this and kept.
  static Error New(std::string message);
  // An error whose message is `context` + ": " + cause's message and which Is() everything `cause` is.
  static Error Wrap(const Error& cause, std::string_view context);
  // An error whose message is cause's message + ": " + `detail` (the separator even for an empty detail)
  // and which Is() everything `cause` is: a named error followed by what a peer said.
  static Error WithDetail(const Error& cause, std::string_view detail);

  // The empty error: no message and no identity. Only meaningful as a placeholder before assignment.
  Error() = default;

  const std::string& Message() const;
  // The wrapped error, or an empty Error when there is none.
  Error Cause() const;
  // True when this error or any error in its cause chain is `target` itself.
  bool Is(const Error& target) const;
  bool Empty() const { return rep_ == nullptr; }

  // Identity, not text: two errors with the same message made apart are different.
  friend bool operator==(const Error& a, const Error& b) { return a.rep_ == b.rep_; }

 private:
  struct Rep;
  explicit Error(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
  std::shared_ptr<const Rep> rep_;
};

// A call to a peer that ended because its caller gave up on it (a gRPC call cancelled from this side). It
// has no text of its own: a peer client's error for such an end wraps it, keeping its own text, so that code
// far from the call can tell an end of the caller's doing from a failure of the peer.
extern const Error ErrCallCanceled;


template <class T>
using Result = std::expected<T, Error>;

// Shorthand for the failing side: `return Fail(err);`.
inline std::unexpected<Error> Fail(Error err) { return std::unexpected<Error>(std::move(err)); }
inline std::unexpected<Error> Fail(std::string message) { return Fail(Error::New(std::move(message))); }

}  // namespace platform
