// The "/printout_preview" routes through the real server over a real store file and the fake cloud:
// what each route answers, and golden fragments of the previews' edge cases with every text escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/preview_test_fixture.h"

namespace HTTP_API::routes_printout_preview_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using test_support::At;

const std::string kH(PreviewRoutesTest::kHostile);
const std::string kE(PreviewRoutesTest::kEscaped);

// Adds clock events to the shared preview fixture. The tests prepare the store or the fake cloud,
// ask for a preview as the manager, waiter or guest, and compare the answer. Many comparisons are
// exact down to the line breaks, so a change of markup shows up here.
class PrintoutPreviewRoutesTest : public PreviewRoutesTest {
 protected:
  // Stores one clock event under a uuid of its own. The end of a stretch of work or lunch isn't
  // stored: it follows from the time of the next event.
  void StoreEvent(const platform::ObjectId& employee, std::string_view at, std::uint64_t type) {
    DataStructures::TimeEvent event;
    event.Uuid = "event-" + std::to_string(++events_);
    event.Timestamp = At(at);
    event.EventType = type;
    event.EmployeeId = employee;
    // A failure returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(store_->LogEmployeeTimeEvent(ctx_, event));
  }
  // Incremented before use, so the first uuid is event-1. gtest builds a new fixture for each
  // test, which starts the count afresh.
  int events_ = 0;
};

TEST_F(PrintoutPreviewRoutesTest, PreviewsAnswerTheirFragmentAsHtml) {
  pb::ReturnablePackagingStatuses statuses;
  auto* first = statuses.add_statuses();
  first->set_id("0000000000000000000000d1");
  first->set_cash_register("Kasa " + kH);
  first->set_cash_register_status(true);
  // Quantities in this message are hundredths: 250 is shown as 2x and 150 as 1x, with the fraction
  // cut off.
  first->set_issued(250);
  first->set_returned(150);
  auto* second = statuses.add_statuses();
  second->set_id("0000000000000000000000d2");
  second->set_cash_register("Kasa 2");
  // Neither the status nor the returned quantity is set, so protobuf's defaults, false and 0, give
  // general.inactive and 0x.
  second->set_issued(300);
  fakeCloud_->SetReply("GetReturnablePackagingStatuses", statuses);

  const auto reply = Preview("/returnable_packaging_status", kManager);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(Header(reply, "Content-Disposition"), "html");
  // The totals add up the whole numbers shown in the rows: issued 2 + 3 gives 5.00x, although 250
  // + 300 hundredths would be 5.50. Returned is 1 + 0, so 1.00x. The total row has two decimals
  // where the rows have none.
  EXPECT_EQ(reply.body,
            ReportHeaderToday() + "<div class=' ft6  bold  center '>general.returnable_packaging_state</div><br>" +
                "<br><br>" + "<br>" + "<br><br>" + "<table>" +
                Th({"general.cash_register", "invoice.state", "general.issued", "general.returned"}) +
                Tr({"Kasa " + kE, "general.active", "2x", "1x"}) + Tr({"Kasa 2", "general.inactive", "3x", "0x"}) +
                "<tr><td  class='bold'>general.total:</td><td  class='bold'></td><td class='bold'>5.00x</td>"
                "<td class='bold'>1.00x</td></tr></table>" +
                std::string(kEnd));
  const auto calls = fakeCloud_->CallsTo("GetReturnablePackagingStatuses");
  // Fatal, because calls[0] is read next. It also pins that one preview makes a single cloud call.
  ASSERT_EQ(calls.size(), 1u);
  // The cloud is asked for the business unit, not for the register, which is how both registers
  // come into the table.
  EXPECT_EQ(calls[0].Request<pb::BusinessUnitId>().id(), kUnitId.Hex());
}

TEST_F(PrintoutPreviewRoutesTest, PrintTypeIsReadFirstAndChoosesTheRegisters) {
  // A wrong print type is answered with 500 and a JSON error, unlike text that can't be read as a
  // path parameter, which gets 400 in the twins test below.
  const auto wrong = Preview("/returnable_packaging_payment_types_turnover/everything", kManager);
  EXPECT_EQ(wrong.status, 500u);
  EXPECT_EQ(wrong.body, R"({"error":"Wrong print type"})");
  EXPECT_EQ(wrong.contentType, "application/json; charset=utf-8");
  // The type is refused before the cloud is asked. The exact count of two calls at the end of this
  // test relies on that as well.
  EXPECT_TRUE(fakeCloud_->CallsTo("GetReturnablePackagingByPaymentTypesTurnover").empty());
  // Cash_Register is refused too, so the match is case sensitive.
  for (auto path : {"/payment_types_turnover/x/2024-05-09/2024-05-09",
                    "/tip_amount_by_employee/Cash_Register/2024-05-09/2024-05-09"}) {
    const auto refused = Preview(path, kManager);
    EXPECT_EQ(refused.status, 500u) << path;
    EXPECT_EQ(refused.body, R"({"error":"Wrong print type"})") << path;
  }

  // The first payment type has a deposit and one issued crate, the second has nothing, so the rows
  // that appear and those left out are tested in one answer.
  pb::ReturnablePackagingTurnovers turnovers;
  auto* cash = turnovers.add_returnable_packaging_turnover();
  cash->set_name("Gotovina " + kH);
  cash->set_price(3 * kUnit / 2);
  auto* crate = cash->add_packaging();
  crate->set_name("Zaboj " + kH);
  // Here quantities are scaled by kUnit, unlike the hundredths of the status message: 3 * kUnit is
  // shown as 3.00.
  crate->set_issued_qty(3 * kUnit);
  crate->set_total_issued_price(3 * kUnit / 2);
  cash->add_packaging()->set_name("Sod");  // nothing issued: no row
  turnovers.add_returnable_packaging_turnover()->set_name("Kartica");  // no deposit: neither table
  fakeCloud_->SetReply("GetReturnablePackagingByPaymentTypesTurnover", turnovers);

  const auto mine = Preview("/returnable_packaging_payment_types_turnover/cash_register", kManager);
  ASSERT_EQ(mine.status, 200u) << mine.body;
  // First comes a table of deposit by payment type, then for Gotovina a table of its packaging.
  // Both end in 1.50€, from 3 * kUnit / 2. The hostile name appears in three places, and is
  // escaped in each of them.
  EXPECT_EQ(mine.body,
            ReportHeaderToday(true) + "<div class=' ft6  bold  center '>general.deposit_value</div><br><br><br>" +
                "<table>" + Th({"general.payment_type", "general.amount"}) + Tr({"Gotovina " + kE, "1.50€"}) +
                "<tr><td  class='bold'>general.total:</td><td class='bold'>1.50€</td></tr></table><br>" +
                "<div class=' ft2  bold  left '>Gotovina " + kE + "</div><br><table>" +
                Th({"ingredient.packaging", "ingredient.quantity", "general.total"}) +
                Tr({"Zaboj " + kE, "3.00", "1.50€"}) +
                "<tr><td  class='bold'>general.total:</td><td  class='bold'></td><td class='bold'>1.50€</td></tr>"
                "</table><br>" +
                std::string(kEnd));
  const auto all = Preview("/returnable_packaging_payment_types_turnover/business_unit", kManager);
  ASSERT_EQ(all.status, 200u) << all.body;
  // The same cloud reply serves both calls, so the title and the header line are what tell the
  // business unit's preview from the register's.
  EXPECT_NE(all.body.find("general.deposit_value_all"), std::string::npos);
  EXPECT_NE(all.body.find("general.cash_register: headers.all_cash_registers"), std::string::npos);

  const auto calls = fakeCloud_->CallsTo("GetReturnablePackagingByPaymentTypesTurnover");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Request<pb::CashRegisterId>().id(), kRegister.Hex());
  // For the whole business unit a default-constructed ObjectId is sent in place of a register's
  // id.
  EXPECT_EQ(calls[1].Request<pb::CashRegisterId>().id(), platform::ObjectId().Hex());
}

// No cloud reply is set in this test, so the previews are built from answers without rows.
TEST_F(PrintoutPreviewRoutesTest, EmptyPackagingAnswersShowEmptyTablesWithTheirTotals) {
  const auto state = Preview("/returnable_packaging_status", kManager);
  ASSERT_EQ(state.status, 200u) << state.body;
  // The total row stays and reads 0.00x. The breaks differ from the filled table's: here one <br>
  // follows the table, while the filled one ends right at its closing tag.
  EXPECT_EQ(state.body,
            ReportHeaderToday() + "<div class=' ft6  bold  center '>general.returnable_packaging_state</div><br>" +
                "<br><br><table>" + Th({"general.cash_register", "invoice.state", "general.issued", "general.returned"}) +
                "<tr><td  class='bold'>general.total:</td><td  class='bold'></td><td class='bold'>0.00x</td>"
                "<td class='bold'>0.00x</td></tr></table><br>" +
                std::string(kEnd));
  const auto turnover = Preview("/returnable_packaging_payment_types_turnover/business_unit", kManager);
  ASSERT_EQ(turnover.status, 200u) << turnover.body;
  // The heading is expected in capitals, unlike the other labels, and stands above a table even
  // though no payment type came back.
  EXPECT_NE(turnover.body.find("<div class=' ft2  bold  left '>PAYMENT_TYPES_TURNOVER.PAYMENT_TYPES</div><br><table>"),
            std::string::npos)
      << turnover.body;
}

TEST_F(PrintoutPreviewRoutesTest, RefusalsOfRightsDatesAndTheCloud) {
  // The answer for a lacking right is 403, while a period that ends before it starts is the
  // caller's error and still gets 500. The dates of the rights cases are in order, so nothing but
  // the right can refuse them.
  struct Case {
    std::string path;
    platform::ObjectId user;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/returnable_packaging_status", kGuest, 403, R"({"error":"user does not have permission"})"},
      {"/employees_time/2024-05-09/2024-05-09", kGuest, 403, R"({"error":"user does not have permission"})"},
      {"/tip_amount_by_employee/cash_register/2024-05-09/2024-05-09", kWaiter, 403,
       R"({"error":"user does not have permission"})"},
      {"/employees_time/2024-05-10/2024-05-09", kManager, 500, R"({"error":"start time is after end time"})"},
  };
  for (const auto& c : cases) {
    const auto reply = Preview(c.path, c.user);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
  // Month 13 and day 40 don't exist. Only the status and the content type are pinned, not the
  // wording of the error.
  const auto badDate = Preview("/employees_time/2024-13-40/2024-05-09", kManager);
  EXPECT_EQ(badDate.status, 500u);
  EXPECT_EQ(badDate.contentType, "application/json; charset=utf-8");

  // A gRPC failure becomes a 500 whose body carries the cloud's message. The text is searched for,
  // so other words may stand around it.
  fakeCloud_->SetStatus("GetReturnablePackagingStatuses", grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
  const auto cloudDown = Preview("/returnable_packaging_status", kManager);
  EXPECT_EQ(cloudDown.status, 500u);
  EXPECT_NE(cloudDown.body.find("boom"), std::string::npos) << cloudDown.body;
}

TEST_F(PrintoutPreviewRoutesTest, EmployeesTimeShowsEachDayOfThePeriodAskedWithOrWithoutTheHistoryRight) {
  // Work from 08:00 to 12:00 and from 12:30 to 16:30 makes 4 + 4 = 8 hours. Lunch from 12:00 to
  // 12:30 is half an hour, and together they give 08:30:00.
  StoreEvent(kManager, "2024-05-09T08:00:00+02:00", DataStructures::TimeEventWork);
  StoreEvent(kManager, "2024-05-09T12:00:00+02:00", DataStructures::TimeEventLunchBreak);
  StoreEvent(kManager, "2024-05-09T12:30:00+02:00", DataStructures::TimeEventWork);
  StoreEvent(kManager, "2024-05-09T16:30:00+02:00", DataStructures::TimeEventEndWork);

  // One day is asked for, 09.05.2024, and the header runs to 10.05.2024: the end shown is the day
  // after the last day asked.
  const std::string header = "<div class=' ft0  right '>Client " + kE +
                             "</div><div class=' ft0  right '>general.date: general.from 09.05.2024 general.to "
                             "10.05.2024\n\n</div><div class=' ft0  right '>headers.generated_by: Ana " +
                             kE + "</div>";
  const std::string title = "<br><div class=' ft6  bold  center '>employee_time.work_time_for_employee</div><br>";
  const auto all = Preview("/employees_time/2024-05-09/2024-05-09", kManager);
  ASSERT_EQ(all.status, 200u) << all.body;
  // The period's sums come first and then a row per day, which are equal here since there is one
  // day. The work line ends in <br> and the next two in <br/>; the comparison is exact, so both
  // spellings matter.
  EXPECT_EQ(all.body,
            header + title + "<br><div class=' ft4  bold  left '>Ana " + kE + "</div><br>" +
                "<span class=' ft2  bold  left '>employee_time.work: </span><span class=' ft2  left '>08:00:00 <br>"
                "</span><span class=' ft2  bold  left '>employee_time.lunch: </span><span class=' ft2  left '>"
                "00:30:00 <br/></span><span class=' ft2  bold  left '>employee_time.together: </span><span "
                "class=' ft2  left '>08:30:00 <br/></span><br><table>" +
                Th({"employee_time.date", "employee_time.work", "employee_time.lunch", "employee_time.start",
                    "employee_time.end", "employee_time.together"}) +
                Tr({"<b>09.05.2024</b>", "08:00:00", "00:30:00", "08:00:00", "16:30:00", "<b>08:30:00</b>"}) +
                "</table>" + std::string(kEnd));

  // The waiter's own time, without the history right: working time is not narrowed to today, and the
  // header names the day asked for. First nothing is logged, then yesterday's shift.
  const std::string waiterHeader = "<div class=' ft0  right '>Client " + kE +
                                   "</div><div class=' ft0  right '>general.date: general.from 09.05.2024 general.to "
                                   "10.05.2024\n\n</div><div class=' ft0  right '>headers.generated_by: Bor</div>";
  // The singular path shows the caller alone, whereas "/employees_time" above covers the
  // employees.
  auto own = Preview("/employee_time/2024-05-09/2024-05-09", kWaiter);
  ASSERT_EQ(own.status, 200u) << own.body;
  // The manager's shift of the same day is already stored, so the message that there are no events
  // also proves that nobody else's time is shown.
  EXPECT_EQ(own.body, waiterHeader + title +
                          "<div class=' ft4  bold  center '>employee_time.no_events_in_timeframe</div><br>" +
                          std::string(kEnd));
  // Two hours of work and no lunch: the work and together columns both read 02:00:00 and lunch
  // 00:00:00.
  StoreEvent(kWaiter, "2024-05-09T09:00:00+02:00", DataStructures::TimeEventWork);
  StoreEvent(kWaiter, "2024-05-09T11:00:00+02:00", DataStructures::TimeEventEndWork);
  own = Preview("/employee_time/2024-05-09/2024-05-09", kWaiter);
  ASSERT_EQ(own.status, 200u) << own.body;
  // The prefix pins the header, the title and the name. The sums that follow are not compared, and
  // the day's row is searched for separately.
  EXPECT_EQ(own.body.rfind(waiterHeader + title + "<br><div class=' ft4  bold  left '>Bor</div><br>", 0), 0u)
      << own.body;
  EXPECT_NE(own.body.find(Tr({"<b>09.05.2024</b>", "02:00:00", "00:00:00", "09:00:00", "11:00:00", "<b>02:00:00</b>"})),
            std::string::npos)
      << own.body;
}

TEST_F(PrintoutPreviewRoutesTest, EachRouteChecksItsOwnRightAfterThePrintoutsRight) {
  // The waiter holds 200, 210 and 117 only: every route naming another code refuses, the others answer.
  const std::string d = "/2024-05-09/2024-05-09";
  // The types and dates in these paths are well formed, so a 403 comes from the rights and not
  // from the path. A new route with a right of its own belongs in this list.
  const std::vector<std::string> refused{
      "/end_of_day_turnover" + d,
      "/payment_types_employee_turnover/cash_register" + d,
      "/categories_turnover" + d,
      "/reversal_bills_turnover" + d,
      "/bills_with_discounts" + d,
      "/payment_types_turnover/cash_register" + d,
      "/cash_register_turnover/cash_register" + d,
      "/inventory_sheet",
      "/payment_types_together" + d,
      "/stock/current",
      "/most_sold_product_by_employee" + d,
      "/all_employees_schedule/2024-05-06",
      "/open_tables/all",
      "/tip_amount_by_cash_registers/cash_register" + d,
      "/tip_amount_by_employee/cash_register" + d,
  };
  for (const auto& path : refused) {
    const auto reply = Preview(path, kWaiter);
    EXPECT_EQ(reply.status, 403u) << path;
    EXPECT_EQ(reply.body, R"({"error":"user does not have permission"})") << path;
  }
  // These have to succeed fully, with nothing prepared: no events, bills or cloud replies are set
  // up, so each one must also cope with having no data.
  const std::vector<std::string> allowed{
      "/issued_bills_with_notes" + d, "/issued_bills_with_invoice_notes" + d, "/employee_time" + d,
      "/employees_time" + d,          "/returnable_packaging_status",        "/open_tables",
      "/my_tip/cash_register" + d,    "/bills_with_tips" + d,
  };
  for (const auto& path : allowed) EXPECT_EQ(Preview(path, kWaiter).status, 200u) << path;
  // Without the printouts' right nothing of the group answers, not even the test page.
  EXPECT_EQ(Preview("/test_printout", kGuest).status, 403u);
  // The same path answers 200 for the waiter above, so the guest is stopped by the right of the
  // whole group and not by one of this route.
  EXPECT_EQ(Preview("/my_tip/cash_register" + d, kGuest).status, 403u);
}

// A preview reads the same path texts as its "/printout" twin and sends them on to the store and the
// cloud the same way, so it refuses what its twin refuses, with the same 400 and before the cloud is
// asked; a text too long is named, never quoted back.
TEST_F(PrintoutPreviewRoutesTest, PreviewsRefuseThePathTextsTheirPrintoutTwinsRefuse) {
  // 10,240 digits are valid UTF-8, so such a text can fail on its length but not on its encoding.
  const std::string tenKB(10 * 1024, '9');
  const std::string day = "2024-05-09";
  struct Case {
    // Kept as two fields because the twins' names can differ: the printout's
    // tip_amount_by_employee_turnover is tip_amount_by_employee here. The bad texts break UTF-8 in
    // different ways: a stray byte (%FF, %80), a sequence cut short (%C5, %E2%82), an overlong
    // form (%C0%AF) and a surrogate (%ED%A0%80).
    std::string printout, preview;  // the twins' paths under their groups
    // The parameter's name follows the route, so both date_start and dateStart occur. Where two
    // parameters are bad, as in employees_time, the earlier one in the path is reported.
    std::string answer;
  } cases[] = {
      {"/employee_schedule/%FF", "/employee_schedule/%FF",
       R"({"error":"path parameter week_start is not valid UTF-8"})"},
      {"/all_employees_schedule/2024-05-06%C5", "/all_employees_schedule/2024-05-06%C5",
       R"({"error":"path parameter week_start is not valid UTF-8"})"},
      {"/employee_schedule/" + tenKB, "/employee_schedule/" + tenKB, R"({"error":"week start too long"})"},
      {"/end_of_day_turnover/%FF%FF/" + day, "/end_of_day_turnover/%FF%FF/" + day,
       R"({"error":"path parameter date_start is not valid UTF-8"})"},
      {"/categories_turnover/" + day + "/" + tenKB, "/categories_turnover/" + day + "/" + tenKB,
       R"({"error":"date end too long"})"},
      {"/employees_time/" + tenKB + "/%ED%A0%80", "/employees_time/" + tenKB + "/%ED%A0%80",
       R"({"error":"date start too long"})"},
      {"/payment_types_turnover/%C0%AF/" + day + "/" + day, "/payment_types_turnover/%C0%AF/" + day + "/" + day,
       R"({"error":"path parameter type is not valid UTF-8"})"},
      {"/stock/%E2%82", "/stock/%E2%82", R"({"error":"path parameter type is not valid UTF-8"})"},
      {"/reconciliation/" + tenKB, "/reconciliation/" + tenKB, R"({"error":"type too long"})"},
      {"/returnable_packaging_payment_types_turnover/%80", "/returnable_packaging_payment_types_turnover/%80",
       R"({"error":"path parameter type is not valid UTF-8"})"},
      {"/tip_amount_by_employee_turnover/cash_register/%FF/" + day,
       "/tip_amount_by_employee/cash_register/%FF/" + day,
       R"({"error":"path parameter dateStart is not valid UTF-8"})"},
      {"/bills_with_tips/" + day + "/" + tenKB, "/bills_with_tips/" + day + "/" + tenKB,
       R"({"error":"dateEnd too long"})"},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters so that a path of 10 KB doesn't flood the output of a failure.
    SCOPED_TRACE(c.preview.substr(0, 80));
    // The manager asks both twins, so that a 400 isn't hidden behind a refusal of rights.
    const auto twin = Get(port_, std::string(kAPIPath) + "/printout" + c.printout, {{"User", kManager.Hex()}});
    EXPECT_EQ(twin.status, 400u);
    EXPECT_EQ(twin.body, c.answer);
    const auto preview = Preview(c.preview, kManager);
    EXPECT_EQ(preview.status, 400u);
    EXPECT_EQ(preview.body, c.answer);
    EXPECT_EQ(preview.contentType, "application/json; charset=utf-8");
  }
  // Has to stay ahead of the valid request below, which does reach the cloud.
  EXPECT_TRUE(fakeCloud_->CallsTo("GetEmployeesSchedules").empty());

  // A week the rule takes goes on to the cloud as before.
  Preview("/employee_schedule/2024-05-06", kManager);
  const auto asked = fakeCloud_->CallsTo("GetEmployeesSchedules");
  // Exactly one call in all: the valid week's, with none from the refused paths before it.
  ASSERT_EQ(asked.size(), 1u);
  // The week is searched for in the request's raw bytes, which works because protobuf writes
  // string fields unchanged.
  EXPECT_NE(asked[0].request.find("2024-05-06"), std::string::npos);
}

}  // namespace
}  // namespace HTTP_API::routes_printout_preview_test
