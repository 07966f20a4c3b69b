// Test support for the converters: collects the messages of every error report made while it lives,
// with or without request breadcrumbs, so a test can count them.
//
// Thread safety: one per test; reports from other threads during its life are collected unguarded.
#pragma once

#include <string>
#include <vector>

#include "libs/platform/sentry/capture.h"

namespace DataConversion {

class CapturedReports {
 public:
  CapturedReports() {
    previous_ = platform::sentry::SetCaptureHookForTesting(
        [this](const platform::Error& err) { messages_.push_back(err.Message()); });
  }
  ~CapturedReports() { platform::sentry::SetCaptureHookForTesting(previous_); }
  CapturedReports(const CapturedReports&) = delete;
  CapturedReports& operator=(const CapturedReports&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }
  std::size_t Count() const { return messages_.size(); }

 private:
  platform::sentry::CaptureHook previous_;
  std::vector<std::string> messages_;
};

}  // namespace DataConversion
