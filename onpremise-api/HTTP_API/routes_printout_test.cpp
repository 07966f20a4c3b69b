// The bill printout routes of "/printout", "/printout_preview" and "/finish_orders" through the real server,
// the real print dispatcher and a real store, printing to the fake printer service on loopback.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "onpremise-api/HTTP_API/printing_test_fixture.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_printout_test {
namespace {

// The result of FromHex is dereferenced at once, so these literals have to be valid ids.
const platform::ObjectId kPrinter = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kRegister = *platform::ObjectId::FromHex("0000000000000000000000c1");
const platform::ObjectId kInforming = *platform::ObjectId::FromHex("0000000000000000000000e1");
const platform::ObjectId kPlain = *platform::ObjectId::FromHex("0000000000000000000000e2");
const platform::ObjectId kSoup = *platform::ObjectId::FromHex("64b000000000000000000001");
// Compared as a whole, so the wording and the UTF-8 letters have to match the server's answer
// exactly.
constexpr std::string_view kPrintingFailed = R"({"error":"Prišlo je do napake pri tiskanju računa"})";
// Prices are integers with 1000000 to one currency unit: 3 * kUnit prints as 3.00.
constexpr std::int64_t kUnit = 1000000;

// Puts a register with a printer, two employees and a product into the store and then starts the
// server. A test adds an open tab or an issued bill, calls a route as one of the employees, and
// reads from the fake printer what was printed. Who is calling is decided by the User header
// alone.
class PrintoutRoutesTest : public PrinterServiceTest {
 protected:
  void SetUp() override {
    // Goes first because the store and the context used below come from the base fixture.
    PrinterServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.IsTaxPayer = true;
    // Comes back as the locale of the printed envelope.
    cashRegister.Language = "sl";
    cashRegister.BusinessUnit.Name = "Pri Lipi";
    cashRegister.BusinessUnit.City = "Ljubljana";
    StoreRegisterWithPrinter(cashRegister, kPrinter);
    // Neither holds the printouts' code 200: the bill routes come before it.
    DataStructures::Employee employee;
    employee.Id = kInforming;
    employee.Name = "Ana Novak";
    // The invoice names the server by PrintName, not by Name, so the two differ here on purpose.
    employee.PrintName = "Ana N.";
    // 119 is the right that the informative invoice asks for; kPlain lacks it and gets 403.
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{119};
    StoreEmployee(employee);
    // The same object is stored again under a new id, so fields that aren't set anew, such as
    // PrintName, carry over from the first employee.
    employee.Id = kPlain;
    employee.Name = "Bor Kos";
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{103};
    StoreEmployee(employee);

    DataStructures::Product soup;
    soup.Id = kSoup;
    soup.Name = "Juha";
    soup.VATGroup = {.Id = platform::ObjectId(), .Name = "DDV", .Percentage = 950, .TaxAmount = 0};
    ASSERT_TRUE(store_->CreateProducts(ctx_, {soup}, CurrentSet()));
    // Last, when the register, the employees and the product are already stored.
    Start();
  }

  Reply Get(std::string_view path, const platform::ObjectId& user) {
    return Send(port_, http::verb::get, std::string(kAPIPath) + std::string(path), {{"User", user.Hex()}});
  }

  // Stores an open bill with one line. The bill gets no total of its own: the 6.00 on the invoice
  // is 2 x 3.00 from the line.
  void StoreTab() {
    DataStructures::OrderBill bill;
    bill.UUId = "tab-1";
    DataStructures::OrderProducts soup;
    soup.Product.Id = kSoup;
    soup.Product.Name = "Juha";
    soup.ProductUUId = "line-1";
    // Quantities are hundredths, so 200 prints as 2.
    soup.Quantity = 200;
    soup.OriginalPrice = 3 * kUnit;
    bill.Products = {soup};
    ASSERT_TRUE(store_->CreateBill(ctx_, bill));
  }

  // Stores a bill that agrees with itself: two soups at 3.00 make 6.00, with no discount, and one
  // cash payment covers it.
  void StoreIssued(const std::string& uuid) {
    DataStructures::IssuedBill bill;
    bill.UUId = uuid;
    // These two ids and the number are printed joined by dashes, as PP1-BL1-7.
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL1";
    bill.BillIdentifier = 7;
    bill.TotalPrice = 6 * kUnit;
    bill.Timestamp = test_support::At("2024-06-15T10:00:00Z");
    DataStructures::IssuedProduct line;
    line.Name = "Juha";
    line.Quantity = 200;
    line.TotalPrice = 6 * kUnit;
    line.TotalPriceWithoutDiscount = 6 * kUnit;
    line.PricePerItemWithoutDiscount = 3 * kUnit;
    line.VATGroup.Percentage = 950;
    bill.Products = {line};
    DataStructures::PaymentTypeOnBill cash;
    cash.Name = "Gotovina";
    cash.TotalPrice = 6 * kUnit;
    bill.PaymentTypes = {cash};
    ASSERT_TRUE(store_->CreateIssuedBill(ctx_, bill));
  }
};

TEST_F(PrintoutRoutesTest, InformativeInvoiceOnBothPathsWithItsPermission) {
  StoreTab();
  // Carries over from one group to the next, since the printer keeps the calls of both.
  std::size_t printed = 0;
  for (std::string_view group : {"/printout", "/printout_preview"}) {
    SCOPED_TRACE(group);
    const std::string path = std::string(group) + "/informative_invoice/tab-1";
    auto refused = Get(path, kPlain);
    EXPECT_EQ(refused.status, 403u);
    // The refusal must leave the count unchanged: the right is checked before anything is printed.
    EXPECT_EQ(printer_->CallCount(), printed);

    auto reply = Get(path, kInforming);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    // The preview group prints as well: it answers with an empty body and not with HTML.
    EXPECT_EQ(reply.body, "");
    auto calls = printer_->Calls();
    // The increment is fine inside the macro, as gtest evaluates an argument once.
    ASSERT_EQ(calls.size(), ++printed);
    EXPECT_EQ(calls.back().envelope.report_type(), PrintService::InformativeInvoicePrintout);
    EXPECT_EQ(calls.back().envelope.locale(), "sl");
    const auto invoice = calls.back().Payload<PrintService::InformativeInvoice>();
    EXPECT_EQ(invoice.served(), "Ana N.");
    EXPECT_EQ(invoice.total_price(), "6.00");
    // A line is five texts in a flat list: here the name, 200 as "2", the price of one, the price
    // of both, and "A".
    EXPECT_EQ(std::vector<std::string>(invoice.products().begin(), invoice.products().end()),
              (std::vector<std::string>{"Juha", "2", "3.00", "6.00", "A"}));
  }
}

TEST_F(PrintoutRoutesTest, BillRoutesAnswerNotFoundAsPrintedAndOtherFailuresAs500) {
  // Nothing stored under the ids: 200 and nothing printed.
  for (std::string_view path : {"/printout/informative_invoice/nobody", "/printout_preview/informative_invoice/nobody",
                                "/printout/print/nobody", "/printout_preview/print/nobody",
                                "/finish_orders/print_bill_slip/nobody/true", "/finish_orders/print_slip/nobody"}) {
    auto reply = Get(path, kInforming);
    EXPECT_EQ(reply.status, 200u) << path << " " << reply.body;
    EXPECT_EQ(reply.body, "") << path;
  }
  EXPECT_EQ(printer_->CallCount(), 0u);

  // The beep has no such exception: without delivery-platform settings it fails.
  auto beep = Get("/printout/beep", kPlain);
  EXPECT_EQ(beep.status, 500u);
  EXPECT_EQ(beep.body, R"({"error":"not found"})");

  // The tab must exist, or the route would answer 200 as for an unknown id and the printer's
  // failure would go unseen.
  StoreTab();
  printer_->Stop();
  auto down = Get("/printout/informative_invoice/tab-1", kInforming);
  EXPECT_EQ(down.status, 500u);
  EXPECT_EQ(down.body, kPrintingFailed);
}

TEST_F(PrintoutRoutesTest, ReprintsCountCopiesAndBeepFollowsTheSettings) {
  StoreIssued("issued-1");
  // Both groups raise the same counter, so the second path prints copy 2.
  for (std::string_view path : {"/printout/print/issued-1", "/printout_preview/print/issued-1"}) {
    auto reply = Get(path, kPlain);
    EXPECT_EQ(reply.status, 200u) << path << " " << reply.body;
  }
  // A fresh payment's print is no copy; only the text "true" asks for the slip.
  EXPECT_EQ(Get("/finish_orders/print_bill_slip/issued-1/True", kPlain).status, 200u);

  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 3u);
  // The number is one above the count stored so far, for a copy or not. After two copies the fresh
  // print therefore carries 3, yet isn't marked as a copy.
  const struct {
    bool copy;
    std::int64_t copyNumber;
  } want[] = {{true, 1}, {true, 2}, {false, 3}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].envelope.report_type(), PrintService::InvoicePrintout) << i;
    const auto receipt = calls[i].Payload<PrintService::Receipt>();
    EXPECT_EQ(receipt.is_copy(), want[i].copy) << i;
    EXPECT_EQ(receipt.copy_number(), want[i].copyNumber) << i;
    EXPECT_EQ(receipt.bill_identificator(), "PP1-BL1-7") << i;
    EXPECT_FALSE(receipt.has_slip()) << i;
  }
  auto stored = store_->GetIssuedBillById(ctx_, "issued-1");
  ASSERT_TRUE(stored);
  // The fresh print carried the number 3 but left the stored count at 2.
  EXPECT_EQ(stored->CopyNumber, 2);  // only the two copies count

  DataStructures::WoltConfig wolt;
  wolt.NumberOfBeeps = 3;
  wolt.PrinterType = 1;
  // Without these settings the beep answers 500, as the test above shows.
  ASSERT_TRUE(store_->CreateWoltConfiguration(ctx_, wolt, CurrentSet()));
  EXPECT_EQ(Get("/printout/beep", kPlain).status, 200u);
  // Fetched again, because calls still holds the three prints from before the beep.
  calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].envelope.report_type(), PrintService::PrinterBeep);
  EXPECT_EQ(calls[3].Payload<PrintService::PrintBeepConfig>().number_of_beeps(), 3);
}

}  // namespace
}  // namespace HTTP_API::routes_printout_test
