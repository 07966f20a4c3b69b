// The forecourt's pure rules (raw prices, price-set ids, the price of a grade in a price set) and the
// fuel-station journal's writer over a real store.
#include "onpremise-api/Logic/forecourt/forecourt.h"

#include <gtest/gtest.h>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

// Prices carry 6 implied decimals and are cut to the controller's count. At 2 decimals 1455000 is
// 145.5 and rounds up to 146, while 1454999 stays just under the half and gives 145. Counts
// outside 0 to 6 act like the nearest end: 7 gives the same as 6, and -1 the same as 0.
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

// The id is two digits and wraps from 99 to 01. Surrounding blanks are ignored, so " 7 " gives 08,
// and text that is empty, no number or out of range starts again at 01.
TEST(Forecourt, NextPriceSetIdRunsFromOneToNinetyNine) {
  struct Case {
    std::string current;
    std::string want;
  } cases[] = {{"05", "06"}, {"98", "99"}, {"99", "01"}, {"", "01"}, {"x1", "01"}, {"150", "01"}, {" 7 ", "08"},
               {"-3", "01"}, {"00", "01"}};
  for (const auto& c : cases) EXPECT_EQ(Forecourt::nextPriceSetId(c.current), c.want) << "'" << c.current << "'";
}

// Grade 01 stands at positions 0 and 2; the last one wins, so its price is "1459", which at 3
// decimals is 1459000 in 6-decimal units. Grade 03 stands at position 3, past the three prices of
// the first group, and gets no price although the second group has four.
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
    // Checks that the lookup did not fail; a grade without a price is a success holding nothing.
    ASSERT_TRUE(price) << c.grade;
    EXPECT_EQ(*price, c.want) << c.grade;
  }
  // An empty price set means no price, whereas a price that is no number, as below, is an error.
  EXPECT_EQ(*Forecourt::domsPriceForGrade(decimals, "01", DOMS::PriceSet{}), std::nullopt);
  set.Prices = {{"1000", "2000", "1x"}};
  EXPECT_FALSE(Forecourt::domsPriceForGrade(decimals, "01", set));
}

// Uses a real store holding one register and one employee in the set kSet, and writes through the
// Forecourt area of the fixture's root.
class GasStationJournalTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL-1";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
  }

  void Write(const platform::Context& ctx, const platform::Time& at) {
    root_->Area<Forecourt>().createGasStationJournalEvent(
        ctx, "02", "tab-1", at, CommonLib::DataStructures::GasStationJournal::TransactionCollected,
        CommonLib::DataStructures::GasStationJournalTransactionData{"17"});
  }

  const platform::ObjectId kRegister = Id("0000000000000000000000a1");
  const platform::ObjectId kAna = Id("0000000000000000000000a2");
};

TEST_F(GasStationJournalTest, AnEventCarriesTheRegisterAndTheEmployeeOrNobody) {
  // The second event is a second later and has a zero employee id. The checks below expect the
  // events in that order.
  Write(As(kAna), now_);
  Write(As(platform::ObjectId()), now_.Add(std::chrono::seconds(1)));
  auto read = db_->GetGasStationJournalEvents(ctx_);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Events.size(), 2u);
  const auto& byAna = read->Events[0];
  EXPECT_EQ(byAna.Type, "transaction_collected");
  EXPECT_EQ(byAna.UUID.size(), 36u);
  EXPECT_EQ(byAna.Timestamp, now_);
  EXPECT_EQ(byAna.CashRegisterId, kRegister);
  EXPECT_EQ(byAna.CashRegisterName, "BL-1");
  EXPECT_EQ(byAna.EmployeeId, kAna);
  EXPECT_EQ(byAna.EmployeeName, "Ana");
  EXPECT_EQ(byAna.FuelPumpId, "02");
  EXPECT_EQ(byAna.OrderUuid, "tab-1");
  EXPECT_EQ(std::get<CommonLib::DataStructures::GasStationJournalTransactionData>(byAna.Data).TransactionId, "17");
  EXPECT_TRUE(read->Events[1].EmployeeId.IsZero());
  EXPECT_EQ(read->Events[1].EmployeeName, "");
  EXPECT_NE(read->Events[1].UUID, byAna.UUID);
}

// The writer hands no error back here, so the reports are what shows a loss. The first write gets
// as far as persisting; the second fails earlier, at the configuration read, because the store is
// closed.
TEST_F(GasStationJournalTest, AFailedWriteOrConfigurationReadIsReportedAndLosesTheEvent) {
  // A time the stored form cannot hold.
  Write(As(kAna), platform::Time::Date(10000, 1, 1, 0, 0, 0, 0, platform::Zone::UTC()));
  EXPECT_EQ(reports_.CountContaining("gas station journal event transaction_collected: persist: "), 1u);
  ASSERT_TRUE(db_->Close());
  Write(As(kAna), now_);
  EXPECT_EQ(reports_.CountContaining("gas station journal event transaction_collected: get database config: "), 1u);
  // Reading back needs an open store again. The empty list shows that neither event was kept for a
  // later attempt.
  Open();
  auto read = db_->GetGasStationJournalEvents(ctx_);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Events.empty());
}

}  // namespace
}  // namespace Logic
