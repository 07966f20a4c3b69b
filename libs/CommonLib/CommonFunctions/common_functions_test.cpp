/*
 * Table-driven checks of the id conversion and the integer search; the conversion test also
 * compares the messages sent to the error tracker.
 */
#include "libs/CommonLib/CommonFunctions/common_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/support/reports.h"

namespace CommonFunctions {
namespace {

TEST(CommonFunctions, ArrayToPrimitiveObjectIdKeepsPlacesAndReportsEachBadText) {
  const std::string valid = "5f3a9c1b2d4e6f708192a3b4";
  // In the last case the empty text and the one ending in z give zero ids, while the uppercase
  // text between them parses and prints in lowercase: three ids, two reports.
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> wantHex;
    std::vector<std::string> wantReports;
  } cases[] = {
      {{}, {}, {}},
      {{valid, "5f3a"},
       {valid, "000000000000000000000000"},
       {"the provided hex string is not a valid ObjectID"}},
      {{"", "5F3A9C1B2D4E6F708192A3B4", "5f3a9c1b2d4e6f708192a3bz"},
       {"000000000000000000000000", valid, "000000000000000000000000"},
       {"the provided hex string is not a valid ObjectID", "encoding/hex: invalid byte: U+007A 'z'"}},
  };
  for (const auto& c : cases) {
    // Created per case, so each expected list covers one call only.
    test_support::ReportCollector reports;
    const auto ids = ArrayToPrimitiveObjectId(c.texts);
    std::vector<std::string> gotHex;
    for (const auto& id : ids) gotHex.push_back(id.Hex());
    EXPECT_EQ(gotHex, c.wantHex);
    EXPECT_EQ(reports.Messages(), c.wantReports);
  }
}

TEST(CommonFunctions, ContainsInt) {
  // 17 stands twice, and -4 is present while 4 is not.
  const std::vector<std::int64_t> codes = {3, 17, -4, 17};
  struct Case {
    std::vector<std::int64_t> list;
    std::int64_t value;
    bool want;
  } cases[] = {
      {{}, 0, false}, {codes, 3, true}, {codes, 17, true}, {codes, -4, true}, {codes, 4, false}, {codes, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ContainsInt(c.list, c.value), c.want) << c.value;
}

}  // namespace
}  // namespace CommonFunctions
