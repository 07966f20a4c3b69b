// The report routes of "/printout" and POST "/deposit_specification/print" through the real server over a
// real store with a fixed clock: the real cloud link talking to the fake cloud, the card terminal played by
// the fake terminal, and the whole print chain printing to the fake printer service, whose envelopes are
// decoded here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/background.h"
#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/Localization/message_bundle.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/fake_terminal/fake_terminal.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_report_printouts_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
namespace ps = ::PrintService;
namespace rt = BoltDB::report_testing;
using namespace std::chrono_literals;
using test_support::At;
using test_support::Id;

// Amounts are integers with a million to the currency unit: 3 * kUnit prints as "3.00" and kUnit /
// 2 as "0.50".
constexpr std::int64_t kUnit = 1000000;
// Given to both the terminal settings and the terminal below, so the two sides agree.
constexpr const char* kCredential = "cmDsa8W2ejzoSNXdIMA=";
// The answer when the print itself fails. Failures while collecting the data carry their own text,
// and the reconciliation test relies on that difference.
constexpr std::string_view kPrintingFailed = R"({"error":"Prišlo je do napake pri tiskanju računa"})";
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kUnitId = Id("0000000000000000000000b1");
const platform::ObjectId kPrinter = Id("0000000000000000000000a1");
const platform::ObjectId kManager = Id("0000000000000000000000e1");  // every right
const platform::ObjectId kWaiter = Id("0000000000000000000000e2");   // printouts, end of day, tips; no 103/104
const platform::ObjectId kGuest = Id("0000000000000000000000e3");    // no printouts at all

// A time of March 2026 in UTC, the register's zone; the clock reads 5 March 12:00.
platform::Time march(int day, int hour, int minute = 0) {
  // For example march(5, 9, 30) is 2026-03-05 09:30 UTC, which the reports print as "05.03.2026
  // 09:30".
  return platform::Time::Date(2026, 3, day, hour, minute, 0, 0, platform::Zone::UTC());
}

// Each test sends a request through the server into logic_, whose dispatcher and printer client
// end at printer_. The test then reads the recorded envelope with Take(). Cloud data comes from
// replies set on fakeCloud_, bills and employees from store_.
class ReportPrintoutRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The printer comes up first because its address has to be in the environment before the
    // PrinterServiceClient is made further down.
    auto printer = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(printer) << printer.error().Message();
    printer_ = std::move(*printer);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);
    // A fatal assertion inside the helper returns only from the helper; the macro makes SetUp stop
    // as well instead of going on with a null link_.
    ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    // Set by hand, as no connection probe runs here. The schedule routes answer 503 while this
    // flag is off.
    mutexLock_->SetConnectedStatus(true);

    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    // Together with the unit code "pp1" and the bill's number this forms the printed bill number,
    // such as "pp1-bl1-12".
    cashRegister.CashRegisterId = "bl1";
    cashRegister.Language = "sl";
    cashRegister.Timezone = "UTC";
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.Id = kUnitId;
    cashRegister.BusinessUnit.BusinessUnitCode = "pp1";
    // The clock's 12:00 lies after this 05:00, and the tests expect 5 March as the current
    // business day.
    cashRegister.BusinessUnit.ClosingTime = At("2026-01-01T05:00:00Z");
    // The address is that of terminal_, a member and therefore already constructed when SetUp
    // runs.
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
        true, "Besteron", platform::RawJSON(R"({"tid":"T-77","ip_address":")" + terminal_.Address() + R"("})")};
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printerConfig;
    printerConfig.Id = kPrinter;
    printerConfig.InterfaceType = 1;
    printerConfig.Interface = "usb://front";
    printerConfig.CashRegister = kRegister;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printerConfig, CurrentSet()));
    // The manager must hold every right the routes here check, because Print() uses this employee
    // by default and a missing number would turn expected results into 403.
    StoreEmployee(employee(kManager, "Ana", {200, 201, 202, 203, 204, 205, 206, 207, 208, 210, 211, 212, 213, 214,
                                             103, 104, 117}));
    StoreEmployee(employee(kWaiter, "Bor", {200, 208, 210}));
    StoreEmployee(employee(kGuest, "Cene", {}));

    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = link_;
    // The dispatcher gets the same link and store as the controller, so what a test sets on either
    // is seen by the whole print chain.
    with.printRequest = std::make_shared<PrintRequest::PrintDispatcher>(
        std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), link_, store_);
    auto texts = Localization::New();
    ASSERT_TRUE(texts) << texts.error().Message();
    with.localization = *texts;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic) << logic.error().Message();
    logic_ = *logic;
    // Pinned before Start() so that no request sees the real time. Today's bills, the business day
    // and the running work time all depend on this noon.
    logic_->Area<Logic::Clock>().SetClockForTesting([] { return march(5, 12); });
    // Runs after the register with its terminal configuration has been stored, and before any
    // request can ask for a reconciliation.
    ASSERT_TRUE(logic_->Area<Logic::Payments>().InitPaymentProvider(ctx_));
    Start();
  }

  // The order matters: the server goes first so no new work arrives, then background tasks get up
  // to 20 seconds to end, then the logic and the link go before the fakes they talk to. The store
  // closes last, in the base class.
  void TearDown() override {
    http_.reset();
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    logic_.reset();
    link_.reset();
    fakeCloud_.reset();
    printer_.reset();
    ServiceTest::TearDown();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // PrintName is the name with a dot added, so a test can see which of the two a report uses:
  // "Ana" is the name, "Ana." the print name.
  static DataStructures::Employee employee(const platform::ObjectId& id, std::string name,
                                           std::vector<std::int64_t> permissions) {
    DataStructures::Employee e;
    e.Id = id;
    e.Name = name;
    e.PrintName = name + ".";
    e.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(permissions));
    return e;
  }

  // Sends the request as the given employee. The path starts after "/printout" and needs its
  // leading slash.
  Reply Print(std::string_view path, const platform::ObjectId& user = kManager) {
    return Send(port_, http::verb::get, std::string(kAPIPath) + "/printout" + std::string(path),
                {{"User", user.Hex()}});
  }

  // The only print call made since the last Take, decoded.
  fake_printer::FakePrintCall Take() {
    auto calls = printer_->Calls();
    // Requires exactly one call since the last Take(), so every print has to be taken before the
    // next one, including prints the printer refused. EXPECT is used because a fatal assertion
    // can't stand in a function that returns a value.
    EXPECT_EQ(calls.size(), taken_ + 1) << "one print request";
    // With no new call an empty one is returned, so the caller's checks fail normally instead of
    // reading an old envelope or the back of an empty list.
    if (calls.size() <= taken_) return {};
    taken_ = calls.size();
    return calls.back();
  }
  // Counts all calls since the printer started, not those since the last Take().
  std::size_t Printed() const { return printer_->CallCount(); }

  // Ana's bills of today: cash 3.00 with a tip of 1.00 and a discount, card 2.00; Bor's of today: cash 4.00.
  void IssueToday() {
    // The last payment argument is the tip. Sums that the tests rely on: turnover 3 + 2 + 4 =
    // 9.00, cash 3 + 4 = 7.00, card 2.00, and tips 1 + 2 = 3.00, of which 1.00 is Ana's.
    auto soup = rt::bill("soup", march(5, 9), {rt::inCategory(rt::line("Juha", 3 * kUnit), "0000000000000000000000f1", "Hrana")},
                         {rt::payment(rt::kCash, "Gotovina", 3 * kUnit, true, 0, kUnit)});
    // The numbers 12, 7 and 9 run against the times of the bills, so ordering by number can be
    // told from ordering by time. As text "12" would also come before "9".
    soup.BillIdentifier = 12;
    soup.DiscountValue = kUnit / 2;
    soup.Employee = employee(kManager, "Ana", {});
    // Has no tip and no discount, so it must be absent from the reports on either.
    auto coffee = rt::bill("coffee", march(5, 10), {rt::inCategory(rt::line("Kava", 2 * kUnit), "0000000000000000000000f2", "Pijače")},
                           {rt::payment(rt::kCard, "Kartica", 2 * kUnit)});
    coffee.BillIdentifier = 7;
    coffee.Employee = employee(kManager, "Ana", {});
    // Shares its category with the coffee, which is why three bills make two categories. Bor's tip
    // of 2.00 shows whether a report is limited to the caller.
    auto beer = rt::bill("beer", march(5, 11), {rt::inCategory(rt::line("Pivo", 4 * kUnit), "0000000000000000000000f2", "Pijače")},
                         {rt::payment(rt::kCash, "Gotovina", 4 * kUnit, true, 0, 2 * kUnit)});
    beer.BillIdentifier = 9;
    beer.Employee = employee(kWaiter, "Bor", {});
    // Last week's bill, only seen by staff with the history right asking for that week.
    auto old = rt::bill("old", march(1, 10), {rt::line("Juha", 5 * kUnit)}, {rt::payment(rt::kCash, "Gotovina", 5 * kUnit)});
    old.BillIdentifier = 3;
    old.Employee = employee(kManager, "Ana", {});
    ASSERT_TRUE(store_->CreateIssuedBills(ctx_, {soup, coffee, beer, old}));
  }

  fake_terminal::TerminalSettings terminalSettings_{kCredential};
  fake_terminal::Terminal terminal_{kCredential};
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::unique_ptr<fake_cloud::FakeCloud> fakeCloud_;
  std::shared_ptr<gRPCLogic::CloudLink> link_;
  // How many of the printer's recorded calls Take() has already handed out.
  std::size_t taken_ = 0;
};

// ---- refusals before anything is printed ----

TEST_F(ReportPrintoutRoutesTest, PermissionsPrintTypesAndDatesAreRefusedBeforeAnythingPrints) {
  struct Case {
    std::string path;
    platform::ObjectId user;
    unsigned status;
    std::string body;  // empty: not checked
  };
  // Rows with 403 use an employee who lacks the right. The others use the manager, who passes the
  // rights check, so their 500 comes from the print type or the dates. Print types are matched
  // exactly: "Cash_Register", "cash-register" and "BUSINESS_UNIT" are all refused, as is a date
  // without leading zeros.
  const std::vector<Case> cases = {
      {"/end_of_day_turnover/2026-03-05/2026-03-05", kGuest, 403, ""},
      {"/cash_register_turnover/cash_register/2026-03-05/2026-03-05", kWaiter, 403, ""},
      {"/open_tables/all", kWaiter, 403, ""},
      {"/employees_time/2026-03-05/2026-03-05", kWaiter, 403, ""},
      {"/all_employees_schedule/2026-03-05", kWaiter, 403, ""},
      {"/tip_withdrawal/business_unit/2026-03-05/2026-03-05", kWaiter, 403, ""},
      {"/tip_amount_by_employee_turnover/business_unit/2026-03-05/2026-03-05", kWaiter, 403, ""},
      // The print type is checked before the dates are looked at.
      {"/cash_register_turnover/Cash_Register/bad/dates", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/payment_types_turnover/cash-register/2026-03-05/2026-03-05", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/payment_types_employee_turnover/all/2026-03-05/2026-03-05", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/tip_amount_by_cash_register_turnover/x/2026-03-05/2026-03-05", kManager, 500,
       R"({"error":"Wrong print type"})"},
      {"/my_tip/BUSINESS_UNIT/2026-03-05/2026-03-05", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/tip_withdrawal/x/2026-03-05/2026-03-05/only_me", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/returnable_packaging_payment_types_turnover/all", kManager, 500, R"({"error":"Wrong print type"})"},
      {"/end_of_day_turnover/2026-03-06/2026-03-05", kManager, 500, R"({"error":"start time is after end time"})"},
      {"/reversal_bills_turnover/2026-3-1/2026-03-05", kManager, 500, ""},
      {"/bills_with_tips/2026-03-05/someday", kManager, 500, ""},
      {"/employee_time/2026-03-07/2026-03-05", kManager, 500, R"({"error":"start time is after end time"})"},
  };
  for (const auto& c : cases) {
    auto reply = Print(c.path, c.user);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << reply.body;
    if (!c.body.empty()) {
      EXPECT_EQ(reply.body, c.body) << c.path;
    }
  }
  // The count is cumulative, so one check after the loop covers every row.
  EXPECT_EQ(Printed(), 0u);
  // A request without an employee fails on the author.
  auto anonymous = Send(port_, http::verb::get, std::string(kAPIPath) + "/printout/stock/current");
  EXPECT_NE(anonymous.status, 200u);
  EXPECT_EQ(Printed(), 0u);
}

// ---- the period reports ----

TEST_F(ReportPrintoutRoutesTest, EveryPeriodReportPrintsItsDataUnderItsType) {
  // The blocks below share this data and one printer. Each takes its own print before the next
  // begins, otherwise the count in Take() is off by one from there on.
  IssueToday();
  // Start and end are the same date, which covers that whole day: bills from 09:00 to 11:00 are
  // all found.
  const std::string day = "/2026-03-05/2026-03-05";
  {
    ASSERT_EQ(Print("/cash_register_turnover/cash_register" + day).status, 200u);
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::CashRegisterTurnoverPrintout);
    auto m = call.Payload<ps::CashRegisterTurnover>();
    EXPECT_EQ(m.author(), "Ana");
    // Follows the scope in the path, which is cash_register here.
    EXPECT_TRUE(m.print_only_cash_register());
    EXPECT_EQ(m.time_period().start_time(), "05.03.2026");
    ASSERT_EQ(m.body_size(), 4);
    // 3.00 + 2.00 + 4.00; the bill of 1 March lies outside the period.
    EXPECT_EQ(m.body(3), "9.00");
    // Matches the Language stored with the register in SetUp.
    EXPECT_EQ(call.envelope.locale(), "sl");
  }
  {
    ASSERT_EQ(Print("/payment_types_turnover/business_unit" + day).status, 200u);
    auto m = Take().Payload<ps::PaymentTypesTurnover>();
    EXPECT_EQ(m.report_title_key(), "payment_type_turnover");
    ASSERT_EQ(m.payment_type_turnover_size(), 1);
    EXPECT_EQ(m.payment_type_turnover(0).name(), "bl1");
    // The body is a flat list of name and amount pairs. Cash is 3.00 from the soup plus 4.00 from
    // the beer.
    EXPECT_EQ(std::vector<std::string>(m.payment_type_turnover(0).body().begin(), m.payment_type_turnover(0).body().end()),
              (std::vector<std::string>{"Gotovina", "7.00", "Kartica", "2.00"}));
  }
  {
    ASSERT_EQ(Print("/payment_types_employee_turnover/business_unit" + day).status, 200u);
    auto m = Take().Payload<ps::PaymentTypesTurnover>();
    // The employee report uses the same message as the plain payment type report; the title key
    // tells them apart, and the entries are named after employees instead of registers.
    EXPECT_EQ(m.report_title_key(), "employee_and_payment_type_traffic");
    ASSERT_EQ(m.payment_type_turnover_size(), 2);
    EXPECT_EQ(m.payment_type_turnover(0).name(), "Ana");
  }
  {
    ASSERT_EQ(Print("/payment_types_together" + day).status, 200u);
    auto m = Take().Payload<ps::PaymentTypesTurnover>();
    EXPECT_EQ(m.author(), "Ana.");  // the print name
    ASSERT_EQ(m.payment_type_turnover_size(), 1);
    // Two payment types with a name and an amount each.
    EXPECT_EQ(m.payment_type_turnover(0).body_size(), 4);
  }
  {
    ASSERT_EQ(Print("/categories_turnover" + day).status, 200u);
    auto m = Take().Payload<ps::CategoriesTurnover>();
    // Soup is in one category, coffee and beer in the other.
    ASSERT_EQ(m.categories_size(), 2);
    EXPECT_EQ(m.categories(0).text(), "Hrana");
  }
  {
    ASSERT_EQ(Print("/reversal_bills_turnover" + day).status, 200u);
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::ReversalBillsTurnoverPrintout);
    EXPECT_TRUE(call.Payload<ps::ReversalBillsTurnover>().body().empty());  // empty, still printed
  }
  {
    ASSERT_EQ(Print("/bills_with_discounts" + day).status, 200u);
    auto m = Take().Payload<ps::BillsWithDiscounts>();
    // Only the soup has a discount, half a unit, hence one row of three fields.
    EXPECT_EQ(std::vector<std::string>(m.body().begin(), m.body().end()),
              (std::vector<std::string>{"pp1-bl1-12", "Ana", "0.50"}));
  }
  // The names cross over: the path with "notes" gets the order notes title, while the path with
  // "invoice_notes" gets the plain "notes" title. Both print under one report type, so the title
  // is what distinguishes them.
  for (const auto& [path, title] : {std::pair{"/issued_bills_with_notes", "issued_bills_with_order_notes"},
                                    std::pair{"/issued_bills_with_invoice_notes", "issued_bills_with_notes"}}) {
    ASSERT_EQ(Print(path + day).status, 200u);
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::IssuedBillsWithNotesPrintout);
    EXPECT_EQ(call.Payload<ps::IssuedBillsWithNotes>().title(), title);
  }
  {
    ASSERT_EQ(Print("/bills_with_tips" + day).status, 200u);
    auto m = Take().Payload<ps::BillsWithTips>();
    // By bill number: 9 before 12.
    ASSERT_EQ(m.body_size(), 8);
    EXPECT_EQ(m.body(0), "pp1-bl1-9");
    EXPECT_EQ(m.body(2), "05.03.2026 11:00");
    EXPECT_EQ(m.body(4), "pp1-bl1-12");
  }
  {
    ASSERT_EQ(Print("/most_sold_product_by_employee" + day).status, 200u);
    auto m = Take().Payload<ps::MostSoldProductByEmployee>();
    // This is the caller, while the list below holds one entry for each employee who sold
    // something.
    EXPECT_EQ(m.employee_name(), "Ana");
    EXPECT_EQ(m.employees_size(), 2);
  }
  {
    ASSERT_EQ(Print("/tip_amount_by_employee_turnover/business_unit" + day).status, 200u);
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::TipsPerPaymentTypesPrintout);
    auto m = call.Payload<ps::TipsPerPaymentTypesByCashRegisterTurnover>();
    // The title is finished text here, not a key as in the payment type reports.
    EXPECT_EQ(m.title(), "Napitnine zaposlenih");
    EXPECT_EQ(m.author(), "Ana.");
    EXPECT_EQ(m.tips_per_payment_types_size(), 2);
  }
  {
    ASSERT_EQ(Print("/tip_amount_by_cash_register_turnover/cash_register" + day).status, 200u);
    auto m = Take().Payload<ps::TipsPerPaymentTypesByCashRegisterTurnover>();
    EXPECT_EQ(m.title(), "Napitnine skupaj");
    ASSERT_EQ(m.tips_per_payment_types_size(), 1);
    EXPECT_EQ(m.tips_per_payment_types(0).name(), "bl1");
    // Tips of both employees added up, 1.00 + 2.00, since grouping by register ignores who earned
    // them. Entry 0 is the payment type's name.
    EXPECT_EQ(m.tips_per_payment_types(0).body(1), "3.00");
  }
  {
    // Own tips only, even with the all-bills right.
    ASSERT_EQ(Print("/my_tip/business_unit" + day).status, 200u);
    auto m = Take().Payload<ps::TipsPerPaymentTypesByCashRegisterTurnover>();
    EXPECT_EQ(m.title(), "Moja napitnina");
    // Bor's 2.00 exists on the same day, so a second entry would mean that the limit to the caller
    // is gone.
    ASSERT_EQ(m.tips_per_payment_types_size(), 1);
    EXPECT_EQ(m.tips_per_payment_types(0).name(), "Ana.");
  }
}

TEST_F(ReportPrintoutRoutesTest, TheTipWithdrawalNamesEmployeesOnlyForAllEmployeesOfAllRegisters) {
  IssueToday();
  struct Case {
    std::string path;
    std::vector<std::string> employees;
    std::string sum;
  };
  // The names appear only in the first row. The register scope has the same sum, 1.00 + 2.00, but
  // lists nobody, and "only_me" leaves Ana's own 1.00.
  const std::vector<Case> cases = {
      {"/tip_withdrawal/business_unit/2026-03-05/2026-03-05", {"Ana.", "Bor."}, "3.00"},
      {"/tip_withdrawal/cash_register/2026-03-05/2026-03-05", {}, "3.00"},
      {"/tip_withdrawal/business_unit/2026-03-05/2026-03-05/only_me", {}, "1.00"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Print(c.path).status, 200u) << c.path;
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::TipWithdrawalSlipPrintout);
    auto slip = call.Payload<ps::TipWithdrawalSlip>();
    EXPECT_EQ(std::vector<std::string>(slip.employees().begin(), slip.employees().end()), c.employees) << c.path;
    EXPECT_EQ(slip.sum_tips(), c.sum) << c.path;
    EXPECT_EQ(slip.author(), "Ana.");
  }
}

// The number is used up before the outcome of the print is known: the first print is copy 1, the
// failed one takes 2, and the next is 3. Numbering only after success would give 2 and fail here.
TEST_F(ReportPrintoutRoutesTest, EndOfDayCopyNumbersCountOnAcrossAFailedPrint) {
  IssueToday();
  const std::string path = "/end_of_day_turnover/2026-03-05/2026-03-05";
  ASSERT_EQ(Print(path).status, 200u);
  auto first = Take();
  EXPECT_EQ(first.envelope.report_type(), ps::EndOfDayTurnoverPrintout);
  EXPECT_EQ(first.Payload<ps::EndOfDayTurnover>().end_of_day_turnover().copy_number(), 1);
  EXPECT_FALSE(first.Payload<ps::EndOfDayTurnover>().print_only_cash_register());

  printer_->SetStatus(grpc::Status(grpc::StatusCode::UNAVAILABLE, "jammed"));
  auto failed = Print(path);
  EXPECT_EQ(failed.status, 500u);
  EXPECT_EQ(failed.body, kPrintingFailed);
  // The fake records a refused call too, so it has to be taken or the next Take() would see two.
  Take();
  printer_->SetStatus(grpc::Status::OK);

  ASSERT_EQ(Print(path).status, 200u);
  EXPECT_EQ(Take().Payload<ps::EndOfDayTurnover>().end_of_day_turnover().copy_number(), 3);
}

TEST_F(ReportPrintoutRoutesTest, WithoutTheHistoryRightTheBusinessDayIsPrintedAndNumbered) {
  IssueToday();
  ASSERT_EQ(Print("/end_of_day_turnover/2026-03-05/2026-03-05").status, 200u);
  // The first print of 5 March; the waiter's print further down continues this count.
  EXPECT_EQ(Take().Payload<ps::EndOfDayTurnover>().end_of_day_turnover().copy_number(), 1);
  // The manager sees last week as asked.
  ASSERT_EQ(Print("/end_of_day_turnover/2026-03-01/2026-03-01").status, 200u);
  auto managers = Take().Payload<ps::EndOfDayTurnover>();
  EXPECT_EQ(managers.time_period().start_time(), "01.03.2026");
  // Another period has its own count, so it starts at 1 again although 5 March has already been
  // printed.
  EXPECT_EQ(managers.end_of_day_turnover().copy_number(), 1);
  // One payment type as a name and an amount, from the single bill of 1 March.
  ASSERT_EQ(managers.end_of_day_turnover().payment_types_size(), 2);
  EXPECT_EQ(managers.end_of_day_turnover().payment_types(1), "5.00");

  // The waiter asks for last week and gets today: in the data, in the copy number and on the paper.
  ASSERT_EQ(Print("/end_of_day_turnover/2026-02-23/2026-03-01", kWaiter).status, 200u);
  auto waiters = Take().Payload<ps::EndOfDayTurnover>();
  EXPECT_EQ(waiters.time_period().start_time(), "05.03.2026");
  EXPECT_EQ(waiters.time_period().end_time(), "05.03.2026");
  // The number belongs to the day actually printed and is shared between employees: the manager's
  // print of 5 March was copy 1. Counting under the dates that were asked for would give 1 here.
  EXPECT_EQ(waiters.end_of_day_turnover().copy_number(), 2);
  // Only his own bill of today.
  EXPECT_EQ(std::vector<std::string>(waiters.end_of_day_turnover().payment_types().begin(),
                                     waiters.end_of_day_turnover().payment_types().end()),
            (std::vector<std::string>{"Gotovina", "4.00"}));
  EXPECT_EQ(waiters.author(), "Bor");
}

TEST_F(ReportPrintoutRoutesTest, WorkingTimeOfOneOrEveryEmployee) {
  // Each employee starts work and never stops, so the report has to count up to the clock's 12:00.
  for (const auto& [employee, at] : {std::pair{kManager, march(5, 7)}, std::pair{kWaiter, march(5, 8)}}) {
    DataStructures::TimeEvent event;
    event.Uuid = "event-" + employee.Hex();
    event.EmployeeId = employee;
    event.EventType = DataStructures::TimeEventWork;
    event.Timestamp = at;
    ASSERT_TRUE(store_->LogEmployeeTimeEvent(ctx_, event));
  }
  ASSERT_EQ(Print("/employees_time/2026-03-05/2026-03-05").status, 200u);
  auto all = Take();
  EXPECT_EQ(all.envelope.report_type(), ps::EmployeeTimePrintout);
  EXPECT_EQ(all.Payload<ps::EmployeeTime>().employee_time_object_size(), 2);
  // The waiter may print his own time although the route for all employees refuses him with 403.
  ASSERT_EQ(Print("/employee_time/2026-03-05/2026-03-05", kWaiter).status, 200u);
  auto own = Take().Payload<ps::EmployeeTime>();
  ASSERT_EQ(own.employee_time_object_size(), 1);
  EXPECT_EQ(own.employee_time_object(0).employeename(), "Bor");
  // From his start at 08:00 to the clock's 12:00.
  EXPECT_EQ(own.employee_time_object(0).work(), "04:00:00");
}

// ---- cloud, store and terminal data ----

pb::Stock cloudStock(std::string group) {
  // The scale depends on the unit: 1500 in "L" prints as "1.500", 250 in "Kos" as "2.50" with the
  // unit in lower case. Pivo is added before Ale so that sorting by name shows.
  pb::Stock stock;
  auto* g = stock.add_stock_groups();
  g->set_name(std::move(group));
  auto* beer = g->add_stock_items();
  beer->set_product_code("P-2");
  beer->set_product_name("Pivo");
  beer->set_stock(1500);
  beer->set_unit("L");
  auto* ale = g->add_stock_items();
  ale->set_product_code("P-1");
  ale->set_product_name("Ale");
  ale->set_stock(250);
  ale->set_unit("Kos");
  return stock;
}

TEST_F(ReportPrintoutRoutesTest, StockByTypeAndTheInventorySheet) {
  // The two cloud calls answer with different group names, so the printed group reveals which one
  // was asked.
  fakeCloud_->SetReply("GetStockForCurrentBusinessUnit", cloudStock("Na dan"));
  fakeCloud_->SetReply("GetRealTimeStockForCurrentBusinessUnit", cloudStock("Trenutno"));
  struct Case {
    std::string type;
    std::string group;  // empty: no groups
    bool current;
  };
  // Only the exact "current" asks for the live stock. "CURRENT" is not refused as a wrong print
  // type would be, but gets the stock of the day.
  for (const auto& c : {Case{"current", "Trenutno", true}, Case{"day", "Na dan", false}, Case{"CURRENT", "Na dan", false}}) {
    ASSERT_EQ(Print("/stock/" + c.type).status, 200u) << c.type;
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::StockPrintout);
    auto m = call.Payload<ps::Stock>();
    EXPECT_EQ(m.current_stock(), c.current) << c.type;
    ASSERT_EQ(m.stock_array_size(), 1);
    EXPECT_EQ(m.stock_array(0).text(), c.group);
    // Items by name.
    EXPECT_EQ(std::vector<std::string>(m.stock_array(0).body().begin(), m.stock_array(0).body().end()),
              (std::vector<std::string>{"P-1", "Ale", "2.50", "kos", "P-2", "Pivo", "1.500", "L"}));
  }
  // One live request for "current", and two for the day from "day" and "CURRENT".
  EXPECT_EQ(fakeCloud_->CallsTo("GetRealTimeStockForCurrentBusinessUnit").size(), 1u);
  EXPECT_EQ(fakeCloud_->CallsTo("GetStockForCurrentBusinessUnit").size(), 2u);

  ASSERT_EQ(Print("/inventory_sheet").status, 200u);
  auto sheet = Take();
  EXPECT_EQ(sheet.envelope.report_type(), ps::InventorySheetPrintout);
  // The sheet's second entry is a run of 48 underscores.
  EXPECT_EQ(sheet.Payload<ps::Stock>().stock_array(0).body(1), std::string(48, '_'));

  // The inventory sheet is built from the day's stock call, so failing that one is enough, and the
  // cloud's own message reaches the caller.
  fakeCloud_->SetStatus("GetStockForCurrentBusinessUnit", grpc::Status(grpc::StatusCode::INTERNAL, "warehouse down"));
  auto failed = Print("/inventory_sheet");
  EXPECT_EQ(failed.status, 500u);
  EXPECT_NE(failed.body.find("warehouse down"), std::string::npos) << failed.body;
  // Three stock prints and one sheet; the failed request never got to the printer.
  EXPECT_EQ(Printed(), 4u);
}

TEST_F(ReportPrintoutRoutesTest, ReturnablePackagingStateAndTurnover) {
  pb::ReturnablePackagingStatuses statuses;
  auto* bar = statuses.add_statuses();
  bar->set_id(kRegister.Hex());
  bar->set_cash_register("Šank");
  bar->set_cash_register_status(false);
  // Counts come in hundredths and are cut, not rounded: 250 prints as "2" and 99 as "0".
  bar->set_issued(250);
  bar->set_returned(99);
  fakeCloud_->SetReply("GetReturnablePackagingStatuses", statuses);
  auto statusReply = Print("/returnable_packaging_status");
  ASSERT_EQ(statusReply.status, 200u) << statusReply.body;
  auto state = Take();
  EXPECT_EQ(state.envelope.report_type(), ps::ReturnablePackagingStatePrintout);
  auto m = state.Payload<ps::ReturnablePackagingState>();
  EXPECT_EQ(std::vector<std::string>(m.body().begin(), m.body().end()),
            (std::vector<std::string>{"Šank", "Neaktivno", "2", "0"}));
  EXPECT_EQ(m.author(), "Ana");
  auto asked = fakeCloud_->CallsTo("GetReturnablePackagingStatuses");
  ASSERT_EQ(asked.size(), 1u);
  // The state is asked for the whole business unit, not for the register.
  EXPECT_EQ(asked[0].Request<pb::BusinessUnitId>().id(), kUnitId.Hex());

  pb::ReturnablePackagingTurnovers turnovers;
  auto* cash = turnovers.add_returnable_packaging_turnover();
  cash->set_name("Gotovina");
  cash->set_price(3 * kUnit);
  fakeCloud_->SetReply("GetReturnablePackagingByPaymentTypesTurnover", turnovers);
  struct Case {
    std::string type;
    std::string sent;
  };
  // The scope is passed on through the id: the register's own id for cash_register, and an id of
  // 24 zeros for business_unit.
  for (const auto& c : {Case{"business_unit", std::string(24, '0')}, Case{"cash_register", kRegister.Hex()}}) {
    ASSERT_EQ(Print("/returnable_packaging_payment_types_turnover/" + c.type).status, 200u);
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), ps::ReturnablePackagingTurnoverPrintout);
    auto turnover = call.Payload<ps::ReturnablePackagingTurnover>();
    EXPECT_EQ(turnover.author(), "Ana.");
    EXPECT_EQ(turnover.print_only_cash_register(), c.type == "cash_register");
    EXPECT_EQ(turnover.payment_types(1), "3.00");
    EXPECT_EQ(fakeCloud_->CallsTo("GetReturnablePackagingByPaymentTypesTurnover").back().Request<pb::CashRegisterId>().id(),
              c.sent);
  }
}

TEST_F(ReportPrintoutRoutesTest, OpenTablesOfEveryoneOrOfTheCaller) {
  // Tables come from the open bills: one of Ana's on a table without a name, one of a removed employee.
  auto table = [&](std::string uuid, const platform::ObjectId& tableId, const platform::ObjectId& user) {
    // Stores two records per table, the bill at 09:00 and the open table at 09:30, so that a
    // report's time shows which of them it was taken from.
    DataStructures::OrderBill bill;
    bill.UUId = std::move(uuid);
    bill.TableId = tableId;
    bill.TotalPrice = 2 * kUnit;
    bill.Timestamp = march(5, 9);
    ASSERT_TRUE(store_->CreateBill(ctx_, bill));
    DataStructures::OpenTable open;
    open.TableId = tableId;
    open.UserId = user;
    open.Timestamp = march(5, 9, 30);
    ASSERT_TRUE(store_->CreateTable(ctx_, open));
  };
  table("a", Id("0000000000000000000000d1"), kManager);
  // No employee is stored under this id, so the report has no name to show and prints "/" instead.
  table("b", Id("0000000000000000000000d2"), Id("0000000000000000000000ee"));
  table("c", Id("0000000000000000000000d3"), Id("0000000000000000000000ee"));

  ASSERT_EQ(Print("/open_tables/all").status, 200u);
  auto all = Take();
  EXPECT_EQ(all.envelope.report_type(), ps::OpenTablesEmployeePrint);
  auto everyone = all.Payload<ps::OpenTablesEmployeePrintout>();
  EXPECT_EQ(everyone.employee(), "");
  EXPECT_EQ(everyone.author(), "Ana.");
  // Three tables with five fields each.
  ASSERT_EQ(everyone.body_size(), 15);
  // Field 0 of each row is the table's name; none of the ids has one, so all show "/".
  for (int row = 0; row < 3; ++row) EXPECT_EQ(everyone.body(row * 5), "/");
  // The employee is field 3 of a row, at 3, 8 and 13. Sorting leaves the order of the rows open,
  // and "/" sorts before letters.
  std::vector<std::string> employees{everyone.body(3), everyone.body(8), everyone.body(13)};
  std::sort(employees.begin(), employees.end());
  EXPECT_EQ(employees, (std::vector<std::string>{"/", "/", "Ana"}));

  ASSERT_EQ(Print("/open_tables").status, 200u);
  auto own = Take().Payload<ps::OpenTablesEmployeePrintout>();
  // Filled in when the report is limited to the caller; it is empty in the report for everyone.
  EXPECT_EQ(own.employee(), "Ana");
  ASSERT_EQ(own.body_size(), 5);
  // The time the table was opened, not the 09:00 of its bill.
  EXPECT_EQ(own.body(2), "05.03.2026 09:30");
}

TEST_F(ReportPrintoutRoutesTest, TheDepositSpecificationNeedsItsConfiguration) {
  auto print = [&] {
    return Send(port_, http::verb::post, std::string(kAPIPath) + "/deposit_specification/print",
                {{"User", kManager.Hex()}});
  };
  // Without a stored configuration the request ends with the store's "not found" before anything
  // reaches the printer.
  auto missing = print();
  EXPECT_EQ(missing.status, 500u);
  EXPECT_EQ(missing.body, R"({"error":"not found"})");
  EXPECT_EQ(Printed(), 0u);

  auto config = DataStructures::DepositSpecificationConfig::GetEmpty();
  config.Enabled = true;
  ASSERT_TRUE(store_->CreateDepositSpecificationConfiguration(ctx_, config, CurrentSet()));
  auto printed = print();
  ASSERT_EQ(printed.status, 200u) << printed.body;
  auto call = Take();
  EXPECT_EQ(call.envelope.report_type(), ps::DepositSpecificationPrintout);
  EXPECT_EQ(call.Payload<ps::DepositSpecification>().author(), "Ana");
}

TEST_F(ReportPrintoutRoutesTest, ReconciliationsFromMemoryOrFromTheTerminal) {
  // Before any preview kept one, the acquirer reconciliation prints empty and asks nobody.
  ASSERT_EQ(Print("/reconciliation/acquirer_reconciliation").status, 200u);
  auto empty = Take();
  EXPECT_EQ(empty.envelope.report_type(), ps::ReconciliationPrintout);
  EXPECT_EQ(empty.Payload<ps::Reconciliation>().type(), "AcquirerReconciliation");
  EXPECT_TRUE(empty.Payload<ps::Reconciliation>().body().empty());
  EXPECT_TRUE(terminal_.Requests().empty());

  DataStructures::ReconciliationPOIResponse kept;
  // One total of 1234.5 over 7 transactions, expected below as the three texts "Debit", "1234.50"
  // and "7".
  kept.ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals = {
      {"EUR", "Card", {{1234.5, 7, "Debit"}}}};
  logic_->Area<Logic::Reports>().SetAcquirerReconciliation(kept);
  // A type that is not known is not refused; it prints the kept acquirer reconciliation.
  ASSERT_EQ(Print("/reconciliation/anything").status, 200u);
  auto fromMemory = Take().Payload<ps::Reconciliation>();
  EXPECT_EQ(std::vector<std::string>(fromMemory.body().begin(), fromMemory.body().end()),
            (std::vector<std::string>{"Debit", "1234.50", "7"}));
  EXPECT_TRUE(terminal_.Requests().empty());

  ASSERT_EQ(Print("/reconciliation/sale_reconciliation").status, 200u);
  auto fromTerminal = Take();
  EXPECT_EQ(fromTerminal.Payload<ps::Reconciliation>().type(), "SaleReconciliation");
  // The first request the terminal sees in this test: the two kinds of print before it were served
  // from memory.
  ASSERT_EQ(terminal_.Requests().size(), 1u);
  EXPECT_EQ(terminal_.Requests()[0].Category, "Reconciliation");
  EXPECT_NE(terminal_.Requests()[0].Body.find("SaleReconciliation"), std::string::npos);

  // The terminal's own failure comes back as it is; nothing prints.
  terminal_.SetMode(fake_terminal::Mode::Status500);
  auto refused = Print("/reconciliation/sale_reconciliation");
  EXPECT_EQ(refused.status, 500u);
  EXPECT_NE(refused.body, kPrintingFailed);
  // Compares the total with the prints already taken, which shows that the refusal led to no new
  // call.
  EXPECT_EQ(Printed(), taken_);

  // A failed print is answered in the receipt's words.
  printer_->SetStatus(grpc::Status(grpc::StatusCode::UNAVAILABLE, "jammed"));
  auto failed = Print("/reconciliation/acquirer_reconciliation");
  EXPECT_EQ(failed.status, 500u);
  EXPECT_EQ(failed.body, kPrintingFailed);
}

// ---- schedules ----

TEST_F(ReportPrintoutRoutesTest, SchedulesComeFromTheCloudAndNeedItConnected) {
  pb::EmployeesSchedules week;
  // Week 10 of 2026 runs from 2 to 8 March and so contains the 4 March that is asked for below.
  week.set_iso_week(10);
  week.set_week_start_label("2. 3.");
  auto* entry = week.add_employees_schedules();
  entry->set_employee_id(kManager.Hex());
  entry->set_employee_name("Ana");
  entry->add_days()->set_weekday(4);
  fakeCloud_->SetReply("GetEmployeesSchedules", week);
  struct Case {
    std::string path;
    bool onlyMe;
    ps::ReportType type;
  };
  // Both routes send the same request and print the same message. They differ in the flag that
  // limits it to the caller and in the report type, so each row checks the flag on both the
  // cloud's and the printer's side.
  for (const auto& c : {Case{"/employee_schedule/2026-03-04", true, ps::EmployeeSchedulePrintout},
                        Case{"/all_employees_schedule/2026-03-04", false, ps::AllEmployeesSchedulePrintout}}) {
    ASSERT_EQ(Print(c.path).status, 200u) << c.path;
    auto call = Take();
    EXPECT_EQ(call.envelope.report_type(), c.type);
    auto m = call.Payload<ps::EmployeeScheduleReport>();
    EXPECT_EQ(m.only_current_employee(), c.onlyMe);
    EXPECT_EQ(m.author_id(), kManager.Hex());
    EXPECT_EQ(m.author(), "Ana");
    EXPECT_EQ(m.iso_week(), 10);
    ASSERT_EQ(m.employee_schedules_size(), 1);
    EXPECT_EQ(m.employee_schedules(0).days(0).weekday(), 4);
    auto request = fakeCloud_->CallsTo("GetEmployeesSchedules").back().Request<pb::EmployeeScheduleRequest>();
    // The date goes to the cloud as it was written in the path; any day of the wanted week will
    // do.
    EXPECT_EQ(request.any_date_in_week(), "2026-03-04");
    EXPECT_EQ(request.only_current_employee(), c.onlyMe);
    EXPECT_EQ(request.requesting_employee_id(), kManager.Hex());
  }

  // A known lack of connection gives 503, unlike an error from the cloud itself, which gives 500
  // below.
  mutexLock_->SetConnectedStatus(false);
  for (const auto* path : {"/employee_schedule/2026-03-04", "/all_employees_schedule/2026-03-04"}) {
    auto reply = Print(path);
    EXPECT_EQ(reply.status, 503u) << path;
    EXPECT_EQ(reply.body, R"({"error":"no connection"})");
  }
  // Switched back on first, otherwise the next request would end in 503 and not reach the failing
  // cloud call.
  mutexLock_->SetConnectedStatus(true);
  fakeCloud_->SetStatus("GetEmployeesSchedules", grpc::Status(grpc::StatusCode::INTERNAL, "planner down"));
  EXPECT_EQ(Print("/employee_schedule/2026-03-04").status, 500u);
  // The two prints of the loop above; neither the 503 answers nor the cloud failure added one.
  EXPECT_EQ(Printed(), 2u);
}

}  // namespace
}  // namespace HTTP_API::routes_report_printouts_test
