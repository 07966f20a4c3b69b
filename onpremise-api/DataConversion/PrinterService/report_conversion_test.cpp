// The report converters: cell texts and their order, as tables of cases.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/PrinterService/bill_lists.h"
#include "onpremise-api/DataConversion/PrinterService/stock_and_staff.h"
#include "onpremise-api/DataConversion/PrinterService/turnovers.h"
#include "testing/support/values.h"

namespace PrinterService {
namespace {

using test_support::At;
using Cells = std::vector<std::string>;
// One whole unit of money, which is kept in millionths: 2 * kUnit prints as "2.00" and 250000 as
// "0.25".
constexpr std::int64_t kUnit = 1000000;

// Copies a repeated field into a vector, so that one comparison checks the number of cells, their
// texts and their order.
template <class Repeated>
Cells cellsOf(const Repeated& repeated) {
  return Cells(repeated.begin(), repeated.end());
}

const DataStructures::TimePeriod kPeriod{"01.03.2026", "05.03.2026"};

// Runs the same rates through the cash register report and the VAT section of the end-of-day
// report, so a change to the cells of one without the other fails here. The flag decides between
// four cells and six, the extra two being the consumption rate and the consumption amount.
TEST(TurnoverConversion, RateRowsHaveFourOrSixCells) {
  // The row carries 5 units of consumption although its rate is "/". The second case expects
  // "0.00" for it, so the amount must be held back when no rate applies.
  DataStructures::CashRegisterTurnover noConsumption{.Net = 8200000, .Tax = 1800000, .TotalPrice = 10 * kUnit,
                                                     .TaxRate = "22.00%", .TaxRateProcent = 2200,
                                                     .ConsumptionRate = "/", .ConsumptionRateProcent = -1,
                                                     .Consumption = 5 * kUnit};
  // Just the rate text differs from the first row; ConsumptionRateProcent stays -1, so the
  // expected "5.00" has to follow from the text and not from that number.
  auto withConsumption = noConsumption;
  withConsumption.ConsumptionRate = "5.00%";
  struct Case {
    DataStructures::CashRegisterTurnover row;
    bool flag;
    Cells want;
  };
  const Case cases[] = {
      {noConsumption, false, {"22.00%", "8.20", "1.80", "10.00"}},
      {noConsumption, true, {"22.00%", "/", "8.20", "1.80", "0.00", "10.00"}},
      {withConsumption, true, {"22.00%", "5.00%", "8.20", "1.80", "5.00", "10.00"}},
  };
  for (const auto& c : cases) {
    auto m = ConvertCashRegisterTurnover({c.row}, "Ana", true, kPeriod, c.flag);
    EXPECT_EQ(cellsOf(m.body()), c.want);
    EXPECT_EQ(m.author(), "Ana");
    EXPECT_TRUE(m.print_only_cash_register());
    EXPECT_EQ(m.has_consumption_tax(), c.flag);
    EXPECT_EQ(m.time_period().start_time(), "01.03.2026");
    EXPECT_EQ(m.time_period().end_time(), "05.03.2026");
    // The end-of-day VAT rows are the same cells.
    DataStructures::EndOfDayTurnover eod;
    DataStructures::PaymentTypesSeparate vat;
    vat.TaxRate = c.row.TaxRate;
    vat.ConsumptionRate = c.row.ConsumptionRate;
    vat.Net = c.row.Net;
    vat.Tax = c.row.Tax;
    vat.Consumption = c.row.Consumption;
    vat.TotalPrice = c.row.TotalPrice;
    eod.VatGroupsTurnover = {vat};
    EXPECT_EQ(cellsOf(ConvertEndOfDayTurnover(eod, "Ana", 3, kPeriod, c.flag).end_of_day_turnover().vat_groups_turnover()),
              c.want);
  }
}

// Sorting covers both levels, the categories and the products within each. Slovenian puts Č
// between C and D, so Cvetje, Čaji, Dodatki is expected; comparing bytes would send Č, which takes
// two bytes in UTF-8, behind D.
TEST(TurnoverConversion, CategoriesInSlovenianOrderWithPiecesAsDecimals) {
  platform::List<DataStructures::CategoriesTurnover> categories;
  categories.push_back({"Dodatki", {}});
  // The third value counts hundredths of a piece and the fourth is the money: 250 and 4500000
  // become "2.5" and "4.50". Zeliščni stands first here and has to come out last.
  categories.push_back({"Čaji", {{"Zeliščni", "", 250, 4500000}, {"Črni", "", 100, -1500000}, {"Cvetni", "", 5, 0}}});
  categories.push_back({"Cvetje", {{"Roža", "", -50, 0}}});
  auto m = ConvertCategoriesTurnover(categories, "Ana", kPeriod);
  ASSERT_EQ(m.categories_size(), 3);
  EXPECT_EQ(m.categories(0).text(), "Cvetje");
  EXPECT_EQ(m.categories(1).text(), "Čaji");
  EXPECT_EQ(m.categories(2).text(), "Dodatki");
  EXPECT_EQ(cellsOf(m.categories(0).body()), (Cells{"Roža", "-0.5", "0.00"}));
  EXPECT_EQ(cellsOf(m.categories(1).body()),
            (Cells{"Cvetni", "0.05", "0.00", "Črni", "1", "-1.50", "Zeliščni", "2.5", "4.50"}));
  // A category with no products keeps its heading with an empty body.
  EXPECT_TRUE(m.categories(2).body().empty());
}

TEST(TurnoverConversion, EndOfDayKeepsItsSectionsAndTakesTheCopyNumberGiven) {
  DataStructures::EndOfDayTurnover eod;
  eod.PaymentTypes = {{"Gotovina", 12 * kUnit}};
  eod.CategoriesTurnover = {{"Pijače", "", 300, 7 * kUnit}};
  DataStructures::PaymentTypesSeparate byEmployee;
  // For the employee groups the TaxRate field holds the name of the payment type, which becomes
  // the first cell.
  byEmployee.TaxRate = "Kartica";
  byEmployee.TotalPrice = 2 * kUnit;
  eod.PaymentTypeEmployeeGroups = {{"Ana", {byEmployee}}};
  DataStructures::OpenTable table;
  table.TableName = "Miza 3";
  table.NumOfBills = 3;
  eod.OpenTablesTurnover = {table};
  eod.NumberingTurnover = {"bl1", "Davčno potrjeni", "1 - 7"};
  eod.ReceiptReversalCounts = {{"Gotovina", 5, 1}};
  eod.PrintOnlyCashRegister = true;
  // The data says 9 and the argument below says 2; the message must show the argument.
  eod.CopyNumber = 9;
  auto m = ConvertEndOfDayTurnover(eod, "Ana", 2, kPeriod, false);
  const auto& o = m.end_of_day_turnover();
  EXPECT_EQ(cellsOf(o.payment_types()), (Cells{"Gotovina", "12.00"}));
  EXPECT_EQ(cellsOf(o.categories_turnover()), (Cells{"Pijače", "7.00"}));
  ASSERT_EQ(o.payment_type_employee_groups_size(), 1);
  EXPECT_EQ(o.payment_type_employee_groups(0).text(), "Ana");
  EXPECT_EQ(cellsOf(o.payment_type_employee_groups(0).body()), (Cells{"Kartica", "2.00"}));
  EXPECT_EQ(cellsOf(o.open_tables_turnover()), (Cells{"Miza 3", "3", "0.00"}));
  EXPECT_EQ(cellsOf(o.numbering_turnover()), (Cells{"bl1", "Davčno potrjeni", "1 - 7"}));
  ASSERT_EQ(o.receipt_reversal_counts_size(), 1);
  EXPECT_EQ(o.receipt_reversal_counts(0).reversal_count(), 1);
  EXPECT_EQ(o.copy_number(), 2);
  // The flag set in the data does not reach the outer message.
  EXPECT_FALSE(m.print_only_cash_register());
  EXPECT_TRUE(o.payment_types_groups().empty());
}

// The same groups go through both converters. By group, each keeps its name and its own rows;
// together, they become a single nameless entry holding all rows in group order.
TEST(TurnoverConversion, PaymentTypesByGroupAndTogether) {
  platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2> groups;
  groups.push_back({{{"Gotovina", 1 * kUnit}, {"Kartica", 2 * kUnit}}, "bl1"});
  groups.push_back({{{"Gotovina", 3 * kUnit}}, "bl2"});
  auto byGroup = ConvertPaymentTypeTurnover(groups, "Ana", true, kPeriod, "employee_and_payment_type_traffic");
  ASSERT_EQ(byGroup.payment_type_turnover_size(), 2);
  EXPECT_EQ(byGroup.payment_type_turnover(1).name(), "bl2");
  EXPECT_EQ(cellsOf(byGroup.payment_type_turnover(0).body()), (Cells{"Gotovina", "1.00", "Kartica", "2.00"}));
  EXPECT_EQ(byGroup.type(), "BLAGAJNA: ");
  EXPECT_EQ(byGroup.report_title_key(), "employee_and_payment_type_traffic");
  EXPECT_TRUE(byGroup.print_only_cash_register());
  EXPECT_FALSE(byGroup.has_consumption_tax());

  auto together = ConvertPaymentTypeTurnoverTogether(groups, kPeriod, "Ana N.");
  ASSERT_EQ(together.payment_type_turnover_size(), 1);
  EXPECT_EQ(together.payment_type_turnover(0).name(), "");
  // No merging: Gotovina twice, the first group's first.
  EXPECT_EQ(cellsOf(together.payment_type_turnover(0).body()),
            (Cells{"Gotovina", "1.00", "Kartica", "2.00", "Gotovina", "3.00"}));
  EXPECT_EQ(together.report_title_key(), "payment_type_turnover");
  EXPECT_EQ(together.type(), "");
  EXPECT_EQ(together.author(), "Ana N.");
}

TEST(TurnoverConversion, PackagingQuantityIsAMoneyText) {
  DataStructures::ReturnablePackagingTurnover cash;
  cash.Name = "Gotovina";
  cash.Price = 15 * kUnit / 10;
  // The last two values swap places on paper: the fourth, 3 * kUnit, is the second cell and the
  // third, 1500000, the last. Both print with two decimals, unlike the pieces of the category
  // report.
  cash.Packaging = {{"Steklenica", 0, 1500000, 3 * kUnit}};
  auto m = ConvertReturnablePackagingTurnover({cash}, "Ana N.", false);
  EXPECT_EQ(cellsOf(m.payment_types()), (Cells{"Gotovina", "1.50"}));
  ASSERT_EQ(m.returnable_packaging_payment_type_size(), 1);
  EXPECT_EQ(m.returnable_packaging_payment_type(0).payment_type(), "Gotovina");
  EXPECT_EQ(cellsOf(m.returnable_packaging_payment_type(0).body()), (Cells{"Steklenica", "3.00", "1.50"}));
}

// Covers the four bill lists. Each opens its rows with the bill identifier and then the employee,
// although the structures keep these fields in another order.
TEST(BillListConversion, RowsTimesAndTitles) {
  // 09:05:07 and 23:59 in +01:00 print on that clock, not in UTC.
  const auto morning = At("2026-03-05T09:05:07+01:00");
  const auto lateNight = At("2025-12-31T23:59:30+01:00");
  DataStructures::ReversalBillsTurnover reversal{"Ana", 1500000, morning, "P1-K1-7"};
  DataStructures::IssuedBillsWithNotes note;
  note.Employee = "Bor";
  note.TotalPrice = 2 * kUnit;
  note.Timestamp = lateNight;
  // The bar inside the note must stay plain text and not split the cell in two.
  note.Note = "Naslov | besedilo";
  note.BillIdentifier = "P1-K1-8";
  DataStructures::BillsWithDiscounts discount{"Cene", 250000, "P1-K1-9"};
  DataStructures::BillsWithTips tip{"Dana", kUnit, "P1-K1-10", morning};

  // Three equal rows give 3 * 4 = 12 cells, so repeated bills are neither merged nor dropped.
  EXPECT_EQ(cellsOf(ConvertReversalBillsTurnover({reversal, reversal, reversal}, "A", kPeriod).body()).size(), 12u);
  EXPECT_EQ(cellsOf(ConvertReversalBillsTurnover({reversal}, "A", kPeriod).body()),
            (Cells{"P1-K1-7", "Ana", "09:05:07", "1.50"}));
  auto notes = ConvertIssuedBillsWithNotes({note}, "A", kPeriod, "issued_bills_with_notes");
  // The 30 seconds of the timestamp are cut, not rounded up: the row shows 23:59 and stays on 31
  // December.
  EXPECT_EQ(cellsOf(notes.body()), (Cells{"P1-K1-8", "Bor", "31.12.2025 23:59", "2.00", "Naslov | besedilo"}));
  EXPECT_EQ(notes.title(), "issued_bills_with_notes");
  EXPECT_EQ(cellsOf(ConverBillsWithDiscounts({discount}, "A", kPeriod).body()), (Cells{"P1-K1-9", "Cene", "0.25"}));
  auto tips = ConverBillsWithTips({tip}, "A", kPeriod);
  EXPECT_EQ(cellsOf(tips.body()), (Cells{"P1-K1-10", "Dana", "05.03.2026 09:05", "1.00"}));
  EXPECT_EQ(tips.author(), "A");
  EXPECT_EQ(tips.time_period().end_time(), "05.03.2026");
}

// Uses one set of groups for the listing by employee and for the withdrawal slip. The listing
// keeps the payment types of each employee apart, while the slip adds them up: Gotovina 1 + 3 = 4,
// Kartica 2, and 6 in total.
TEST(BillListConversion, TipsAndTheWithdrawalSlip) {
  platform::List<DataStructures::TipPrintouts> groups;
  groups.push_back({"Ana", {{"Gotovina", 1 * kUnit}, {"Kartica", 2 * kUnit}}});
  groups.push_back({"Bor", {{"Gotovina", 3 * kUnit}}});
  auto byEmployee = ConvertTipsAmountTurnover(groups, kPeriod, true, "Napitnine zaposlenih", "Ana N.");
  ASSERT_EQ(byEmployee.tips_per_payment_types_size(), 2);
  EXPECT_EQ(byEmployee.tips_per_payment_types(1).name(), "Bor");
  EXPECT_EQ(cellsOf(byEmployee.tips_per_payment_types(0).body()), (Cells{"Gotovina", "1.00", "Kartica", "2.00"}));
  EXPECT_EQ(byEmployee.title(), "Napitnine zaposlenih");
  EXPECT_TRUE(byEmployee.print_only_cash_register());
  auto byRegister = ConvertTipsAmountByCashRegisterTurnover({{"bl1", {{"Gotovina", kUnit}}}}, kPeriod, false, "T", "A");
  EXPECT_EQ(byRegister.tips_per_payment_types(0).name(), "bl1");

  struct Case {
    bool onlyThisRegister;
    Cells employees;
  };
  // The flag changes nothing here but the list of employees; the lines and the sum still cover
  // both groups when it is set.
  for (const auto& c : {Case{false, {"Ana", "Bor"}}, Case{true, {}}}) {
    auto slip = ConvertTipWithdrawalSlip(groups, "Ana N.", c.onlyThisRegister);
    const auto body = cellsOf(slip.body());
    // The slip promises no order for its lines, so they are compared as a set.
    EXPECT_EQ(std::set<std::string>(body.begin(), body.end()),
              (std::set<std::string>{"Gotovina: 4.00", "Kartica: 2.00"}));
    EXPECT_EQ(slip.sum_tips(), "6.00");
    EXPECT_EQ(cellsOf(slip.employees()), c.employees);
    EXPECT_EQ(slip.author(), "Ana N.");
  }
  EXPECT_EQ(ConvertTipWithdrawalSlip({}, "A", false).sum_tips(), "0.00");
}

// Amounts arrive as floating-point numbers in whole currency units here, not as millionths, so
// 1234.5 becomes "1234.50" and -2.004 becomes "-2.00".
TEST(BillListConversion, ReconciliationRowsPerPaymentTotal) {
  DataStructures::ReconciliationPOIResponse reply;
  auto& totals = reply.ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals;
  // Two transaction totals with two and one payment totals give three rows of three cells. The two
  // texts that open each transaction total are not printed, and a payment total of zero still gets
  // its row.
  totals = {{"EUR", "Card", {{1234.5, 7, "Debit"}, {-2.004, 1, "Credit"}}}, {"EUR", "Other", {{0, 0, "Debit"}}}};
  auto m = ConvertReconciliation(reply, "SaleReconciliation");
  EXPECT_EQ(cellsOf(m.body()), (Cells{"Debit", "1234.50", "7", "Credit", "-2.00", "1", "Debit", "0.00", "0"}));
  EXPECT_EQ(m.type(), "SaleReconciliation");
  auto empty = ConvertReconciliation({}, "AcquirerReconciliation");
  EXPECT_TRUE(empty.body().empty());
  EXPECT_EQ(empty.type(), "AcquirerReconciliation");
}

// The unit fixes the number of decimals, zeros at the end included: 1500 is "1.500" in kg, "150.0"
// in dag and "1500" in g.
TEST(StockConversion, UnitsDecimalsAndTheInventoryBlank) {
  EXPECT_EQ(GetStockTypes().size(), 12u);
  // Together with the size above, this pins the end of the table, so a new unit needs a change
  // here as well.
  EXPECT_EQ(GetStockTypes().back(), (StockType{"Kos", "kos", 100}));
  struct Case {
    std::int64_t stock;
    std::string unit;
    std::string converted, printed;
  };
  // Names match by exact case: "Kos" is known and prints as "kos", while "kos" itself falls
  // through to "0" and "/", as does the unlisted USD. The -5 checks that the sign survives a whole
  // part of zero.
  const Case cases[] = {
      {1500, "kg", "1.500", "kg"},    {1500, "g", "1500", "g"},          {1500, "dag", "150.0", "dag"},
      {250, "Kos", "2.50", "kos"},    {250, "kos", "0", "/"},            {12345678, "EUR", "12.345678", "EUR"},
      {-5, "dL", "-0.05", "dL"},      {1000000, "USD", "0", "/"},        {7, "m", "0.007", "m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertFromDefaultToUnit(c.stock, c.unit), std::make_pair(c.converted, c.printed)) << c.unit;
  }
  DataStructures::StockGroup group{"Pijače", {{"P-1", "Pivo", 1500, "L"}, {"P-2", "Čaj", 3, "xx"}}};
  auto stock = ConvertStock({group}, "Ana", true);
  EXPECT_TRUE(stock.current_stock());
  ASSERT_EQ(stock.stock_array_size(), 1);
  EXPECT_EQ(stock.stock_array(0).text(), "Pijače");
  EXPECT_EQ(cellsOf(stock.stock_array(0).body()), (Cells{"P-1", "Pivo", "1.500", "L", "P-2", "Čaj", "0", "/"}));
  auto sheet = ConvertInventorySheet({group}, "Ana");
  EXPECT_FALSE(sheet.current_stock());
  const std::string blank(48, '_');
  EXPECT_EQ(cellsOf(sheet.stock_array(0).body()), (Cells{"Pivo", blank, "L", "Čaj", blank, "/"}));
}

// Three days share their durations and differ in their number of events: two, one and none. The
// first two give a row each and the last gives none.
TEST(StaffConversion, WorkingTimeRowsOnlyForDaysWithEvents) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  DataStructures::EmployeeTimePerDay ana;
  ana.Employee.Name = "Ana";
  // 125 hours run past a day and past two digits; they must neither wrap nor be cut.
  ana.Total = {hours(125), minutes(30), hours(125) + minutes(30)};
  DataStructures::EmployeeTimeForDay twoEvents;
  twoEvents.Date = At("2026-03-05T05:00:00+01:00");
  twoEvents.Duration = {hours(8) + minutes(5) + seconds(3), minutes(30), hours(8) + minutes(35) + seconds(3)};
  DataStructures::TimeEvent in, out;
  in.Timestamp = At("2026-03-05T07:45:00+01:00");
  out.Timestamp = At("2026-03-05T16:20:03+01:00");
  twoEvents.Events = {in, out};
  DataStructures::EmployeeTimeForDay oneEvent = twoEvents;
  oneEvent.Date = At("2026-03-06T05:00:00+01:00");
  oneEvent.Events = {in};
  DataStructures::EmployeeTimeForDay noEvents = twoEvents;
  // This day still has its 8 hours of work, so it is the lack of events, and not a zero duration,
  // that must remove the row.
  noEvents.Events = platform::List<DataStructures::TimeEvent>::Empty();
  ana.Days = {twoEvents, oneEvent, noEvents};
  auto m = ConvertEmployeeTime({ana}, "Bor", kPeriod, At("2026-03-06T05:00:00Z"));
  ASSERT_EQ(m.employee_time_object_size(), 1);
  const auto& o = m.employee_time_object(0);
  EXPECT_EQ(o.employeename(), "Ana");
  EXPECT_EQ(o.work(), "125:00:00");
  EXPECT_EQ(o.lunch(), "00:30:00");
  EXPECT_EQ(o.total(), "125:30:00");
  // A single event fills the start and leaves the end as an empty text, which keeps six cells per
  // day.
  EXPECT_EQ(cellsOf(o.body()), (Cells{"05.03.2026", "08:05:03", "00:30:00", "07:45:00", "16:20:03", "08:35:03",
                                      "06.03.2026", "08:05:03", "00:30:00", "07:45:00", "", "08:35:03"}));
  EXPECT_EQ(m.author(), "Bor");
}

// Tries a null schedule and a filled one. The first must still carry the author and the flag, with
// the week left at zero and no entries.
TEST(StaffConversion, SchedulesCopiedFieldByField) {
  auto absent = ConvertEmployeeScheduleReport(nullptr, "0000000000000000000000e1", "Ana", true);
  EXPECT_EQ(absent.author_id(), "0000000000000000000000e1");
  EXPECT_TRUE(absent.only_current_employee());
  EXPECT_EQ(absent.iso_week(), 0);
  EXPECT_TRUE(absent.employee_schedules().empty());

  TarnoEndpointAPI_gRPC::EmployeesSchedules week;
  week.set_iso_week(11);
  week.set_week_start_label("9. 3.");
  week.set_week_end_label("15. 3.");
  auto* entry = week.add_employees_schedules();
  entry->set_employee_id("e1");
  entry->set_employee_name("Ana");
  auto* day = entry->add_days();
  day->set_date("2026-03-09");
  day->set_weekday(1);
  day->set_date_label("pon");
  auto* shift = day->add_shifts();
  shift->set_start("08:00");
  shift->set_end("16:00");
  week.add_employees_schedules();  // nobody's shifts: an empty entry stays
  auto m = ConvertEmployeeScheduleReport(&week, "e1", "Ana", false);
  EXPECT_EQ(m.iso_week(), 11);
  EXPECT_EQ(m.week_end_label(), "15. 3.");
  ASSERT_EQ(m.employee_schedules_size(), 2);
  EXPECT_EQ(m.employee_schedules(0).days(0).date_label(), "pon");
  EXPECT_EQ(m.employee_schedules(0).days(0).weekday(), 1);
  EXPECT_EQ(m.employee_schedules(0).days(0).shifts(0).end(), "16:00");
  EXPECT_EQ(m.employee_schedules(1).employee_name(), "");
}

// Amounts stay plain numbers in this message, in the same millionths, and the difference is worked
// out during conversion: 95 - 100 = -5 units.
TEST(StaffConversion, DepositDifferencesAndConfiguredTypes) {
  const auto cash = test_support::Id("65f0000000000000000000d1");
  DataStructures::DepositSpecification deposit;
  deposit.Data.StartAmount = 50 * kUnit;
  deposit.Data.FinalizationIndex = 2;
  DataStructures::DepositSpecificationExpense expense;
  expense.Name = "Kruh";
  expense.Amount = 3 * kUnit;
  deposit.Data.Expenses = {expense};
  DataStructures::DepositSpecificationFinalAmount final;
  final.PaymentTypeId = cash;
  final.PaymentTypeName = "Gotovina";
  final.Amount = 100 * kUnit;
  final.CurrentActualAmount = 95 * kUnit;
  deposit.Data.FinalAmounts = {final};
  DataStructures::DepositSpecificationConfig config;
  // The first entry has a default id, which counts as not configured, so one of the two is
  // expected back.
  config.PaymentTypesToShowAtClosing = {{platform::ObjectId(), "always"}, {cash, "never"}};
  auto m = ConvertDepositSpecification(deposit, config, "Ana");
  // With no main payment type set, the sub-message must be absent and not merely empty; the end of
  // the test sets one and finds it.
  EXPECT_FALSE(m.config().has_deposit_specification_payment_type());
  ASSERT_EQ(m.config().payment_types_to_show_at_closing_size(), 1);
  EXPECT_EQ(m.config().payment_types_to_show_at_closing(0).payment_type_id(), cash.Hex());
  EXPECT_EQ(m.data().final_amounts(0).difference(), -5 * kUnit);
  EXPECT_EQ(m.data().final_amounts(0).expected_amount(), 100 * kUnit);
  EXPECT_EQ(m.data().expenses(0).name(), "Kruh");
  EXPECT_EQ(m.data().start_amount(), 50 * kUnit);
  EXPECT_EQ(m.data().finalization_index(), 2);
  config.DepositSpecificationPaymentType = {cash, "positive"};
  EXPECT_EQ(ConvertDepositSpecification(deposit, config, "Ana").config().deposit_specification_payment_type().show_difference(),
            "positive");
}

TEST(StaffConversion, MostSoldAndOpenTables) {
  DataStructures::MostSoldProductByEmployee ana;
  ana.EmployeeName = "Ana";
  DataStructures::IssuedProduct soup;
  soup.ProductCode = "K-01";
  soup.Name = "Juha";
  soup.Quantity = 2;
  soup.TotalPrice = 3750000;
  ana.Products = {soup};
  auto sold = ConvertMostSoldProductByEmployee({ana}, "Bor", kPeriod);
  EXPECT_EQ(sold.employee_name(), "Bor");
  EXPECT_EQ(sold.author(), "Bor");
  EXPECT_EQ(sold.employees(0).employee_name(), "Ana");
  EXPECT_EQ(sold.employees(0).products(0).quantity(), 2);
  EXPECT_EQ(sold.employees(0).products(0).price(), "3.75");

  DataStructures::OpenTablePrintout table{"Miza 1", 2, 12 * kUnit, At("2026-02-01T18:30:00+01:00"), "Ana"};
  // An empty employee must stay empty and not be filled from the author, which is a separate
  // field.
  auto open = ConvertOpenTablesEmployeePrintout({table}, "", "Bor B.");
  EXPECT_EQ(cellsOf(open.body()), (Cells{"Miza 1", "2", "01.02.2026 18:30", "Ana", "12.00"}));
  EXPECT_EQ(open.employee(), "");
  EXPECT_EQ(open.author(), "Bor B.");
}

}  // namespace
}  // namespace PrinterService
