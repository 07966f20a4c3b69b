// The periodic pass's exchanges as the cloud sees them: what goes up, in which order, what comes back, and
// where a failure ends the pass.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/faulty_store_fixture.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic::sync_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// bill() and table() share kTable, so a bill and a table stored by one test belong together.
const platform::ObjectId kTable = Id("0000000000000000000000b1");
const platform::ObjectId kRoom = Id("0000000000000000000000a1");
const platform::ObjectId kCashRegister = Id("0000000000000000000000c1");
const platform::ObjectId kPaymentType = Id("0000000000000000000000d1");
const platform::ObjectId kEmployee = Id("0000000000000000000000e1");

// The line names itself as its one joined product. Its times lie after the 2024-06-01 sync times
// the tests store.
DataStructures::OrderProducts line(const std::string& uuid) {
  DataStructures::OrderProducts l;
  l.ProductUUId = uuid;
  l.JoinedProductsUuid = {uuid};
  l.Quantity = 100;
  l.OriginalPrice = 1'000000;
  l.Timestamp = At("2024-06-15T09:00:00Z");
  l.LastEditTimestamp = At("2024-06-15T09:00:00Z");
  return l;
}

// Gives the bill one line whose uuid is built from the bill's own: "b1" holds "b1-l1", so two
// bills in one test never share a line. The table id has to be there, as the receiving converter
// refuses a tab without one.
DataStructures::OrderBill bill(const std::string& uuid) {
  DataStructures::OrderBill b;
  b.UUId = uuid;
  b.TableId = kTable;
  b.Timestamp = At("2024-06-15T08:00:00Z");
  b.LastEditTimestamp = At("2024-06-15T10:00:00Z");
  b.Products = {line(uuid + "-l1")};
  return b;
}

// The name is the one thing that varies, so with the same table id on both sides "local" and
// "cloud" tell which side a table came from.
DataStructures::OpenTable table(const char* name) {
  DataStructures::OpenTable t;
  t.TableId = kTable;
  t.RoomId = kRoom;
  t.TableName = name;
  t.LastEditTimestamp = At("2024-06-15T10:00:00Z");
  return t;
}

// Keeps the order of the calls and any repeats, so one comparison with kPassCalls catches a
// missing, an extra and a misplaced call alike.
std::vector<std::string> methodsOf(const std::vector<fake_cloud::FakeCloudCall>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.method);
  return out;
}

// The calls of one pass, in order.
const std::vector<std::string> kPassCalls = {"SyncDeletedBillData", "SendDeletedProductsData", "SendUpdatedBillsV2",
                                            "SyncOpenTabsAndProcessPayments", "SendEmployeeTimeEvents"};

// Runs the pass against a fake cloud and a real exchange of messages. Tests arrange the store and
// the cloud's replies, run the link, then read back what the cloud received; before_ separates
// those calls from earlier ones.
class SyncPassTest : public FaultyStoreLinkTest {
 protected:
  // The order matters: the cash register has to be stored before a pass, since the open-tab
  // exchange fails without it, and the count is taken last so that it covers the calls made while
  // connecting.
  void SetUp() override {
    FaultyStoreLinkTest::SetUp();
    Connect();
    StoreCashRegister(/*enableSync=*/true);
    before_ = cloud_->Calls().size();  // the dial's refresh calls are not the pass's
  }

  // The calls made since SetUp.
  std::vector<fake_cloud::FakeCloudCall> passCalls() {
    // Cuts at before_ as it stands now, so a test that sets it again gets the calls from that
    // point: with before_ at 3 and eight calls made, the last five come back.
    auto all = cloud_->Calls();
    return {all.begin() + static_cast<std::ptrdiff_t>(before_), all.end()};
  }

  // Counts the open-tab exchanges over the whole test, not from before_, so it fits a test that
  // has made exactly one so far. With none it records the failure and returns an empty message, as
  // back() on an empty list would be undefined.
  pb::OpenTabsWithTablesAndProcessPayments sentTabs() {
    auto calls = cloud_->CallsTo("SyncOpenTabsAndProcessPayments");
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? pb::OpenTabsWithTablesAndProcessPayments()
                         : calls.back().Request<pb::OpenTabsWithTablesAndProcessPayments>();
  }

  // Number of calls the cloud had received when the part under test began; an index into
  // cloud_->Calls().
  size_t before_ = 0;
};

TEST_F(SyncPassTest, PushesWhatChangedSinceTheLastSyncThenTradesOpenTabsForTheCloudsPicture) {
  // Two weeks before the deletions below. Without a stored time the pass would start from now, and
  // neither the archived bill nor the removed line would go up.
  const auto since = At("2024-06-01T00:00:00Z");
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncTime(ctx_, since));
  DataStructures::DeletedOrderBill archived;
  archived.OrderBill = bill("gone");
  archived.DeletedTimestamp = At("2024-06-15T11:00:00Z");
  archived.Type = "removed_by_employee";
  ASSERT_TRUE(db_->CreateArchivedBill(ctx_, archived));
  DataStructures::DeletedProduct removed;
  removed.BillUuid = "b1";
  removed.Product = line("removed-line");
  removed.DeletedTime = At("2024-06-15T11:00:00Z");
  ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, removed));

  ASSERT_TRUE(db_->CreateBill(ctx_, bill("b1")));
  ASSERT_TRUE(db_->CreateTable(ctx_, table("local")));
  // The exchange reads payments by the id of the register in use, so the payment has to carry that
  // id to be sent.
  DataStructures::ProcessPayments payment;
  payment.BillUuid = "b1";
  payment.PaymentTypeId = kPaymentType;
  payment.CashRegisterId = kCashRegister;
  payment.Amount = 5'000000;
  payment.PaymentUuid = "p1";
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, payment));

  // The cloud's picture differs from the local one in bill uuid, table name and amount (7'000000
  // against 5'000000), so a pass that handed back its own data would be noticed.
  pb::OpenTabsWithTablesAndProcessPayments reply;
  *reply.add_tabs() = *TarnoStructToGrpc::ConvertOrderBill(ctx_, bill("cloud-bill"));
  *reply.add_tables() = TarnoStructToGrpc::ConvertOpenTable(ctx_, table("cloud"));
  auto* cloudPayment = reply.add_process_payment_types();
  cloudPayment->set_uuid("cloud-bill");
  cloudPayment->set_bill_payment_id(kPaymentType.Hex());
  cloudPayment->set_cash_register_id(kCashRegister.Hex());
  cloudPayment->set_amount(7'000000);
  cloud_->SetReply("SyncOpenTabsAndProcessPayments", reply);

  auto received = link_->SyncWithCloud(ctx_, /*sendToAll=*/true);
  ASSERT_TRUE(received) << received.error().Message();

  // Deletions go up before the open tabs, and the time events come last; the whole list is
  // compared, order included.
  EXPECT_EQ(methodsOf(passCalls()), kPassCalls);
  auto archivedSent = cloud_->CallsTo("SyncDeletedBillData").back().Request<pb::DeletedOrderBills>();
  ASSERT_EQ(archivedSent.bills_size(), 1);
  EXPECT_EQ(archivedSent.bills(0).uuid(), "gone");
  auto removedSent = cloud_->CallsTo("SendDeletedProductsData").back().Request<pb::DeletedProducts>();
  ASSERT_EQ(removedSent.products_size(), 1);

  auto sent = sentTabs();
  ASSERT_EQ(sent.tabs_size(), 1);
  EXPECT_EQ(sent.tabs(0).uuid(), "b1");
  ASSERT_EQ(sent.tables_size(), 1);
  EXPECT_EQ(sent.tables(0).table_name(), "local");
  ASSERT_EQ(sent.process_payment_types_size(), 1);
  EXPECT_EQ(sent.process_payment_types(0).amount(), 5'000000);
  EXPECT_TRUE(sent.send_to_all());
  EXPECT_TRUE(sent.enable_sync());
  // The exchange has a time limit of its own, about 30 s, although the test's context is not given
  // one here.
  auto deadline = cloud_->CallsTo("SyncOpenTabsAndProcessPayments").back().DeadlineAfterArrival();
  ASSERT_TRUE(deadline.has_value());
  // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
  // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
  EXPECT_GT(*deadline, 29500ms);
  EXPECT_LT(*deadline, 30s + test_support::Slowed(200ms));

  // From here on the values are those of the reply, converted back: one bill with its line, one
  // table and one payment.
  ASSERT_EQ(received->Bills.size(), 1u);
  EXPECT_EQ(received->Bills[0].UUId, "cloud-bill");
  EXPECT_EQ(received->Bills[0].Products.size(), 1u);
  ASSERT_EQ(received->Tables.size(), 1u);
  EXPECT_EQ(received->Tables[0].TableName, "cloud");
  ASSERT_EQ(received->ProcessPayments.size(), 1u);
  EXPECT_EQ(received->ProcessPayments[0].Amount, 7'000000);
  EXPECT_TRUE(received->UnsentBillUuids.empty());

  // Nothing is merged by the exchange, and the last sync time is not moved by it.
  EXPECT_FALSE(db_->GetBillById(ctx_, "cloud-bill"));
  EXPECT_EQ(db_->GetCashRegisterLastSyncTime(ctx_).value_or(platform::Time()), since);
}

TEST_F(SyncPassTest, OnAFreshStoreThePassStartsNowStillMakesEveryCallAndSendsEveryTimeEvent) {
  // Precondition: with no stored time the pass takes the present moment as its start and stores
  // it.
  ASSERT_FALSE(db_->GetCashRegisterLastSyncTime(ctx_));
  DataStructures::TimeEvent event;
  event.Uuid = "t1";
  event.EmployeeId = kEmployee;
  // Years older than the pass, yet it must go: time events follow their own watermark, which is
  // absent here, and not the register's last sync time.
  event.Timestamp = At("2020-01-01T07:00:00Z");
  event.LastEditTimestamp = event.Timestamp;
  ASSERT_TRUE(db_->LogEmployeeTimeEvent(ctx_, event));
  // Archived before the pass: it belongs to the time before this register kept a sync time.
  DataStructures::DeletedOrderBill archived;
  archived.OrderBill = bill("before");
  ASSERT_TRUE(db_->CreateArchivedBill(ctx_, archived));
  // Keeps at least 5 ms between archiving the bill and the start taken next, so the two cannot
  // fall on the same instant.
  std::this_thread::sleep_for(5ms);

  const auto start = platform::Time::Now();
  auto received = link_->SyncWithCloud(ctx_, false);
  ASSERT_TRUE(received) << received.error().Message();

  auto stored = db_->GetCashRegisterLastSyncTime(ctx_);
  ASSERT_TRUE(stored);
  // The stored time was taken during the pass, so it cannot lie before the start noted above.
  EXPECT_FALSE(stored->Before(start));
  EXPECT_EQ(methodsOf(passCalls()), kPassCalls);
  EXPECT_EQ(cloud_->CallsTo("SyncDeletedBillData").back().Request<pb::DeletedOrderBills>().bills_size(), 0);
  EXPECT_FALSE(sentTabs().send_to_all());

  auto times = cloud_->CallsTo("SendEmployeeTimeEvents").back().Request<pb::TimeEventsWithTimestamp>();
  // The zero time in Unix seconds, midnight at the start of year 1: with no watermark stored,
  // `since` keeps its default and goes up as it is.
  EXPECT_EQ(times.timestamp(), -62135596800);
  ASSERT_EQ(times.time_events_size(), 1);
  EXPECT_EQ(times.time_events(0).uuid(), "t1");
  // A notice reads as its name, a space and the record id; the id is all zeros because the notice
  // concerns no one record.
  EXPECT_EQ(Notices(), std::vector<std::string>{"employee_time_changed 000000000000000000000000"});
  // The cloud was given no reply to send, so its picture is empty, and that counts as a successful
  // exchange.
  EXPECT_TRUE(received->Bills.empty() && received->Tables.empty() && received->ProcessPayments.empty());
}

TEST_F(SyncPassTest, AFailureEndsThePassWhereItHappensAndIsReportedOnlyWhereItsStepSays) {
  const grpc::Status away(grpc::StatusCode::UNAVAILABLE, "cloud away");
  // Replies that arrive with status OK but do not convert: an employee id that is no object id,
  // and a tab with no table id. They fail the pass after the call itself has succeeded.
  pb::TimeEventsWithTimestamp badTimes;
  badTimes.add_time_events()->set_employee_id("not an id");
  pb::OpenTabsWithTablesAndProcessPayments badTabs;
  badTabs.add_tabs()->set_uuid("no table id");
  // `reply` points to one of the two messages above, which outlive the loop; null means the call
  // is refused with `status` instead. wantCalls ends with the failing call, since a pass makes no
  // further call after it.
  struct Case {
    std::string name;
    std::string method;  // programmed with `status`, or with `reply` when that is set
    grpc::Status status;
    const google::protobuf::Message* reply;
    std::vector<std::string> wantCalls;
    size_t wantReports;  // of the failure itself (the store reports its own absent marks)
  } cases[] = {
      {"archived bills", "SyncDeletedBillData", away, nullptr, {"SyncDeletedBillData"}, 1},
      {"removed lines", "SendDeletedProductsData", away, nullptr, {"SyncDeletedBillData", "SendDeletedProductsData"}, 0},
      {"open tabs", "SyncOpenTabsAndProcessPayments", away, nullptr,
       {"SyncDeletedBillData", "SendDeletedProductsData", "SendUpdatedBillsV2", "SyncOpenTabsAndProcessPayments"}, 0},
      {"open tabs reply", "SyncOpenTabsAndProcessPayments", grpc::Status::OK, &badTabs,
       {"SyncDeletedBillData", "SendDeletedProductsData", "SendUpdatedBillsV2", "SyncOpenTabsAndProcessPayments"}, 0},
      {"time events", "SendEmployeeTimeEvents", away, nullptr, kPassCalls, 0},
      // The converter reports the event it could not read.
      {"time events reply", "SendEmployeeTimeEvents", grpc::Status::OK, &badTimes, kPassCalls, 1},
  };
  // The cases share one store and one cloud, so each has to put its method right again before the
  // next begins.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply != nullptr) {
      cloud_->SetReply(c.method, *c.reply);
    } else {
      cloud_->SetStatus(c.method, c.status);
    }
    // Taken anew for each case, so that passCalls() leaves out the passes of the cases before it.
    before_ = cloud_->Calls().size();
    reports_.Clear();

    auto received = link_->SyncWithCloud(ctx_, false);
    ASSERT_FALSE(received);
    // A refused call hands its gRPC status through to the caller; an unreadable reply fails in the
    // converter, so there is no UNAVAILABLE to expect.
    if (c.reply == nullptr) {
      EXPECT_EQ(Tarno_gRPC::StatusCodeOf(received.error()), grpc::StatusCode::UNAVAILABLE);
    }
    EXPECT_EQ(methodsOf(passCalls()), c.wantCalls);
    // Counts by message text: "cloud away" is the text of the programmed status, "valid ObjectID"
    // that of the converter's error. Other reports, such as those of absent marks, do not disturb
    // the count.
    const size_t failureReports =
        c.reply == nullptr ? reports_.CountContaining("cloud away") : reports_.CountContaining("valid ObjectID");
    EXPECT_EQ(failureReports, c.wantReports) << ::testing::PrintToString(reports_.Messages());

    // Clears both the status and the reply, as either may have been set. An empty message has no
    // bytes and so reads as an empty reply of whatever type the call expects. Left failing, this
    // step would stop the later cases too early.
    cloud_->SetStatus(c.method, grpc::Status::OK);
    cloud_->SetReply(c.method, pb::Empty());
  }
  // No failed time-event exchange moved the watermark or told the front ends.
  EXPECT_FALSE(db_->GetEmployeeTimeEventLastSyncTime(ctx_));
  EXPECT_TRUE(Notices().empty());
}

// The result of this one push is dropped by SyncWithCloud, so the open tabs and time events still
// follow and the pass succeeds.
TEST_F(SyncPassTest, AFailedPushOfChangedIssuedBillsDoesNotEndThePass) {
  cloud_->SetStatus("SendUpdatedBillsV2", grpc::Status(grpc::StatusCode::UNAVAILABLE, "cloud away"));
  before_ = cloud_->Calls().size();
  EXPECT_TRUE(link_->SyncWithCloud(ctx_, false));
  EXPECT_EQ(methodsOf(passCalls()), kPassCalls);
}

TEST_F(SyncPassTest, TimeEventsGoFromTheWatermarkAndTheCloudsEventsAndWatermarkAreStored) {
  ASSERT_TRUE(db_->UpdateEmployeeTimeEventLastSyncTime(ctx_, At("2024-06-01T00:00:00Z")));
  // One second apart on either side of the watermark: 23:59:59 stays here, while 00:00:00, equal
  // to the watermark, goes. The bound is inclusive.
  for (auto [uuid, when] : {std::pair{"old", "2024-05-31T23:59:59Z"}, std::pair{"new", "2024-06-01T00:00:00Z"}}) {
    DataStructures::TimeEvent event;
    event.Uuid = uuid;
    event.EmployeeId = kEmployee;
    event.Timestamp = At(when);
    event.LastEditTimestamp = At(when);
    ASSERT_TRUE(db_->LogEmployeeTimeEvent(ctx_, event));
  }
  pb::TimeEventsWithTimestamp reply;
  auto* cloudEvent = reply.add_time_events();
  cloudEvent->set_uuid("from-cloud");
  cloudEvent->set_employee_id(kEmployee.Hex());
  // Set 100000 s before the reply's own timestamp, so the check below can tell that the new
  // watermark comes from the reply and not from the event.
  cloudEvent->set_timestamp(1718000000);
  cloudEvent->set_last_edit_timestamp(1718000000);
  reply.set_timestamp(1718100000);
  cloud_->SetReply("SendEmployeeTimeEvents", reply);

  // Runs the time-event exchange alone, without the rest of the pass.
  ASSERT_TRUE(link_->SyncEmployeeTimeEvents(ctx_));
  auto sent = cloud_->CallsTo("SendEmployeeTimeEvents").back().Request<pb::TimeEventsWithTimestamp>();
  // The request carries the watermark as it was before the exchange; it moves once the reply's
  // events are stored.
  EXPECT_EQ(sent.timestamp(), At("2024-06-01T00:00:00Z").Unix());
  ASSERT_EQ(sent.time_events_size(), 1);
  EXPECT_EQ(sent.time_events(0).uuid(), "new");
  EXPECT_TRUE(db_->GetEmployeeTimeEventByUuid(ctx_, "from-cloud"));
  EXPECT_EQ(db_->GetEmployeeTimeEventLastSyncTime(ctx_).value_or(platform::Time()).Unix(), 1718100000);
  EXPECT_EQ(Notices(), std::vector<std::string>{"employee_time_changed 000000000000000000000000"});
}

TEST_F(SyncPassTest, AnOpenBillThatDoesNotConvertIsReportedLeftOutAndNamed) {
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("good")));
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("spoiled")));
  // From here on this bill is still read from the store with the others, but its conversion fails.
  store_->SpoilBill("spoiled");

  auto received = link_->SendUpdatedOpenTabsAndProcessPayments(ctx_, false);
  ASSERT_TRUE(received) << received.error().Message();
  // Naming the bill lets the caller tell "never sent" from "removed in the cloud" when the reply
  // lacks it.
  EXPECT_EQ(received->UnsentBillUuids, platform::List<std::string>{"spoiled"});
  // Read before the full pass below, which makes a second open-tab exchange; sentTabs() expects
  // exactly one. The report count is taken first for the same reason.
  auto sent = sentTabs();
  ASSERT_EQ(sent.tabs_size(), 1) << "no empty message in place of the bill left out";
  EXPECT_EQ(sent.tabs(0).uuid(), "good");
  EXPECT_EQ(reports_.CountContaining("open bill spoiled does not convert"), 1u);

  // Through the whole exchange too.
  auto pass = link_->SyncWithCloud(ctx_, false);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->UnsentBillUuids, platform::List<std::string>{"spoiled"});
}

TEST_F(SyncPassTest, TheDownloadOfOtherRegistersBillsStartsNowOnAFreshStore) {
  // On a fresh store the answer is the store's "not found" even though the present time has been
  // stored and a download asked for, so the caller sees a failure the first time.
  auto first = link_->GetBillsFromOtherCashRegistersSync(ctx_);
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().Is(InternalErrors::ErrNotFound));
  auto stored = db_->GetCashRegisterLastSyncTime(ctx_);
  ASSERT_TRUE(stored);
  // Compared in whole seconds, with 5 s of room for a slow run.
  EXPECT_LE(platform::Time::Now().Unix() - stored->Unix(), 5);

  // From then on the stored time is used and kept; the download's own failure is not the answer.
  cloud_->SetStatus("GetUpdatedBillsFromCloud", grpc::Status(grpc::StatusCode::UNAVAILABLE, "cloud away"));
  // Succeeds although the cloud refuses the download: with a stored time, the download's result is
  // dropped.
  EXPECT_TRUE(link_->GetBillsFromOtherCashRegistersSync(ctx_));
  EXPECT_EQ(db_->GetCashRegisterLastSyncTime(ctx_).value_or(platform::Time()), *stored);
  auto asked = cloud_->CallsTo("GetUpdatedBillsFromCloud");
  // One download for each of the two calls, the first included, and both ask from the same stored
  // time because neither moved it afterwards.
  ASSERT_EQ(asked.size(), 2u);
  for (const auto& call : asked) EXPECT_EQ(call.Request<pb::SyncCashRegisterBill>().timestamp(), stored->Unix());
}

}  // namespace
}  // namespace gRPCLogic::sync_test
