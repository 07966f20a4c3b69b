#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

TEST(SortGroupedArray, SortsWholeTriplesByTheirTextsInByteOrder) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> want;
  } cases[] = {
      {{}, {}},
      {{"2", "B", "x", "10", "A", "y", "2", "A", "z"}, {"10", "A", "y", "2", "A", "z", "2", "B", "x"}},
      {{"K1", "A", "2", "K1", "A", "1"}, {"K1", "A", "1", "K1", "A", "2"}},
      {{"b", "", "1", "a", "", "1"}, {"a", "", "1", "b", "", "1"}},
      // Texts after the last whole triple stay last, in their order.
      {{"b", "x", "1", "a", "x", "1", "z", "y"}, {"a", "x", "1", "b", "x", "1", "z", "y"}},
      {{"only"}, {"only"}},
      // Byte order: "Č" (0xC4 0x8C) after every ASCII letter.
      {{"Č", "", "", "D", "", ""}, {"D", "", "", "Č", "", ""}},
  };
  for (const auto& c : cases) {
    const auto got = Reports::sortGroupedArray(platform::List<std::string>(c.in));
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.want);
  }
}

}  // namespace
}  // namespace Logic
