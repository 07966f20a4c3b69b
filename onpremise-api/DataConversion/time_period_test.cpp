/*
 * Checks the rewriting of a date pair together with its error reporting. Each case sets up its own
 * ReportCollector before the call, so a count covers that call alone: none for a readable pair,
 * one for an unreadable date.
 */
#include "onpremise-api/DataConversion/time_period.h"

#include <gtest/gtest.h>

#include "testing/support/reports.h"

namespace DataConversion {
namespace {

TEST(GetTimePeriod, RearrangesTwoDatesIntoDayMonthYear) {
  struct Case {
    std::string start, end, wantStart, wantEnd;
  } cases[] = {
      {"2024-03-05", "2024-03-31", "05.03.2024", "31.03.2024"},
      {"2024-02-29", "2025-01-01", "29.02.2024", "01.01.2025"},
      {"0999-12-31", "2000-02-29", "31.12.0999", "29.02.2000"},
  };
  for (const auto& c : cases) {
    test_support::ReportCollector reports;
    auto got = GetTimePeriod(c.start, c.end);
    // ASSERT ends the test here, because the lines below read through `got`, which holds no period
    // after a failure.
    ASSERT_TRUE(got) << c.start << ": " << got.error().Message();
    EXPECT_EQ(got->StartTime, c.wantStart);
    EXPECT_EQ(got->EndTime, c.wantEnd);
    EXPECT_EQ(reports.Count(), 0u);
  }
}

TEST(GetTimePeriod, ABadDateFailsIsReportedOnceAndTheEndIsNotReadAfterABadStart) {
  // "2023-02-29" fails only because 2023 is no leap year; "2024-02-29" passes in the test above.
  const std::vector<std::string> bad = {"2024-3-05", "2024-03-5", "2024-03-05x", "2024-13-01", "2024-02-30",
                                        "2023-02-29", "2024-00-10", "2024-04-31", "", "24-03-05", "2024/03/05",
                                        "2024-03-0a"};
  for (const auto& b : bad) {
    {
      test_support::ReportCollector reports;
      // Both dates are unreadable, so reading the end as well would add a second report and break
      // the comparison with a one-element list.
      auto got = GetTimePeriod(b, "also-bad");
      ASSERT_FALSE(got) << b;
      EXPECT_NE(got.error().Message().find(b), std::string::npos) << "the error names the start: " << b;
      EXPECT_EQ(reports.Messages(), std::vector<std::string>{got.error().Message()});
    }
    {
      test_support::ReportCollector reports;
      auto got = GetTimePeriod("2024-03-05", b);
      ASSERT_FALSE(got) << b;
      EXPECT_EQ(reports.Count(), 1u);
    }
  }
}

}  // namespace
}  // namespace DataConversion
