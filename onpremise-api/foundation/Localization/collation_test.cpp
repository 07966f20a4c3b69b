/*
 * Checks that names come out in Slovenian order whether a sort compares keys or compares the names
 * directly, and that both ways agree on order and on equality. The first test needs ICU's
 * collation data: under the byte-order fallback "Sir" would sort before "Čokolada".
 */
#include "onpremise-api/foundation/Localization/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace Localization {
namespace {

// Sorted by the keys and by the comparison, both must give Slovenian order; byte order or the root
// collation would put "Čaj" before "Cvet" or after "D".
TEST(CollationTest, SlovenianLettersSortAfterTheirBaseLetters) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> want;
  } cases[] = {
      {{"Čokolada", "Cimet", "Sir"}, {"Cimet", "Čokolada", "Sir"}},
      {{"Dren", "Čaj", "Cvet"}, {"Cvet", "Čaj", "Dren"}},
      {{"Žajbelj", "Zelje", "Šipek", "Sol", "Tuna"}, {"Sol", "Šipek", "Tuna", "Zelje", "Žajbelj"}},
      {{"b", "A", "a", "B"}, {"a", "A", "b", "B"}},
  };
  // In the last case "A" stands before "a" in the input and the sort is stable, so "a" coming out
  // first shows that the two compare as different, not as equal.
  for (const auto& c : cases) {
    auto byKey = c.names;
    std::stable_sort(byKey.begin(), byKey.end(),
                     [](const std::string& x, const std::string& y) { return SlovenianSortKey(x) < SlovenianSortKey(y); });
    EXPECT_EQ(byKey, c.want);
    auto byCompare = c.names;
    std::stable_sort(byCompare.begin(), byCompare.end(),
                     [](const std::string& x, const std::string& y) { return CompareSlovenian(x, y) < 0; });
    EXPECT_EQ(byCompare, c.want);
  }
}

TEST(CollationTest, KeysAgreeWithTheComparisonAlsoForLongAndBrokenText) {
  const std::string longName(300, 'x');
  const std::vector<std::string> names = {"", "Čaj", "čaj", "Caj", longName, longName + "č", "\xff\xfe", "Sir"};
  for (const auto& a : names) {
    for (const auto& b : names) {
      // Only the signs can be compared, since std::string::compare promises no particular
      // magnitude. The loops also pair each name with itself and take each pair both ways round.
      const int byKey = SlovenianSortKey(a).compare(SlovenianSortKey(b));
      const int direct = CompareSlovenian(a, b);
      EXPECT_EQ(byKey < 0, direct < 0) << a << " / " << b;
      EXPECT_EQ(byKey == 0, direct == 0) << a << " / " << b;
    }
  }
}

TEST(CollationTest, ThreadsSortAtOnce) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed; the counts are read after the
  // joins.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 2000; ++i) {
        if (!(SlovenianSortKey("Cvet") < SlovenianSortKey("Čaj"))) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace Localization
