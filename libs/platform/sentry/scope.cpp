#include "libs/platform/sentry/scope.h"

namespace platform::sentry {

const char* LevelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    case Level::Fatal: return "fatal";
  }
  return "error";
}

void Scope::AddBreadcrumb(Breadcrumb crumb) {
  breadcrumbs_.push_back(std::move(crumb));
  while (breadcrumbs_.size() > kMaxBreadcrumbs) breadcrumbs_.pop_front();
}

}  // namespace platform::sentry
