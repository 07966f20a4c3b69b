// The cloud link's direct remote operations as the cloud sees them: requests, metadata, deadlines,
// replies, refusals and the operations that look at the connected flag first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// Each test starts with the link connected and the connected flag set, so a test about the
// disconnected state has to clear the flag itself. The base fixture supplies the link under test,
// the fake cloud that records calls and plays back replies, the status flag and the collected
// error reports.
class RemoteOtherTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    // GetEmployeesSchedules and LogEmployeeTimeEvent read this flag before they call. Left false,
    // the first would fail with ErrNoConnection and the second would succeed without sending
    // anything, so the checks on recorded calls would find none.
    status_->SetConnectedStatus(true);
  }

  // The timestamp is a whole second in UTC, so the request check can compare it with an exact Unix
  // time.
  static DataStructures::TimeEvent timeEvent() {
    DataStructures::TimeEvent event;
    event.Uuid = "te-1";
    event.Timestamp = At("2024-03-04T08:00:00Z");
    event.EventType = 2;
    event.EmployeeId = Id("0000000000000000000000e1");
    return event;
  }

  static DataStructures::ChargeRequest chargeRequest() {
    DataStructures::ChargeRequest request;
    request.RoomName = "101";
    request.CustomerId = "cust-7";
    request.AccountId = "acc-9";
    DataStructures::Charge charge;
    charge.Text = "Coffee";
    charge.ServiceDateTime = At("2024-03-04T08:00:00Z");
    charge.PriceSingle = 2'500'000;
    charge.Quantity = 200;
    charge.Currency = "EUR";
    // The same charge goes in twice, so a conversion that dropped or merged equal charges would
    // fail the count of two.
    request.Charges = {charge, charge};
    return request;
  }

  // The last call of `method`: its deadline after arrival, in whole seconds as the transport rounds it.
  std::chrono::milliseconds deadlineOf(const std::string& method) {
    auto calls = cloud_->CallsTo(method);
    // With no recorded call the result is zero, as it is for a call that carried no deadline. Zero
    // lies below every lower bound the caller checks, so both cases fail the test instead of
    // passing unnoticed.
    if (calls.empty()) return {};
    return calls.back().DeadlineAfterArrival().value_or(std::chrono::milliseconds(0));
  }
};

TEST_F(RemoteOtherTest, EachOperationSendsItsRequestWithTheLinkMetadataAndItsMethodsDeadline) {
  struct Case {
    // The name of the remote call, by which the fake cloud files its records. It can differ from
    // the link's method: GetWarehouseStockGrpc, for one, calls GetStockForCurrentBusinessUnit.
    std::string method;
    std::chrono::seconds deadline;
    std::function<bool()> run;
    std::function<void(const fake_cloud::FakeCloudCall&)> checkRequest;
  } cases[] = {
      {"GetEmployeesSchedules", 30s,
       [&] { return link_->GetEmployeesSchedules(ctx_, "2024-03-06", true, "0000000000000000000000e1").has_value(); },
       [](const fake_cloud::FakeCloudCall& call) {
         auto request = call.Request<pb::EmployeeScheduleRequest>();
         EXPECT_EQ(request.any_date_in_week(), "2024-03-06");
         EXPECT_TRUE(request.only_current_employee());
         EXPECT_EQ(request.requesting_employee_id(), "0000000000000000000000e1");
       }},
      {"LogEmployeeTimeEvent", 30s, [&] { return link_->LogEmployeeTimeEvent(ctx_, timeEvent()).has_value(); },
       [](const fake_cloud::FakeCloudCall& call) {
         auto request = call.Request<pb::TimeEvent>();
         EXPECT_EQ(request.uuid(), "te-1");
         // 08:00:00 UTC on 4 March 2024 in Unix seconds, not milliseconds.
         EXPECT_EQ(request.timestamp(), 1709539200);
         EXPECT_EQ(request.event_type(), 2u);
         EXPECT_EQ(request.employee_id(), "0000000000000000000000e1");
       }},
      {"ChargeRoom", 45s, [&] { return link_->ChargeRoom(ctx_, chargeRequest()).has_value(); },
       [](const fake_cloud::FakeCloudCall& call) {
         auto request = call.Request<pb::ChargeRequest>();
         EXPECT_EQ(request.roomname(), "101");
         EXPECT_EQ(request.customerid(), "cust-7");
         EXPECT_EQ(request.accountid(), "acc-9");
         // ASSERT rather than EXPECT, because charges(0) below must not be read from an empty
         // list.
         ASSERT_EQ(request.charges_size(), 2);
         EXPECT_EQ(request.charges(0).text(), "Coffee");
       }},
      {"GetUjpRecipients", 30s, [&] { return link_->GetUjpRecipients(ctx_, "SI12345678").has_value(); },
       [](const fake_cloud::FakeCloudCall& call) {
         EXPECT_EQ(call.Request<pb::BuyerTax>().tax_number(), "SI12345678");
       }},
      {"GetStockForCurrentBusinessUnit", 10s, [&] { return link_->GetWarehouseStockGrpc(ctx_).has_value(); },
       [](const fake_cloud::FakeCloudCall& call) { EXPECT_EQ(call.request, ""); }},
      {"GetRealTimeStockForCurrentBusinessUnit", 10s,
       [&] { return link_->GetWarehouseStockCurrentGrpc(ctx_).has_value(); },
       [](const fake_cloud::FakeCloudCall& call) { EXPECT_EQ(call.request, ""); }},
      {"GetServerTime", 2s, [&] { return link_->GetServerTime(ctx_).has_value(); },
       [](const fake_cloud::FakeCloudCall& call) { EXPECT_EQ(call.request, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // No reply is set up, so the cloud answers with an empty message. For ChargeRoom that means
    // error 0, which counts as a successful charge.
    ASSERT_TRUE(c.run());
    auto calls = cloud_->CallsTo(c.method);
    // Exactly one record shows that a successful operation is sent once and not repeated.
    ASSERT_EQ(calls.size(), 1u);
    c.checkRequest(calls[0]);
    EXPECT_EQ(calls[0].Metadata("token"), "token-1");
    EXPECT_EQ(calls[0].Metadata("version"), "dev");
    EXPECT_EQ(calls[0].Metadata("device_type"), "0");
    // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
    // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
    auto deadline = deadlineOf(c.method);
    EXPECT_LT(deadline, std::chrono::milliseconds(c.deadline) + test_support::Slowed(200ms)) << deadline.count();
    // The lower bound allows half a second for the time between setting the deadline and the
    // call's arrival. A 10 s method must show more than 9500 ms, and the 2 s server time more than
    // 1500 ms, so a method given another one's deadline falls outside its window.
    EXPECT_GT(deadline, std::chrono::milliseconds(c.deadline) - 500ms) << deadline.count();
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(RemoteOtherTest, RepliesComeBackInTheCloudsOrder) {
  pb::EmployeesSchedules schedules;
  schedules.set_iso_week(10);
  schedules.set_week_start("2024-03-04");
  schedules.set_week_end("2024-03-10");
  schedules.set_week_start_label("4. 3.");
  schedules.add_employees_schedules();
  cloud_->SetReply("GetEmployeesSchedules", schedules);
  // The date asked for is a Wednesday, while the reply names the Monday and Sunday around it: the
  // request takes any day of the week.
  auto gotSchedules = link_->GetEmployeesSchedules(ctx_, "2024-03-06", false, "");
  ASSERT_TRUE(gotSchedules) << gotSchedules.error().Message();
  // This reply is handed back as the protobuf message itself, without conversion, so comparing the
  // serialized bytes covers all its fields at once.
  EXPECT_EQ(gotSchedules->SerializeAsString(), schedules.SerializeAsString());

  pb::UjpRecipients recipients;
  // The names are deliberately not in alphabetical order, so a conversion that sorted them would
  // fail.
  recipients.add_recipients()->set_name("Ministry");
  recipients.add_recipients()->set_name("Agency");
  // Only the second recipient gets a tax number, which ties the value to its own entry.
  recipients.mutable_recipients(1)->set_tax_id("SI1");
  cloud_->SetReply("GetUjpRecipients", recipients);
  auto gotRecipients = link_->GetUjpRecipients(ctx_, "SI1");
  ASSERT_TRUE(gotRecipients);
  ASSERT_EQ(gotRecipients->size(), 2u);
  EXPECT_EQ((*gotRecipients)[0].Name, "Ministry");
  EXPECT_EQ((*gotRecipients)[1].Name, "Agency");
  EXPECT_EQ((*gotRecipients)[1].TaxId, "SI1");

  pb::Stock booked;
  auto* drinks = booked.add_stock_groups();
  drinks->set_name("Drinks");
  auto* water = drinks->add_stock_items();
  water->set_product_name("Water");
  // A negative stock has to keep its sign through the conversion.
  water->set_stock(-1500);
  booked.add_stock_groups()->set_name("Food");
  pb::Stock realTime;
  realTime.add_stock_groups()->set_name("Now");
  cloud_->SetReply("GetStockForCurrentBusinessUnit", booked);
  // The two stock calls share a reply type and a converter. Different contents for each, two
  // groups against the single "Now", show that neither link method calls the other's remote
  // method.
  cloud_->SetReply("GetRealTimeStockForCurrentBusinessUnit", realTime);
  auto gotBooked = link_->GetWarehouseStockGrpc(ctx_);
  ASSERT_TRUE(gotBooked);
  ASSERT_EQ(gotBooked->size(), 2u);
  EXPECT_EQ((*gotBooked)[0].Name, "Drinks");
  ASSERT_EQ((*gotBooked)[0].Items.size(), 1u);
  EXPECT_EQ((*gotBooked)[0].Items[0].Name, "Water");
  EXPECT_EQ((*gotBooked)[0].Items[0].Stock, -1500);
  EXPECT_EQ((*gotBooked)[1].Name, "Food");
  auto gotRealTime = link_->GetWarehouseStockCurrentGrpc(ctx_);
  ASSERT_TRUE(gotRealTime);
  ASSERT_EQ(gotRealTime->size(), 1u);
  EXPECT_EQ((*gotRealTime)[0].Name, "Now");

  pb::Time time;
  time.set_time(1'709'539'200'123);
  cloud_->SetReply("GetServerTime", time);
  auto gotTime = link_->GetServerTime(ctx_);
  ASSERT_TRUE(gotTime);
  // The value comes back unchanged. It is the second 1709539200 with 123 milliseconds added, so
  // cutting it to seconds or to 32 bits would show.
  EXPECT_EQ(*gotTime, 1'709'539'200'123);
}

TEST_F(RemoteOtherTest, EmptyRepliesGiveEmptyLists) {
  // The fake cloud's default answer is the empty message.
  for (const auto& got : {link_->GetWarehouseStockGrpc(ctx_), link_->GetWarehouseStockCurrentGrpc(ctx_)}) {
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    // platform::List tells an empty list from a null one, and an empty reply must give the former.
    EXPECT_FALSE(got->IsNull());
  }
  auto recipients = link_->GetUjpRecipients(ctx_, "SI1");
  ASSERT_TRUE(recipients);
  EXPECT_TRUE(recipients->empty());
  EXPECT_FALSE(recipients->IsNull());
}

TEST_F(RemoteOtherTest, FailedCallsComeBackWithTheirStatusReportedWhereTheOperationReports) {
  struct Case {
    std::string method;
    // Whether the link reports the failure itself. GetServerTime is the one operation here that
    // only returns it.
    bool reported;
    std::function<platform::Error()> run;
  } cases[] = {
      {"GetEmployeesSchedules", true, [&] { return link_->GetEmployeesSchedules(ctx_, "", false, "").error(); }},
      {"LogEmployeeTimeEvent", true, [&] { return link_->LogEmployeeTimeEvent(ctx_, timeEvent()).error(); }},
      {"ChargeRoom", true, [&] { return link_->ChargeRoom(ctx_, chargeRequest()).error(); }},
      {"GetUjpRecipients", true, [&] { return link_->GetUjpRecipients(ctx_, "SI1").error(); }},
      {"GetStockForCurrentBusinessUnit", true, [&] { return link_->GetWarehouseStockGrpc(ctx_).error(); }},
      {"GetRealTimeStockForCurrentBusinessUnit", true,
       [&] { return link_->GetWarehouseStockCurrentGrpc(ctx_).error(); }},
      {"GetServerTime", false, [&] { return link_->GetServerTime(ctx_).error(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The method name in the status text ties a report to the call that caused it.
    cloud_->SetStatus(c.method, grpc::Status(grpc::StatusCode::UNAVAILABLE, "away " + c.method));
    // Reports from the previous case are dropped, so the count below belongs to this run alone.
    reports_.Clear();
    platform::Error err = c.run();
    // The status code has to survive the wrapping that reporting adds, because CloudUnreachable
    // and other callers judge the error after it.
    EXPECT_EQ(Tarno_gRPC::StatusCodeOf(err), grpc::StatusCode::UNAVAILABLE);
    EXPECT_TRUE(Seams::CloudUnreachable(err));
    // One report and no more: a second would mean that the same failure is reported at two levels.
    EXPECT_EQ(reports_.CountContaining("away " + c.method), c.reported ? 1u : 0u);
  }
}

TEST_F(RemoteOtherTest, ServerTimeGivesUpAtItsTwoSecondDeadline) {
  // The delay is longer than the 2 s deadline, so the call can end in time only by giving up.
  cloud_->SetDelay("GetServerTime", 5s);
  const auto started = std::chrono::steady_clock::now();
  auto got = link_->GetServerTime(ctx_);
  ASSERT_FALSE(got);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(got.error()), grpc::StatusCode::DEADLINE_EXCEEDED);
  // Four seconds lies between the 2 s deadline and the 5 s delay: it leaves room for a slow
  // machine, yet a call that waited for the reply would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(RemoteOtherTest, WhileNotConnectedSchedulesFailAndTimeEventsSucceedWithoutACall) {
  status_->SetConnectedStatus(false);
  auto schedules = link_->GetEmployeesSchedules(ctx_, "2024-03-06", false, "0000000000000000000000e1");
  ASSERT_FALSE(schedules);
  EXPECT_TRUE(schedules.error().Is(Seams::ErrNoConnection));
  EXPECT_EQ(schedules.error().Message(), "no connection");
  // Success here means only that nothing went wrong, not that the cloud has the event.
  EXPECT_TRUE(link_->LogEmployeeTimeEvent(ctx_, timeEvent()));
  EXPECT_TRUE(cloud_->CallsTo("GetEmployeesSchedules").empty());
  EXPECT_TRUE(cloud_->CallsTo("LogEmployeeTimeEvent").empty());
  // Being disconnected is an expected state and is not reported, not even for the schedules that
  // fail.
  EXPECT_EQ(reports_.Count(), 0u);

  // The flag is read at each call.
  status_->SetConnectedStatus(true);
  EXPECT_TRUE(link_->GetEmployeesSchedules(ctx_, "2024-03-06", false, ""));
  EXPECT_TRUE(link_->LogEmployeeTimeEvent(ctx_, timeEvent()));
  // A single call shows that the request refused while disconnected was not kept and sent later.
  EXPECT_EQ(cloud_->CallsTo("GetEmployeesSchedules").size(), 1u);
  EXPECT_EQ(cloud_->CallsTo("LogEmployeeTimeEvent").size(), 1u);
}

TEST_F(RemoteOtherTest, ARoomIsChargedOnlyWhenTheCloudAnswersErrorZero) {
  // A zero error charges the room whatever the message says, and any other value refuses it,
  // negative ones included. The -1 case has an empty message, so the refusal must hang on the code
  // and not on the text.
  struct Case {
    std::int64_t error;
    std::string message;
    bool charged;
  } cases[] = {
      {0, "", true},
      {0, "charged", true},
      {1, "Room 101 is checked out", false},
      {2, "Hotel system unavailable", false},
      {-1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    pb::Confirmation reply;
    reply.set_error(c.error);
    reply.set_message(c.message);
    cloud_->SetReply("ChargeRoom", reply);
    auto got = link_->ChargeRoom(ctx_, chargeRequest());
    EXPECT_EQ(got.has_value(), c.charged);
    if (!got) {
      // The cloud's text reaches the caller word for word, without breadcrumbs or a prefix.
      EXPECT_EQ(got.error().Message(), c.message);
      // A refusal is no failed call: the business logic must not take it for an unreachable cloud.
      EXPECT_FALSE(Seams::CloudUnreachable(got.error()));
    }
  }
  // Refusals leave no report, unlike failed ChargeRoom calls, which are reported once.
  EXPECT_EQ(reports_.Count(), 0u);
}

}  // namespace
}  // namespace gRPCLogic
