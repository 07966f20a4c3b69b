/*
 * Gathers error messages through a hook that appends to a list under a mutex, which the readers
 * take too, so each gets a consistent copy or count.
 */
#include "testing/support/reports.h"

namespace test_support {

ReportCollector::ReportCollector() {
  previous_ = platform::sentry::SetCaptureHookForTesting([this](const platform::Error& err) {
    std::lock_guard lock(mu_);
    messages_.push_back(err.Message());
  });
}

ReportCollector::~ReportCollector() { platform::sentry::SetCaptureHookForTesting(std::move(previous_)); }

std::vector<std::string> ReportCollector::Messages() const {
  std::lock_guard lock(mu_);
  return messages_;
}

std::size_t ReportCollector::Count() const {
  std::lock_guard lock(mu_);
  return messages_.size();
}

std::size_t ReportCollector::CountContaining(std::string_view text) const {
  std::lock_guard lock(mu_);
  std::size_t count = 0;
  for (const auto& message : messages_) {
    // A message counts once however often it holds the text; an empty text matches each message.
    if (message.find(text) != std::string::npos) ++count;
  }
  return count;
}

void ReportCollector::Clear() {
  std::lock_guard lock(mu_);
  messages_.clear();
}

}  // namespace test_support
