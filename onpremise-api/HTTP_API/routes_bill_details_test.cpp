// The bill details print routes through the real server, the real print dispatcher and a real store,
// printing to the fake printer service on loopback.
#include <gtest/gtest.h>

#include <string_view>

#include "onpremise-api/HTTP_API/printing_test_fixture.h"

namespace HTTP_API::routes_bill_details_test {
namespace {

// The literals are 24 hex digits, the text form of a 12-byte ObjectId, and each parse result is
// dereferenced unchecked, so they must stay well formed.
const platform::ObjectId kDetailsPrinter = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kDetailsRegister = *platform::ObjectId::FromHex("0000000000000000000000c1");
const platform::ObjectId kWaiter = *platform::ObjectId::FromHex("0000000000000000000000e1");

// SetUp fills the store and starts the server; each test then posts to a print route and compares
// the HTTP reply with what the fake printer service recorded.
class BillDetailsRoutesTest : public PrinterServiceTest {
 protected:
  void SetUp() override {
    PrinterServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kDetailsRegister;
    cashRegister.BusinessUnit.Name = "Pri Lipi";
    StoreRegisterWithPrinter(cashRegister, kDetailsPrinter);
    DataStructures::Employee waiter;
    waiter.Id = kWaiter;
    // Requests carry this employee's id in the "User" header, and the printout is expected to name
    // her as its author.
    waiter.Name = "Ana Novak";
    StoreEmployee(waiter);
    DataStructures::OrderBill bill;
    bill.UUId = "tab-1";
    bill.TotalPrice = 3'000'000;
    DataStructures::OrderProducts coffee;
    coffee.Product.Name = "Kava";
    coffee.Quantity = 200;
    bill.Products.push_back(coffee);
    // A failed ASSERT leaves SetUp at once, and gtest then skips the test body, so no test runs
    // against a half-filled store.
    ASSERT_TRUE(store_->CreateBill(ctx_, bill));
    // Starting comes last, so the register, the employee and the bill are in place before the
    // first request.
    Start();
  }

  Reply post(std::string_view path) {
    return Send(port_, http::verb::post, std::string(kAPIPath) + std::string(path), {{"User", kWaiter.Hex()}});
  }

};

TEST_F(BillDetailsRoutesTest, BothRoutesPrintTheBillDetailsWithTheirOwnReportType) {
  auto details = post("/bills/tab-1/details/print");
  EXPECT_EQ(details.status, 200u);
  EXPECT_EQ(details.body, "");
  auto ingredients = post("/bills/tab-1/details/print_ingredients");
  EXPECT_EQ(ingredients.status, 200u);
  EXPECT_EQ(ingredients.body, "");

  // The calls are read without waiting: the test relies on a route answering only after its
  // printout has reached the service.
  const auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].envelope.report_type(), PrintService::BillDetailsPrintout);
  EXPECT_EQ(calls[1].envelope.report_type(), PrintService::BillDetailsIngredientsPrintout);
  // Both routes send the same BillDetails message with the same content; only the report type
  // checked above tells them apart.
  for (const auto& call : calls) {
    const auto payload = call.Payload<PrintService::BillDetails>();
    EXPECT_EQ(payload.author(), "Ana Novak");
    EXPECT_EQ(payload.header().business_unit_name(), "Pri Lipi");
    EXPECT_EQ(payload.header().total_price(), 3'000'000);
    // ASSERT rather than EXPECT, because items(0) below must not be read from an empty list.
    ASSERT_EQ(payload.items_size(), 1);
    EXPECT_EQ(payload.items(0).product_name(), "Kava");
    EXPECT_EQ(payload.items(0).quantity(), 200);
    EXPECT_EQ(call.envelope.printer_config().connectioninterface(), "usb://front");
  }
}

TEST_F(BillDetailsRoutesTest, FailuresAnswer500WithTheErrorText) {
  // The route maps no error specially, so a missing bill gets its default status, 500.
  auto missing = post("/bills/no-such-bill/details/print");
  EXPECT_EQ(missing.status, 500u);
  EXPECT_EQ(missing.body, R"({"error":"not found"})");
  EXPECT_EQ(printer_->CallCount(), 0u);

  // With the service stopped and an existing bill, the failure can only come after the lookup,
  // from the printing itself.
  printer_->Stop();
  auto down = post("/bills/tab-1/details/print_ingredients");
  EXPECT_EQ(down.status, 500u);
  EXPECT_EQ(down.body, R"({"error":"Prišlo je do napake pri tiskanju računa"})");
}

// The empty segment of "/bills//details/print" reaches the route (no 404, no redirect) and is refused there
// before the bill is read or anything prints; a trailing slash after it is redirected to the route.
TEST_F(BillDetailsRoutesTest, AnEmptyBillUuidIsRefusedBeforeAnythingPrints) {
  const std::string refused = R"({"error":"bill_uuid required"})";
  struct Case {
    std::string path;
    unsigned status;
    std::string body;
    std::string location;
  } cases[] = {
      {"/bills//details/print", 400, refused, ""},
      {"/bills//details/print_ingredients", 400, refused, ""},
      {"/bills//details/print/", 307, "", std::string(kAPIPath) + "/bills//details/print"},
      {"/bills//details/print_ingredients/", 307, "", std::string(kAPIPath) + "/bills//details/print_ingredients"},
  };
  // The redirects are 307 because the requests are POSTs, and their location keeps the empty
  // segment: "/bills//details/print/" loses only its last slash. The other replies must carry no
  // location.
  for (const auto& c : cases) {
    auto reply = post(c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(reply.location, c.location) << c.path;
  }
  EXPECT_EQ(printer_->CallCount(), 0u);
}

}  // namespace
}  // namespace HTTP_API::routes_bill_details_test
