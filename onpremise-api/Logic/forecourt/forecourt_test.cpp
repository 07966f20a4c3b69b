// The forecourt's pure rules: raw prices, price-set ids and the price of a grade in a price set.
#include "onpremise-api/Logic/forecourt/forecourt.h"

#include <gtest/gtest.h>

namespace Logic {
namespace {

TEST(Forecourt, RawPriceRoundsHalvesUpAtTheControllersDecimals) {
  struct Case {
    std::int64_t price;
    std::int64_t decimals;
    std::string want;
  } cases[] = {
      {1459000, 3, "1459"}, {1455000, 2, "146"},    {1454999, 2, "145"}, {1234567, 3, "1235"},
      {1459000, 6, "1459000"}, {1459000, 7, "1459000"}, {1459000, 0, "1"}, {1459000, -1, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Forecourt::domsUnscaledPrice(c.price, c.decimals), c.want) << c.price << " " << c.decimals;
  }
}

TEST(Forecourt, NextPriceSetIdRunsFromOneToNinetyNine) {
  struct Case {
    std::string current;
    std::string want;
  } cases[] = {{"05", "06"}, {"98", "99"}, {"99", "01"}, {"", "01"}, {"x1", "01"}, {"150", "01"}, {" 7 ", "08"},
               {"-3", "01"}, {"00", "01"}};
  for (const auto& c : cases) EXPECT_EQ(Forecourt::nextPriceSetId(c.current), c.want) << "'" << c.current << "'";
}

TEST(Forecourt, GradePriceIsTheLastPositionOfTheFirstGroup) {
  DOMS::PriceSet set;
  set.GradeIDs = {"01", "02", "01", "03"};
  set.Prices = {{"1000", "2000", "1459"}, {"9", "9", "9", "9"}};
  const DOMS::Decimals decimals{3, 2, 2};
  struct Case {
    std::string grade;
    std::optional<std::int64_t> want;
  } cases[] = {{"01", 1459000}, {"02", 2000000}, {"03", std::nullopt}, {"04", std::nullopt}};
  for (const auto& c : cases) {
    auto price = Forecourt::domsPriceForGrade(decimals, c.grade, set);
    ASSERT_TRUE(price) << c.grade;
    EXPECT_EQ(*price, c.want) << c.grade;
  }
  EXPECT_EQ(*Forecourt::domsPriceForGrade(decimals, "01", DOMS::PriceSet{}), std::nullopt);
  set.Prices = {{"1000", "2000", "1x"}};
  EXPECT_FALSE(Forecourt::domsPriceForGrade(decimals, "01", set));
}

}  // namespace
}  // namespace Logic
