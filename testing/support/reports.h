// ReportCollector: the error reports made while it lives, for tests that check what was (or was not)
// reported. Made, it installs the error tracker's test hook, which sees every report, with or without a
// request context; destroyed, it puts back the hook it replaced. So collectors nest: the innermost one
// living sees the reports, the others see none until it is gone. Only the messages are kept, in the
// order the reports were made.
//
// Thread safety: reports may arrive from any thread (server threads, background tasks) and every member
// may be called from any thread while others report. The hook is process-wide: make and destroy a
// collector on the test's thread while nothing else makes or destroys one.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/sentry/capture.h"

namespace test_support {

class ReportCollector {
 public:
  ReportCollector();
  ~ReportCollector();
  ReportCollector(const ReportCollector&) = delete;
  ReportCollector& operator=(const ReportCollector&) = delete;

  // The messages of the reports made so far, oldest first.
  std::vector<std::string> Messages() const;
  std::size_t Count() const;
  // How many of the messages contain `text`.
  std::size_t CountContaining(std::string_view text) const;
  // Forgets the reports made so far.
  void Clear();

 private:
  mutable std::mutex mu_;
  std::vector<std::string> messages_;
  platform::sentry::CaptureHook previous_;
};

}  // namespace test_support
