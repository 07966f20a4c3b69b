// RecordingPrinter: a print dispatcher for tests that keeps every printout it is handed (payload, report
// type, language, printer) and answers success, or the failure a test sets.
//
// Thread safety: Print may be called from any thread (print tasks run in the background).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "onpremise-api/foundation/Seams/seams.h"

namespace test_support {

class RecordingPrinter : public Seams::PrintDispatcher {
 public:
  struct Printed {
    std::string payload;
    std::int64_t reportType = 0;
    std::string language;
    platform::ObjectId printer;
  };

  platform::Result<void> Print(const platform::Context&, const std::string& payload, std::int64_t reportType,
                               const std::string& language, const platform::ObjectId& printerId) override {
    std::lock_guard lock(mu_);
    printed_.push_back({payload, reportType, language, printerId});
    if (!failure_.Empty()) return platform::Fail(failure_);
    return {};
  }

  std::vector<Printed> All() {
    std::lock_guard lock(mu_);
    return printed_;
  }
  std::vector<std::int64_t> Types() {
    std::lock_guard lock(mu_);
    std::vector<std::int64_t> types;
    for (const auto& p : printed_) types.push_back(p.reportType);
    return types;
  }
  // From now on every print is recorded and then fails with `err` (an empty error: succeeds again).
  void FailWith(platform::Error err) {
    std::lock_guard lock(mu_);
    failure_ = std::move(err);
  }

 private:
  std::mutex mu_;
  std::vector<Printed> printed_;
  platform::Error failure_;
};

}  // namespace test_support
