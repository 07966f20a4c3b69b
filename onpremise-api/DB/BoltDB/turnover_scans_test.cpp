/*
 * Checks the turnover scans against bills issued through the report fixture. Each test issues a
 * small set of bills, runs the scans over a day and compares the rows as sorted lines of text, so
 * the order in which a scan gives its rows is not tested. The bills are chosen for the edge cases:
 * payments outside the fiscal sequence, bills with no payments or a total of 0, shares that do not
 * divide evenly, and products that change name or code. The same bills are then scanned again with
 * filters for employee, cash register or category.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::turnover_scans_test {
namespace {

using namespace report_testing;
using DataStructures::CashRegisterTurnover;
using DataStructures::PaymentTypesGroupTurnover;

// One text per row, sorted: "<vat label> <consumption label> total net tax consumption".
std::vector<std::string> rowsOf(const platform::List<CashRegisterTurnover>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    out.push_back(r.TaxRate + " " + std::to_string(r.TaxRateProcent) + " " + r.ConsumptionRate + " " +
                  std::to_string(r.ConsumptionRateProcent) + " " + std::to_string(r.TotalPrice) + " " +
                  std::to_string(r.Net) + " " + std::to_string(r.Tax) + " " + std::to_string(r.Consumption));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// One text per payment type ("<group>: <payment type> sum=<Sum>") and per tax-rate row of it
// ("<group>: <payment type> <vat label>/<consumption label> total=<TotalPrice>"), sorted.
std::vector<std::string> rowsOf(const platform::List<PaymentTypesGroupTurnover>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    // A group without payment types would otherwise leave no text, and its presence could not be
    // checked.
    if (g.PaymentTypes.empty()) out.push_back(g.GroupName + ": none");
    for (const auto& t : g.PaymentTypes) {
      // A turnover carries no name of its own, so it is taken from its first tax-rate row; "?"
      // marks one with no rows at all.
      const std::string name = t.PaymentTypes.empty() ? "?" : t.PaymentTypes[0].PaymentType;
      out.push_back(g.GroupName + ": " + name + " sum=" + std::to_string(t.Sum));
      for (const auto& o : t.PaymentTypes) {
        out.push_back(g.GroupName + ": " + o.PaymentType + " " + o.TaxRate + "/" + o.ConsumptionRate +
                      " total=" + std::to_string(o.TotalPrice));
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

using Rows = std::vector<std::string>;

TEST_F(ReportScansTest, CashRegisterTurnoverCountsByFirstPaymentAndFilters) {
  // Moves a bill to the other employee and to register "bl2", so that one bill serves both the
  // employee and the register filter.
  auto bor = [&](DataStructures::IssuedBill b) {
    b.Employee = bor_;
    b.BillCashRegisterId = "bl2";
    return b;
  };
  Issue({
      bill("certified", at(5, 9), {line("Kava", 2'000'000)}, {payment(kCash, "Gotovina", 2'000'000)}),
      bill("no payments", at(5, 10), {line("Sok", 1'000'000, 950)}, {}),
      // Only the first payment decides, whatever the later ones are.
      bill("first not certified", at(5, 11), {line("Kava", 5'000'000)},
           {payment(kVoucher, "Bon", 1'000'000, false), payment(kCard, "Kartica", 4'000'000)}),
      bill("later not certified", at(5, 12), {line("Kava", 1'000'000)},
           {payment(kCash, "Gotovina", 500'000), payment(kVoucher, "Bon", 500'000, false)}),
      // A consumption-tax group of 0 % is still one, and sets the flag.
      bor(bill("consumption 0", at(5, 13), {withConsumption(line("Pivo", 3'000'000), 0, 0, "")},
               {payment(kCard, "Kartica", 3'000'000)})),
      bill("negative rate", at(5, 14), {line("Popust", 1'000'000, -100)}, {payment(kCash, "Gotovina", 1'000'000)}),
  });
  // Net is the total divided by 1.22: 3'000'000 gives 2'459'016, and the tax is the remaining
  // 540'984. The 5'000'000 of "first not certified" must not be in this row. The -1 with the label
  // "/" stands where a line has no consumption-tax group.
  const std::string kava = "22.00% 2200 / -1 3000000 2459016 540984 0";  // 2.00 + 1.00
  // 1'000'000 / 1.095 gives 913'242, which leaves 86'758 as tax.
  const std::string sok = "9.50% 950 / -1 1000000 913242 86758 0";
  // The same VAT rate and total as the row above for Kava, but the consumption group of 0 % keeps
  // it a row of its own.
  const std::string pivo = "22.00% 2200 0.00% 0 3000000 2459016 540984 0";
  // With a negative rate the label is "/", the net equals the total and the tax is 0.
  const std::string popust = "/ -100 / -1 1000000 1000000 0 0";
  struct Case {
    std::string name;
    platform::ObjectId employee;
    std::string cashRegister;
    platform::Time start, end;
    Rows want;
    bool consumption;
  };
  // The wanted rows stand in byte order, as rowsOf sorts them: "/" comes before the digits, so
  // popust is first and kava precedes pivo. The consumption flag follows the filter: the only line
  // with such a group is on "bl2", so the scan of "bl1" answers false.
  const Case cases[] = {
      {"every bill", {}, "", dayStart_, dayEnd_, {popust, kava, pivo, sok}, true},
      {"one cash register", {}, "bl1", dayStart_, dayEnd_, {popust, kava, sok}, false},
      {"one employee", bor_.Id, "", dayStart_, dayEnd_, {pivo}, true},
      {"an employee on another register", bor_.Id, "bl1", dayStart_, dayEnd_, {}, false},
      {"an empty period", {}, "", at(6, 0), at(6, 23), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = db_->GetCashRegisterTurnover(ctx_, c.employee, c.start, c.end, c.cashRegister);
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(rowsOf(got->Rows), c.want);
    EXPECT_EQ(got->HasConsumptionTax, c.consumption);
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ReportScansTest, PaymentTypesShareEachBillPerTaxRate) {
  auto on = [](DataStructures::IssuedBill b, const DataStructures::Employee& e, std::string cashRegister) {
    b.Employee = e;
    b.BillCashRegisterId = std::move(cashRegister);
    return b;
  };
  Issue({
      // Thirds of 3.00: 0.9999 and 1.9998 of the lines' totals, not 1.00 and 2.00.
      on(bill("thirds", at(5, 9), {line("Kava", 2'000'000), line("Sok", 1'000'000, 950)},
              {payment(kCash, "Gotovina", 1'000'000), payment(kCard, "Kartica", 2'000'000)}),
         ana_, "bl1"),
      // No payments: the group is still made.
      on(bill("unpaid", at(5, 10), {line("Kava", 2'000'000)}, {}), ana_, "bl3"),
      // One payment type twice adds its share twice; the together scan keeps the first name it saw.
      on(bill("twice", at(5, 11), {line("Kava", 3'000'000)},
              {payment(kCash, "Cash", 1'000'000), payment(kCash, "Cash", 2'000'000)}),
         bor_, "bl2"),
      // A bill of 0: rows of 0, the payment still in the sum.
      on(bill("zero", at(5, 12), {line("Voda", 0)}, {payment(kCard, "Kartica", 500'000)}), bor_, "bl2"),
  });
  // Worked shares: 1'000'000 of 3'000'000 counts as 0.3333, so the lines of 2'000'000 and
  // 1'000'000 give 666'600 and 333'300; the card's 0.6666 gives 1'333'200 and 666'600. The bill
  // paid twice in cash gets 0.3333 + 0.6666 of 3'000'000, which is 2'999'700. The sums are whole
  // payments and lose nothing.
  const Rows perRegister = {
      "bl1: Gotovina 22.00%// total=666600",   "bl1: Gotovina 9.50%// total=333300", "bl1: Gotovina sum=1000000",
      "bl1: Kartica 22.00%// total=1333200",   "bl1: Kartica 9.50%// total=666600", "bl1: Kartica sum=2000000",
      "bl2: Cash 22.00%// total=2999700",      "bl2: Cash sum=3000000",             "bl2: Kartica 22.00%// total=0",
      "bl2: Kartica sum=500000",               "bl3: none",
  };
  // An empty employee id and an empty register mean no filter.
  auto got = db_->GetPaymentTypesTurnover(ctx_, {}, dayStart_, dayEnd_, "");
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(rowsOf(*got), perRegister);

  // There is no "none" row here: the unpaid bill falls into the group of ana_, which has payments
  // from another bill.
  const Rows perEmployee = {
      "Ana: Gotovina 22.00%// total=666600", "Ana: Gotovina 9.50%// total=333300", "Ana: Gotovina sum=1000000",
      "Ana: Kartica 22.00%// total=1333200", "Ana: Kartica 9.50%// total=666600", "Ana: Kartica sum=2000000",
      "Bor: Cash 22.00%// total=2999700",    "Bor: Cash sum=3000000",             "Bor: Kartica 22.00%// total=0",
      "Bor: Kartica sum=500000",
  };
  got = db_->GetPaymentTypesEmployeeTurnover(ctx_, {}, dayStart_, dayEnd_, "");
  ASSERT_TRUE(got);
  EXPECT_EQ(rowsOf(*got), perEmployee);

  // Both cash bills meet in one group: 666'600 + 2'999'700 = 3'666'300 at 22 %, and 1'000'000 +
  // 3'000'000 = 4'000'000 as the sum. It is called "Gotovina" because that bill is scanned before
  // the one that says "Cash". The zero bill adds nothing to the card's rows but 500'000 to its
  // sum.
  const Rows together = {
      "Gotovina: Gotovina 22.00%// total=3666300", "Gotovina: Gotovina 9.50%// total=333300",
      "Gotovina: Gotovina sum=4000000",            "Kartica: Kartica 22.00%// total=1333200",
      "Kartica: Kartica 9.50%// total=666600",     "Kartica: Kartica sum=2500000",
  };
  got = db_->GetPaymentTypesTogether(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(got);
  EXPECT_EQ(rowsOf(*got), together);
  for (const auto& group : *got) EXPECT_EQ(group.PaymentTypes.size(), 1u) << group.GroupName;

  struct Filtered {
    std::string name;
    Rows got, want;
  };
  // The wanted rows are partly taken from the tables above by position: the first six of
  // perRegister are those of "bl1", and the first six of perEmployee are those of ana_. Adding or
  // moving rows there changes what is expected here. With only the bills of bor_ left, the cash
  // group is named "Cash", since "Gotovina" is no longer seen first.
  const Filtered filtered[] = {
      {"per register, one register", rowsOf(*db_->GetPaymentTypesTurnover(ctx_, {}, dayStart_, dayEnd_, "bl3")),
       {"bl3: none"}},
      {"per register, one employee", rowsOf(*db_->GetPaymentTypesTurnover(ctx_, ana_.Id, dayStart_, dayEnd_, "")),
       {perRegister[0], perRegister[1], perRegister[2], perRegister[3], perRegister[4], perRegister[5], "bl3: none"}},
      {"per employee, one register",
       rowsOf(*db_->GetPaymentTypesEmployeeTurnover(ctx_, {}, dayStart_, dayEnd_, "bl2")),
       Rows(perEmployee.begin() + 6, perEmployee.end())},
      {"together, one employee", rowsOf(*db_->GetPaymentTypesTogether(ctx_, bor_.Id, dayStart_, dayEnd_)),
       {"Cash: Cash 22.00%// total=2999700", "Cash: Cash sum=3000000", "Kartica: Kartica 22.00%// total=0",
        "Kartica: Kartica sum=500000"}},
  };
  for (const auto& f : filtered) EXPECT_EQ(f.got, f.want) << f.name;
}

TEST_F(ReportScansTest, CategoriesTurnoverRowsPerProductAndName) {
  constexpr std::string_view drinks = "65f0000000000000000000f1", food = "65f0000000000000000000f2";
  auto coded = [](DataStructures::IssuedProduct l, std::string code) {
    l.ProductCode = std::move(code);
    return l;
  };
  // Three products that look alike: kava is the base, other has the same name under another id,
  // and renamed has another name under the id of kava. Each must get a row of its own.
  auto kava = inCategory(line("Kava", 2'000'000), drinks, "Pijače");
  auto other = inCategory(line("Kava", 2'000'000, 2200, "65f000000000000000000002"), drinks, "Pijače");
  auto renamed = inCategory(line("Kava velika", 3'000'000), drinks, "Pijače");
  auto toast = inCategory(line("Toast", 4'000'000), food, "Hrana");
  // Differs from the 100 the other lines carry, so a quantity that was counted rather than added
  // up would show.
  toast.Quantity = 150;
  Issue({
      bill("1", at(5, 9), {coded(kava, "K1"), toast}, {payment(kCash, "Gotovina", 6'000'000)}),
      // The last non-empty code wins; an empty one keeps it.
      bill("2", at(5, 10), {coded(kava, "K2"), coded(kava, ""), renamed, other}, {}),
  });
  // A third bill, by the other employee and with no product code, so it adds to the quantity
  // without changing the code.
  auto bor = bill("3", at(5, 11), {kava}, {});
  bor.Employee = bor_;
  Issue({bor});

  // One text per product row. A category without products would give no text, so this form cannot
  // tell it from a missing one.
  auto flat = [](const platform::List<DataStructures::CategoriesTurnover>& categories) {
    std::vector<std::string> out;
    for (const auto& c : categories) {
      for (const auto& p : c.Products) {
        out.push_back(c.Category + ": " + p.Product + " [" + p.ProductCode + "] " + std::to_string(p.Quantity) + " " +
                      std::to_string(p.TotalPrice));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::string toastRow = "Hrana: Toast [] 150 4000000";
  struct Case {
    std::string name;
    platform::ObjectId employee;
    platform::List<platform::ObjectId> allowed;
    bool all;
    Rows want;
  };
  // Kava comes to 400 and 8'000'000 from four lines: one on the first bill, two on the second, one
  // on the third. Scanned alone, the bill of bor_ shows an empty code, because K2 came from a bill
  // that is now filtered out. The empty allowed list has two outcomes: everything when the flag is
  // true, nothing when it is false.
  const Case cases[] = {
      {"every category, every employee",
       {},
       {},
       true,
       {toastRow, "Pijače: Kava [K2] 400 8000000", "Pijače: Kava [] 100 2000000", "Pijače: Kava velika [] 100 3000000"}},
      {"one employee", bor_.Id, {}, true, {"Pijače: Kava [] 100 2000000"}},
      {"allowed categories only", {}, {test_support::Id(food)}, false, {toastRow}},
      {"none allowed", {}, {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = db_->GetCategoriesTurnover(ctx_, c.employee, c.allowed, c.all, dayStart_, dayEnd_);
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(flat(*got), c.want);
  }
}

}  // namespace
}  // namespace BoltDB::turnover_scans_test
