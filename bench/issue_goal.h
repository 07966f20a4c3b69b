// The goal of one issue, the baseline of the issuing benches: ten of the store's bare durable commits on
// the same disk (the median of a burst of five, bench/raw_commits.h) plus one protective-code signature
// with the venue's 2048-bit test key, already parsed as every issue after the first finds it.
//
// Thread safety: as RawCommits::Once (one thread at a time per RawCommits).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bench/raw_commits.h"
#include "bench/rounds.h"
#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"
#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/time/time.h"

namespace bench {

// One signature's milliseconds over the bill number `i`; negative on failure.
inline double SignatureOnce(int i) {
  const auto start = Clock::now();
  auto zoi = FiscalizationSl::GetZOI(12345678, platform::Time::Now(), std::to_string(i), "PP1", "BL1", 12340000,
                                     Fiscalization::testing::kRsaKeyPkcs8);
  if (!zoi) return -1;
  return MillisSince(start);
}

// 10 commits + 1 signature, in milliseconds, measured now; `commitNumber` and `signatureNumber` count the
// keys used so far. Negative on failure.
inline double IssueGoal(RawCommits& raw, long& commitNumber, long& signatureNumber) {
  std::vector<double> burst;
  for (int k = 0; k < 5; ++k) burst.push_back(raw.Once(commitNumber++));
  const double signature = SignatureOnce(static_cast<int>(signatureNumber++));
  if (*std::min_element(burst.begin(), burst.end()) < 0 || signature < 0) return -1;
  return 10 * Percentile(burst, 0.5) + signature;
}

}  // namespace bench
