/*
 * Checks how packaging deposits and returned packaging are split off a bill's payment lines, and
 * which payment types an employee may use. Deposit tests feed issued products or an open bill
 * through the static functions of Issuing and compare totals, grouped items and record lines.
 * Split tests run PackagingSplit in its working order: construct it, call Take once per payment
 * line, then Adjust once. The recompute tests need the fixture, because
 * calculateReturnablePackagingData is called on an Issuing instance with a context. Expected
 * values are exact integers, so a changed truncation, rounding or settlement rule shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic::issue_packaging_test {
namespace {

using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using DataStructures::ReturnablePackagingItem;

// Amounts are integers with 10000 to the cent, so 1.00 is 1000000. Quantities use another scale,
// where 100 is one piece.
constexpr std::int64_t kCent = 10000;
constexpr std::int64_t kUnit = 100 * kCent;

const platform::ObjectId kBottle = Id("64c000000000000000000001");
const platform::ObjectId kCrate = Id("64c000000000000000000002");
const platform::ObjectId kCash = Id("64c0000000000000000000a1");
const platform::ObjectId kCard = Id("64c0000000000000000000a2");
const platform::ObjectId kAutomatic = Id("64c0000000000000000000a3");

// The packaging's own Quantity is left unset, so a count found there later was written by the code
// under test. The name is set although grouping does not copy it; grouped items are expected with
// an empty name.
IssuedProduct lineWith(std::int64_t quantity, const platform::ObjectId& packaging, std::int64_t pricePerUnit,
                       std::string uuid) {
  IssuedProduct line;
  line.Quantity = quantity;
  ReturnablePackagingItem item;
  item.UUId = std::move(uuid);
  item.ReturnablePackagingId = packaging;
  item.ReturnablePackagingName = "named on the line";
  item.PricePerUnit = pricePerUnit;
  line.ReturnablePackaging = item;
  return line;
}

// PaymentUuid is derived from the total, so two lines with equal totals get the same one and can't
// be told apart by it.
PaymentTypeOnBill payment(const platform::ObjectId& type, std::int64_t total, std::int64_t tip = 0,
                          bool hidden = false) {
  PaymentTypeOnBill p;
  p.PaymentTypeID = type;
  p.Name = type == kCash ? "Cash" : type == kCard ? "Card" : "Tips";
  p.TotalPrice = total;
  p.TipAmount = tip;
  p.Hidden = hidden;
  p.PaymentUuid = "pay-" + std::to_string(total);
  return p;
}

// Comparing the whole vector checks the number and order of the lines along with their amounts.
std::vector<std::int64_t> totals(const platform::List<PaymentTypeOnBill>& lines) {
  std::vector<std::int64_t> out;
  for (const auto& l : lines) out.push_back(l.TotalPrice);
  return out;
}

TEST(IssuePackagingDeposit, LinesCarryTheirCountAndItemsGroupPerPackaging) {
  // The list is a named variable because the function writes each packaging count back into it.
  // The last two lines are skipped for different reasons: one has packaging with a zero id, the
  // other has no packaging at all.
  platform::List<IssuedProduct> lines = {
      lineWith(200, kBottle, 10 * kCent, "b-1"),  lineWith(150, kCrate, 2 * kUnit, "c-1"),
      lineWith(300, kBottle, 99 * kCent, "b-2"),  lineWith(100, platform::ObjectId(), kUnit, "none"),
      IssuedProduct{},
  };
  const auto deposit = Issuing::getReturnablePackagingItemsAndTotalPrice(lines);

  EXPECT_EQ(lines[0].ReturnablePackaging->Quantity, 200);
  EXPECT_EQ(lines[1].ReturnablePackaging->Quantity, 150);
  EXPECT_EQ(lines[2].ReturnablePackaging->Quantity, 300);
  EXPECT_EQ(lines[3].ReturnablePackaging->Quantity, 0) << "a packaging without id is none";
  // Each line at its own price: 0.20 + 3.00 + 2.97.
  EXPECT_EQ(deposit.Total, 20 * kCent + 3 * kUnit + 297 * kCent);

  // Grouping prices the summed count at the first line's price, so the bottle item is worth 5 ×
  // 0.10 = 0.50, while the total charged 0.20 + 2.97 for the same bottles. The items' sum may
  // therefore differ from Total.
  ASSERT_EQ(deposit.Items.size(), 2u);
  auto items = std::vector<ReturnablePackagingItem>(deposit.Items.begin(), deposit.Items.end());
  // Ordering by id puts the bottle before the crate, so the checks below do not depend on the
  // order in which grouping emits items.
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.ReturnablePackagingId < b.ReturnablePackagingId; });
  // Two lines of the same packaging with 2 and 3 pieces: one item of 5 at the first line's price.
  EXPECT_EQ(items[0], (ReturnablePackagingItem{.UUId = "b-1", .ReturnablePackagingId = kBottle,
                                               .ReturnablePackagingName = "", .Quantity = 500,
                                               .PricePerUnit = 10 * kCent, .TotalPrice = 50 * kCent}));
  EXPECT_EQ(items[1], (ReturnablePackagingItem{.UUId = "c-1", .ReturnablePackagingId = kCrate,
                                               .ReturnablePackagingName = "", .Quantity = 150,
                                               .PricePerUnit = 2 * kUnit, .TotalPrice = 3 * kUnit}));

  // D truncates per line, the grouped item once over the summed count.
  platform::List<IssuedProduct> thirds = {lineWith(150, kBottle, 333333, "t-1"), lineWith(150, kBottle, 333333, "t-2")};
  // Per line, 150 × 333333 / 100 = 499999.5 truncates to 499999, twice 999998. Grouped, 300 ×
  // 333333 / 100 is exactly 999999.
  const auto fine = Issuing::getReturnablePackagingItemsAndTotalPrice(thirds);
  EXPECT_EQ(fine.Total, 2 * 499999);
  ASSERT_EQ(fine.Items.size(), 1u);
  EXPECT_EQ(fine.Items[0].TotalPrice, 999999);

  platform::List<IssuedProduct> plain = {IssuedProduct{}};
  const auto nothing = Issuing::getReturnablePackagingItemsAndTotalPrice(plain);
  EXPECT_EQ(nothing.Total, 0);
  EXPECT_TRUE(nothing.Items.empty());
}

// Price and TotalPrice arrive negative as a credit. Items flip the sign of both, while Lines and
// Total keep it, so the same bottles show as 0.30 in Items and count as -0.30 in Total.
TEST(IssuePackagingDeposit, ReturnedPackagingOfTheOpenBill) {
  DataStructures::OrderBill bill;
  DataStructures::OrderProducts bottles;
  bottles.Product.Id = kBottle;
  bottles.Product.Name = "Bottle";
  bottles.ProductUUId = "ret-1";
  bottles.Quantity = 300;
  bottles.Price = -10 * kCent;
  bottles.TotalPrice = -30 * kCent;
  bottles.Notes = "not carried";
  // Copied after Notes is set, so the crate has the notes as well.
  auto crate = bottles;
  crate.Product.Id = kCrate;
  crate.Product.Name = "Crate";
  crate.ProductUUId = "ret-2";
  crate.Quantity = 100;
  crate.Price = -2 * kUnit;
  crate.TotalPrice = -2 * kUnit;
  bill.ReturnablePackagingItems = {bottles, crate};

  const auto returned = Issuing::returnedPackagingOfOpenBill(bill);
  EXPECT_EQ(returned.Total, -230 * kCent);
  ASSERT_EQ(returned.Items.size(), 2u);
  EXPECT_EQ(returned.Items[0], (ReturnablePackagingItem{.UUId = "ret-1", .ReturnablePackagingId = kBottle,
                                                        .ReturnablePackagingName = "Bottle", .Quantity = 300,
                                                        .PricePerUnit = 10 * kCent, .TotalPrice = 30 * kCent}));
  EXPECT_EQ(returned.Items[1].PricePerUnit, 2 * kUnit);
  ASSERT_EQ(returned.Lines.size(), 2u);
  IssuedProduct want;
  want.ProductId = kCrate;
  want.ProductUUId = "ret-2";
  want.Name = "Crate";
  want.Quantity = 100;
  want.TotalPrice = -2 * kUnit;
  want.PricePerItem = -2 * kUnit;
  EXPECT_EQ(returned.Lines[1], want);

  const auto none = Issuing::returnedPackagingOfOpenBill(DataStructures::OrderBill{});
  EXPECT_EQ(none.Total, 0);
  EXPECT_TRUE(none.Items.empty());
}

// Adjust changes deposit entries only. In the first case 10 % of 3.33, 3.33 and 3.34 rounds to
// 0.33 each, 0.99 in all; the missing cent makes the first entry 0.34, but its payment line keeps
// 3.33 - 0.33 = 3.00. So wantLines follows from the shares as Take rounded them, and wantDeposits
// from the settled ones.
TEST(IssuePackagingSplit, SharesOfThePaymentLinesAndTheirSettlement) {
  // running only decides between a proportional share and the whole deposit. tipDeduction lowers
  // the amount the share is taken of, not the line itself: 11.00 with 1.00 deducted gives 10 % of
  // 10.00, and the line ends at 11.00 - 1.00.
  struct Pay {
    std::int64_t total, running, tipDeduction;
  };
  // billTotal fixes the share once, at construction. returned is negative or zero, so subtracting
  // it raises the payment line, and its entry appears with the opposite sign. In the case with an
  // excess, half of 0.35 is 0.175 and rounds to 0.18, half of 0.25 rounds to 0.12; 5 × 0.18 + 0.12
  // = 1.02, so the first 0.18 drops to 0.16.
  const struct {
    const char* name;
    std::int64_t deposit, returned, billTotal;
    std::vector<Pay> payments;
    std::vector<std::int64_t> wantLines, wantDeposits, wantReturned;
  } cases[] = {
      {"10.00 with 1.00 deposit in three parts: short by a cent, settled on the first lowest",
       kUnit, 0, 10 * kUnit, {{333 * kCent, 10 * kUnit, 0}, {333 * kCent, 10 * kUnit, 0}, {334 * kCent, 10 * kUnit, 0}},
       {300 * kCent, 300 * kCent, 301 * kCent}, {34 * kCent, 33 * kCent, 33 * kCent}, {0, 0, 0}},
      {"the same bill paid at once", kUnit, 0, 10 * kUnit, {{10 * kUnit, 10 * kUnit, 0}}, {9 * kUnit}, {kUnit}, {0}},
      {"shares round to cents half to even: 0.125 down, 0.135 up", 26 * kCent, 0, 260 * kCent,
       {{125 * kCent, 260 * kCent, 0}, {135 * kCent, 260 * kCent, 0}}, {113 * kCent, 121 * kCent},
       {12 * kCent, 14 * kCent}, {0, 0}},
      {"an excess comes off the first of the equal highest", kUnit, 0, 2 * kUnit,
       {{35 * kCent, 2 * kUnit, 0}, {35 * kCent, 2 * kUnit, 0}, {35 * kCent, 2 * kUnit, 0}, {35 * kCent, 2 * kUnit, 0},
        {35 * kCent, 2 * kUnit, 0}, {25 * kCent, 2 * kUnit, 0}},
       {17 * kCent, 17 * kCent, 17 * kCent, 17 * kCent, 17 * kCent, 13 * kCent},
       {16 * kCent, 18 * kCent, 18 * kCent, 18 * kCent, 18 * kCent, 12 * kCent}, {0, 0, 0, 0, 0, 0}},
      {"the tip and the tip line's VAT come off before the share", kUnit, 0, 10 * kUnit,
       {{11 * kUnit, 10 * kUnit, kUnit}}, {10 * kUnit}, {kUnit}, {0}},
      {"returned packaging comes off every line whole", 0, -kUnit, 4 * kUnit,
       {{2 * kUnit, 4 * kUnit, 0}, {2 * kUnit, 4 * kUnit, 0}}, {3 * kUnit, 3 * kUnit}, {0, 0}, {kUnit, kUnit}},
      {"while the running total is not above 0 every line owes the whole deposit", kUnit, -3 * kUnit, 0,
       {{50 * kCent, 0, 0}, {-50 * kCent, 0, 0}}, {250 * kCent, 150 * kCent},
       // 2.00 taken for a 1.00 deposit: the excess comes off the first highest.
       {0, kUnit}, {3 * kUnit, 3 * kUnit}},
  };
  for (const auto& c : cases) {
    PackagingSplit split(c.deposit, c.returned, c.billTotal);
    platform::List<PaymentTypeOnBill> lines;
    for (const auto& p : c.payments) {
      auto line = payment(kCash, p.total, 7 * kCent);
      // Take lowers the line in place, so it is stored only afterwards. Adjust has to wait until
      // every line is taken, since it compares the sum of all entries with the deposit.
      split.Take(line, p.running, p.tipDeduction);
      lines.push_back(line);
    }
    split.Adjust();
    EXPECT_EQ(totals(lines), c.wantLines) << c.name;
    EXPECT_EQ(totals(split.Deposits()), c.wantDeposits) << c.name;
    EXPECT_EQ(totals(split.Returned()), c.wantReturned) << c.name;
    for (const auto& entry : split.Deposits()) EXPECT_EQ(entry.TipAmount, 0) << c.name;
    for (const auto& entry : split.Returned()) EXPECT_EQ(entry.TipAmount, 0) << c.name;
    for (const auto& line : lines) EXPECT_EQ(line.TipAmount, 7 * kCent) << c.name << ": the line keeps its tip";
  }

  // The entries are copies of their payment line.
  PackagingSplit split(kUnit, 0, 10 * kUnit);
  // 1.00 of 10.00 is 10 %, which is 10000000 hundred-millionths.
  EXPECT_EQ(split.Share(), 10000000);
  auto card = payment(kCard, 10 * kUnit);
  card.CustomData = {{"skip", "true"}};
  split.Take(card, 10 * kUnit, 0);
  ASSERT_EQ(split.Deposits().size(), 1u);
  EXPECT_EQ(split.Deposits()[0].PaymentTypeID, kCard);
  EXPECT_EQ(split.Deposits()[0].PaymentUuid, card.PaymentUuid);
  EXPECT_EQ(split.Deposits()[0].CustomData, card.CustomData);

  // A bill without a total has the whole deposit as its share.
  EXPECT_EQ(PackagingSplit(kUnit, 0, 0).Share(), 100000000);
  // A negative total falls back to the whole share just as zero does, where the division would
  // otherwise have no divisor.
  EXPECT_EQ(PackagingSplit(kUnit, 0, -kUnit).Share(), 100000000);
}

// The deposit of 1.00 differs from the empty sum of 0, so only the early return in Adjust keeps it
// from looking for a lowest entry in an empty list and writing through the end iterator.
TEST(IssuePackagingSplit, NothingToSettleWithoutPaymentLines) {
  PackagingSplit split(kUnit, -kUnit, 5 * kUnit);
  split.Adjust();
  EXPECT_TRUE(split.Deposits().empty());
  EXPECT_TRUE(split.Returned().empty());
}

class IssuePackagingRecomputeTest : public RootTest {
 protected:
  // A bill of 10.00 with 1.00 deposit (2 bottles at 0.50) and 1.00 of packaging brought back.
  DataStructures::IssuedBill changedBill() {
    DataStructures::IssuedBill bill;
    bill.Products = {lineWith(200, kBottle, 50 * kCent, "b-1")};
    bill.TotalPrice = 10 * kUnit;
    // Only TotalPrice is read from returned lines in the recompute, so quantity and price stay
    // unset.
    IssuedProduct back;
    back.TotalPrice = -kUnit;
    bill.ReturnablePackagingItems = {back};
    // The tip sits on the visible line, which the recompute reads for its tip and then drops in
    // favour of the new lines. The non-negative hidden line stands before the negative one, so the
    // last line in the list at that moment is still a new one and serves as its carrier.
    bill.PaymentTypes = {payment(kCash, 10 * kUnit, 50 * kCent), payment(kCash, 50 * kCent, 0, true),
                         payment(kAutomatic, -50 * kCent, 0, true)};
    return bill;
  }
};

// Hidden lines take no share and get no entries, which leaves two deposits for four payment lines.
// Each new line becomes 5.00 + 1.00 - 0.50 = 5.50.
TEST_F(IssuePackagingRecomputeTest, NewLinesTakeTheShareAndKeepTheBillsHiddenLinesAndTip) {
  auto recomputed = issuing().calculateReturnablePackagingData(
      ctx_, changedBill(), {payment(kCard, 5 * kUnit), payment(kCash, 5 * kUnit)});
  ASSERT_TRUE(recomputed) << recomputed.error().Message();

  // T = 1.00 + 10.00 - 1.00, so S is 10 %: 0.50 of each 5.00, and the returned 1.00 goes back on each.
  EXPECT_EQ(totals(recomputed->PaymentTypes), (std::vector<std::int64_t>{550 * kCent, 550 * kCent, 50 * kCent,
                                                                          -50 * kCent}));
  const auto& lines = recomputed->PaymentTypes;
  EXPECT_EQ(lines[2].PaymentTypeID, kCash) << "re-made on the last new line";
  EXPECT_TRUE(lines[2].Hidden);
  EXPECT_EQ(lines[3].PaymentTypeID, kAutomatic) << "kept as it was";
  EXPECT_EQ(lines[3].TipAmount, 50 * kCent) << "the last line carries the bill's tip";
  EXPECT_EQ(lines[0].TipAmount, 0);
  EXPECT_EQ(totals(recomputed->Deposits), (std::vector<std::int64_t>{50 * kCent, 50 * kCent}));
  EXPECT_EQ(totals(recomputed->Returned), (std::vector<std::int64_t>{kUnit, kUnit}));
  EXPECT_EQ(recomputed->Deposits[0].PaymentTypeID, kCard);

  // Without a total to divide, the deposit takes the whole line (rounded to cents), no adjustment.
  auto zero = changedBill();
  // The deposit of 1.00 and the returned -1.00 cancel out, so the total is 0 and the share is 100
  // %. Of 0.123456 that rounds to 0.12. Unlike Take on a running total of 0, this takes the line's
  // own amount and not the whole deposit.
  zero.TotalPrice = 0;
  zero.PaymentTypes = {};
  auto whole = issuing().calculateReturnablePackagingData(ctx_, zero, {payment(kCard, 123456)});
  ASSERT_TRUE(whole);
  EXPECT_EQ(totals(whole->Deposits), (std::vector<std::int64_t>{12 * kCent}));
  EXPECT_EQ(totals(whole->PaymentTypes), (std::vector<std::int64_t>{123456 + kUnit - 12 * kCent}));
}

// The hidden 0.50 has no line to be copied from, and its tip of 0.30 has no line to go on, so both
// drop out and the result is empty.
TEST_F(IssuePackagingRecomputeTest, NoNewLinesLeaveNothingToCarryOn) {
  auto bill = changedBill();
  bill.PaymentTypes = {payment(kCash, 50 * kCent, 30 * kCent, true)};
  auto recomputed = issuing().calculateReturnablePackagingData(ctx_, bill, {});
  ASSERT_TRUE(recomputed);
  EXPECT_TRUE(recomputed->PaymentTypes.empty());
  EXPECT_TRUE(recomputed->Deposits.empty());
  EXPECT_TRUE(recomputed->Returned.empty());

  // A negative hidden line needs no carrier and then takes the tip.
  bill.PaymentTypes = {payment(kCash, 50 * kCent, 30 * kCent, true), payment(kAutomatic, -50 * kCent, 0, true)};
  // The list is still empty when the non-negative line is reached, so that line is left out again,
  // but its tip has already been read and lands on the negative line added after it.
  recomputed = issuing().calculateReturnablePackagingData(ctx_, bill, {});
  ASSERT_TRUE(recomputed);
  ASSERT_EQ(recomputed->PaymentTypes.size(), 1u);
  EXPECT_EQ(recomputed->PaymentTypes[0].TotalPrice, -50 * kCent);
  EXPECT_EQ(recomputed->PaymentTypes[0].TipAmount, 30 * kCent);
  EXPECT_TRUE(recomputed->Deposits.empty());
}

// Code 110 turns the restriction on; without it EnabledPaymentTypes is not consulted.
TEST(IssuePaymentTypeRule, OnlyTheGroupsPaymentTypesUnderCode110) {
  const auto employee = [](std::vector<std::int64_t> codes, std::vector<platform::ObjectId> enabled) {
    DataStructures::Employee e;
    e.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(codes));
    e.EmployeePermissionGroup.EnabledPaymentTypes = platform::List<platform::ObjectId>(std::move(enabled));
    return e;
  };
  const auto paid = [](std::vector<platform::ObjectId> types) {
    platform::List<DataStructures::ProcessPaymentsFrontend> payments;
    for (const auto& t : types) {
      DataStructures::ProcessPaymentsFrontend p;
      // The rule reads PaymentType.Id; the id in ProcessPayments has no effect on the result.
      p.ProcessPayments.PaymentTypeId = t;
      p.PaymentType.Id = t;
      payments.push_back(p);
    }
    return payments;
  };
  // wantBill is the answer for all payments together, wantCash for cash alone. They part in the
  // last two cases: an unlisted card refuses the bill though cash is listed, and a bill without
  // payments passes though cash is refused.
  const struct {
    const char* name;
    DataStructures::Employee employee;
    std::vector<platform::ObjectId> payments;
    bool wantBill, wantCash;
  } cases[] = {
      {"without 110 the list is ignored", employee({102, 105}, {}), {kCash, kCard}, true, true},
      {"110 and an empty list refuse every paid bill", employee({110}, {}), {kCash}, false, false},
      {"110 allows the listed types", employee({104, 110}, {kCard, kCash}), {kCash, kCard, kCash}, true, true},
      {"one unlisted type refuses the bill", employee({110}, {kCash}), {kCash, kCard}, false, true},
      {"a bill without payments has nothing to refuse", employee({110}, {}), {}, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Issuing::employeeEnabledBillPaymentTypes(c.employee, paid(c.payments)), c.wantBill) << c.name;
    EXPECT_EQ(Issuing::employeeEnabledBillPaymentType(c.employee, kCash), c.wantCash) << c.name;
  }
}

}  // namespace
}  // namespace Logic::issue_packaging_test
