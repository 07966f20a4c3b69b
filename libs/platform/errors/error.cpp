/*
 * Builds errors as chains of immutable shared nodes, each pointing at its cause. New starts a
 * chain, Wrap and WithDetail put a node in front of one, and Is walks it comparing addresses.
 */
#include "libs/platform/errors/error.h"

namespace platform {

struct Error::Rep {
  std::string message;
  std::shared_ptr<const Rep> cause;
};

Error Error::New(std::string message) {
  return Error(std::make_shared<const Rep>(Rep{std::move(message), nullptr}));
}

const Error ErrCallCanceled = Error::New("");

Error Error::Wrap(const Error& cause, std::string_view context) {
  std::string message(context);
  // A cause without text adds no separator, so the message is then the context alone.
  if (!cause.Message().empty()) {
    message += ": ";
    message += cause.Message();
  }
  return Error(std::make_shared<const Rep>(Rep{std::move(message), cause.rep_}));
}

Error Error::WithDetail(const Error& cause, std::string_view detail) {
  std::string message = cause.Message() + ": ";
  message += detail;
  return Error(std::make_shared<const Rep>(Rep{std::move(message), cause.rep_}));
}

const std::string& Error::Message() const {
  static const std::string empty;
  return rep_ ? rep_->message : empty;
}

Error Error::Cause() const { return rep_ ? Error(rep_->cause) : Error(); }

bool Error::Is(const Error& target) const {
  // An empty target matches only an empty error; the loop below could never find it.
  if (target.rep_ == nullptr) return rep_ == nullptr;
  for (const Rep* r = rep_.get(); r != nullptr; r = r->cause.get()) {
    if (r == target.rep_.get()) return true;
  }
  return false;
}

}  // namespace platform
