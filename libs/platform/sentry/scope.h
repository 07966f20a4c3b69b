// Scope: what the error tracker attaches to an event besides the error itself: tags (name-value texts)
// and breadcrumbs (short records of what led up to the event).
//
// The client keeps one process-wide scope whose tags label every report; a report works on a copy of it
// (CurrentScope), so what one report adds never reaches another. A scope keeps at most
// kMaxBreadcrumbs breadcrumbs: adding one more drops the oldest. A request-scoped report names its
// endpoint (the request path): the client limits repeats of one message per endpoint (client.h); the
// endpoint itself goes out only as the caller's breadcrumb.
//
// Thread safety: a Scope is a plain value, one owner at a time. The process-wide scope is reached only
// through the functions of client.h, which serialise access to it.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "libs/platform/time/time.h"

namespace platform::sentry {

enum class Level { Debug, Info, Warning, Error, Fatal };
// "debug", "info", "warning", "error", "fatal".
const char* LevelName(Level level);

struct Breadcrumb {
  std::string Type;  // "default", "info", "http", ...
  std::string Category;
  std::string Message;
  Time Timestamp;
};

class Scope {
 public:
  static constexpr std::size_t kMaxBreadcrumbs = 20;

  // Replaces an earlier value of the same name.
  void SetTag(std::string name, std::string value) { tags_[std::move(name)] = std::move(value); }
  const std::map<std::string, std::string>& Tags() const { return tags_; }

  void AddBreadcrumb(Breadcrumb crumb);
  const std::deque<Breadcrumb>& Breadcrumbs() const { return breadcrumbs_; }

  // Empty for a process-wide report.
  void SetEndpoint(std::string endpoint) { endpoint_ = std::move(endpoint); }
  const std::string& Endpoint() const { return endpoint_; }

 private:
  std::map<std::string, std::string> tags_;
  std::deque<Breadcrumb> breadcrumbs_;
  std::string endpoint_;
};

}  // namespace platform::sentry
