/*
 * Runs the issued-bill search against bills stored through the fixture's database and compares the
 * answers with expected lists or with a second way of computing them. Each fixture test starts
 * from the two employees, the cash register and the three bills of SetUp, and most add a larger
 * generated set before searching. The caller's rights decide which days and whose bills are
 * searched, and the filter then narrows them. The plain search is held against
 * Issuing::applyFilter over the sorted bills of the same range, and the encoded search against the
 * JSON of the plain one, so an error in the plain form shows up only in the first comparison. The
 * last test calls applyFilter alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/platform/json/codec.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::Filter;
using DataStructures::IssuedBill;
using platform::ObjectId;

// The search's days on a fixed clock (12:00 UTC on 15 June 2024, business days from midnight UTC).
class IssuedBillQueriesSearchTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::Employee clerk;
    clerk.Id = kClerk;
    clerk.EmployeePermissionGroup.Permissions = {100};
    DataStructures::Employee manager;
    manager.Id = kManager;
    // Both groups hold 100, so a difference between the two callers' answers comes from the two
    // rights added here.
    manager.EmployeePermissionGroup.Permissions = {100, DataStructures::PermissionViewAllBills,
                                                   DataStructures::PermissionViewHistory};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{clerk, manager}, kSet));
    // The searches below that need a business-day range read this register back and hand it to
    // ParseStartEndDate.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    for (const auto& [uuid, at] : std::vector<std::pair<std::string, std::string>>{
             {"today", "2024-06-15T08:00:00Z"}, {"last-month", "2024-05-15T08:00:00Z"},
             {"ninety-days", "2024-03-17T08:00:00Z"}}) {
      IssuedBill bill;
      bill.UUId = uuid;
      // All three bills belong to the clerk, so whatever the manager finds among them is a
      // colleague's bill.
      bill.Employee.Id = kClerk;
      bill.Timestamp = At(at);
      ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    }
  }

  // Start and End are instants inside the wanted days, not their bounds. The search widens them to
  // whole business days, so 10:00 to 10:00 on 15 May still finds the bill stamped 08:00 that day.
  static Filter Days(const char* start, const char* end) {
    Filter filter;
    filter.Timestamp.Start = At(start);
    filter.Timestamp.End = At(end);
    return filter;
  }

  // Keeps the order of the answer, so comparing these lists checks the sorting as well as the
  // selection.
  static std::vector<std::string> Uuids(const platform::List<IssuedBill>& bills) {
    std::vector<std::string> out;
    for (const auto& bill : bills) out.push_back(bill.UUId);
    return out;
  }

  // In-class initialisers run when the fixture is constructed, before SetUp, which already needs
  // both ids.
  const ObjectId kClerk = Id("0000000000000000000000e1");
  const ObjectId kManager = Id("0000000000000000000000e2");
};

TEST_F(IssuedBillQueriesSearchTest, DaysAreTheCallersOnlyWithTheHistoryRight) {
  const Filter lastMonth = Days("2024-05-15T10:00:00Z", "2024-05-15T10:00:00Z");
  auto clerks = issuing().GetIssuedBillsByFilter(As(kClerk), lastMonth);
  ASSERT_TRUE(clerks) << clerks.error().Message();
  // The clerk asked for 15 May and gets 15 June: without the history right the search falls back
  // to the current business day instead of failing.
  EXPECT_EQ(Uuids(*clerks), std::vector<std::string>{"today"});
  auto managers = issuing().GetIssuedBillsByFilter(As(kManager), lastMonth);
  ASSERT_TRUE(managers) << managers.error().Message();
  EXPECT_EQ(Uuids(*managers), std::vector<std::string>{"last-month"});
}

TEST_F(IssuedBillQueriesSearchTest, RetentionRefusesAStartMoreThanNinetyDaysBack) {
  // 17 March is exactly 90 days before 15 June (15 days back to 31 May, 31 to 30 April, 30 to 31
  // March, 14 to 17 March), so this is the earliest start still accepted.
  auto ninety = issuing().GetIssuedBillsByFilter(As(kManager), Days("2024-03-17T00:00:00Z", "2024-06-15T00:00:00Z"));
  ASSERT_TRUE(ninety) << ninety.error().Message();
  EXPECT_EQ(Uuids(*ninety), (std::vector<std::string>{"today", "last-month", "ninety-days"}));
  // One hour earlier falls in the business day of 16 March, 91 days back, and the whole search is
  // refused rather than shortened to the permitted days.
  auto older = issuing().GetIssuedBillsByFilter(As(kManager), Days("2024-03-16T23:00:00Z", "2024-06-15T00:00:00Z"));
  ASSERT_FALSE(older);
  EXPECT_TRUE(older.error().Is(InternalErrors::ErrIssuedBillsRetention));
  // Without the history right the days asked for are ignored, the old ones included.
  EXPECT_TRUE(issuing().GetIssuedBillsByFilter(As(kClerk), Days("2023-01-01T00:00:00Z", "2023-01-01T00:00:00Z")));
}

// Three business days of bills of two employees, three payment types, two tables and none, reversals,
// some stamped in +02:00 so that the index's text order is not their time order. The search must answer
// exactly what filtering the employee's sorted bills of the days answers.
TEST_F(IssuedBillQueriesSearchTest, SearchAnswersTheFilteredSortedBillsOfItsDays) {
  const ObjectId kCash = Id("0000000000000000000000a1"), kCard = Id("0000000000000000000000a2"),
                 kVoucher = Id("0000000000000000000000a3");
  const ObjectId kTableA = Id("0000000000000000000000d1"), kTableB = Id("0000000000000000000000d2");
  const platform::Zone plusTwo = platform::Zone::Fixed(2 * 3600);
  platform::List<IssuedBill> bills;
  for (int i = 0; i < 150; ++i) {
    IssuedBill bill;
    bill.UUId = "mix-" + std::to_string(i);
    bill.Employee.Id = i % 3 == 0 ? kManager : kClerk;
    // Days 13 to 15 June, minutes apart, never two bills at one instant.
    platform::Time at = At("2024-06-13T00:30:00Z").Add(std::chrono::minutes(29 * i + (i % 7) * 3));
    // Changing the zone keeps the instant but moves the written time two hours ahead, so every
    // fourth bill sorts differently as text than by time.
    bill.Timestamp = i % 4 == 1 ? at.In(plusTwo) : at;
    bill.ReversalBill = i % 9 == 4;
    bill.TotalPrice = (bill.ReversalBill ? -1 : 1) * (i % 11 + 1) * 2'550'000;
    if (i % 5 != 0) {
      bill.Table = DataStructures::OpenTable{};
      bill.Table->TableId = i % 2 == 0 ? kTableA : kTableB;
    }
    for (const ObjectId& type : {kCash, kCard, kVoucher}) {
      // The three ids end in consecutive bytes, so for any i exactly one of the sums divides by 3.
      // Each bill therefore lacks one payment type and carries the other two, each with half the
      // total.
      if ((i + static_cast<int>(type.Bytes()[11])) % 3 == 0) continue;
      DataStructures::PaymentTypeOnBill payment;
      payment.PaymentTypeID = type;
      payment.TotalPrice = bill.TotalPrice / 2;
      bill.PaymentTypes.push_back(payment);
    }
    bills.push_back(bill);
  }
  ASSERT_TRUE(db_->CreateIssuedBills(ctx_, bills));
  auto cashRegister = db_->GetCashRegister(ctx_, kSet);
  ASSERT_TRUE(cashRegister);

  Filter byClerk, byCard, noTable, onTableA, reversals, noReversals, byTotal;
  byClerk.Employee = kClerk;
  byCard.PaymentType = kCard;
  noTable.Table = ObjectId();
  onTableA.Table = kTableA;
  reversals.ReversalBill = 1;
  noReversals.ReversalBill = 2;
  // Prices count 1'000'000 as 1.00, so the totals here are multiples of 2.55 up to 28.05. Of these
  // only 25.50, or -25.50 on a reversal, contains "5.5"; 2.55 does not.
  byTotal.TotalPrice = "5,5";
  const Filter filters[] = {Filter{}, byClerk, byCard, noTable, onTableA, reversals, noReversals, byTotal};
  const std::pair<const char*, const char*> days[] = {
      {"2024-06-13", "2024-06-13"}, {"2024-06-14", "2024-06-15"}, {"2024-06-13", "2024-06-15"}};
  std::size_t answered = 0;
  for (const auto& [from, to] : days) {
    auto range = piece<BusinessDay>().ParseStartEndDate(ctx_, from, to, *cashRegister);
    ASSERT_TRUE(range) << range.error().Message();
    // The default id puts no employee limit on the range, matching what the manager may see; the
    // clerk's check further down passes kClerk instead.
    auto sorted = db_->GetIssuedBillsSortedInRange(ctx_, ObjectId(), range->first, range->second);
    ASSERT_TRUE(sorted);
    // Taken by value because the days are written into it, while the shared array stays untouched
    // for the next range.
    for (Filter filter : filters) {
      filter.Timestamp.Start = At(std::string(from) + "T10:00:00Z");
      filter.Timestamp.End = At(std::string(to) + "T10:00:00Z");
      auto got = issuing().GetIssuedBillsByFilter(As(kManager), filter);
      ASSERT_TRUE(got) << got.error().Message();
      const auto want = Issuing::applyFilter(*sorted, filter);
      // Comparing the encoded text covers the order of the bills and every encoded field, and the
      // message names the range and filter that differ.
      EXPECT_EQ(platform::json::Encode(*got).value(), platform::json::Encode(want).value())
          << from << " to " << to << ": " << platform::json::Encode(filter).value();
      answered += want.size();
    }
  }
  // Two empty answers would also compare equal, so this proves the searches found something. The
  // unfiltered ones give about 298 bills (48, 101 and 149 for the three ranges), so the narrower
  // filters must contribute too.
  EXPECT_GT(answered, 300u);

  // Staff limited to their own bills search today's only.
  auto today = piece<BusinessDay>().ParseStartEndDate(ctx_, "2024-06-15", "2024-06-15", *cashRegister);
  ASSERT_TRUE(today);
  auto own = db_->GetIssuedBillsSortedInRange(ctx_, kClerk, today->first, today->second);
  ASSERT_TRUE(own);
  // byCard carries no days at all, which does not matter for the clerk, whose range is today's
  // whatever the filter says.
  auto clerks = issuing().GetIssuedBillsByFilter(As(kClerk), byCard);
  ASSERT_TRUE(clerks) << clerks.error().Message();
  EXPECT_EQ(platform::json::Encode(*clerks).value(),
            platform::json::Encode(Issuing::applyFilter(*own, byCard)).value());
  EXPECT_FALSE(clerks->empty());
}

// The route's encoded answer against the list form encoded whole, on days of full bills: lines, notes
// with text that escapes, fiscal data, tables, payment types and reversals, bills in three zone offsets
// (text order of the index is not time order) and bills that share an instant (their walk order must
// stay), under every filter and for a search that finds nothing.
TEST_F(IssuedBillQueriesSearchTest, EncodedSearchIsTheListFormByteForByte) {
  const ObjectId kCash = Id("0000000000000000000000a1"), kCard = Id("0000000000000000000000a2");
  const ObjectId kTable = Id("0000000000000000000000d1");
  const platform::Zone zones[] = {platform::Zone::UTC(), platform::Zone::Fixed(2 * 3600),
                                  platform::Zone::Fixed(-5 * 3600)};
  platform::List<IssuedBill> bills;
  platform::Time at = At("2024-06-13T00:10:00Z");
  for (int i = 0; i < 90; ++i) {
    IssuedBill bill;
    bill.UUId = "full-" + std::to_string(i);
    bill.Employee.Id = i % 4 == 0 ? kManager : kClerk;
    bill.Employee.Name = i % 2 == 0 ? "Ana <Novak> & \"co\"" : "Žiga Čeh\n";
    // Every third bill shares the instant of the one before it, in another zone every other time.
    if (i % 3 != 2) at = at.Add(std::chrono::minutes(47) + std::chrono::nanoseconds(i * 1000));
    // Bills 1 and 2 share an instant but are written in UTC and +02:00, while bills 4 and 5 share
    // both the instant and the -05:00 offset, so ties occur with different and with identical
    // text.
    bill.Timestamp = at.In(zones[(i / 2) % 3]);
    bill.ReversalBill = i % 7 == 3;
    bill.TotalPrice = (bill.ReversalBill ? -1 : 1) * (i % 13 + 1) * 1'250'000;
    if (i % 3 == 0) {
      bill.Table = DataStructures::OpenTable{};
      bill.Table->TableId = kTable;
    }
    // Gives zero, one or two lines in turn, so an empty product list is encoded as well.
    for (int l = 0; l < i % 3; ++l) {
      DataStructures::IssuedProduct line;
      line.Name = l == 0 ? "Espresso" : "Voda 0,25 l </script>";
      line.Quantity = 100 * (l + 1);
      line.TotalPrice = bill.TotalPrice / 2;
      bill.Products.push_back(line);
    }
    DataStructures::PaymentTypeOnBill payment;
    payment.PaymentTypeID = i % 2 == 0 ? kCash : kCard;
    payment.TotalPrice = bill.TotalPrice;
    bill.PaymentTypes.push_back(payment);
    bill.Notes = i % 5 == 0 ? "tab\there \u2028 line" : "";
    // The other bills leave the fiscal data unset, so both the present and the absent form are
    // compared.
    if (i % 4 == 1) bill.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", "e-" + std::to_string(i)}}};
    bills.push_back(bill);
  }
  ASSERT_TRUE(db_->CreateIssuedBills(ctx_, bills));

  Filter byClerk, byCard, noTable, onTable, reversals, noReversals, byTotal, none;
  byClerk.Employee = kClerk;
  byCard.PaymentType = kCard;
  noTable.Table = ObjectId();
  onTable.Table = kTable;
  reversals.ReversalBill = 1;
  noReversals.ReversalBill = 2;
  // Totals are multiples of 1.25 up to 16.25, and "2.5" occurs only in 2.50 and 12.50, with either
  // sign.
  byTotal.TotalPrice = "2,5";
  // Matches no bill, so the encoded form must write an empty result exactly as the list encoder
  // does.
  none.TotalPrice = "no such total";
  const Filter filters[] = {Filter{}, byClerk, byCard, noTable, onTable, reversals, noReversals, byTotal, none};
  // The last pair runs backwards. The search must still succeed, and both forms must treat the
  // reversed range alike.
  const std::pair<const char*, const char*> days[] = {
      {"2024-06-13", "2024-06-13"}, {"2024-06-14", "2024-06-15"}, {"2024-06-13", "2024-06-15"},
      {"2024-06-15", "2024-06-13"}};
  std::size_t answered = 0;
  for (const auto& [from, to] : days) {
    for (Filter filter : filters) {
      filter.Timestamp.Start = At(std::string(from) + "T10:00:00Z");
      filter.Timestamp.End = At(std::string(to) + "T10:00:00Z");
      // The clerk takes the other path through the search, limited to own bills of today, so both
      // paths are compared under each filter.
      for (const ObjectId& caller : {kManager, kClerk}) {
        SCOPED_TRACE(std::string(from) + " to " + to + ": " + platform::json::Encode(filter).value());
        auto list = issuing().GetIssuedBillsByFilter(As(caller), filter);
        ASSERT_TRUE(list) << list.error().Message();
        auto encoded = issuing().GetIssuedBillsByFilterEncoded(As(caller), filter);
        ASSERT_TRUE(encoded) << encoded.error().Message();
        EXPECT_EQ(encoded->text, platform::json::Encode(*list).value());
        answered += list->size();
      }
    }
  }
  EXPECT_GT(answered, 400u);

  // Failures are the list form's.
  auto older = issuing().GetIssuedBillsByFilterEncoded(As(kManager), Days("2024-01-01T00:00:00Z", "2024-06-15T00:00:00Z"));
  ASSERT_FALSE(older);
  EXPECT_TRUE(older.error().Is(InternalErrors::ErrIssuedBillsRetention));
}

// A day whose bills carry one offset comes newest first from the backward walk as it is; one pair of
// bills at one instant must still keep the order the list form gives them.
TEST_F(IssuedBillQueriesSearchTest, EncodedSearchOfADayInOneOffsetIsTheListForm) {
  // Both rounds share one database, so the second searches the bills of the first as well.
  for (bool tie : {false, true}) {
    SCOPED_TRACE(tie ? "with a tie" : "without ties");
    platform::List<IssuedBill> bills;
    for (int i = 0; i < 40; ++i) {
      IssuedBill bill;
      bill.UUId = std::string(tie ? "tied-" : "single-") + std::to_string(i);
      bill.Employee.Id = kClerk;
      bill.TotalPrice = 1'000'000 + i;
      // In the second round bill 21 moves to minute 20 and ties with bill 20; minute 21 stays
      // empty.
      const int minute = tie && i == 21 ? 20 : i;
      // The extra second keeps the second round's bills off the instants of the first, so the pair
      // 20 and 21 remains the only tie.
      bill.Timestamp = At("2024-06-14T09:00:00Z").Add(std::chrono::minutes(minute) + std::chrono::seconds(tie ? 1 : 0));
      bills.push_back(bill);
    }
    ASSERT_TRUE(db_->CreateIssuedBills(ctx_, bills));
    Filter day = Days("2024-06-14T10:00:00Z", "2024-06-14T10:00:00Z");
    auto list = issuing().GetIssuedBillsByFilter(As(kManager), day);
    ASSERT_TRUE(list) << list.error().Message();
    auto encoded = issuing().GetIssuedBillsByFilterEncoded(As(kManager), day);
    ASSERT_TRUE(encoded) << encoded.error().Message();
    EXPECT_EQ(encoded->text, platform::json::Encode(*list).value());
    // 40 bills after the first round and 80 after the second. SetUp's bills lie on other days.
    EXPECT_EQ(list->size(), tie ? 80u : 40u);
  }
}

// Needs no fixture, since applyFilter is static and works on the list it is given.
TEST(IssuedBillQueriesFilter, TotalsMatchTheirTwoDecimalText) {
  // The total is written with two decimals and searched for the text, with comma and point treated
  // alike: 12500000 is 12.50 and contains "2,5", while 25000000 is 25.00 and does not. 2005000
  // reads 2.00, not 2.01. The sign belongs to the text, so "-0,30" misses 300000, and an empty
  // text matches any total.
  const struct {
    std::int64_t total;
    const char* text;
    bool want;
  } cases[] = {
      {3000000, "3", true},   {13500000, "3", true},    {-300000, "3", true},     {2500000, "2,5", true},
      {12500000, "2,5", true}, {32550000, "2,5", true}, {25000000, "2,5", false}, {2005000, "2.00", true},
      {-300000, "-0,30", true}, {300000, "-0,30", false}, {1234000000, "1234.00", true}, {100, "", true},
  };
  for (const auto& c : cases) {
    IssuedBill bill;
    bill.TotalPrice = c.total;
    Filter filter;
    filter.TotalPrice = c.text;
    EXPECT_EQ(Issuing::applyFilter({bill}, filter).size(), c.want ? 1u : 0u) << c.total << " vs " << c.text;
  }
}

}  // namespace
}  // namespace Logic
