/*
 * Checks the shared report rules as plain functions, with literal amounts and with bills made by
 * the fixture's builders, so no store is opened. The table-driven cases pin the key and label
 * texts and the rounding and range limits of the share arithmetic. The later tests build on these
 * rules: one passes an accumulator through two payments of the same bill, and the last covers the
 * number list and bill number helpers.
 */
#include "onpremise-api/DB/BoltDB/report_scan.h"

#include <gtest/gtest.h>

#include <limits>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::report_scan_test {
namespace {

using namespace report_testing;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(ReportScanRules, TaxRateKeysAndLabels) {
  struct Case {
    DataStructures::IssuedProduct line;
    std::string key, vatLabel, consumptionLabel;
  };
  // The cases separate a missing consumption tax, key part -1 and label "/", from a tax of zero
  // percent, key part 0 and label "0.00%". The rate 5 checks that the hundredths keep their
  // leading zero.
  const Case cases[] = {
      {line("a", 1, 2200), "2200|-1", "22.00%", "/"},
      {withConsumption(line("b", 1, 950), 500, 0), "950|500", "9.50%", "5.00%"},
      {withConsumption(line("c", 1, 2200), 0, 0), "2200|0", "22.00%", "0.00%"},
      {line("d", 1, 0), "0|-1", "0.00%", "/"},
      {line("e", 1, -100), "-100|-1", "/", "/"},
      {line("f", 1, 5), "5|-1", "0.05%", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(taxRateKey(c.line), c.key);
    EXPECT_EQ(rateLabel(c.line.VATGroup.Percentage), c.vatLabel);
    EXPECT_EQ(rateLabel(consumptionPercentage(c.line)), c.consumptionLabel);
  }
}

TEST(ReportScanRules, SharesTruncateTowardZeroWithoutOverflow) {
  struct Case {
    std::int64_t payment, bill, share;
  };
  // A minus on either side gives -3333 and not -3334, which shows truncation instead of rounding
  // down.
  const Case shares[] = {
      {1'000'000, 3'000'000, 3333},  {1'500'000, 3'000'000, 5000}, {-1'000'000, 3'000'000, -3333},
      {1'000'000, -3'000'000, -3333}, {5, 0, 0},                    {0, 7, 0},
      // payment × 10000 is beyond 64 bits; the quotient is not.
      {kMax, kMax, 10000},           {kMin, kMax, -10000},
      // A share beyond 64 bits stops at the end of the range.
      {kMax, 1, kMax},               {kMin, 1, kMin},
  };
  for (const auto& c : shares) {
    SCOPED_TRACE(std::to_string(c.payment) + " of " + std::to_string(c.bill));
    EXPECT_EQ(paymentShare(c.payment, c.bill), c.share);
  }
  EXPECT_EQ(shareOfAmount(3333, 3'000'000), 999'900);  // a third of 3.00 adds 0.9999
  EXPECT_EQ(shareOfAmount(3333, -3'000'000), -999'900);
  EXPECT_EQ(shareOfAmount(10000, kMax), kMax);         // share × amount is beyond 64 bits
  EXPECT_EQ(shareOfAmount(-10000, kMax), -kMax);
  EXPECT_EQ(timesPrice(3, 2'500'000), 7'500'000);
  EXPECT_EQ(timesPrice(-1, 2'500'000), -2'500'000);
}

TEST(ReportScanRules, PaymentShareOfEachTaxRate) {
  auto b = bill("b", at(5, 9),
                {line("Kava", 2'000'000, 2200), line("Sok", 1'000'000, 950),
                 withConsumption(line("Pivo", 3'000'000, 2200), 500, 120'000)},
                {});
  // The builder totals the three lines to 6'000'000, so the share is 5000.
  const auto cash = payment(kCash, "Gotovina", 3'000'000);  // half of 6.00
  DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap acc;
  acc = calculatePaymentTypeTurnoverMap(b, cash, std::move(acc));
  // The same payment type again on the bill adds its share again.
  acc = calculatePaymentTypeTurnoverMap(b, cash, std::move(acc));
  // Kava and Pivo have the same VAT rate, but Pivo's consumption tax gives it a key of its own.
  ASSERT_EQ(acc.PaymentTypeCashRegister.size(), 3u);
  const auto& plain = acc.PaymentTypeCashRegister.at("2200|-1");
  // Half of 2'000'000, added twice.
  EXPECT_EQ(plain.TotalPrice, 2'000'000);
  // Halving comes before doubling because each call truncates on its own: a net of 1'639'344 adds
  // 819'672 per call.
  EXPECT_EQ(plain.Net, 2 * (b.Products[0].TotalPriceWithoutVat / 2));
  EXPECT_EQ(plain.PaymentType, "Gotovina");
  EXPECT_EQ(plain.PaymentTypeId, cash.PaymentTypeID);
  EXPECT_EQ(plain.TaxRate, "22.00%");
  EXPECT_EQ(plain.ConsumptionRate, "/");
  EXPECT_EQ(plain.ConsumptionRatePercentage, -1);
  EXPECT_TRUE(plain.ConsumptionGroupId.IsZero());
  const auto& beer = acc.PaymentTypeCashRegister.at("2200|500");
  EXPECT_EQ(beer.Consumption, 120'000);
  EXPECT_EQ(beer.ConsumptionRate, "5.00%");
  EXPECT_EQ(beer.ConsumptionGroupId, b.Products[2].ConsumptionTaxGroup->Id);
  EXPECT_EQ(acc.Sum, 0);  // the caller's

  // A bill of 0 makes the rows with nothing in them.
  auto zero = bill("z", at(5, 9), {line("Voda", 0)}, {});
  DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap empty;
  empty = calculatePaymentTypeTurnoverMap(zero, payment(kCash, "Gotovina", 1'000'000), std::move(empty));
  ASSERT_EQ(empty.PaymentTypeCashRegister.size(), 1u);
  EXPECT_EQ(empty.PaymentTypeCashRegister.begin()->second.TotalPrice, 0);
}

TEST(ReportScanRules, MinMaxAndBillNumbers) {
  const std::int64_t numbers[] = {7, 3, 12};
  EXPECT_EQ(MinMax(numbers), (std::pair<std::int64_t, std::int64_t>{3, 12}));
  const std::int64_t one[] = {-4};
  EXPECT_EQ(MinMax(one), (std::pair<std::int64_t, std::int64_t>{-4, -4}));
  auto b = bill("b", at(5, 9), {}, {});
  // Replaces the builder's lower-case "bl1", so that a change of letter case would show.
  b.BillBusinessUnitId = "pp1";
  b.BillCashRegisterId = "Bl1";
  b.BillIdentifier = 42;
  EXPECT_EQ(billNumberText(b), "pp1-Bl1-42");  // letter case as stored
}

}  // namespace
}  // namespace BoltDB::report_scan_test
