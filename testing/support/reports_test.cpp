#include "testing/support/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libs/platform/sentry/capture.h"

namespace test_support {
namespace {

using platform::Error;
using platform::sentry::CaptureException;

// The innermost collector sees the reports; when it goes, the one it replaced sees them again.
TEST(ReportCollector, NestsAndPutsBackTheHookItReplaced) {
  ReportCollector outer;
  CaptureException(Error::New("before"));
  {
    ReportCollector inner;
    CaptureException(Error::New("inside"));
    EXPECT_EQ(inner.Messages(), std::vector<std::string>{"inside"});
  }
  CaptureException(Error::New("after"));
  EXPECT_EQ(outer.Messages(), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(outer.CountContaining("fore"), 1u);
  outer.Clear();
  EXPECT_EQ(outer.Count(), 0u);
}

TEST(ReportCollector, KeepsEveryReportMadeFromManyThreads) {
  ReportCollector reports;
  ::testing::internal::CaptureStdout();  // every report is echoed on the console
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) CaptureException(Error::New("thread " + std::to_string(t)));
    });
  }
  for (auto& thread : threads) thread.join();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(reports.Count(), 400u);
  EXPECT_EQ(reports.CountContaining("thread 7"), 50u);
}

}  // namespace
}  // namespace test_support
