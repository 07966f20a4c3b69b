// The previews of the report statistics, the stock and the schedules through "/printout_preview" on a
// real store file with the fake cloud: golden fragments of their edge cases, and every text that a
// record brings in escaped exactly once in every preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"
#include "onpremise-api/HTTP_API/preview_test_fixture.h"

namespace HTTP_API::routes_printout_preview_reports_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
namespace rt = BoltDB::report_testing;
using test_support::At;

// Held as std::string so that plain literals can be joined to them with +. A record carries kH,
// and a preview must show it in the form kE.
const std::string kH(PreviewRoutesTest::kHostile);
const std::string kE(PreviewRoutesTest::kEscaped);
// Opening tags only: a test appends the text and the closing </div>. The doubled spaces and the
// blank before the closing quote belong to the expected output, because the bodies are compared
// byte by byte.
const std::string kTitle = "<div class=' ft6  bold  center '>";
const std::string kSection = "<div class=' ft4  bold  left '>";

// The register shows every section of the end of day.
class ReportPreviewsTest : public PreviewRoutesTest {
 protected:
  // The end of day test below spells out one block for each of these sections, in the order of the
  // page. Switching one off here removes its block from the body and breaks that comparison.
  void Customise(DataStructures::CashRegisterWithBusinessUnit& cashRegister) override {
    auto& sections = cashRegister.BusinessUnit.TurnoverConfig;
    sections.IssuedBillsCounters = sections.TurnoverPaymentTypes = sections.TurnoverDisplayGroups = true;
    sections.VATStatement = sections.EmployeePaymentTypeTurnover = sections.OpenTables = true;
    sections.ReceiptReversalCountPerPaymentType = true;
  }

  // Stores the bills, numbered in order, the manager's.
  void Issue(std::vector<DataStructures::IssuedBill> bills) {
    platform::List<DataStructures::IssuedBill> stored;
    // The list is taken by value, so numbering and naming the bills here leaves the caller's own
    // bills as they were. That is also why each one can be moved into the stored list.
    for (auto& b : bills) {
      // The numbers run on over several calls within a test. They end up in the printed bill
      // number: the first bill of a test reads "pp1-bl1-1", the second "pp1-bl1-2".
      b.BillIdentifier = ++lastNumber_;
      // Overwrites whatever employee the bill came with, so a test that views the data as somebody
      // else finds none of these bills to be that person's own.
      b.Employee.Id = kManager;
      // Name and PrintName differ on purpose, as the previews do not agree on which one they show:
      // the bill lists and the turnover by employee head with "Ana ", the tips by employee with
      // "Ana P ".
      b.Employee.Name = "Ana " + kH;
      b.Employee.PrintName = "Ana P " + kH;
      stored.push_back(std::move(b));
    }
    auto created = store_->CreateIssuedBills(ctx_, stored);
    ASSERT_TRUE(created) << created.error().Message();
  }

  // GoogleTest builds a new fixture object for each test, so the numbering starts again at 1 in
  // each of them.
  std::int64_t lastNumber_ = 0;
};

// Compares the whole body, which fixes the order of the sections and the line breaks between them
// too. Sections differ when they have nothing to show: some print a row of "/", others only a
// total of 0.00, and the open tables a sentence instead of a table.
TEST_F(ReportPreviewsTest, EndOfDayWithNoBillsShowsEverySectionWithItsPlaceholders) {
  const auto reply = Preview("/end_of_day_turnover/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // The label cell has two spaces after "td" and the amount cell next to it has one. Both are part
  // of the exact output, so do not tidy them.
  const std::string totalCell = "<td  class='bold'>general.total:</td>";
  EXPECT_EQ(reply.body,
            ReportHeaderToday(false, "09.05.2024") + kTitle + "end_of_day.end_of_day_turnover</div><br>" +
                // 1: the numbering
                "<table>" + Th({"general.cash_register_short", "general.numbering", "general.bill_number_from_to"}) +
                Tr({"/", "/", "/"}) + "</table><br><br>" +
                // 2: payment types, no row
                kSection + "general.payment_type_turnover</div><br><table>" +
                Th({"general.payment_type", "general.amount"}) + "<tr>" + totalCell +
                "<td class='bold'>0.00€</td></tr></table><br><br>" +
                // 3: receipt counts
                kSection + "general.receipt_storno_count_per_payment_type</div><br><table>" +
                Th({"general.payment_type", "general.receipts", "general.stornos"}) + Tr({"/", "/", "/"}) +
                "</table><br><br>" +
                // 4: categories; "/" is no amount and adds nothing
                kSection + "general.payment_type_category_turnover</div><br><table>" +
                Th({"general.payment_type_category_type", "general.amount"}) + Tr({"/", "/€"}) + "<tr>" +
                totalCell + "<td class='bold'>0.00€</td></tr></table><br><br>" +
                // 5: the VAT statement
                kSection + "general.vat_statement</div><br><table>" +
                Th({"general.rate", "general.net", "general.vat", "general.total"}) + Tr({"/", "/€", "/€", "/€"}) +
                "<tr>" + totalCell +
                "<td  class='bold'></td><td  class='bold'></td><td class='bold'>0.00€</td></tr></table><br><br>" +
                // 6: no employee: one empty table
                kSection + "general.employee_payment_type_turnover</div><br><table>" +
                Th({"general.payment_type", "general.amount"}) + "<tr>" + totalCell +
                "<td class='bold'>0.00€</td></tr></table><br><br>" +
                // 7: no open table
                kSection + "general.open_tables</div><br>" + kSection + "general.no_open_tables</div><br>" +
                std::string(kEnd));
}

// One set of records, with kH in nearly every free text, is served to a long list of previews. The
// loop looks for traces of missing or double escaping, and the checks after it make sure that some
// of the texts really arrive in their places.
TEST_F(ReportPreviewsTest, EveryPreviewEscapesEveryTextOnce) {
  // Puts the hostile text into both the product name and the category name, since the category
  // becomes a section heading and not a table cell.
  auto hostileLine = rt::inCategory(rt::line("Juha " + kH, 3 * kUnit), "65f0000000000000000000f1", "Kat " + kH);
  // The last argument of the payment is a tip of half a unit, 0.50, which gives the tip previews
  // something to show.
  auto bill = rt::bill("a", At("2024-05-09T10:00:00+02:00"), {hostileLine},
                       {rt::payment(rt::kCash, "Gotovina " + kH, 3 * kUnit, true, 0, kUnit / 2)});
  // This id is the first part of the printed bill number, so the hostile text also reaches the
  // cells that show the number.
  bill.BillBusinessUnitId = "PP " + kH;
  // The note has two texts, and the preview joins them with " | ". Both carry the hostile text, so
  // each side of the separator is checked further down.
  bill.BillNote = DataStructures::BillNote{"Opomba " + kH, "Opis " + kH};
  bill.InvoiceNote = "Račun " + kH;
  bill.DiscountValue = kUnit;
  auto reversal = rt::bill("b", At("2024-05-09T11:00:00+02:00"), {rt::line("Juha " + kH, -3 * kUnit)},
                           {rt::payment(rt::kCash, "Gotovina " + kH, -3 * kUnit)});
  // The negative amounts alone do not mark a reversal here; the flag is set as well. The bill
  // cancels the 3.00 of the first one, so the payments of the day add up to zero.
  reversal.ReversalBill = true;
  Issue({bill, reversal});

  pb::Stock stock;
  auto* group = stock.add_stock_groups();
  group->set_name("Skupina " + kH);
  auto* item = group->add_stock_items();
  item->set_product_code("K " + kH);
  item->set_product_name("Moka " + kH);
  // The amount is a whole number whose scale depends on the unit: with "kg" it counts thousandths,
  // so 1500 is shown as "1.50 kg".
  item->set_stock(1500);
  // The unit stays an ordinary one. An item whose unit is not in the table of known units is left
  // out of the preview, and its hostile code and name would then go untested.
  item->set_unit("kg");
  // The same stock answers both calls, so the stock previews and the inventory sheet meet the
  // hostile texts whichever of the two they ask.
  fakeCloud_->SetReply("GetStockForCurrentBusinessUnit", stock);
  fakeCloud_->SetReply("GetRealTimeStockForCurrentBusinessUnit", stock);
  pb::EmployeesSchedules week;
  week.set_iso_week(19);
  week.set_week_start("2024-05-06");
  // The end of the week is the day after its last one: with 2024-05-13 here the header of the
  // schedule reads "general.to 12.05.2024".
  week.set_week_end("2024-05-13");
  // The labels are free text printed as they come, unlike the dates above, which are parsed. That
  // is why the hostile text goes into the labels.
  week.set_week_start_label("6. 5. " + kH);
  week.set_week_end_label("12. 5. " + kH);
  auto* entry = week.add_employees_schedules();
  entry->set_employee_name("Ana " + kH);
  auto* day = entry->add_days();
  day->set_date("2024-05-07");
  day->set_weekday(2);
  day->set_date_label("7. 5. " + kH);
  auto* shift = day->add_shifts();
  // Shift times are plain text too: they are joined with "-" and not parsed, so the preview is
  // expected to read "08:00 ", the escaped text and "-16:00".
  shift->set_start("08:00 " + kH);
  shift->set_end("16:00");
  fakeCloud_->SetReply("GetEmployeesSchedules", week);

  const std::string dates = "/2024-05-09/2024-05-09";
  // A new preview that shows text from a record belongs in this list. Those without a period take
  // no dates, and the schedules take a single day, from which their week is found.
  const std::vector<std::string> paths{
      "/end_of_day_turnover" + dates,
      "/payment_types_employee_turnover/business_unit" + dates,
      "/categories_turnover" + dates,
      "/reversal_bills_turnover" + dates,
      "/issued_bills_with_notes" + dates,
      "/issued_bills_with_invoice_notes" + dates,
      "/bills_with_discounts" + dates,
      "/payment_types_turnover/business_unit" + dates,
      "/cash_register_turnover/business_unit" + dates,
      "/inventory_sheet",
      "/payment_types_together" + dates,
      "/employee_time" + dates,
      "/employees_time" + dates,
      "/stock/current",
      "/stock/day",
      "/most_sold_product_by_employee" + dates,
      "/employee_schedule/2024-05-07",
      "/all_employees_schedule/2024-05-07",
      "/tip_amount_by_cash_registers/business_unit" + dates,
      "/tip_amount_by_employee/business_unit" + dates,
      "/my_tip/business_unit" + dates,
      "/bills_with_tips" + dates,
  };
  for (const auto& path : paths) {
    const auto reply = Preview(path, kManager);
    // Fatal, because the searches below would pass on an error body that simply holds none of the
    // forbidden texts.
    ASSERT_EQ(reply.status, 200u) << path << ": " << reply.body;
    EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << path;
    // Escaping "<" once gives "&lt;"; escaping that again turns its "&" into "&amp;" and gives
    // "&amp;lt;". The next check does the same for an "&" in the text, which would become
    // "&amp;amp;".
    EXPECT_EQ(reply.body.find("&amp;lt;"), std::string::npos) << path << ": escaped twice";
    EXPECT_EQ(reply.body.find("&amp;amp;"), std::string::npos) << path << ": escaped twice";
    // The markup of the previews puts its attributes in apostrophes and does not set a double
    // quote after one, so this pair points to a text whose quotes came through unescaped.
    EXPECT_EQ(reply.body.find("'\""), std::string::npos) << path;
    // The client's name heads every preview of a report; each preview shows more of the hostile texts.
    EXPECT_NE(reply.body.find(kE), std::string::npos) << path;
  }
  // A few of the texts, each where it belongs.
  EXPECT_NE(Preview("/categories_turnover" + dates, kManager).body.find(kSection + "Kat " + kE + "</div>"),
            std::string::npos);
  EXPECT_NE(Preview("/issued_bills_with_notes" + dates, kManager).body.find("Opomba " + kE + " | Opis " + kE),
            std::string::npos);
  // Checks a whole row, so the code, the name and the amount must stand in neighbouring cells in
  // this order.
  EXPECT_NE(Preview("/stock/current", kManager).body.find(Tr({"K " + kE, "Moka " + kE, "1.50 kg"})),
            std::string::npos);
  EXPECT_NE(Preview("/employee_schedule/2024-05-07", kManager).body.find("08:00 " + kE + "-16:00"),
            std::string::npos);
}

TEST_F(ReportPreviewsTest, TurnoversShowWholePiecesExactTotalsAndTheGrandTotal) {
  // Asked twice in this test: now, before a bill exists, and again after the bills are stored,
  // when the employee gets a heading.
  const std::string empty = "/payment_types_employee_turnover/business_unit/2024-05-09/2024-05-09";
  const auto none = Preview(empty, kManager);
  ASSERT_EQ(none.status, 200u) << none.body;
  // Without bills there is no employee to head a table, yet one table with a zero total remains.
  // Texts appear as their keys, and a heading set in capitals therefore shows the key in capitals.
  EXPECT_EQ(none.body, ReportHeaderToday(false, "09.05.2024") + kTitle + "general.employee_payment_type</div><br><br>" +
                           "<div class=' ft2  bold  left '>GENERAL.PAYMENT_TYPE</div><br><table>" +
                           Th({"general.payment_type", "general.amount"}) +
                           "<tr><td  class='bold'>general.total:</td><td class='bold'>0.00€</td></tr></table>" +
                           std::string(kEnd));

  // 2.5 pieces show as 2, -1.5 as -1; 3.00 and -0.30 total 2.70.
  auto soup = rt::inCategory(rt::line("Juha", 3 * kUnit, 2200, "65f000000000000000000001"), "65f0000000000000000000f1",
                             "Hrana");
  // Quantity counts hundredths, so 250 is 2.5 pieces. The fraction is cut toward zero: 250 gives
  // 2, and the -150 below gives -1, where rounding down would give -2.
  soup.Quantity = 250;
  // Evaluates from left to right to minus three tenths of a unit, shown as "-0.30€". The whole
  // part is zero, so this also checks that the minus sign is not lost with it. The category is the
  // same and the product another, which gives two rows in one table.
  auto returned = rt::inCategory(rt::line("Kruh", -kUnit / 10 * 3, 2200, "65f000000000000000000002"),
                                 "65f0000000000000000000f1", "Hrana");
  returned.Quantity = -150;
  Issue({rt::bill("a", At("2024-05-09T10:00:00+02:00"), {soup}, {rt::payment(rt::kCash, "Gotovina", 3 * kUnit)}),
         rt::bill("b", At("2024-05-09T11:00:00+02:00"), {returned},
                  {rt::payment(rt::kCash, "Gotovina", -kUnit / 10 * 3)})});

  const auto categories = Preview("/categories_turnover/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(categories.status, 200u) << categories.body;
  // The total row leaves the cell under the quantities empty and adds up the prices alone: 3.00 -
  // 0.30 = 2.70.
  EXPECT_EQ(categories.body, ReportHeaderToday(true, "09.05.2024") + kTitle +
                                 "products_turnover.products_turnover</div><br>" + kSection +
                                 "Hrana</div><br><table>" + Th({"general.product", "general.number", "general.price"}) +
                                 Tr({"Juha", "2", "3.00€"}) + Tr({"Kruh", "-1", "-0.30€"}) +
                                 "<tr><td  class='bold'>general.total:</td><td  class='bold'></td>"
                                 "<td class='bold'>2.70€</td></tr></table><br>" +
                                 std::string(kEnd));

  const auto together = Preview("/payment_types_together/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(together.status, 200u) << together.body;
  // Both bills were paid with the same payment type, so their amounts merge into one row of 2.70.
  // In this table the total amount has two spaces after "td", unlike in the turnover by category.
  EXPECT_NE(together.body.find(Tr({"Gotovina", "2.70€"}) +
                               "<tr><td  class='bold'>general.total:</td><td  class='bold'>2.70€</td></tr></table>"
                               "<br><br>" +
                               std::string(kEnd)),
            std::string::npos)
      << together.body;

  const auto perEmployee = Preview(empty, kManager);
  ASSERT_EQ(perEmployee.status, 200u) << perEmployee.body;
  // The same path as at the start, now with the employee's Name as a heading above the table.
  EXPECT_NE(perEmployee.body.find(kSection + "Ana " + kE + "</div><br><div class=' ft2  bold  left '>"
                                             "GENERAL.PAYMENT_TYPE</div><br><table>"),
            std::string::npos)
      << perEmployee.body;
  const auto perRegister = Preview("/payment_types_turnover/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(perRegister.status, 200u) << perRegister.body;
  // The heading shows the register id stored on the bills, "bl1", the same id that stands in the
  // middle of their bill numbers.
  EXPECT_NE(perRegister.body.find(kSection + "GENERAL.CASH_REGISTER: bl1</div><br><div class=' ft2  bold  left '>"
                                             "PAYMENT_TYPES_TURNOVER.PAYMENT_TYPES</div><br><table>"),
            std::string::npos)
      << perRegister.body;
}

// The register writes its currency sign before amounts.
class LeftCurrencyPreviewsTest : public ReportPreviewsTest {
 protected:
  void Customise(DataStructures::CashRegisterWithBusinessUnit& cashRegister) override {
    // The override replaces the one of the base class, so the sections have to be switched on
    // through this call before the currency is changed.
    ReportPreviewsTest::Customise(cashRegister);
    cashRegister.CurrencyConfig.PrintTextPosition = "left";
  }
};

// With the sign on the left the minus must come before the currency sign, "-€3.50" and not
// "€-3.50", in rows and totals alike.
TEST_F(LeftCurrencyPreviewsTest, ANegativeAmountReadsMinusSignAmount) {
  // -7 * kUnit / 2 multiplies first, so nothing is lost in the whole-number division: minus seven
  // units halved are -3.50.
  Issue({rt::bill("r", At("2024-05-09T10:00:00+02:00"), {rt::line("Juha", -7 * kUnit / 2)},
                  {rt::payment(rt::kCash, "Gotovina", -7 * kUnit / 2)})});
  const auto together = Preview("/payment_types_together/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(together.status, 200u) << together.body;
  EXPECT_NE(together.body.find(Tr({"Gotovina", "-€3.50"}) +
                               "<tr><td  class='bold'>general.total:</td><td  class='bold'>-€3.50</td></tr>"),
            std::string::npos)
      << together.body;
  const auto paymentTypes = Preview("/payment_types_turnover/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(paymentTypes.status, 200u) << paymentTypes.body;
  // Asks a second preview because its total row is written differently: one space after "td"
  // before the amount here, two in the table above.
  EXPECT_NE(paymentTypes.body.find(Tr({"Gotovina", "-€3.50"}) +
                                   "<tr><td  class='bold'>general.total:</td><td class='bold'>-€3.50</td></tr>"),
            std::string::npos)
      << paymentTypes.body;
}

// The cashier asks for April while the present day is 10.05.2024. The previews answer with the
// bills of the present day, but most headers still print the period that was asked for.
TEST_F(ReportPreviewsTest, WithoutTheHistoryRightTheDataAreTodaysAndOnlyTheEndOfDayHeaderSaysSo) {
  // Every right of the reports but the history (104).
  const platform::ObjectId kCashier = test_support::Id("0000000000000000000000e4");
  DataStructures::Employee cashier;
  cashier.Id = kCashier;
  cashier.Name = "Dana";
  // 104 is missing on purpose. Adding it would let the April bill through and turn the checks at
  // the end of the loop around.
  cashier.EmployeePermissionGroup.Permissions =
      platform::List<std::int64_t>{103, 117, 200, 201, 202, 203, 204, 205, 206, 207, 208, 210, 211, 213, 214};
  StoreEmployee(cashier);
  // Last month's bill and today's, each with a tip.
  Issue({rt::bill("old", At("2024-04-15T10:00:00+02:00"), {rt::line("Juha", 3330000)},
                  {rt::payment(rt::kCash, "Gotovina", 3330000, true, 0, 330000)}),
         rt::bill("new", At("2024-05-10T10:00:00+02:00"), {rt::line("Kava", 7770000)},
                  {rt::payment(rt::kCash, "Gotovina", 7770000, true, 0, 770000)})});

  // The two line breaks are literally part of the header text for a period of several days; a
  // single day is written without them.
  const std::string asked = "general.date: general.from 01.04.2024 general.to 30.04.2024\n\n</div>";
  const std::string today = "general.date: 10.05.2024</div>";
  // Each case is a path without its dates, the header text to expect and a figure that proves that
  // the bill of the present day was used.
  const struct {
    std::string path;
    std::string header;
    std::string todays;  // a figure of today's bill the preview shows
  } cases[] = {
      {"/end_of_day_turnover", today, "7.77€"},
      {"/payment_types_employee_turnover/business_unit", asked, "7.77€"},
      {"/categories_turnover", asked, "Kava"},
      {"/payment_types_turnover/business_unit", asked, "7.77€"},
      {"/cash_register_turnover/business_unit", asked, "7.77€"},
      {"/payment_types_together", asked, "7.77€"},
      {"/tip_amount_by_employee/business_unit", asked, "0.77€"},
      {"/tip_amount_by_cash_registers/business_unit", asked, "0.77€"},
      {"/my_tip/business_unit", asked, ""},  // the bills are the manager's
      {"/bills_with_tips", asked, "0.77€"},
      {"/reversal_bills_turnover", asked, ""},
      {"/issued_bills_with_notes", asked, ""},
      {"/issued_bills_with_invoice_notes", asked, ""},
      {"/bills_with_discounts", asked, ""},
      {"/most_sold_product_by_employee", asked, "Kava"},
  };
  for (const auto& c : cases) {
    // The period covers 15.04.2024, the date of the "old" bill, so a preview that honoured the
    // request would show Juha and 3.33.
    const auto reply = Preview(c.path + "/2024-04-01/2024-04-30", kCashier);
    ASSERT_EQ(reply.status, 200u) << c.path << " " << reply.body;
    EXPECT_NE(reply.body.find(c.header), std::string::npos) << c.path << " " << reply.body;
    EXPECT_NE(reply.body.find("headers.generated_by: Dana</div>"), std::string::npos) << c.path << " " << reply.body;
    // The cases without a figure are lists that today's bill has no place in, as it has no note or
    // discount, is no reversal and belongs to the manager. They check just the header and that
    // nothing old appears.
    if (!c.todays.empty()) {
      EXPECT_NE(reply.body.find(c.todays), std::string::npos) << c.path << " " << reply.body;
    }
    // The two bills share neither a product nor a digit pattern (3.33 and 0.33 against 7.77 and
    // 0.77), so a plain text search can tell which of them a preview used.
    for (const char* old : {"Juha", "3.33", "0.33"}) {
      EXPECT_EQ(reply.body.find(old), std::string::npos) << c.path << " shows " << old << ": " << reply.body;
    }
  }
}

// Checks the empty preview first, before a reply is set, then one with groups and items that are
// added out of order.
TEST_F(ReportPreviewsTest, StockShowsKnownUnitsInNameOrderAndAPlaceholderWhenEmpty) {
  const auto empty = Preview("/stock/current", kManager);
  ASSERT_EQ(empty.status, 200u) << empty.body;
  // The current stock prints the time of day along with the date. The stock of the day further
  // down has the date alone.
  const std::string header = "<div class=' ft0  right '>Client " + kE +
                             "</div><div class=' ft0  right '>general.date: 10.05.2024 12:00</div><div class=' "
                             "ft0  right '>headers.branch_office: Unit " +
                             kE + "</div><div class=' ft0  right '>headers.generated_by: Ana " + kE + "</div>";
  const std::string columns = Th({"ingredient.ingredient_code", "ingredient.ingredient", "ingredient.quantity"});
  EXPECT_EQ(empty.body, header + kTitle + "INVENTORY_SHEET.CURRENT_STOCK</div><br><table>" + columns +
                            Tr({"/", "/", "0"}) + "</table>" + std::string(kEnd));

  pb::Stock stock;
  // The groups are added with "Pijače" first and expected with "Hrana" first, which shows that the
  // preview sorts them. The items of "Hrana" are mixed up in the same way.
  auto* drinks = stock.add_stock_groups();
  drinks->set_name("Pijače");
  auto* food = stock.add_stock_groups();
  food->set_name("Hrana");
  const auto add = [](pb::StockGroup* group, std::string name, std::int64_t amount, std::string unit) {
    auto* item = group->add_stock_items();
    item->set_product_code("K-" + name);
    item->set_product_name(name);
    item->set_stock(amount);
    item->set_unit(unit);
  };
  // The scale follows the unit, and at least two decimals are shown: 1500 kg counts thousandths
  // and gives 1.50, 250 Kos counts hundredths and gives 2.50, and 1234567 EUR counts millionths
  // and gives 1.234567.
  add(food, "Moka", 1500, "kg");
  add(food, "Jajca", 250, "Kos");
  add(food, "Sol", 100, "kos");  // not a unit of the table: left out
  add(food, "Denar", 1234567, "EUR");
  add(drinks, "Vino", -9223372036854775807, "L");  // no overflow on the way to millionths
  fakeCloud_->SetReply("GetStockForCurrentBusinessUnit", stock);
  // The last part of the path is no special word here: other than "current" it leads to the stock
  // of the day, just as "/stock/day" does.
  const auto day = Preview("/stock/anything", kManager);
  ASSERT_EQ(day.status, 200u) << day.body;
  EXPECT_EQ(day.body, "<div class=' ft0  right '>Client " + kE +
                          "</div><div class=' ft0  right '>general.date: 10.05.2024</div><div class=' ft0  right '>"
                          "headers.branch_office: Unit " +
                          kE + "</div><div class=' ft0  right '>headers.generated_by: Ana " + kE + "</div>" + kTitle +
                          "ingredient.stock_on_day 10.05.2024</div><br>" + kSection + "Hrana</div><br><table>" +
                          columns + Tr({"K-Denar", "Denar", "1.234567 EUR"}) + Tr({"K-Jajca", "Jajca", "2.50 Kos"}) +
                          Tr({"K-Moka", "Moka", "1.50 kg"}) + "</table><br>" + kSection + "Pijače</div><br><table>" +
                          columns + Tr({"K-Vino", "Vino", "-9223372036854775.807 L"}) + "</table><br>" +
                          std::string(kEnd));
}

// The preview for everyone is arranged by day, then by employee. Each employee's days come as a
// separate list, so they have to be matched by date and not by position.
TEST_F(ReportPreviewsTest, SchedulesMatchDaysByDate) {
  pb::EmployeesSchedules week;
  week.set_iso_week(19);
  week.set_week_start("2024-05-06");
  week.set_week_end("2024-05-13");
  week.set_week_start_label("6. 5.");
  week.set_week_end_label("12. 5.");
  // Shifts are given as a flat list of start and end in turn: {"08:00", "12:00", "16:00", "20:00"}
  // makes two shifts.
  const auto entry = [&](std::string name, std::vector<std::tuple<std::string, int, std::vector<std::string>>> days) {
    auto* e = week.add_employees_schedules();
    e->set_employee_name(name);
    for (auto& [date, weekday, shifts] : days) {
      auto* d = e->add_days();
      d->set_date(date);
      d->set_weekday(weekday);
      // Takes the text from the ninth character on, so "2024-05-06" gets the label "06". It needs
      // dates in the form year-month-day.
      d->set_date_label(date.substr(8));
      // Moves on by two and stops when no full pair is left, so an empty list adds no shift and a
      // start without an end would be ignored.
      for (std::size_t i = 0; i + 1 < shifts.size(); i += 2) {
        auto* s = d->add_shifts();
        s->set_start(shifts[i]);
        s->set_end(shifts[i + 1]);
      }
    }
  };
  // Monday has two shifts that share one cell. Tuesday is empty, so Ana must not appear in that
  // day's table. The third day has a weekday outside the week, 9, and no shift: it is still shown,
  // as an unknown day with the no-schedule text.
  entry("Ana", {{"2024-05-06", 1, {"08:00", "12:00", "16:00", "20:00"}}, {"2024-05-07", 2, {}}, {"2024-05-08", 9, {}}});
  // Bor's list lacks Monday: his Tuesday is second in Ana's list but first in his.
  entry("Bor", {{"2024-05-07", 2, {"10:00", "14:00"}}});
  fakeCloud_->SetReply("GetEmployeesSchedules", week);

  // The day asked for is a Tuesday, but the preview covers the whole week that the cloud sends.
  const auto all = Preview("/all_employees_schedule/2024-05-07", kManager);
  ASSERT_EQ(all.status, 200u) << all.body;
  const std::string columns = Th({"employee_schedule.table_name", "employee_schedule.table_shifts"});
  EXPECT_EQ(all.body,
            ReportHeaderToday(false, "general.from 06.05.2024 general.to 12.05.2024\n\n") + kTitle + "employee_schedule.title_all</div><br>" + kSection +
                "employee_schedule.week 19 (6. 5. - 12. 5.)</div><br><br>" + kSection +
                "employee_schedule.day_mon 06</div><br><table>" + columns +
                Tr({"Ana", "08:00-12:00, 16:00-20:00"}) + "</table><br>" + kSection +
                "employee_schedule.day_tue 07</div><br><table>" + columns + Tr({"Bor", "10:00-14:00"}) +
                "</table><br>" + kSection + "employee_schedule.day_unknown 08</div><br>" +
                "<div class=' ft2  left '>employee_schedule.no_schedule_entered</div><br><br>" + std::string(kEnd));
}

TEST_F(ReportPreviewsTest, BillListsShowBillTimesInTheRegistersZone) {
  // Stored in UTC, shown in Ljubljana's summer time.
  auto reversal = rt::bill("r", At("2024-05-09T08:00:00Z"), {rt::line("Juha", -3 * kUnit)},
                           {rt::payment(rt::kCash, "Gotovina", -3 * kUnit)});
  // The flag brings the bill into the list of reversals, which shows its amount without the sign:
  // -3.00 is expected as "3.00€" in the row and in the total.
  reversal.ReversalBill = true;
  auto noted = rt::bill("n", At("2024-05-09T21:30:00Z"), {rt::line("Juha", 2 * kUnit)},
                        {rt::payment(rt::kCash, "Gotovina", 2 * kUnit)});
  // The second text is empty, so the note reads "Miza 4" alone, without the " | " that joins two
  // texts.
  noted.BillNote = DataStructures::BillNote{"Miza 4", ""};
  // The order decides the numbers: the reversal becomes pp1-bl1-1 and the bill with the note
  // pp1-bl1-2, as the rows below expect.
  Issue({reversal, noted});

  const auto reversals = Preview("/reversal_bills_turnover/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(reversals.status, 200u) << reversals.body;
  // This list prints the time with seconds, "10:00:00", while the list of notes below stops at the
  // minutes, "23:30".
  EXPECT_EQ(reversals.body,
            ReportHeaderToday(true, "09.05.2024") + kTitle + "reversal_bills.reversal_bills</div><br><table>" +
                Th({"general.employee", "general.bill", "general.time", "general.amount"}) +
                Tr({"Ana " + kE, "pp1-bl1-1", "09.05.2024 10:00:00", "3.00€"}) +
                "<tr><td  class='bold'>general.total:</td><td  class='bold'></td><td  class='bold'></td>"
                "<td class='bold'>3.00€</td></tr></table><br><br>" +
                std::string(kEnd));
  // 21:30 UTC is 23:30 of the same business day in Ljubljana.
  const auto notes = Preview("/issued_bills_with_notes/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(notes.status, 200u) << notes.body;
  EXPECT_NE(notes.body.find(Tr({"pp1-bl1-2", "Ana " + kE, "09.05.2024 23:30", "2.00€", "Miza 4"})), std::string::npos)
      << notes.body;
}

TEST_F(ReportPreviewsTest, TipsGroupByEmployeeAndHeadTheirTablesByVariant) {
  // The payment is 3.00 with a tip of 0.50. The tables below must show the 0.50 and leave the paid
  // amount out.
  Issue({rt::bill("t", At("2024-05-09T10:00:00+02:00"), {rt::line("Juha", 3 * kUnit)},
                  {rt::payment(rt::kCash, "Gotovina", 3 * kUnit, true, 0, kUnit / 2)})});
  // This register's tips only (the register's code is not the bill's): none.
  const auto empty = Preview("/tip_amount_by_employee/cash_register/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(empty.status, 200u) << empty.body;
  const std::string columns = Th({"general.payment_type", "general.amount"});
  const std::string zero = "<tr><td  class='bold'>general.total:</td><td class='bold'>0.00€</td></tr></table>";
  // With no tip to group, the employee heading is missing and the table is headed by payment type,
  // with a total of zero.
  EXPECT_EQ(empty.body, ReportHeaderToday(true, "09.05.2024") + kTitle + "general.employee_tip</div><br><br>" +
                            "<div class=' ft2  bold  left '>GENERAL.PAYMENT_TYPE</div><br><table>" + columns + zero +
                            "<br>" + std::string(kEnd));

  // Shared by two variants that differ in what stands above the table and not in the table itself.
  const std::string table = "<table>" + columns + Tr({"Gotovina", "0.50€"}) +
                            "<tr><td  class='bold'>general.total:</td><td class='bold'>0.50€</td></tr></table><br>";
  const auto everyone = Preview("/tip_amount_by_employee/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(everyone.status, 200u) << everyone.body;
  // For the whole business unit the employee's PrintName heads the table, "Ana P ", followed by
  // GENERAL.EMPLOYEE in place of GENERAL.PAYMENT_TYPE.
  EXPECT_EQ(everyone.body, ReportHeaderToday(false, "09.05.2024") + kTitle + "general.employee_tip</div><br><br>" +
                               kSection + "Ana P " + kE + "</div><br>" +
                               "<div class=' ft2  bold  left '>GENERAL.EMPLOYEE</div><br>" + table +
                               std::string(kEnd));
  const auto mine = Preview("/my_tip/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(mine.status, 200u) << mine.body;
  // The manager issued the bill, so the own tips show the same amounts, but under the heading for
  // payment types.
  EXPECT_NE(mine.body.find("<div class=' ft2  bold  left '>GENERAL.PAYMENT_TYPE</div><br>" + table), std::string::npos)
      << mine.body;
  const auto registers = Preview("/tip_amount_by_cash_registers/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(registers.status, 200u) << registers.body;
  // The heading takes the register id from the bill, "bl1", and not the code of the register that
  // serves the request.
  EXPECT_NE(registers.body.find(kSection + "GENERAL.CASH_REGISTER: bl1</div><br>"), std::string::npos)
      << registers.body;
}

TEST_F(ReportPreviewsTest, ConsumptionTaxAddsItsColumnsAndARateOfNoneShowsZero) {
  // One line with this tax is enough to widen the table for all its rows from four columns (rate,
  // net, VAT, total) to six.
  auto taxed = rt::withConsumption(rt::line("Pivo", 4 * kUnit), 500, kUnit / 5);
  Issue({rt::bill("a", At("2024-05-09T10:00:00+02:00"), {taxed, rt::line("Juha", 3 * kUnit)},
                  {rt::payment(rt::kCash, "Gotovina", 7 * kUnit)})});
  const auto reply = Preview("/cash_register_turnover/business_unit/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  const std::string start = kTitle + "general.cash_register_turnover</div><br><table>" +
                            Th({"general.rate", "general.consumption", "general.net", "general.vat",
                                "general.consumption_tax", "general.total"});
  // Fatal, because the position found is used next to cut off everything up to the end of the
  // header row. With no match that offset would be meaningless.
  ASSERT_NE(reply.body.find(start), std::string::npos) << reply.body;
  // Six cells a row; the row without consumption tax shows 0.00 in its column.
  const auto body = reply.body.substr(reply.body.find(start) + start.size());
  // A row without a consumption rate shows "/" in the rate's column, while its tax amount is a
  // real zero.
  EXPECT_NE(body.find("<td class=''>/</td>"), std::string::npos) << body;
  // The cells of Juha add up: 2.46 net, 0.54 VAT and 0.00 consumption tax make 3.00.
  EXPECT_NE(body.find("<td class=''>/</td><td class=''>2.46€</td><td class=''>0.54€</td><td class=''>0.00€</td>"
                      "<td class=''>3.00€</td></tr>"),
            std::string::npos)
      << body;
  // The grand total covers both rows: 4.00 for Pivo and 3.00 for Juha.
  EXPECT_NE(body.find("<td class='bold'>7.00€</td></tr></table>"), std::string::npos) << body;

  // The end of day's VAT statement is the same table.
  const auto endOfDay = Preview("/end_of_day_turnover/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(endOfDay.status, 200u) << endOfDay.body;
  EXPECT_NE(endOfDay.body.find("general.vat_statement</div><br><table>" +
                               Th({"general.rate", "general.consumption", "general.net", "general.vat",
                                   "general.consumption_tax", "general.total"})),
            std::string::npos)
      << endOfDay.body;
  // Looks at the last two cells of the Juha row, enough to show that the zero of the tax column is
  // filled in here too.
  EXPECT_NE(endOfDay.body.find("<td class=''>0.00€</td><td class=''>3.00€</td></tr>"), std::string::npos)
      << endOfDay.body;
}

// Three previews in turn. Each is first asked, or asked again, with nothing to show, because that
// is where their layouts differ from the usual table.
TEST_F(ReportPreviewsTest, InventorySheetMostSoldAndOwnScheduleEdgeCases) {
  const std::string stockHeader = "<div class=' ft0  right '>Client " + kE +
                                  "</div><div class=' ft0  right '>general.date: 10.05.2024</div><div class=' ft0  "
                                  "right '>headers.branch_office: Unit " +
                                  kE + "</div><div class=' ft0  right '>headers.generated_by: Ana " + kE + "</div>";
  // No group: the title and no table.
  const auto noStock = Preview("/inventory_sheet", kManager);
  ASSERT_EQ(noStock.status, 200u) << noStock.body;
  EXPECT_EQ(noStock.body, stockHeader + kTitle + "inventory_sheet.inventory_sheet</div><br><br><br>" + std::string(kEnd));
  pb::Stock stock;
  auto* group = stock.add_stock_groups();
  group->set_name("Hrana");
  // Units are compared with regard to case: "kg" is known and "KG" is not, so the sheet must show
  // Moka and leave Sol out.
  for (auto [name, unit] : {std::pair{"Moka", "kg"}, std::pair{"Sol", "KG"}}) {
    auto* item = group->add_stock_items();
    item->set_product_code("K-" + std::string(name));
    item->set_product_name(name);
    item->set_stock(1000);
    item->set_unit(unit);
  }
  fakeCloud_->SetReply("GetStockForCurrentBusinessUnit", stock);
  const auto sheet = Preview("/inventory_sheet", kManager);
  ASSERT_EQ(sheet.status, 200u) << sheet.body;
  // The sheet is meant to be filled in by hand: the stock of 1000 is not printed, and the amount
  // cell holds thirty blanks to keep room for writing.
  EXPECT_EQ(sheet.body, stockHeader + kTitle + "inventory_sheet.inventory_sheet</div><br>" +
                            "<div class=' ft2  bold  left '>Hrana</div><br><table>" +
                            Th({"general.code", "general.title", "inventory_sheet.entry_amount", "general.unit"}) +
                            Tr({"K-Moka", "Moka", std::string(30, ' '), "kg"}) + "</table><br><br><br>" +
                            std::string(kEnd));

  // No sales: one table without an employee heading.
  const auto mostSold = Preview("/most_sold_product_by_employee/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(mostSold.status, 200u) << mostSold.body;
  // The label of this total has no colon, unlike "general.total:" in the other tables, and the
  // cells under product and number stay empty.
  EXPECT_EQ(mostSold.body, ReportHeaderToday(false, "09.05.2024") + kTitle +
                               "general.most_sold_product_by_employee</div><br><br><br><table>" +
                               Th({"products_turnover.product_code", "products_turnover.product", "general.number",
                                   "general.price"}) +
                               "<tr><td  class='bold'>general.total</td><td  class='bold'></td><td  class='bold'>"
                               "</td><td class='bold'>0.00€</td></tr></table>" +
                               std::string(kEnd));

  // The own week: a table of every day the cloud sent, "/" where there is no shift; no shift at all:
  // only the no-schedule text.
  pb::EmployeesSchedules week;
  // No week labels are set, so the title reads "19 ( - )": the brackets and the dash are printed
  // even around empty texts.
  week.set_iso_week(19);
  week.set_week_start("2024-05-06");
  // The present moment is 10.05.2024 12:00, so the header ends with "general.to 10.05.2024". The
  // preview is still answered with 200.
  week.set_week_end("not a date");  // read as the present moment
  auto* entry = week.add_employees_schedules();
  // The days get a weekday and a label but no date: the own schedule lists them as they come and
  // has nothing to match them with. The labels become "6." and "7.".
  for (int weekday : {1, 2}) {
    auto* day = entry->add_days();
    day->set_weekday(weekday);
    day->set_date_label(std::to_string(5 + weekday) + ".");
    if (weekday == 2) {
      auto* shift = day->add_shifts();
      shift->set_start("08:00");
      shift->set_end("12:00");
    }
  }
  fakeCloud_->SetReply("GetEmployeesSchedules", week);
  // The part up to the title of the week is the same with and without shifts, so both bodies below
  // are built on it.
  const std::string ownTop = ReportHeaderToday(true, "general.from 06.05.2024 general.to 10.05.2024\n\n") + kTitle +
                             "employee_schedule.title_own</div><br>" + kSection +
                             "employee_schedule.week 19 ( - )</div><br><br>";
  const auto own = Preview("/employee_schedule/2024-05-06", kManager);
  ASSERT_EQ(own.status, 200u) << own.body;
  // The entry from the cloud carries no employee name. The heading "Ana " therefore comes from the
  // employee who asks, not from the reply.
  EXPECT_EQ(own.body, ownTop + "<div class=' ft2  bold  left '>Ana " + kE + "</div><br><table>" +
                          Th({"employee_schedule.table_day", "employee_schedule.table_shifts"}) +
                          Tr({"employee_schedule.day_mon 6.", "/"}) + Tr({"employee_schedule.day_tue 7.", "08:00-12:00"}) +
                          "</table>" + std::string(kEnd));
  // Index 1 is Tuesday, the one day with a shift. Both days remain in the reply, so the text
  // expected below depends on there being no shifts, not on there being no days.
  week.mutable_employees_schedules(0)->mutable_days(1)->clear_shifts();
  fakeCloud_->SetReply("GetEmployeesSchedules", week);
  const auto nothing = Preview("/employee_schedule/2024-05-06", kManager);
  ASSERT_EQ(nothing.status, 200u) << nothing.body;
  EXPECT_EQ(nothing.body,
            ownTop + "<div class=' ft2  left '>employee_schedule.no_schedule_entered</div><br>" + std::string(kEnd));
}

// Derives from the plain fixture and not from ReportPreviewsTest, as the sections of the end of
// day play no part here.
class DisconnectedPreviewsTest : public PreviewRoutesTest {
 protected:
  bool ConnectCloud() override { return false; }
};

// The weeks come from the cloud, so without a connection there is nothing to show: the answer is
// an error in JSON and not an empty preview.
TEST_F(DisconnectedPreviewsTest, SchedulesAnswer503WithoutTheCloud) {
  for (auto path : {"/employee_schedule/2024-05-07", "/all_employees_schedule/2024-05-07"}) {
    const auto reply = Preview(path, kManager);
    EXPECT_EQ(reply.status, 503u) << path;
    EXPECT_EQ(reply.body, R"({"error":"no connection"})") << path;
  }
}

}  // namespace
}  // namespace HTTP_API::routes_printout_preview_reports_test
