// The Wolt order steps over a real store, through the real cloud link to the fake cloud, printing to a
// recording dispatcher: what reaches the cloud, what the caller gets back, and when the acceptance prints.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/recording_printer.h"

namespace Logic::wolt_orders_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;
using DataStructures::WoltOrderBill;
using test_support::At;
using test_support::Id;

// The register and the product both refer to this same printer, so a printed ticket can be checked
// against one printer id.
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kPrinter = Id("0000000000000000000000f1");
const platform::ObjectId kProduct = Id("00000000000000000000aa01");

// Seeds one register, printer, product and Wolt configuration in the store, then builds the
// business logic over that store, the fixture's cloud link and a recording printer. Tests put an
// order in with Store, script the fake cloud's reply, call a step on Area<Delivery>(), and compare
// the request the cloud received, the stored order and the recorded tickets. Setup runs from the
// base class to the store to the logic, and teardown takes the logic down first.
class WoltOrdersTest : public gRPCLogic::CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.PrinterId = kPrinter;
    cashRegister.Timezone = "UTC";
    // Only the time of day counts: a business day starts at 04:00 UTC, which the finished-orders
    // test checks from both sides.
    cashRegister.BusinessUnit.ClosingTime = At("0001-01-01T04:00:00Z");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, printer, kSet));
    DataStructures::Product product;
    product.Id = kProduct;
    product.Name = "Burek";
    product.PrinterIds = {kPrinter};
    ASSERT_TRUE(db_->CreateProducts(ctx_, {product}, kSet));
    DataStructures::WoltConfig config;
    config.WoltAuthKey = "auth-secret";
    config.WoltApiKey = "api-secret";
    config.WoltVenueId = "venue-1";
    // The three reject texts differ, so the rejection test can tell which one was sent.
    config.RejectReasonMissingItems = "Nimamo vsega";
    config.RejectReasonVenueClosingSoon = "Kmalu zapiramo";
    config.RejectReasonTooBusy = "Prevec dela";
    // With this location all lines go on one ticket for the register's printer, and the product's
    // own printer list does not choose the target.
    config.PrintingLocationConfiguration = "cash_register_accepting_order";
    ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, config, kSet));

    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    // The link outlives the business logic in every test; the business logic only borrows it.
    with.grpc = std::shared_ptr<Seams::CloudLink>(link_.get(), [](Seams::CloudLink*) {});
    with.printRequest = printer_;
    logic_ = std::make_unique<Root>(std::move(with));
    // The clock reads now_ again at every call, so a test moves the business time by assigning
    // now_, even after the logic is built.
    logic_->Area<Clock>().SetClockForTesting([this] { return now_; });
    // The first period is the gap between looks at the stored order and the second is how long the
    // task keeps looking. Both run in real time while now_ stands still, so the tests really
    // sleep.
    logic_->Area<Delivery>().SetWoltAcceptancePrintPeriods(kPoll, 3s);
  }

  void TearDown() override {
    // An acceptance can leave a print task running that still works on the logic, so the tasks
    // must end before logic_ is destroyed. EXPECT rather than ASSERT lets the rest of the teardown
    // run even after a timeout.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    // The logic's pointer to the link does not keep it alive, so the logic has to go before the
    // base class tears down its part.
    logic_.reset();
    CloudLinkTest::TearDown();
  }

  // An order as the cloud sends it: one unprinted line of kProduct.
  static pb::WoltOrderBill Order(const std::string& woltId, bool updatedAfterAccept, const std::string& notes = "") {
    pb::WoltOrderBill order;
    order.set_uuid("uuid-" + woltId);
    order.set_wolt_id(woltId);
    order.set_notes(notes);
    // This is the flag an acceptance waits for: its print task prints only once the stored order
    // has it set.
    order.set_update_after_accept(updatedAfterAccept);
    auto* line = order.add_products();
    line->mutable_product()->set_id(kProduct.Hex());
    line->mutable_product()->set_name("Burek");
    // The cloud always names the line's category.
    line->mutable_product()->mutable_product_category()->set_id("0000000000000000000000ca");
    line->mutable_product()->mutable_product_category()->set_main_category_id("0000000000000000000000cb");
    line->mutable_product()->set_additional_options("{}");
    line->set_quantity(100);
    line->set_total_price(4500000);
    order.mutable_wolt_metadata_order_bill()->set_order_number("W-17");
    return order;
  }

  // Takes an order through the real gRPC conversion into the store. It serves for the first write
  // and for replacing an order with the same Wolt id, as the tests that store one id twice rely
  // on. A failing ASSERT leaves only this helper, and the calling test carries on.
  void Store(const pb::WoltOrderBill& order) {
    auto converted = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBill(&order);
    ASSERT_TRUE(converted) << converted.error().Message();
    ASSERT_TRUE(db_->UpdateWoltOrderBill(ctx_, *converted));
  }

  // The delivery-order tickets printed so far.
  std::vector<PrintService::WoltPrintedOrder> Tickets() {
    // Decodes each recorded payload back into its message, in the order the dispatcher received
    // them. The checks inside use EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    std::vector<PrintService::WoltPrintedOrder> out;
    for (const auto& p : printer_->All()) {
      EXPECT_EQ(p.reportType, DataStructures::WoltPrintOrder);
      PrintService::WoltPrintedOrder ticket;
      EXPECT_TRUE(ticket.ParseFromString(p.payload));
      out.push_back(ticket);
    }
    return out;
  }

  size_t CloudCallsBesidesTheStream() {
    size_t n = 0;
    // The comparison adds 1 or 0 per call. The stream's own call is left out because it belongs to
    // the connection and not to an order step.
    for (const auto& call : cloud_->Calls()) n += call.method != "ExchangeData";
    return n;
  }

  // Short enough to keep the tests quick; the sleeps below are multiples of it, so changing it
  // scales them too.
  static constexpr auto kPoll = 100ms;
  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::unique_ptr<Root> logic_;
  // Noon lies after the 04:00 closing time, so by default the business day is the calendar day.
  platform::Time now_ = At("2024-06-15T12:00:00Z");
};

TEST_F(WoltOrdersTest, AcceptanceAnswersTheOrderAsReadAndPrintsOnceAfterTheCloudMarksItUpdated) {
  // The stored order and the cloud's reply carry different notes, which shows below which of the
  // two is returned and which is kept.
  Store(Order("w-1", false, "as stored"));
  cloud_->SetReply("AcceptWoltOrder", Order("w-1", false, "as accepted"));
  DataStructures::WoltAcceptOrder accept{"w-1", At("2024-06-15T12:30:00Z"), At("2024-06-15T13:00:00Z")};

  auto accepted = logic_->Area<Delivery>().AcceptWoltOrder(ctx_, accept);
  ASSERT_TRUE(accepted) << accepted.error().Message();
  // The caller gets the order as it was read before the cloud call, while the store already holds
  // the cloud's version.
  EXPECT_EQ(accepted->Notes, "as stored");
  EXPECT_EQ(db_->GetWoltOrderBillByWoltId(ctx_, "w-1")->Notes, "as accepted");
  auto sent = cloud_->CallsTo("AcceptWoltOrder").at(0).Request<pb::WoltAcceptOrder>();
  EXPECT_EQ(sent.wolt_id(), "w-1");
  EXPECT_EQ(sent.adjusted_pickup_time(), At("2024-06-15T12:30:00Z").Unix());
  // The request carries only the pickup time, although accept also holds a delivery time of 13:00.
  // Self-delivery does the reverse.
  EXPECT_EQ(sent.total_delivery_time(), 0);

  // Several polls find the flag down: nothing prints.
  std::this_thread::sleep_for(4 * kPoll);
  EXPECT_TRUE(printer_->All().empty());

  // The cloud's change arrives over the stream; the next poll prints it, and only once.
  auto stream = OpenStream();
  ASSERT_NE(stream, nullptr);
  // Taken before the command is sent, so the measured time covers the store update as well as the
  // wait for the next poll.
  const auto changed = std::chrono::steady_clock::now();
  ASSERT_TRUE(Command(*stream, pb::WoltOrderUpdated, Order("w-1", true, "updated").SerializeAsString()));
  ASSERT_TRUE(Eventually([&] { return !printer_->All().empty(); }, 2s));
  // The flag should be noticed within one 100 ms poll; 600 ms leaves slack and still lies far
  // below the 3 s limit, so a print made only at the deadline would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - changed, 6 * kPoll);
  // Four more poll periods give a task that kept running after its print the time to print a
  // second ticket.
  std::this_thread::sleep_for(4 * kPoll);
  auto tickets = Tickets();
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].order_id(), "uuid-w-1");
  EXPECT_EQ(tickets[0].order_number(), "W-17");
  EXPECT_EQ(printer_->All()[0].printer, kPrinter);
}

TEST_F(WoltOrdersTest, SelfDeliveryAcceptanceSendsTheDeliveryTimeAndPrintsNothingWhenTheFlagComesTooLate) {
  // Shortens the wait from 3 s to 500 ms. It has to be set before the acceptance that starts the
  // task.
  logic_->Area<Delivery>().SetWoltAcceptancePrintPeriods(kPoll, 500ms);
  Store(Order("w-2", false));
  cloud_->SetReply("AcceptWoltOrderSelfDelivery", Order("w-2", false));
  DataStructures::WoltAcceptOrder accept{"w-2", At("2024-06-15T12:30:00Z"), At("2024-06-15T13:00:00Z")};

  ASSERT_TRUE(logic_->Area<Delivery>().AcceptWoltOrderSelfDelivery(ctx_, accept));
  auto sent = cloud_->CallsTo("AcceptWoltOrderSelfDelivery").at(0).Request<pb::WoltAcceptOrder>();
  EXPECT_EQ(sent.wolt_id(), "w-2");
  // Self-delivery sends the 13:00 delivery time and leaves the pickup time at zero.
  EXPECT_EQ(sent.total_delivery_time(), At("2024-06-15T13:00:00Z").Unix());
  EXPECT_EQ(sent.adjusted_pickup_time(), 0);

  // The task ends at its deadline; a flag set afterwards prints nothing.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(3s));
  // The order now has the flag a running task would print on, so an empty printer shows that the
  // task has really ended.
  Store(Order("w-2", true));
  std::this_thread::sleep_for(3 * kPoll);
  EXPECT_TRUE(printer_->All().empty());
}

TEST_F(WoltOrdersTest, AFailedAcceptanceIsReturnedAndStartsNoPrint) {
  // The flag is already set, so a print task started by mistake would find it at its first poll.
  // That is what gives the empty printer at the end its meaning.
  Store(Order("w-3", true));
  const DataStructures::WoltAcceptOrder accept{"w-3", At("2024-06-15T12:30:00Z"), {}};

  cloud_->QueueStatus("AcceptWoltOrder", grpc::Status(grpc::StatusCode::UNAVAILABLE, "platform down"));
  auto refused = logic_->Area<Delivery>().AcceptWoltOrder(ctx_, accept);
  ASSERT_FALSE(refused);
  // The cloud's own message has to survive in the error handed to the caller.
  EXPECT_NE(refused.error().Message().find("platform down"), std::string::npos) << refused.error().Message();

  // A cloud slower than the request's deadline.
  cloud_->SetDelay("AcceptWoltOrder", 5s);
  // The cloud answers after 5 s and the request allows 300 ms, so the call must end by its
  // deadline and not by a reply.
  auto [shortCtx, cancel] = ctx_.WithTimeout(300ms);
  EXPECT_FALSE(logic_->Area<Delivery>().AcceptWoltOrder(shortCtx, accept));
  cancel();

  // No cloud at all.
  cloud_.reset();
  EXPECT_FALSE(logic_->Area<Delivery>().AcceptWoltOrderSelfDelivery(ctx_, accept));

  // One wait covers all three failed acceptances, as none of them may have left a task behind.
  std::this_thread::sleep_for(3 * kPoll);
  EXPECT_TRUE(printer_->All().empty());
}

TEST_F(WoltOrdersTest, RejectionReasonsChooseTheCodeAndTheLinkTheWording) {
  Store(Order("w-4", false));
  cloud_->SetReply("RejectWoltOrder", Order("w-4", false, "rejected"));
  // Each row gives the reason and code passed in, then the code and wording expected at the cloud.
  // The four known reasons set the code themselves, so too-busy with ITEMS_UNAVAILABLE still goes
  // out as GENERIC. Free text keeps the caller's code. The first three take their wording from the
  // configuration, and the others are sent as given.
  const struct {
    std::string reason, code, sentCode, sentReason;
  } cases[] = {
      {"missing-items", "X", "ITEMS_UNAVAILABLE", "Nimamo vsega"},
      {"closing-soon", "", "VENUE_CLOSING_SOON", "Kmalu zapiramo"},
      {"too-busy", "ITEMS_UNAVAILABLE", "GENERIC", "Prevec dela"},
      {"other", "VENUE_CLOSING_SOON", "GENERIC", "other"},
      {"Zmanjkalo testa", "CUSTOM", "CUSTOM", "Zmanjkalo testa"},
  };
  for (const auto& c : cases) {
    auto rejected = logic_->Area<Delivery>().RejectWoltOrder(ctx_, "w-4", c.reason, c.code);
    ASSERT_TRUE(rejected) << c.reason << ": " << rejected.error().Message();
    // Unlike an acceptance, a rejection returns the cloud's answer and not the order as read.
    EXPECT_EQ(rejected->Notes, "rejected");
    // The fake cloud keeps the calls of all rows, so the newest one belongs to this row.
    auto sent = cloud_->CallsTo("RejectWoltOrder").back().Request<pb::WoltUuidWithReason>();
    EXPECT_EQ(sent.id(), "w-4") << c.reason;
    EXPECT_EQ(sent.code(), c.sentCode) << c.reason;
    EXPECT_EQ(sent.reason(), c.sentReason) << c.reason;
  }
  cloud_->SetStatus("RejectWoltOrder", grpc::Status(grpc::StatusCode::INTERNAL, "rejection refused"));
  EXPECT_FALSE(logic_->Area<Delivery>().RejectWoltOrder(ctx_, "w-4", "other", ""));
}

TEST_F(WoltOrdersTest, PreOrderConfirmationAndDeliveryStoreTheCloudsAnswer) {
  Store(Order("w-5", false));
  cloud_->SetReply("ConfirmWoltPreorder", Order("w-5", false, "confirmed"));
  auto confirmed = logic_->Area<Delivery>().ConfirmWoltPreorder(ctx_, "w-5", std::chrono::minutes(15));
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->Notes, "confirmed");
  auto sent = cloud_->CallsTo("ConfirmWoltPreorder").at(0).Request<pb::WoltUuidWithDuration>();
  EXPECT_EQ(sent.id(), "w-5");
  // The duration travels in nanoseconds: 15 minutes is 900 seconds, times 1,000,000,000.
  EXPECT_EQ(sent.duration(), 900000000000);

  cloud_->SetReply("MarkWoltOrderAsDelivered", Order("w-5", false, "delivered"));
  auto delivered = logic_->Area<Delivery>().MarkWoltOrderAsDelivered(ctx_, "w-5");
  ASSERT_TRUE(delivered);
  EXPECT_EQ(cloud_->CallsTo("MarkWoltOrderAsDelivered").at(0).Request<pb::WoltUuid>().id(), "w-5");
  EXPECT_EQ(db_->GetWoltOrderBillByWoltId(ctx_, "w-5")->Notes, "delivered");

  // A failed call leaves the stored order as it was.
  cloud_->SetStatus("MarkWoltOrderAsDelivered", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  // The note differs from the delivered reply set earlier, so an overwrite by the failed call
  // would show.
  Store(Order("w-5", false, "kept"));
  EXPECT_FALSE(logic_->Area<Delivery>().MarkWoltOrderAsDelivered(ctx_, "w-5"));
  EXPECT_EQ(db_->GetWoltOrderBillByWoltId(ctx_, "w-5")->Notes, "kept");
}

TEST_F(WoltOrdersTest, AnOrderThatIsNotStoredAnswersNotFoundWithoutACloudCall) {
  // Compared with a count taken here and not with zero, because the connection made in SetUp may
  // already have reached the cloud.
  const auto before = CloudCallsBesidesTheStream();
  const DataStructures::WoltAcceptOrder accept{"nope", At("2024-06-15T12:30:00Z"), {}};
  const std::vector<platform::Error> errors = {
      logic_->Area<Delivery>().GetWoltOrderBillByWoltId(ctx_, "nope").error(),
      logic_->Area<Delivery>().AcceptWoltOrder(ctx_, accept).error(),
      logic_->Area<Delivery>().AcceptWoltOrderSelfDelivery(ctx_, accept).error(),
      logic_->Area<Delivery>().RejectWoltOrder(ctx_, "nope", "other", "").error(),
      logic_->Area<Delivery>().ConfirmWoltPreorder(ctx_, "nope", 1min).error(),
      logic_->Area<Delivery>().MarkWoltOrderAsDelivered(ctx_, "nope").error(),
      logic_->Area<Delivery>().PrintWoltOrder(ctx_, "nope").error(),
  };
  // The index in the message tells which of the steps above gave the wrong error.
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_TRUE(errors[i].Is(InternalErrors::ErrNotFound)) << i << ": " << errors[i].Message();
  }
  EXPECT_EQ(CloudCallsBesidesTheStream(), before);
  EXPECT_TRUE(printer_->All().empty());
}

TEST_F(WoltOrdersTest, StoredOrdersAreListedByWoltIdWithoutTheCloud) {
  const auto before = CloudCallsBesidesTheStream();
  Store(Order("w-b", false));
  // Stored after w-b but expected before it, which shows that the list is sorted by Wolt id and
  // not by insertion.
  Store(Order("w-a", false));
  auto orders = logic_->Area<Delivery>().GetWoltOrderBills(ctx_);
  ASSERT_TRUE(orders);
  ASSERT_EQ(orders->size(), 2u);
  EXPECT_EQ((*orders)[0].WoltId, "w-a");
  EXPECT_EQ((*orders)[1].WoltId, "w-b");
  EXPECT_EQ(CloudCallsBesidesTheStream(), before);
}

TEST_F(WoltOrdersTest, FinishedOrdersStartAtTheBusinessDayBeforeTheClosingHour) {
  pb::WoltOrderBills reply;
  *reply.add_wolt_order_bills() = Order("w-6", false);
  *reply.add_wolt_order_bills() = Order("w-7", false);
  cloud_->SetReply("GetWoltOrdersFromTimestamp", reply);
  // At 01:00 the 04:00 closing time has not yet passed, so the business day is still the one that
  // began on 14 June at 04:00.
  now_ = At("2024-06-15T01:00:00Z");

  auto finished = logic_->Area<Delivery>().GetFinishedWoltOrders(ctx_);
  ASSERT_TRUE(finished) << finished.error().Message();
  ASSERT_EQ(finished->size(), 2u);
  EXPECT_EQ((*finished)[1].WoltId, "w-7");
  EXPECT_EQ(cloud_->CallsTo("GetWoltOrdersFromTimestamp").at(0).Request<pb::TimestampRequest>().timestamp(),
            At("2024-06-14T04:00:00Z").Unix());
  EXPECT_FALSE(db_->GetWoltOrderBillByWoltId(ctx_, "w-6"));  // not stored

  // One hour past closing the new business day has begun, so the same call now asks from 15 June
  // at 04:00.
  now_ = At("2024-06-15T05:00:00Z");
  ASSERT_TRUE(logic_->Area<Delivery>().GetFinishedWoltOrders(ctx_));
  EXPECT_EQ(cloud_->CallsTo("GetWoltOrdersFromTimestamp").at(1).Request<pb::TimestampRequest>().timestamp(),
            At("2024-06-15T04:00:00Z").Unix());
}

TEST_F(WoltOrdersTest, TheConfigurationNeverShowsThePlatformCredentials) {
  auto config = logic_->Area<Delivery>().GetWoltConfiguration(ctx_);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->WoltAuthKey, "");
  EXPECT_EQ(config->WoltApiKey, "");
  EXPECT_EQ(config->WoltVenueId, "venue-1");
  // The store still holds both credentials, so they are blanked only in what the caller gets.
  auto stored = db_->GetWoltConfiguration(ctx_, kSet);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->WoltAuthKey, "auth-secret");
  EXPECT_EQ(stored->WoltApiKey, "api-secret");

  // A set no download has filled.
  ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, "database_C", kSet));
  // The store now works with a set that has no Wolt configuration. The one seeded in SetUp belongs
  // to kSet, so the lookup must answer not found instead of falling back to it.
  SetUpSet("database_C");
  auto none = logic_->Area<Delivery>().GetWoltConfiguration(ctx_);
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(InternalErrors::ErrNotFound)) << none.error().Message();
}

TEST_F(WoltOrdersTest, MenuAndVenueChangesGoToTheCloud) {
  platform::List<DataStructures::WoltMenuChangeItem> items = {{"item-1", false, At("2024-06-15T18:00:00Z")}};
  ASSERT_TRUE(logic_->Area<Delivery>().UpdateWoltMenuItems(ctx_, items));
  auto sentItems = cloud_->CallsTo("UpdateWoltMenuItems").at(0).Request<pb::WoltMenuChangeItems>();
  ASSERT_EQ(sentItems.items_size(), 1);
  EXPECT_EQ(sentItems.items(0).external_id(), "item-1");
  // Times go to the cloud as Unix seconds.
  EXPECT_EQ(sentItems.items(0).disabled_until(), At("2024-06-15T18:00:00Z").Unix());

  ASSERT_TRUE(logic_->Area<Delivery>().UpdateWoltMenuOptions(ctx_, {{"option-1", true}}));
  EXPECT_EQ(cloud_->CallsTo("UpdateWoltMenuOptions").at(0).Request<pb::WoltMenuChangeOptions>().options(0).enabled(),
            true);

  auto status = logic_->Area<Delivery>().UpdateWoltVenueOpeningStatus(ctx_, "OFFLINE", At("2024-06-15T20:00:00Z"));
  ASSERT_TRUE(status);
  // The returned status repeats the requested values, so the caller can show them without asking
  // again.
  EXPECT_EQ(status->Status, "OFFLINE");
  EXPECT_EQ(status->Until, At("2024-06-15T20:00:00Z"));
  auto sentStatus = cloud_->CallsTo("UpdateVenueOnline").at(0).Request<pb::WoltVenueIdWithStatus>();
  EXPECT_EQ(sentStatus.status(), "OFFLINE");
  EXPECT_EQ(sentStatus.until(), At("2024-06-15T20:00:00Z").Unix());

  // Set after the successful calls above, since from here on both methods must pass the failure
  // on.
  cloud_->SetStatus("UpdateVenueOnline", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  cloud_->SetStatus("UpdateWoltMenuItems", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  EXPECT_FALSE(logic_->Area<Delivery>().UpdateWoltVenueOpeningStatus(ctx_, "ONLINE", {}));
  EXPECT_FALSE(logic_->Area<Delivery>().UpdateWoltMenuItems(ctx_, items));
}

// A pre-order that the cloud moves into production is printed by the link through the start-up hook.
TEST_F(WoltOrdersTest, APreOrderEnteringProductionPrintsOnTheRegistersPrinterForNoEmployee) {
  Seams::CloudHooks hooks;
  // The hook passes the first-time flag before the order, while PrintWoltOrderOnPrinter takes it
  // after, so the lambda swaps the two.
  hooks.printWoltOrder = [this](const platform::Context& ctx, const std::string& database, bool firstTime,
                                const WoltOrderBill& order) {
    return logic_->Area<Delivery>().PrintWoltOrderOnPrinter(ctx, database, order, firstTime);
  };
  // The hook must be in place before the stream delivers commands, as the link prints through it.
  link_->SetHooks(std::move(hooks));
  // Both commands carry the same confirmed pre-order; only the order status differs, so the move
  // to production is what causes the print.
  auto preOrder = [](const char* status) {
    auto order = Order("w-8", false);
    order.mutable_wolt_metadata_order_bill()->set_order_status(status);
    order.mutable_wolt_metadata_order_bill()->mutable_pre_order()->set_pre_order_status("confirmed");
    return order;
  };
  auto stream = OpenStream();
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(Command(*stream, pb::WoltOrderCreated, preOrder("received").SerializeAsString()));
  // Checked straight after the command with no wait, as is the ticket below: the command's answer
  // comes after the printing.
  EXPECT_TRUE(printer_->All().empty());
  ASSERT_TRUE(Command(*stream, pb::WoltOrderUpdated, preOrder("production").SerializeAsString()));

  auto tickets = Tickets();
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].order_id(), "uuid-w-8");
  // The link acts with no user in its context, so the employee stays empty and the ticket is still
  // printed.
  EXPECT_EQ(tickets[0].employee(), "");
  ASSERT_EQ(tickets[0].products_size(), 1);
  EXPECT_EQ(tickets[0].products(0).product(), "Burek");
  EXPECT_EQ(printer_->All()[0].printer, kPrinter);
}

}  // namespace
}  // namespace Logic::wolt_orders_test
