// The "/returnable_packaging" routes through the real server over a real store, with the real cloud link
// talking to the fake cloud and the whole print chain printing to the fake printer service.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_returnable_packaging_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;
using test_support::Id;

// Amounts are whole millionths, so kUnit / 2 is 500000, a price of 0.50. Quantities in this file
// are hundredths: 200 stands for two crates, and 200 × 500000 / 100 gives the 1000000 used as a
// total.
constexpr std::int64_t kUnit = 1000000;
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kUnitId = Id("0000000000000000000000b1");
const platform::ObjectId kPrinter = Id("0000000000000000000000a1");
const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kCrate = Id("00000000000000000000ab01");

// Owns both fakes and the link for one test. SetUp wires them from the outside in (printer, cloud,
// link, stored records, logic, server) and TearDown undoes that, starting with the server.
class ReturnablePackagingRoutesTest : public ServiceTest {
 protected:
  // Order matters here: the printer's address must be in the environment before the printer client
  // is built, and the records must be stored before NewController reads them.
  void SetUp() override {
    ServiceTest::SetUp();
    auto printer = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(printer) << printer.error().Message();
    printer_ = std::move(*printer);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);
    // An ASSERT inside a helper returns only from that helper. This wrapper makes its failure stop
    // SetUp too, so the next line does not dereference a link that was never made.
    ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    // The register goes first: the root chooses its card-terminal provider from it.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.Language = "sl";
    // The register and the printer name each other: this id is the printer's own, and the
    // printer's CashRegister below is kRegister. Change both sides together.
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.Id = kUnitId;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printerConfig;
    printerConfig.Id = kPrinter;
    printerConfig.InterfaceType = 1;
    printerConfig.Interface = "usb://front";
    printerConfig.CashRegister = kRegister;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printerConfig, CurrentSet()));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    StoreEmployee(ana);
    ASSERT_TRUE(store_->CreateCertificate(ctx_, CurrentSet(), {Id("0000000000000000000000f1"), "", {}}));

    // The dispatcher and the logic get the same link and store as the fixture, so what a request
    // sends or saves shows up in fakeCloud_ and store_.
    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = link_;
    with.printRequest = std::make_shared<PrintRequest::PrintDispatcher>(
        std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), link_, store_);
    // The collaborators are moved away here, so `with` must not be used after this line.
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic) << logic.error().Message();
    logic_ = *logic;
    Start();
  }

  // The server and the link go before the store closes: their tasks may still use it.
  void TearDown() override {
    http_.reset();
    // EXPECT rather than ASSERT: a timeout is reported, yet the resets below still run and nothing
    // is left standing for the next test.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    // The link was handed to the logic as a shared pointer, so any copy held there has to go
    // before resetting link_ can destroy it.
    logic_.reset();
    link_.reset();
    // The fakes go after the link and the logic, so their servers are still up while the clients
    // shut down.
    fakeCloud_.reset();
    printer_.reset();
    ServiceTest::TearDown();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // Prefixes the path with the API root and "/returnable_packaging", so tests pass only the
  // remainder, and sends each request as Ana through the User header. Without a body argument the
  // request body is empty.
  Reply Call(http::verb method, std::string_view path, std::string body = {}) {
    return Send(port_, method, std::string(kAPIPath) + "/returnable_packaging" + std::string(path),
                {{"User", kAna.Hex()}}, std::move(body));
  }

  // Stores an enabled configuration with one crate type at 0.50. It is kept out of SetUp because
  // the first test needs a store without any configuration.
  void StoreCrateType() {
    DataStructures::ReturnablePackagingConfiguration configuration;
    configuration.ReturnablePackagingEnabled = true;
    DataStructures::ReturnablePackagingType crate;
    crate.Id = kCrate;
    crate.PackagingTypeCode = "Z";
    crate.ReturnablePackagingName = "Zaboj";
    crate.Price = kUnit / 2;
    crate.VatGroup = DataStructures::VATGroup{Id("00000000000000000000cc01"), "DDV", 2200};
    configuration.ReturnablePackagings = {crate};
    ASSERT_TRUE(store_->CreateReturnablePackagingConfiguration(ctx_, configuration, CurrentSet()));
  }

  // Declared before the link, so should SetUp stop halfway, implicit destruction in reverse order
  // still drops the link before either fake.
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::unique_ptr<fake_cloud::FakeCloud> fakeCloud_;
  std::shared_ptr<gRPCLogic::CloudLink> link_;
};

// The same missing record gets two answers: the configuration route falls back to a disabled,
// empty one with 200, while the types route reports the store's "not found" as 500. Once the type
// is stored the same running server lists it, so the failure is not remembered.
TEST_F(ReturnablePackagingRoutesTest, BeforeAnySettingTheConfigurationIsDisabledAndTheTypesFail) {
  auto configuration = Call(http::verb::get, "/configuration");
  EXPECT_EQ(configuration.status, 200u);
  EXPECT_EQ(configuration.body, R"({"returnable_packaging_enabled":false,"returnable_packagings":[]})");
  auto types = Call(http::verb::get, "/");
  EXPECT_EQ(types.status, 500u);
  EXPECT_EQ(types.body, R"({"error":"not found"})");

  StoreCrateType();
  types = Call(http::verb::get, "/");
  EXPECT_EQ(types.status, 200u);
  EXPECT_NE(types.body.find(R"("returnable_packaging_name":"Zaboj")"), std::string::npos) << types.body;
}

TEST_F(ReturnablePackagingRoutesTest, AReturnAnswersAnEmptyJsonStringAndPrintsItsDepositReceipt) {
  StoreCrateType();
  // Two crates at 0.50: quantity 200, price 500000, total 1000000. The body gives the type's id
  // but no name.
  const std::string body = R"({"returnable_packaging":[{"uuid":"i1","returnable_packaging_id":")" + kCrate.Hex() +
                           R"(","quantity":200,"price_per_unit":500000,"total_price":1000000}],)"
                           R"("payment_type":[{"payment_type_id":"00000000000000000000fa01","name":"Gotovina"}]})";
  auto returned = Call(http::verb::post, "/issue_return", body);
  EXPECT_EQ(returned.status, 200u) << returned.body;
  // The body is two quote characters, an encoded empty string, and not a body of zero length.
  EXPECT_EQ(returned.body, R"("")");

  ASSERT_TRUE(printer_->WaitForCalls(1, 10s));
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].envelope.report_type(), PrintService::ReturnablePackagingPrintout);
  auto receipt = calls[0].Payload<PrintService::ReturnablePackaging>();
  ASSERT_EQ(receipt.packaging_size(), 1);
  // The request carried no name, so "Zaboj" can only come from the stored type. The quantity is
  // turned from hundredths into whole pieces, 200 to 2.
  EXPECT_EQ(receipt.packaging(0).name(), "Zaboj");
  EXPECT_EQ(receipt.packaging(0).quantity(), 2);
  EXPECT_EQ(receipt.type(), "returned_returnable_packaging");
  EXPECT_TRUE(fakeCloud_->WaitForCalls("AddReturnablePackaging", 1, 10s));
}

// The front end builds the payment from the payment type it was answered, whose card-scheme password is
// blank: the record stored and sent to the cloud carries the stored type's.
TEST_F(ReturnablePackagingRoutesTest, AReturnPaidBackByCardSchemeKeepsTheStoredPassword) {
  StoreCrateType();
  DataStructures::PaymentType scheme;
  // The same id as payment_type_id in the body below; it ties the blank password in the request to
  // the stored one.
  scheme.Id = Id("00000000000000000000fa02");
  scheme.Name = "MojeKarte";
  scheme.MyCardsConfig = DataStructures::MyCardsConfig{"https://scheme.example", "venue", "s3cret-pass", 7, 9};
  ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {scheme}, CurrentSet()));
  // Refused by the cloud, the record stays unsent, where the store lists it.
  fakeCloud_->SetStatus("AddReturnablePackaging", grpc::Status(grpc::StatusCode::INTERNAL, "later"));
  const std::string body = R"({"returnable_packaging":[{"uuid":"i1","returnable_packaging_id":")" + kCrate.Hex() +
                           R"(","quantity":100,"price_per_unit":500000,"total_price":500000}],)"
                           R"("payment_type":[{"payment_type_id":"00000000000000000000fa02","name":"MojeKarte",)"
                           R"("my_cards_config":{"url":"https://scheme.example","username":"venue","password":"",)"
                           R"("merchant_id":7,"device_id":9}}]})";
  auto returned = Call(http::verb::post, "/issue_return", body);
  EXPECT_EQ(returned.status, 200u) << returned.body;

  ASSERT_TRUE(fakeCloud_->WaitForCalls("AddReturnablePackaging", 1, 10s));
  // The cloud records the call before its refusal has been handled on this side. Waiting for the
  // background tasks lets that finish before the store is read.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
  auto stored = store_->GetAllReturnablePackagings(ctx_);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  ASSERT_EQ((*stored)[0].PaymentType.size(), 1u);
  ASSERT_TRUE((*stored)[0].PaymentType[0].MyCardsConfig);
  EXPECT_EQ((*stored)[0].PaymentType[0].MyCardsConfig->Password, "s3cret-pass");
  // The fake keeps the request even though it answered with an error, so what was sent can still
  // be examined.
  auto sent = fakeCloud_->CallsTo("AddReturnablePackaging").back().Request<pb::ReturnablePackagingOnBill>();
  ASSERT_EQ(sent.payment_type_size(), 1);
  EXPECT_EQ(sent.payment_type(0).unused_my_cards_config().password(), "s3cret-pass");
}

// The status tells where a request failed: a body that cannot be decoded is 400, while one that
// decodes but is refused by the operation is 500.
TEST_F(ReturnablePackagingRoutesTest, BadReturnBodiesAnswer400AndAReturnWithoutPaymentType500) {
  struct Case {
    std::string name, body;
    unsigned status;
  } cases[] = {
      {"empty", "", 400},
      {"malformed", "{", 400},
      {"items not an array", R"({"returnable_packaging":{}})", 400},
      {"quantity a text", R"({"returnable_packaging":[{"quantity":"two"}]})", 400},
      {"no payment type", R"({"returnable_packaging":[{"total_price":1000000}]})", 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = Call(http::verb::post, "/issue_return", c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    // rfind with position 0 matches only at the start, so this checks the prefix of an error
    // object and leaves the parser's wording open.
    EXPECT_EQ(reply.body.rfind(R"({"error":")", 0), 0u) << reply.body;
  }
  // Index 4 is the "no payment type" case; a case inserted before it would shift the index.
  EXPECT_EQ(Call(http::verb::post, "/issue_return", cases[4].body).body,
            R"({"error":"returnable packaging return has no payment type"})");
  auto unsent = store_->GetAllReturnablePackagings(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());
  EXPECT_EQ(printer_->CallCount(), 0u);
}

TEST_F(ReturnablePackagingRoutesTest, TheReportRoutesRelayTheCloudAndABadRegisterIdIs500) {
  pb::ReturnablePackagingStatuses statuses;
  auto* status = statuses.add_statuses();
  status->set_id(kRegister.Hex());
  status->set_cash_register("BL1");
  status->set_cash_register_status(true);
  // The returned count is left unset, and the answer below must still show it, as 0.
  status->set_issued(300);
  fakeCloud_->SetReply("GetReturnablePackagingStatuses", statuses);
  auto got = Call(http::verb::get, "/statuses");
  EXPECT_EQ(got.status, 200u);
  EXPECT_EQ(got.body, R"([{"id":")" + kRegister.Hex() +
                          R"(","cash_register":"BL1","cash_register_status":true,"issued":300,"returned":0}])");
  EXPECT_EQ(Call(http::verb::get, "/statistics").status, 200u);
  EXPECT_EQ(Call(http::verb::get, "/details/" + kRegister.Hex()).status, 200u);

  auto bad = Call(http::verb::get, "/details/xyz");
  EXPECT_EQ(bad.status, 500u);
  EXPECT_EQ(bad.body, R"({"error":"the provided hex string is not a valid ObjectID"})");
  // Two detail requests were made but one call arrived: the malformed id was refused before
  // reaching the cloud.
  EXPECT_EQ(fakeCloud_->CallsTo("GetReturnablePackagingDetailsByCashRegisterId").size(), 1u);

  fakeCloud_->SetStatus("GetReturnablePackagingStatuses", grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
  EXPECT_EQ(Call(http::verb::get, "/statuses").status, 500u);
  // This check also needs the register statuses, so the one failing cloud call turns both routes
  // into 500.
  EXPECT_EQ(Call(http::verb::get, "/check_if_can_issue_bill").status, 500u);
}

TEST_F(ReturnablePackagingRoutesTest, TheCheckAnswersAFlagAndTheBillAnEmptyBodyWithItsReceiptPrinted) {
  StoreCrateType();
  pb::ReturnablePackagingsForBill counted;
  auto* entry = counted.add_returnable_packagings_for_bill();
  entry->set_returnable_packaging_id(kCrate.Hex());
  entry->set_name("Zaboj");
  entry->set_price_per_item(kUnit / 2);
  // Four crates in hundredths. At 0.50 each they make the "2.00" expected on the printed receipt.
  entry->set_total_number_of_issued_returnable_packaging(400);
  fakeCloud_->SetReply("GetReturnablePackagingsForBill", counted);
  pb::ReturnablePackagingStatuses statuses;
  auto* inactive = statuses.add_statuses();
  inactive->set_id(kRegister.Hex());
  inactive->set_cash_register_status(false);
  fakeCloud_->SetReply("GetReturnablePackagingStatuses", statuses);
  auto check = Call(http::verb::get, "/check_if_can_issue_bill");
  EXPECT_EQ(check.status, 200u);
  EXPECT_EQ(check.body, "false");

  pb::PaymentTypesOnBill payments;
  auto* cash = payments.add_payment_types_on_bill();
  cash->set_payment_type_id(Id("00000000000000000000fa01").Hex());
  cash->set_name("Gotovina");
  fakeCloud_->SetReply("GetReturnablePackagingPaymentTypes", payments);
  // The text is not valid JSON and the bill is still issued, which shows that the route does not
  // parse its body.
  auto issued = Call(http::verb::post, "/issue_returnable_packaging_bill", "{ not read }");
  EXPECT_EQ(issued.status, 200u) << issued.body;
  EXPECT_EQ(issued.body, "");
  // The receipt, and the packaging state from its own task, in either order.
  ASSERT_TRUE(printer_->WaitForCalls(2, 10s));
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Puts the invoice first whichever job arrived first, so the checks below can use fixed
  // positions.
  if (calls[0].envelope.report_type() != PrintService::InvoicePrintout) std::swap(calls[0], calls[1]);
  EXPECT_EQ(calls[0].envelope.report_type(), PrintService::InvoicePrintout);
  EXPECT_EQ(calls[0].Payload<PrintService::Receipt>().total_price(), "2.00");
  EXPECT_EQ(calls[1].envelope.report_type(), PrintService::ReturnablePackagingStatePrintout);
  EXPECT_EQ(fakeCloud_->CallsTo("CreateReturnablePackagingIssuedBill").size(), 1u);

  // Set only after the single successful call was counted. The same request now fails because the
  // cloud refuses the bill, and the route passes that on as 500.
  fakeCloud_->SetStatus("CreateReturnablePackagingIssuedBill", grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
  EXPECT_EQ(Call(http::verb::post, "/issue_returnable_packaging_bill").status, 500u);
}

}  // namespace
}  // namespace HTTP_API::routes_returnable_packaging_test
