// The "/wolt" routes through the real server over a real store, with the real cloud link talking to the
// fake cloud and a recording print dispatcher.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"
#include "onpremise-api/HTTP_API/printing_test_fixture.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API::routes_wolt_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;

// The error object the routes answer with, reduced to its one text. Decoding an answer into it
// shows that the failure came as an object and not as a bare string.
struct ErrorBody {
  std::string error;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&ErrorBody::error>("error"));
  }
};

// Fills the store with a barred employee, a kitchen printer, a product that prints there and a
// delivery configuration. Tests then store orders, script the fake cloud by call name with
// SetReply or SetStatus, and check both the HTTP answer and the calls the cloud recorded.
class WoltRoutesTest : public TablesRoutesTest {
 protected:
  // Done in the constructor because it runs before SetUp: the base fixture's SetUp already finds
  // the recording printer in place.
  WoltRoutesTest() { printer_ = recordingPrinter_; }

  void SetUp() override {
    TablesRoutesTest::SetUp();
    // Set before any test accepts an order, so that acceptance printing works with periods of
    // milliseconds here.
    logic_->Area<Logic::Delivery>().SetWoltAcceptancePrintPeriods(50ms, 500ms);
    // The printer, the product and the configuration are all stored under this one set, so that
    // they belong together.
    const std::string set = CurrentSet();
    StoreEmployee(Staff(kBarred, "Zala", "#000000", {DataStructures::PermissionNoIssuing}));
    DataStructures::PrinterConfig kitchen;
    kitchen.Id = kKitchen;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, kitchen, set));
    DataStructures::Product burek;
    burek.Id = kBurek;
    burek.Name = "Burek";
    // This link is what sends an order's line to the kitchen: the print test expects its single
    // job at kKitchen.
    burek.PrinterIds = {kKitchen};
    ASSERT_TRUE(store_->CreateProducts(ctx_, {burek}, set));
    DataStructures::WoltConfig config;
    config.WoltAuthKey = "auth-secret";
    config.WoltApiKey = "api-secret";
    config.WoltVenueId = "venue-1";
    config.PrintingLocationConfiguration = "global_configuration";
    ASSERT_TRUE(store_->CreateWoltConfiguration(ctx_, config, set));
  }

  // Builds an order as the cloud would send it. The uuid is derived from the id ("X" gives
  // "uuid-X"), and the notes serve as a marker: giving the stored order and the cloud's reply
  // different notes shows which of the two a route answered with.
  static pb::WoltOrderBill Order(const std::string& woltId, const std::string& notes = "") {
    pb::WoltOrderBill order;
    order.set_uuid("uuid-" + woltId);
    order.set_wolt_id(woltId);
    order.set_notes(notes);
    auto* line = order.add_products();
    // The same id as kBurek; they must stay equal, or the line no longer refers to the stored
    // product and its printer.
    line->mutable_product()->set_id("00000000000000000000aa0b");
    line->mutable_product()->set_name("Burek");
    // The cloud always names the line's category.
    line->mutable_product()->mutable_product_category()->set_id("0000000000000000000000ca");
    line->mutable_product()->mutable_product_category()->set_main_category_id("0000000000000000000000cb");
    line->mutable_product()->set_additional_options("{}");
    line->set_quantity(100);
    // Amounts count a million to the unit, as the ticket test below shows with 7000000 printed as
    // "7.00"; this line costs 4.50.
    line->set_total_price(4500000);
    return order;
  }

  // Goes through the real conversion, so the store holds what an order from the cloud would
  // become. A failed ASSERT leaves only this helper, and the calling test goes on.
  void Store(const pb::WoltOrderBill& order) {
    auto converted = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBill(&order);
    ASSERT_TRUE(converted);
    ASSERT_TRUE(store_->UpdateWoltOrderBill(ctx_, *converted));
  }

  // The same object as printer_, kept under its concrete type so that tests can read the recorded
  // jobs with All().
  std::shared_ptr<test_support::RecordingPrinter> recordingPrinter_ =
      std::make_shared<test_support::RecordingPrinter>();
  const platform::ObjectId kBarred = test_support::Id("0000000000000000000000e7");
  const platform::ObjectId kKitchen = test_support::Id("0000000000000000000000f7");
  const platform::ObjectId kBurek = test_support::Id("00000000000000000000aa0b");
};

TEST_F(WoltRoutesTest, AcceptRoutesTakeThePathsOrderAndAnswer422WhenTheStepFails) {
  Store(Order("X", "as stored"));
  // The reply's notes differ from the stored ones on purpose: the check below for "as stored"
  // proves that accepting answers with the store's order and not with the cloud's reply.
  fakeCloud_->SetReply("AcceptWoltOrder", Order("X", "as accepted"));
  auto accepted = Call(http::verb::post, "/wolt/orders/X/accept",
                       R"({"wolt_id": "Y", "adjusted_pickup_time": "2024-06-15T12:30:00Z"})");
  ASSERT_EQ(accepted.status, 200u) << accepted.body;
  EXPECT_EQ(Decode<DataStructures::WoltOrderBill>(accepted.body).Notes, "as stored");
  auto calls = fakeCloud_->CallsTo("AcceptWoltOrder");
  ASSERT_EQ(calls.size(), 1u);
  // The body named "Y", so an "X" here shows that the path's id replaced it before the cloud was
  // called.
  EXPECT_EQ(calls[0].Request<pb::WoltAcceptOrder>().wolt_id(), "X");
  EXPECT_EQ(calls[0].Request<pb::WoltAcceptOrder>().adjusted_pickup_time(),
            test_support::At("2024-06-15T12:30:00Z").Unix());

  // Both accept routes must refuse the same unusable bodies, among them cut-off JSON, a time that
  // is no timestamp and an array in place of an object. These are 400, apart from the 422 of a
  // step that ran and failed.
  for (const char* path : {"/wolt/orders/X/accept", "/wolt/orders/X/accept-self-delivery"}) {
    for (const char* body : {"", "{", R"({"adjusted_pickup_time": "half past noon"})", "[]"}) {
      auto bad = Call(http::verb::post, path, body);
      EXPECT_EQ(bad.status, 400u) << path << " " << body;
      EXPECT_FALSE(Decode<ErrorBody>(bad.body).error.empty()) << bad.body;
    }
    // Position 13 is the order's id: "/wolt/orders/" takes positions 0 to 12. The path becomes
    // /wolt/orders/Z/accept, and no order Z is stored.
    auto missing = Call(http::verb::post, std::string(path).replace(13, 1, "Z"), "{}");
    EXPECT_EQ(missing.status, 422u) << path;
    EXPECT_EQ(Decode<ErrorBody>(missing.body).error, "not found");
  }
  // A cloud that can't be reached is a failed step as well, so it gives 422 like the unknown
  // order.
  fakeCloud_->SetStatus("AcceptWoltOrderSelfDelivery", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  EXPECT_EQ(Call(http::verb::post, "/wolt/orders/X/accept-self-delivery", "{}").status, 422u);
  // One call each: the successful acceptance at the top and the self-delivery the cloud has just
  // failed. Neither the bad bodies nor the unknown order got as far as the cloud.
  EXPECT_EQ(fakeCloud_->CallsTo("AcceptWoltOrder").size(), 1u);
  EXPECT_EQ(fakeCloud_->CallsTo("AcceptWoltOrderSelfDelivery").size(), 1u);
}

TEST_F(WoltRoutesTest, RejectSendsThePlatformsCodeAndFailsWithABareString) {
  Store(Order("X"));
  fakeCloud_->SetReply("RejectWoltOrder", Order("X", "rejected"));
  auto rejected = Call(http::verb::post, "/wolt/orders/X/reject",
                       R"({"wolt_id": "Y", "reason": "too-busy", "code": "ITEMS_UNAVAILABLE"})");
  ASSERT_EQ(rejected.status, 200u) << rejected.body;
  // Unlike accepting, rejecting answers with the order from the cloud's reply.
  EXPECT_EQ(Decode<DataStructures::WoltOrderBill>(rejected.body).Notes, "rejected");
  auto sent = fakeCloud_->CallsTo("RejectWoltOrder").at(0).Request<pb::WoltUuidWithReason>();
  EXPECT_EQ(sent.id(), "X");
  // The body's code does not go out as it came: ITEMS_UNAVAILABLE with the reason "too-busy"
  // reaches the cloud as GENERIC. With a free-text reason, the code OWN in the next request is
  // sent unchanged.
  EXPECT_EQ(sent.code(), "GENERIC");

  ASSERT_EQ(Call(http::verb::post, "/wolt/orders/X/reject", R"({"reason": "Ni testa", "code": "OWN"})").status, 200u);
  EXPECT_EQ(fakeCloud_->CallsTo("RejectWoltOrder").at(1).Request<pb::WoltUuidWithReason>().code(), "OWN");

  auto missing = Call(http::verb::post, "/wolt/orders/Z/reject", R"({"reason": "other"})");
  EXPECT_EQ(missing.status, 500u);
  // The quotes inside the raw literal are part of the body: it is a JSON string, with no object
  // around it.
  EXPECT_EQ(missing.body, R"("not found")");
  auto bad = Call(http::verb::post, "/wolt/orders/X/reject", R"({"reason": 5})");
  EXPECT_EQ(bad.status, 400u);
  // The bare string is for failed rejections only; a body that can't be decoded still gets the
  // error object.
  EXPECT_FALSE(Decode<ErrorBody>(bad.body).error.empty());
  // Only the two successful rejections count, so the unknown order and the bad body were stopped
  // before the cloud.
  EXPECT_EQ(fakeCloud_->CallsTo("RejectWoltOrder").size(), 2u);
}

TEST_F(WoltRoutesTest, ReadyRefusesABadEmployeeIdAndACallerBarredFromIssuing) {
  Store(Order("X"));
  // One digit short of the 24 an ObjectID needs. The next request has the right length but digits
  // that are not hexadecimal.
  auto shortId = Call(http::verb::post, "/wolt/orders/X/ready/0000000000000000000000e", "");
  EXPECT_EQ(shortId.status, 400u);
  EXPECT_EQ(Decode<ErrorBody>(shortId.body).error, "the provided hex string is not a valid ObjectID");
  EXPECT_EQ(Call(http::verb::post, "/wolt/orders/X/ready/0000000000000000000000zz", "").status, 400u);
  // The last argument is the calling employee. The path names kAna instead, so the 403 comes from
  // the caller's own permission.
  EXPECT_EQ(Call(http::verb::post, "/wolt/orders/X/ready/" + kAna.Hex(), "", kBarred).status, 403u);
  // Each refusal must come before the logic runs, since marking an order ready issues a fiscal
  // bill.
  EXPECT_TRUE(fakeCloud_->CallsTo("MarkWoltOrderAsReady").empty());
}

TEST_F(WoltRoutesTest, OrderStepsPreorderDeliveryAndPrint) {
  Store(Order("X"));
  fakeCloud_->SetReply("ConfirmWoltPreorder", Order("X", "confirmed"));
  auto confirmed = Call(http::verb::post, "/wolt/orders/X/confirm-preorder", R"({"duration": 900000000000})");
  ASSERT_EQ(confirmed.status, 200u) << confirmed.body;
  EXPECT_EQ(Decode<DataStructures::WoltOrderBill>(confirmed.body).Notes, "confirmed");
  // The number arrives at the cloud exactly as the client sent it. A text such as "15m", tried
  // next, is no duration here and is refused with 400.
  EXPECT_EQ(fakeCloud_->CallsTo("ConfirmWoltPreorder").at(0).Request<pb::WoltUuidWithDuration>().duration(),
            900000000000);
  EXPECT_EQ(Call(http::verb::post, "/wolt/orders/X/confirm-preorder", R"({"duration": "15m"})").status, 400u);

  fakeCloud_->SetReply("MarkWoltOrderAsDelivered", Order("X", "delivered"));
  auto delivered = Call(http::verb::post, "/wolt/orders/X/delivered");
  ASSERT_EQ(delivered.status, 200u) << delivered.body;
  EXPECT_EQ(Decode<DataStructures::WoltOrderBill>(delivered.body).Notes, "delivered");

  auto printed = Call(http::verb::post, "/wolt/orders/X/print");
  EXPECT_EQ(printed.status, 200u) << printed.body;
  EXPECT_EQ(printed.body, "");
  auto prints = recordingPrinter_->All();
  // One product with one printer makes exactly one job.
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].reportType, DataStructures::WoltPrintOrder);
  EXPECT_EQ(prints[0].printer, kKitchen);

  // Both steps need the stored order, and their routes map no error to a status of its own, so an
  // unknown order is a 500 with the error object.
  for (const char* path : {"/wolt/orders/Z/delivered", "/wolt/orders/Z/print"}) {
    auto missing = Call(http::verb::post, path);
    EXPECT_EQ(missing.status, 500u) << path;
    EXPECT_EQ(Decode<ErrorBody>(missing.body).error, "not found") << path;
  }
}

TEST_F(WoltRoutesTest, StoredOrdersAndTheConfigurationWithoutCredentials) {
  // B is stored first, so an answer in order of insertion would fail the check that A leads the
  // list.
  Store(Order("B"));
  Store(Order("A"));
  auto all = Call(http::verb::get, "/wolt/orders");
  ASSERT_EQ(all.status, 200u);
  auto orders = Decode<platform::List<DataStructures::WoltOrderBill>>(all.body);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].WoltId, "A");
  auto one = Call(http::verb::get, "/wolt/order/B");
  ASSERT_EQ(one.status, 200u);
  EXPECT_EQ(Decode<DataStructures::WoltOrderBill>(one.body).Uuid, "uuid-B");
  EXPECT_EQ(Call(http::verb::get, "/wolt/order/C").status, 500u);

  auto config = Call(http::verb::get, "/wolt/config");
  ASSERT_EQ(config.status, 200u);
  EXPECT_NE(config.body.find(R"("wolt_auth_key":"")"), std::string::npos) << config.body;
  EXPECT_NE(config.body.find(R"("wolt_api_key":"")"), std::string::npos) << config.body;
  // Both stored keys contain the word "secret", so this one search finds either of them anywhere
  // in the answer.
  EXPECT_EQ(config.body.find("secret"), std::string::npos) << config.body;
  EXPECT_EQ(Decode<DataStructures::WoltConfig>(config.body).WoltVenueId, "venue-1");
}

TEST_F(WoltRoutesTest, MenuAndVenueRoutes) {
  for (const char* path : {"/wolt/menu/items", "/wolt/menu/options"}) {
    // A single object where the route wants a list is refused; the same kind of object inside a
    // list is accepted below.
    auto object = Call(http::verb::patch, path, R"({"external_id": "a"})");
    EXPECT_EQ(object.status, 400u) << path;
    EXPECT_FALSE(Decode<ErrorBody>(object.body).error.empty()) << path;
    auto changed = Call(http::verb::patch, path, R"([{"external_id": "a", "enabled": true}])");
    EXPECT_EQ(changed.status, 200u) << path << " " << changed.body;
    EXPECT_EQ(changed.body, "");
  }
  // One call for each route: the refused object did not reach the cloud, the list did.
  EXPECT_EQ(fakeCloud_->CallsTo("UpdateWoltMenuItems").size(), 1u);
  EXPECT_EQ(fakeCloud_->CallsTo("UpdateWoltMenuOptions").size(), 1u);

  auto status = Call(http::verb::post, "/wolt/venue/update_status",
                     R"({"status": "OFFLINE", "until": "2024-06-15T20:00:00Z"})");
  ASSERT_EQ(status.status, 200u) << status.body;
  EXPECT_EQ(Decode<DataStructures::WoltVenueOpeningStatus>(status.body).Status, "OFFLINE");
  EXPECT_EQ(Call(http::verb::post, "/wolt/venue/update_status", R"({"until": 5})").status, 400u);

  // No replies are scripted for these calls; the fake cloud's defaults are enough for a 200.
  for (const char* path : {"/wolt/menu", "/wolt/venue/venue_status", "/wolt/orders/finished"}) {
    EXPECT_EQ(Call(http::verb::get, path).status, 200u) << path;
  }
  // Set only after the loop above, which needs the same two cloud calls to succeed. Here the
  // venue's status and the menu become a 500 once the cloud is down, rather than an answer with
  // old data.
  fakeCloud_->SetStatus("GetVenueStatus", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  fakeCloud_->SetStatus("GetWoltMenu", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  EXPECT_EQ(Call(http::verb::get, "/wolt/venue/venue_status").status, 500u);
  EXPECT_EQ(Call(http::verb::get, "/wolt/menu").status, 500u);
}

// The print route through the real print dispatcher to the fake printer service, which decodes the ticket.
class WoltPrintRouteTest : public PrinterServiceTest {
 protected:
  // Stores everything the ticket draws on: a register with its printer, the employee's printed
  // name, the product and the delivery configuration.
  void SetUp() override {
    PrinterServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = test_support::Id("0000000000000000000000c1");
    cashRegister.Language = "sl";
    StoreRegisterWithPrinter(cashRegister, kPrinter);
    DataStructures::Employee employee;
    employee.Id = kEmployee;
    employee.PrintName = "Ana N.";
    StoreEmployee(employee);
    DataStructures::Product soup;
    soup.Id = kSoup;
    soup.Name = "Juha";
    ASSERT_TRUE(store_->CreateProducts(ctx_, {soup}, CurrentSet()));
    DataStructures::WoltConfig config;
    // With this setting the ticket goes to the cash register's printer, so the soup needs no
    // printer of its own, unlike the burek of the other fixture.
    config.PrintingLocationConfiguration = "cash_register_accepting_order";
    config.PrintedOrderConfig.Pin = "delivery";
    ASSERT_TRUE(store_->CreateWoltConfiguration(ctx_, config, CurrentSet()));
    // Comes last, so that the server starts with all of these records already stored.
    Start();
  }

  const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000a1");
  const platform::ObjectId kEmployee = test_support::Id("0000000000000000000000e1");
  const platform::ObjectId kSoup = test_support::Id("64b000000000000000000001");
};

TEST_F(WoltPrintRouteTest, TheTicketReachesThePrinterServiceAsADeliveryOrder) {
  // Built as the stored structure and not converted from a cloud message, so this test covers only
  // the way from the store to the printer.
  DataStructures::WoltOrderBill order;
  order.Uuid = "order-uuid";
  order.WoltId = "w-1";
  DataStructures::WoltOrderProducts line;
  line.Product.Id = kSoup;
  line.Product.Name = "Juha";
  line.Quantity = 200;
  line.TotalPrice = 7000000;
  DataStructures::WoltProductOrderOptionBill option;
  option.Name = "Kruh";
  // Quantities count in hundredths: 200 is two pieces, printed as "2x Kruh".
  option.Quantity = 200;
  line.SelectedOptions = {option};
  order.Products = {line};
  order.WoltMetadataOrderBill.OrderNumber = "W-42";
  order.WoltMetadataOrderBill.ConsumerName = "Janez";
  ASSERT_TRUE(store_->UpdateWoltOrderBill(ctx_, order));

  // The User header names the employee whose PrintName, "Ana N.", the ticket must carry.
  auto printed = Send(port_, http::verb::post, std::string(kAPIPath) + "/wolt/orders/w-1/print",
                      {{"User", kEmployee.Hex()}});
  EXPECT_EQ(printed.status, 200u) << printed.body;
  EXPECT_EQ(printed.body, "");
  // The printer service is called apart from the HTTP answer, so the test waits for the call, ten
  // seconds at most, before it reads what arrived.
  ASSERT_TRUE(printer_->WaitForCalls(1, std::chrono::seconds(10)));
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Checked before the payload is decoded, as the report type tells which message the payload
  // holds.
  EXPECT_EQ(calls[0].envelope.report_type(), PrintService::WoltPrintOrderPrintout);
  auto ticket = calls[0].Payload<PrintService::WoltPrintedOrder>();
  // The ticket's order id is the order's Uuid, not the WoltId "w-1" that the path used; the number
  // shown to staff comes from the order's metadata.
  EXPECT_EQ(ticket.order_id(), "order-uuid");
  EXPECT_EQ(ticket.order_number(), "W-42");
  EXPECT_EQ(ticket.consumer_name(), "Janez");
  EXPECT_EQ(ticket.employee(), "Ana N.");
  EXPECT_EQ(ticket.total_price(), "7.00");
  EXPECT_EQ(ticket.printed_order_config().pin(), "delivery");
  ASSERT_EQ(ticket.products_size(), 1);
  EXPECT_EQ(ticket.products(0).product(), "Juha");
  ASSERT_EQ(ticket.products(0).options_size(), 1);
  EXPECT_EQ(ticket.products(0).options(0), "2x Kruh");
}

}  // namespace
}  // namespace HTTP_API::routes_wolt_test
