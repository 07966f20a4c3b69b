#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::end_of_day_scan_test {
namespace {

using namespace report_testing;
using DataStructures::EndOfDayTurnover;
using DataStructures::IssuedBill;
using Rows = std::vector<std::string>;

constexpr std::string_view kDrinks = "65f0000000000000000000f1", kFood = "65f0000000000000000000f2";
constexpr std::string_view kNote = "65f0000000000000000000d4", kOtherNote = "65f0000000000000000000d5";
const std::string kTaxCertified = "Davčno potrjeni";

template <class T, class Text>
Rows sortedTexts(const platform::List<T>& rows, Text text) {
  Rows out;
  for (const auto& r : rows) out.push_back(text(r));
  std::sort(out.begin(), out.end());
  return out;
}

// The bill sections as sorted texts, one list per section.
struct sections {
  Rows Payments, Counts, TaxRates, Categories, Employees, OpenTables;

  static sections Of(const EndOfDayTurnover& t) {
    sections s;
    s.Payments = sortedTexts(t.PaymentTypes, [](const auto& p) { return p.PaymentType + " " + std::to_string(p.TotalPrice); });
    s.Counts = sortedTexts(t.ReceiptReversalCounts, [](const auto& c) {
      return c.PaymentType + " " + std::to_string(c.ReceiptCount) + "/" + std::to_string(c.ReversalCount);
    });
    s.TaxRates = sortedTexts(t.VatGroupsTurnover, [](const auto& r) {
      return r.TaxRate + "/" + r.ConsumptionRate + " " + std::to_string(r.ConsumptionRatePercentage) + " " +
             std::to_string(r.TotalPrice) + " tax " + std::to_string(r.Tax) + " consumption " +
             std::to_string(r.Consumption);
    });
    s.Categories = sortedTexts(t.CategoriesTurnover, [](const auto& c) {
      return c.Product + " " + std::to_string(c.TotalPrice) + " [" + c.ProductCode + "] " + std::to_string(c.Quantity);
    });
    s.Employees = sortedTexts(t.PaymentTypeEmployeeGroups, [](const auto& g) {
      Rows body = sortedTexts(g.Body, [](const auto& r) { return r.TaxRate + " " + std::to_string(r.TotalPrice); });
      std::string text = g.Text + ":";
      for (const auto& b : body) text += " " + b;
      return text;
    });
    s.OpenTables = sortedTexts(t.OpenTablesTurnover, [](const auto& o) {
      return o.TableName + " " + std::to_string(o.NumOfBills) + " " + std::to_string(o.TotalPrice);
    });
    return s;
  }
};

class EndOfDayTest : public ReportScansTest {
 protected:
  void IssueDay() {
    auto by = [](IssuedBill b, const DataStructures::Employee& e, std::int64_t number, std::string cashRegister = "bl1") {
      b.Employee = e;
      b.BillIdentifier = number;
      b.BillCashRegisterId = std::move(cashRegister);
      return b;
    };
    auto kava = inCategory(line("Kava", 2'000'000), kDrinks, "Pijače");
    auto pivo = inCategory(withConsumption(line("Pivo", 3'000'000), 500, 100'000), kDrinks, "Pijače");
    auto sok = inCategory(line("Sok", 1'000'000, 950), kFood, "Hrana");
    // A consumption-tax group without a name still keys and sums, but does not set the flag.
    auto toast = inCategory(withConsumption(line("Toast", 4'000'000), 0, 50'000, ""), kFood, "Hrana");
    auto reversal = bill("reversal", at(5, 11), {line("Kava", -2'000'000)}, {payment(kCash, "Gotovina", -2'000'000)});
    reversal.ReversalBill = true;
    Issue({
        by(bill("cash and card", at(5, 9), {kava, pivo},
                {payment(kCash, "Gotovina", 2'000'000), payment(kCard, "Kartica", 3'000'000)}),
           ana_, 7),
        by(bill("cash twice", at(5, 10), {sok},
                {payment(kCash, "Gotovina", 500'000), payment(kCash, "Gotovina", 500'000)}),
           ana_, 3),
        by(reversal, bor_, 12),
        by(bill("delivery note", at(5, 12), {toast}, {payment(kNote, "Dobavnica", 4'000'000, false, 2)}), ana_, 20),
        // Another payment type of the same kind: the same range, named after the first one met.
        by(bill("other delivery note", at(5, 13), {line("Kava", 1'000'000)},
                {payment(kOtherNote, "Dobavnica B", 1'000'000, false, 2)}),
           bor_, 21),
        by(bill("other register", at(5, 14), {line("Kava", 1'000'000)}, {payment(kCash, "Gotovina", 1'000'000)}), ana_,
           5, "bl2"),
        by(bill("unpaid", at(5, 15), {line("Kava", 1'000'000)}, {}), cene_, 30),
    });
  }

  void OpenTablesAndBills() {
    DataStructures::OpenTable visible, hidden;
    visible.TableId = test_support::Id("65f0000000000000000000b1");
    visible.TableName = "Miza 1";
    hidden.TableId = test_support::Id("65f0000000000000000000b2");
    hidden.TableName = "Skrita";
    hidden.Hidden = true;
    ASSERT_TRUE(db_->CreateTable(ctx_, visible));
    ASSERT_TRUE(db_->CreateTable(ctx_, hidden));
    for (auto [uuid, table, total] : {std::tuple{"t1", visible.TableId, 2'500'000}, {"t2", hidden.TableId, 1'000'000},
                                      {"loose1", platform::ObjectId(), 1'500'000},
                                      {"loose2", platform::ObjectId(), 2'500'000}}) {
      DataStructures::OrderBill open;
      open.UUId = uuid;
      open.TableId = table;
      open.TotalPrice = total;
      ASSERT_TRUE(db_->CreateBill(ctx_, open));
    }
  }

  ::DB::EndOfDayScan Scan(platform::ObjectId employee = {}, std::string cashRegister = "") {
    return db_->GetEndOfDayTurnover(ctx_, employee, dayStart_, dayEnd_, cashRegister, kTaxCertified);
  }
};

TEST_F(EndOfDayTest, SectionsOfADay) {
  IssueDay();
  OpenTablesAndBills();
  auto scan = Scan();
  ASSERT_TRUE(scan.Complete()) << scan.Failure->Message();
  EXPECT_TRUE(scan.HasConsumptionTax);
  const auto got = sections::Of(scan.Turnover);
  EXPECT_EQ(got.Payments, (Rows{"Dobavnica 4000000", "Dobavnica B 1000000", "Gotovina 2000000", "Kartica 3000000"}));
  // A bill counts once per payment type on it: the bill paid twice in cash once, the reversal as one.
  EXPECT_EQ(got.Counts, (Rows{"Dobavnica 1/0", "Dobavnica B 1/0", "Gotovina 3/1", "Kartica 1/0"}));
  EXPECT_EQ(got.TaxRates, (Rows{"22.00%// -1 3000000 tax 540984 consumption 0",
                                "22.00%/0.00% 0 4000000 tax 721312 consumption 50000",
                                "22.00%/5.00% 500 3000000 tax 540984 consumption 100000",
                                "9.50%// -1 1000000 tax 86758 consumption 0"}));
  // Every line counts in its category, the reversal's in the category without id.
  EXPECT_EQ(got.Categories, (Rows{" 1000000 [] 0", "Hrana 5000000 [] 0", "Pijače 5000000 [] 0"}));
  // Cene's bills carry no payments: an entry without rows.
  EXPECT_EQ(got.Employees, (Rows{"Ana: Dobavnica 4000000 Gotovina 4000000 Kartica 3000000",
                                 "Bor: Dobavnica B 1000000 Gotovina -2000000", "Cene:"}));
  for (const auto& group : scan.Turnover.PaymentTypeEmployeeGroups) EXPECT_FALSE(group.Body.IsNull());
  // Hidden tables are left out; one "/" row for the bills without a table.
  EXPECT_EQ(got.OpenTables, (Rows{"/ 2 4000000", "Miza 1 1 2500000"}));
  // Ranges in the order their numbering was first met; the least number right-aligned in nine.
  EXPECT_EQ(scan.Turnover.NumberingTurnover,
            (platform::List<std::string>{"bl1", kTaxCertified, "        3 - 12", "bl1", "Dobavnica", "       20 - 21",
                                         "bl2", kTaxCertified, "        5 - 5"}));
  EXPECT_TRUE(scan.Turnover.Author.empty());
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(EndOfDayTest, FiltersAndTheFlag) {
  IssueDay();
  struct Case {
    std::string name;
    platform::ObjectId employee;
    std::string cashRegister;
    platform::Time start, end;
    Rows payments;
    platform::List<std::string> numbering;
    bool consumption;
  };
  const Case cases[] = {
      {"one employee", bor_.Id, "", dayStart_, dayEnd_, {"Dobavnica B 1000000", "Gotovina -2000000"},
       {"bl1", kTaxCertified, "       12 - 12", "bl1", "Dobavnica B", "       21 - 21"}, false},
      {"one cash register", {}, "bl2", dayStart_, dayEnd_, {"Gotovina 1000000"},
       {"bl2", kTaxCertified, "        5 - 5"}, false},
      // Only the bill whose consumption-tax group has no name.
      {"a nameless consumption tax", {}, "", at(5, 12), at(5, 12), {"Dobavnica 4000000"},
       {"bl1", "Dobavnica", "       20 - 20"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scan = db_->GetEndOfDayTurnover(ctx_, c.employee, c.start, c.end, c.cashRegister, kTaxCertified);
    ASSERT_TRUE(scan.Complete());
    EXPECT_EQ(sections::Of(scan.Turnover).Payments, c.payments);
    EXPECT_EQ(scan.Turnover.NumberingTurnover, c.numbering);
    EXPECT_EQ(scan.HasConsumptionTax, c.consumption);
  }
}

TEST_F(EndOfDayTest, AnEmptyPeriodHasEmptySectionsAndStillTheOpenTables) {
  OpenTablesAndBills();
  auto scan = Scan();
  ASSERT_TRUE(scan.Complete());
  const auto& t = scan.Turnover;
  for (bool isNull : {t.PaymentTypes.IsNull(), t.ReceiptReversalCounts.IsNull(), t.VatGroupsTurnover.IsNull(),
                      t.CategoriesTurnover.IsNull(), t.PaymentTypeEmployeeGroups.IsNull(), t.NumberingTurnover.IsNull()}) {
    EXPECT_FALSE(isNull);
  }
  EXPECT_TRUE(t.PaymentTypes.empty() && t.ReceiptReversalCounts.empty() && t.VatGroupsTurnover.empty() &&
              t.CategoriesTurnover.empty() && t.PaymentTypeEmployeeGroups.empty() && t.NumberingTurnover.empty());
  EXPECT_EQ(sections::Of(t).OpenTables, (Rows{"/ 2 4000000", "Miza 1 1 2500000"}));
  EXPECT_FALSE(scan.HasConsumptionTax);
}

TEST_F(EndOfDayTest, NoBillsWithoutATableNoSlashRow) {
  DataStructures::OpenTable table;
  table.TableId = test_support::Id("65f0000000000000000000b1");
  table.TableName = "Miza 1";
  ASSERT_TRUE(db_->CreateTable(ctx_, table));
  auto scan = Scan();
  ASSERT_TRUE(scan.Complete());
  EXPECT_EQ(sections::Of(scan.Turnover).OpenTables, (Rows{"Miza 1 0 0"}));
}

// Each later read that fails keeps what came before it, and only that read reports.
TEST_F(EndOfDayTest, AFailedOpenBillReadKeepsTheSectionsBeforeIt) {
  IssueDay();
  OpenTablesAndBills();
  const auto complete = Scan();
  ASSERT_TRUE(complete.Complete());

  PutRaw({kOpenTabs}, "loose2", "{\"total_price\":\"x\"}");
  reports_.Clear();
  auto noLoose = Scan();
  ASSERT_FALSE(noLoose.Complete());
  EXPECT_EQ(reports_.Count(), 1u);
  EXPECT_TRUE(noLoose.HasConsumptionTax);
  EXPECT_EQ(sections::Of(noLoose.Turnover).Payments, sections::Of(complete.Turnover).Payments);
  EXPECT_EQ(sections::Of(noLoose.Turnover).OpenTables, (Rows{"Miza 1 1 2500000"}));
  EXPECT_TRUE(noLoose.Turnover.NumberingTurnover.empty());

  PutRaw({kOpenTables}, test_support::Id("65f0000000000000000000b1").Hex(), "{\"table_name\":7}");
  reports_.Clear();
  auto noTables = Scan();
  ASSERT_FALSE(noTables.Complete());
  EXPECT_EQ(reports_.Count(), 1u);
  EXPECT_EQ(sections::Of(noTables.Turnover).Employees, sections::Of(complete.Turnover).Employees);
  EXPECT_TRUE(noTables.Turnover.OpenTablesTurnover.empty());
  EXPECT_TRUE(noTables.Turnover.NumberingTurnover.empty());
}

// Ranges keep two numbers once they pass the fold, and still give the least and the greatest.
TEST_F(EndOfDayTest, LongRangesGiveTheirLeastAndGreatest) {
  std::vector<IssuedBill> bills;
  for (int i = 0; i < 300; ++i) {
    auto b = bill(numbered("b", i), at(5, 8).Add(std::chrono::seconds(i)), {line("Kava", 1'000'000)},
                  {payment(kCash, "Gotovina", 1'000'000)});
    b.BillIdentifier = 1000 + (i * 37) % 300;  // every number of 1000..1299 once, out of order
    bills.push_back(b);
  }
  Issue(bills);
  auto scan = Scan();
  ASSERT_TRUE(scan.Complete());
  EXPECT_EQ(scan.Turnover.NumberingTurnover, (platform::List<std::string>{"bl1", kTaxCertified, "     1000 - 1299"}));
}

}  // namespace
}  // namespace BoltDB::end_of_day_scan_test
