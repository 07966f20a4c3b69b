// The report statistics over a real store with a fixed clock: the rights that shape them (103, 104,
// 209), the merge of payment-type rows and the orders of every result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic::statistics_test {
namespace {

namespace rt = BoltDB::report_testing;
using DataStructures::IssuedBill;
using DataStructures::TipObject;

// Amounts in these tests are whole integers scaled by this factor, so 3 * kUnit is stored as
// 3000000 and sums compare exactly, with no rounding.
constexpr std::int64_t kUnit = 1000000;

const platform::ObjectId kManager = Id("65f0000000000000000000e1");  // 103 and 104
const platform::ObjectId kWaiter = Id("65f0000000000000000000e2");   // neither
const platform::ObjectId kLimited = Id("65f0000000000000000000e3");  // 103, 104 and 209, no categories
// Separates the two rights: she may choose any dates, yet without 103 she counts her own bills
// only, and no test issues one to her.
const platform::ObjectId kHistoryOnly = Id("65f0000000000000000000e4");  // 104

// A time of June 2024 in UTC, the register's zone.
platform::Time june(int day, int hour, int minute = 0) {
  // The zone has to match the register's Timezone set in SetUp; that makes june(15, 5) exactly the
  // start of the current business day.
  return platform::Time::Date(2024, 6, day, hour, minute, 0, 0, platform::Zone::UTC());
}

// Gives each store-backed test one register and four employees with different rights. Bills are
// left to the tests, which build them with rt::bill, reassign them with by() if needed and store
// them with Issue().
class ReportStatisticsTest : public RootTest {
 protected:
  void SetUp() override {
    // The base goes first because the lines below already use its db_ and ctx_.
    RootTest::SetUp();
    // now_ is 15 June 12:00 UTC; the business day runs from 05:00 that day to 05:00 the next.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("65f0000000000000000000c1");
    // Bills from rt::bill also carry "bl1", so they belong to this register unless a test
    // overwrites BillCashRegisterId.
    cashRegister.CashRegisterId = "bl1";
    cashRegister.Timezone = "UTC";
    // Only the time of day counts here: the date is in January, while the business day under test
    // starts on 15 June at 05:00.
    cashRegister.BusinessUnit.ClosingTime = At("2024-01-01T05:00:00Z");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
    // half-filled store.
    ASSERT_TRUE(db_->CreateEmployees(ctx_,
                                     {employee(kManager, "Ana", {103, 104}), employee(kWaiter, "Bor", {}),
                                      employee(kLimited, "Cene", {103, 104, 209}),
                                      employee(kHistoryOnly, "Dana", {104})},
                                     kSet));
  }

  // PrintName differs from Name by a trailing dot ("Ana" gives "Ana."), so the two stay
  // distinguishable in a result.
  static DataStructures::Employee employee(const platform::ObjectId& id, std::string name,
                                           std::vector<std::int64_t> permissions) {
    DataStructures::Employee e;
    e.Id = id;
    e.Name = name;
    e.PrintName = name + ".";
    e.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(permissions));
    return e;
  }

  // Stores the bills, numbered in order unless they carry a number, Ana's unless they name another.
  void Issue(std::vector<IssuedBill> bills) {
    platform::List<IssuedBill> stored;
    for (auto& b : bills) {
      // Zero means "no number yet". The counter goes on across several Issue calls in one test,
      // and a bill with its own number does not advance it: after an explicit 7 the next
      // unnumbered bill still gets 1.
      if (b.BillIdentifier == 0) b.BillIdentifier = ++lastNumber_;
      // The employee on the bill has an id and names but no permissions, so the rights being
      // tested cannot come from the bill.
      if (b.Employee.Id.IsZero()) b.Employee = employee(kManager, "Ana", {});
      stored.push_back(std::move(b));
    }
    // ASSERT_TRUE leaves only this helper; the calling test continues after a failed store.
    ASSERT_TRUE(db_->CreateIssuedBills(ctx_, stored));
  }

  // Works on a copy and has to be applied before Issue, which gives every bill with a zero
  // employee id to Ana.
  IssuedBill by(IssuedBill b, const platform::ObjectId& id, std::string name) {
    b.Employee = employee(id, std::move(name), {});
    return b;
  }

  // gtest builds a new fixture object for each test, so numbering starts again at 1 every time.
  std::int64_t lastNumber_ = 0;
};

// ---- the period and the employee filter ----

TEST_F(ReportStatisticsTest, WithoutTheHistoryRightThePeriodIsTheCurrentBusinessDay) {
  // Both bills are the waiter's: on the first of June and today.
  Issue({by(rt::bill("june1", june(1, 10), {rt::line("Juha", 3 * kUnit)}, {rt::payment(rt::kCash, "Gotovina", 3 * kUnit)}),
            kWaiter, "Bor"),
         by(rt::bill("today", june(15, 10), {rt::line("Kava", 2 * kUnit)}, {rt::payment(rt::kCash, "Gotovina", 2 * kUnit)}),
            kWaiter, "Bor")});
  struct Case {
    platform::ObjectId caller;
    platform::Time start;
    std::int64_t want;
  };
  // Each case asks for one day from 05:00. The manager gets 3 for 1 June and 0 for 20 June, where
  // no bill exists. The waiter asks for 1 June but gets the 2 of today's bill. The last caller
  // does reach 1 June, but the bill there is Bor's, so her total is 0.
  const Case cases[] = {
      {kManager, june(1, 5), 3 * kUnit},  // the dates asked for
      {kManager, june(20, 5), 0},         // even in the future
      {kWaiter, june(1, 5), 2 * kUnit},   // today, whatever was asked
      {kHistoryOnly, june(1, 5), 0},      // the dates asked for, but only her own bills
  };
  for (const auto& c : cases) {
    auto got = reports().GetPaymentTypesTogetherStatistic(As(c.caller), c.start, c.start.AddDate(0, 0, 1));
    ASSERT_TRUE(got) << got.error().Message();
    // Summing over all groups lets the zero cases pass whether the result has no groups or only
    // empty ones.
    std::int64_t total = 0;
    for (const auto& group : got->Groups) {
      for (const auto& row : group.Body) total += row.TotalPrice;
    }
    EXPECT_EQ(total, c.want) << c.caller.Hex() << " " << c.start.Format();
  }
}

TEST_F(ReportStatisticsTest, WithoutTheAllBillsRightOnlyOwnBillsCount) {
  // The first bill names no employee, so Issue makes it Ana's. Both fall in the current business
  // day, which keeps the waiter's missing history right from affecting the result.
  Issue({rt::bill("a", june(15, 9), {rt::line("Juha", 3 * kUnit)}, {rt::payment(rt::kCash, "Gotovina", 3 * kUnit)}),
         by(rt::bill("b", june(15, 10), {rt::line("Kava", 2 * kUnit)}, {rt::payment(rt::kCash, "Gotovina", 2 * kUnit)}),
            kWaiter, "Bor")});
  auto waiter = reports().GetCashRegisterTurnoverStatistic(As(kWaiter), false, june(15, 5), june(16, 5));
  ASSERT_TRUE(waiter) << waiter.error().Message();
  ASSERT_EQ(waiter->Rows.size(), 1u);
  EXPECT_EQ(waiter->Rows[0].TotalPrice, 2 * kUnit);
  auto manager = reports().GetCashRegisterTurnoverStatistic(As(kManager), false, june(15, 5), june(16, 5));
  ASSERT_TRUE(manager);
  // The manager sees both bills in a single row, 3 + 2 = 5, because both were issued on the same
  // register.
  ASSERT_EQ(manager->Rows.size(), 1u);
  EXPECT_EQ(manager->Rows[0].TotalPrice, 5 * kUnit);
  // A caller the store does not know fails on the employee filter.
  auto unknown = reports().GetCashRegisterTurnoverStatistic(As(Id("65f0000000000000000000ff")), false, june(15, 5),
                                                            june(16, 5));
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().Is(InternalErrors::ErrNotFound));
}

TEST_F(ReportStatisticsTest, TheRegisterFilterFollowsTheFlagAndTheEndOfDayCoversEveryRegister) {
  IssuedBill other = rt::bill("other", june(15, 9), {rt::line("Juha", 3 * kUnit)},
                              {rt::payment(rt::kCash, "Gotovina", 3 * kUnit)});
  // No register "bl2" is stored; the id on the bill is enough to form a group of its own.
  other.BillCashRegisterId = "bl2";
  Issue({other, rt::bill("own", june(15, 10), {rt::line("Kava", 2 * kUnit)},
                         {rt::payment(rt::kCash, "Gotovina", 2 * kUnit)})});
  auto all = reports().GetPaymentTypesTurnoverStatistic(As(kManager), false, june(15, 5), june(16, 5));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->Groups.size(), 2u);
  // The bl2 bill is both earlier and first in the store, so this order comes from the group names,
  // not from time or insertion.
  EXPECT_EQ(all->Groups[0].GroupName, "bl1");
  EXPECT_EQ(all->Groups[1].GroupName, "bl2");
  // With the flag set, only the register the call runs on remains, here bl1.
  auto own = reports().GetPaymentTypesTurnoverStatistic(As(kManager), true, june(15, 5), june(16, 5));
  ASSERT_TRUE(own);
  ASSERT_EQ(own->Groups.size(), 1u);
  EXPECT_EQ(own->Groups[0].GroupName, "bl1");

  // This statistic takes no register flag. The total of 3 + 2 = 5 can be reached only if the bl2
  // bill is counted too.
  auto endOfDay = reports().GetEndOfDayTurnoverStatistic(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(endOfDay) << endOfDay.error().Message();
  std::int64_t total = 0;
  for (const auto& row : endOfDay->Turnover.PaymentTypes) total += row.TotalPrice;
  EXPECT_EQ(total, 5 * kUnit);
}

TEST_F(ReportStatisticsTest, CategoriesFollowTheGroupsOwnRights) {
  // The drinks line comes first on the bill and has the higher amount, yet "Hrana" is expected
  // first: the result is ordered by category name.
  Issue({rt::bill("a", june(15, 9),
                  {rt::inCategory(rt::line("Pivo", 3 * kUnit), "65f0000000000000000000b1", "Pijače"),
                   rt::inCategory(rt::line("Juha", 2 * kUnit), "65f0000000000000000000b2", "Hrana")},
                  {rt::payment(rt::kCash, "Gotovina", 5 * kUnit)})});
  auto manager = reports().GetCategoriesTurnoverStatistic(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(manager) << manager.error().Message();
  ASSERT_EQ(manager->size(), 2u);
  EXPECT_EQ((*manager)[0].Category, "Hrana");
  EXPECT_EQ((*manager)[1].Category, "Pijače");
  // 209 with no enabled category counts nothing.
  auto limited = reports().GetCategoriesTurnoverStatistic(As(kLimited), june(15, 5), june(16, 5));
  ASSERT_TRUE(limited);
  EXPECT_TRUE(limited->empty());
  // Without 103 the waiter has no bills of his own.
  auto waiter = reports().GetCategoriesTurnoverStatistic(As(kWaiter), june(15, 5), june(16, 5));
  ASSERT_TRUE(waiter);
  EXPECT_TRUE(waiter->empty());
}

TEST_F(ReportStatisticsTest, AnEmptyPeriodGivesEmptyResults) {
  // A period without bills is a success with empty lists, not an error, and the consumption tax
  // flag stays false when there are no rows to set it.
  auto endOfDay = reports().GetEndOfDayTurnoverStatistic(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(endOfDay) << endOfDay.error().Message();
  EXPECT_TRUE(endOfDay->Turnover.PaymentTypes.empty());
  EXPECT_FALSE(endOfDay->HasConsumptionTax);
  auto reversals = reports().GetReversalBillsTurnoverStatistic(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(reversals);
  EXPECT_TRUE(reversals->empty());
  auto sold = reports().GetMostSoldProductsByEmployee(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(sold);
  EXPECT_TRUE(sold->empty());
}

// ---- the merge of payment-type rows ----

DataStructures::PaymentTypeObject object(std::string_view typeHex, std::string name, std::int64_t total,
                                         std::string consumptionRate = "/") {
  DataStructures::PaymentTypeObject o;
  o.PaymentTypeId = Id(typeHex);
  o.PaymentType = std::move(name);
  o.TotalPrice = total;
  // The default "/" marks a row without a consumption tax rate, so merges built with it leave
  // HasConsumptionTax false.
  o.ConsumptionRate = std::move(consumptionRate);
  return o;
}

// Puts all objects into one PaymentTypesTurnover. With no objects the group still holds that one
// entry, with an empty list inside.
DataStructures::PaymentTypesGroupTurnover group(std::string name,
                                                std::vector<DataStructures::PaymentTypeObject> objects) {
  DataStructures::PaymentTypesGroupTurnover g;
  g.GroupName = std::move(name);
  DataStructures::PaymentTypesTurnover perType;
  perType.PaymentTypes = platform::List<DataStructures::PaymentTypeObject>(std::move(objects));
  g.PaymentTypes = {perType};
  return g;
}

TEST(HandlePaymentTypeTurnoverData, SumsRatesPerTypeAndKeepsSameNamedGroupsApart) {
  // Rows are merged by payment type id, not by name: "Cash" shares its id with "Gotovina" and is
  // added to it, 1 + 2 + 3 = 6, while the card row stays separate with 4.
  auto merged = Reports::handlePaymentTypeTurnoverData(
      {group("Ana", {object(rt::kCash, "Gotovina", 1 * kUnit), object(rt::kCash, "Cash", 2 * kUnit),
                     object(rt::kCash, "Gotovina", 3 * kUnit), object(rt::kCard, "Kartica", 4 * kUnit)}),
       group("Ana", {object(rt::kCash, "Gotovina", 10 * kUnit)}), group("Bor", {})});
  EXPECT_FALSE(merged.HasConsumptionTax);
  ASSERT_EQ(merged.Groups.size(), 3u);
  // The indexes below rely on this sort, and on the two equal names keeping their input order, so
  // that the Ana with 6 stays ahead of the one with 10.
  Reports::sortPaymentTypesTurnover(merged.Groups);
  // Three rates of one type give one row named as first met; the second Ana keeps her own sum.
  ASSERT_EQ(merged.Groups[0].Body.size(), 2u);
  EXPECT_EQ(merged.Groups[0].Body[0].PaymentType, "Gotovina");
  EXPECT_EQ(merged.Groups[0].Body[0].TotalPrice, 6 * kUnit);
  EXPECT_EQ(merged.Groups[0].Body[1].TotalPrice, 4 * kUnit);
  ASSERT_EQ(merged.Groups[1].Body.size(), 1u);
  EXPECT_EQ(merged.Groups[1].Body[0].TotalPrice, 10 * kUnit);
  EXPECT_TRUE(merged.Groups[2].Body.empty());
  // A group without rows must have an empty list rather than a null one; empty() alone would not
  // tell the two apart.
  EXPECT_FALSE(merged.Groups[2].Body.IsNull());

  struct Case {
    std::string rate;
    bool flag;
  };
  // An empty rate still counts as a rate and raises the flag; of these three values only "/"
  // leaves it down.
  for (const auto& c : {Case{"/", false}, Case{"5.00%", true}, Case{"", true}}) {
    EXPECT_EQ(Reports::handlePaymentTypeTurnoverData({group("g", {object(rt::kCash, "G", 1, c.rate)})}).HasConsumptionTax,
              c.flag)
        << c.rate;
  }
}

// ---- orders ----

TEST(ReportSorts, NamesCompareByteByByte) {
  // In UTF-8 "C" is 0x43, "c" is 0x63 and "Č" begins with 0xC4, so the byte order is Cash, card,
  // Ček. An alphabetical order ignoring case would put card before Cash.
  platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2> groups;
  for (std::string name : {"Ček", "card", "Cash"}) {
    DataStructures::PaymentTypesGroupTurnoverPrintout2 g;
    g.GroupName = name;
    // Every group gets the same unsorted rows, because the one sort call has to order the rows
    // inside the groups as well as the groups.
    g.Body = {{"Ček", 1}, {"card", 2}, {"Cash", 3}};
    groups.push_back(g);
  }
  Reports::sortPaymentTypesTurnover(groups);
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g.GroupName);
  EXPECT_EQ(names, (std::vector<std::string>{"Cash", "card", "Ček"}));
  EXPECT_EQ(groups[0].Body[0].PaymentType, "Cash");
  EXPECT_EQ(groups[0].Body[2].PaymentType, "Ček");

  platform::List<DataStructures::StockGroup> stock;
  // The second field of an item is its name. "Z" (0x5A) sorts before "Ž" (first byte 0xC5), and
  // group "B" before "b", so the items are read from stock[1] after the sort.
  stock.push_back({"b", {{"", "Ž", 0, ""}, {"", "Z", 0, ""}}});
  stock.push_back({"B", {}});
  Reports::sortStock(stock);
  EXPECT_EQ(stock[0].Name, "B");
  EXPECT_EQ(stock[1].Items[0].Name, "Z");
}

TEST(ReportSorts, BillListsOrderByTheNumberAfterTheLastDash) {
  // The reversal, discount and tip lists are expected ascending, the notes list descending.
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
  };
  // The last part is compared as a number and the register part is ignored: 7, 12, 9 become 7, 9,
  // 12, where a text comparison would put 12 first. Descending is not simply ascending reversed,
  // since ties and unreadable numbers keep their input order in both directions.
  const Case cases[] = {
      {{"P1-K1-7", "P1-K1-12", "P1-K2-9"}, {"P1-K1-7", "P1-K2-9", "P1-K1-12"}, {"P1-K1-12", "P1-K2-9", "P1-K1-7"}},
      // Equal numbers keep the order of issue.
      {{"P1-K2-5", "P1-K1-5", "P1-K1-3"}, {"P1-K1-3", "P1-K2-5", "P1-K1-5"}, {"P1-K2-5", "P1-K1-5", "P1-K1-3"}},
      // A number that does not read goes last, in the scan's order.
      {{"P1-K1-x", "P1-K1-4", "P1-K1-", "P1-K1-2"},
       {"P1-K1-2", "P1-K1-4", "P1-K1-x", "P1-K1-"},
       {"P1-K1-4", "P1-K1-2", "P1-K1-x", "P1-K1-"}},
  };
  for (const auto& c : cases) {
    // The four lists have different element types and a sort function each, so the same input goes
    // through all of them to hold them to one rule.
    platform::List<DataStructures::ReversalBillsTurnover> reversals;
    platform::List<DataStructures::IssuedBillsWithNotes> notes;
    platform::List<DataStructures::BillsWithDiscounts> discounts;
    platform::List<DataStructures::BillsWithTips> tips;
    for (const auto& id : c.in) {
      reversals.push_back({});
      reversals.back().BillIdentifier = id;
      notes.push_back({});
      notes.back().BillIdentifier = id;
      discounts.push_back({});
      discounts.back().BillIdentifier = id;
      tips.push_back({});
      tips.back().BillIdentifier = id;
    }
    Reports::sortReversalBill(reversals);
    Reports::sortIssuedBill(notes);
    Reports::sortBillsWithDiscount(discounts);
    Reports::sortBillsTips(tips);
    for (std::size_t i = 0; i < c.in.size(); ++i) {
      EXPECT_EQ(reversals[i].BillIdentifier, c.ascending[i]) << i;
      EXPECT_EQ(discounts[i].BillIdentifier, c.ascending[i]) << i;
      EXPECT_EQ(tips[i].BillIdentifier, c.ascending[i]) << i;
      EXPECT_EQ(notes[i].BillIdentifier, c.descending[i]) << i;
    }
  }
}

TEST(ReportSorts, TipsByAmountThenInSlovenianOrder) {
  platform::List<DataStructures::TipPrintouts> groups;
  groups.push_back({"Bor", {TipObject{"card", 2 * kUnit}, TipObject{"Ček", kUnit}, TipObject{"cash", kUnit}}});
  groups.push_back({"Ana", {}});
  // Amounts ascend, so card with 2 comes last although its name would precede Ček. The two rows
  // with equal amounts fall back to the name, where Slovenian puts č after c. Groups are ordered
  // by employee name.
  Reports::sortTipAmountTurnover(groups);
  EXPECT_EQ(groups[0].EmployeeName, "Ana");
  const auto& rows = groups[1].PaymentTypes;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].PaymentType, "cash");
  EXPECT_EQ(rows[1].PaymentType, "Ček");
  EXPECT_EQ(rows[2].PaymentType, "card");
}

TEST_F(ReportStatisticsTest, OwnTipsOnlyUnlessAllEmployeesAreAsked) {
  // The last argument of rt::payment is the tip: 1 on Ana's bill and 2 on Bor's.
  Issue({rt::bill("a", june(15, 9), {rt::line("Juha", 3 * kUnit)},
                  {rt::payment(rt::kCash, "Gotovina", 3 * kUnit, true, 0, kUnit)}),
         by(rt::bill("b", june(15, 10), {rt::line("Kava", 2 * kUnit)},
                     {rt::payment(rt::kCash, "Gotovina", 2 * kUnit, true, 0, 2 * kUnit)}),
            kWaiter, "Bor")});
  struct Case {
    platform::ObjectId caller;
    bool all;
    std::size_t groups;
  };
  // Asking for all employees widens the result only for a caller with 103: the manager goes from
  // one group to two, while the waiter gets just his own either way.
  for (const auto& c : {Case{kManager, false, 1}, Case{kManager, true, 2}, Case{kWaiter, true, 1},
                        Case{kWaiter, false, 1}}) {
    auto tips = reports().GetTipAmountByEmployeesTurnoverStatistic(As(c.caller), false, c.all, june(15, 5), june(16, 5));
    ASSERT_TRUE(tips) << tips.error().Message();
    EXPECT_EQ(tips->size(), c.groups) << c.caller.Hex() << " " << c.all;
    auto byRegister =
        reports().GetTipAmountByCashRegistersTurnoverStatistic(As(c.caller), true, c.all, june(15, 5), june(16, 5));
    ASSERT_TRUE(byRegister);
    // Both bills are from bl1, so there is one register group in every case, and the employee
    // filter shows only in its sum.
    ASSERT_EQ(byRegister->size(), 1u);
    std::int64_t sum = 0;
    for (const auto& row : (*byRegister)[0].PaymentTypes) sum += row.Amount;
    // Two employee groups mean both tips, 1 + 2 = 3; otherwise the sum is the caller's own tip, 1
    // for Ana or 2 for Bor.
    EXPECT_EQ(sum, (c.groups == 2 ? 3 : (c.caller == kManager ? 1 : 2)) * kUnit);
  }
}

TEST_F(ReportStatisticsTest, BillListsComeSortedFromTheStore) {
  IssuedBill seven = rt::bill("7", june(15, 9), {rt::line("Juha", 3 * kUnit)}, {rt::payment(rt::kCash, "G", 3 * kUnit)});
  // An explicit number keeps Issue from assigning one, so the expected identifiers are known in
  // advance.
  seven.BillIdentifier = 7;
  seven.DiscountValue = kUnit;
  // The copies keep the discount, so all three bills qualify for the list; each then needs its own
  // UUId and number.
  IssuedBill twelve = seven;
  twelve.UUId = "12";
  twelve.BillIdentifier = 12;
  twelve.Timestamp = june(15, 10);
  IssuedBill nine = seven;
  nine.UUId = "9";
  nine.BillIdentifier = 9;
  // Bill 9 is on the other register and is the latest of the three, yet it is expected between 7
  // and 12. Neither time nor register decides the order.
  nine.BillCashRegisterId = "bl2";
  nine.Timestamp = june(15, 11);
  Issue({seven, twelve, nine});
  auto discounts = reports().GetBillsWithDiscountsStatistic(As(kManager), june(15, 5), june(16, 5));
  ASSERT_TRUE(discounts) << discounts.error().Message();
  ASSERT_EQ(discounts->size(), 3u);
  EXPECT_EQ((*discounts)[0].BillIdentifier, "pp1-bl1-7");
  EXPECT_EQ((*discounts)[1].BillIdentifier, "pp1-bl2-9");
  EXPECT_EQ((*discounts)[2].BillIdentifier, "pp1-bl1-12");
}

TEST_F(ReportStatisticsTest, TheScheduleDataReadTheCallerBeforeTheCloudIsAsked) {
  // The kind of error shows how far the call got. If the cloud were asked first, this unknown
  // caller would receive ErrNotAvailable instead of ErrNotFound.
  auto stranger = reports().getEmployeeScheduleData(As(Id("65f0000000000000000000ff")), "2024-06-12", true);
  ASSERT_FALSE(stranger);
  EXPECT_TRUE(stranger.error().Is(InternalErrors::ErrNotFound));
  // A known caller reaches the cloud link, absent here.
  auto known = reports().getEmployeeScheduleData(As(kManager), "2024-06-12", true);
  ASSERT_FALSE(known);
  EXPECT_TRUE(known.error().Is(Seams::ErrNotAvailable));
}

}  // namespace
}  // namespace Logic::statistics_test
