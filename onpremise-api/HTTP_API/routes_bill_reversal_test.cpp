// The reversal route end to end: a bill issued through the issue route on a real store is reversed through
// its own route, sent to the fake cloud over the real link and printed through the real print chain to the
// fake printer service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_printer/fake_printer.h"

namespace HTTP_API::routes_bill_reversal_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;

// The route's answer as a client reads it. Its keys must match those the route writes, since the
// tests compare the decoded fields.
struct ReversalAnswer {
  std::string error;
  std::string uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&ReversalAnswer::error>("error"), Field<&ReversalAnswer::uuid>("uuid"));
  }
};

// The issue route's answer; new_uuid names the issued bill, which is the id the reversal route
// takes, not the open bill's.
struct IssueAnswer {
  std::string error;
  std::string new_uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssueAnswer::error>("error"), Field<&IssueAnswer::new_uuid>("new_uuid"));
  }
};

// The business logic is built before the store it prints from exists: it gets this, and the test hands
// it the real dispatcher once the store is open, before any request.
class LateDispatcher : public Seams::PrintDispatcher {
 public:
  platform::Result<void> Print(const platform::Context& ctx, const std::string& payload, std::int64_t reportType,
                               const std::string& language, const platform::ObjectId& printerId) override {
    // There is no check for a missing dispatcher, so a print before SetUp has filled inner would
    // dereference null.
    return inner->Print(ctx, payload, reportType, language, printerId);
  }
  std::shared_ptr<Seams::PrintDispatcher> inner;
};

// Runs each test against the tables fixture's server, with a register, printer, certificate and
// cash payment type added so that bills can be issued, signed and printed. A test usually sets the
// cloud's answer with ReplyToBills, makes a bill with IssuedBill, reverses it with Reverse and
// reads the result back with StoredIssued. Issuing and reversing go through HTTP, while the
// payment and the checks use the store directly.
class ReversalRouteTest : public TablesRoutesTest {
 protected:
  // This must happen in the constructor: the base SetUp builds the business logic with printer_.
  // The member initializer of dispatcher_ has already run when this body starts.
  ReversalRouteTest() { printer_ = dispatcher_; }

  void SetUp() override {
    // The service starts first because its address is only known afterwards, and it has to be in
    // the environment before the printer client is created below.
    auto started = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(started) << started.error().Message();
    printService_ = std::move(*started);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printService_->Address().c_str(), 1);
    TablesRoutesTest::SetUp();
    // store_ is open only after the base SetUp, so the real dispatcher can't be made earlier. The
    // logic already holds the LateDispatcher, and filling inner is enough to connect it.
    dispatcher_->inner = std::make_shared<PrintRequest::PrintDispatcher>(
        std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), Seams::AbsentCloudLink(), store_);

    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    // With the unit code "PP1" below and a bill number, this makes the printed identifier: bill 1
    // is expected as "PP1-BL1-1".
    cashRegister.CashRegisterId = "BL1";
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    printer.InterfaceType = 1;
    printer.Interface = "usb://front";
    printer.CashRegister = kRegister;
    printer.PrinterHeader = "Gostilna";
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    ASSERT_TRUE(store_->CreateIntegrationsConfig(ctx_, DataStructures::IntegrationsConfig{}, set));
    // The signing key for the bills; the first test checks the resulting "zoi" on the stored
    // reversal.
    DataStructures::FURSCertificate certificate;
    certificate.Id = test_support::Id("0000000000000000000000c9");
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(store_->CreateCertificate(ctx_, set, certificate));
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    cash.TaxCertification = true;
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, set));
    // The default is a right without a time limit; the time limit test replaces it before it
    // issues its bills.
    GrantReversal("enabled", 0);
  }

  void TearDown() override {
    // The base is torn down while the variable is still set. The variable belongs to the whole
    // process, so leaving it would pass this test's printer address on to later tests.
    TablesRoutesTest::TearDown();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // kAna's right to reverse bills.
  void GrantReversal(std::string type, std::int64_t limit) {
    // Stores the whole employee anew under the same id, so a later call has to repeat everything
    // the tests need, such as the print name.
    auto ana = Staff(kAna, "Ana", "#ff0000", {});
    ana.PrintName = "Ana N.";
    ana.EmployeePermissionGroup.TimeLimitedPermissions.ReversalBills = {std::move(type), limit};
    StoreEmployee(ana);
  }

  // A bill of soup and beer (5.00) paid in cash and issued through the issue route.
  std::string IssuedBill() {
    const std::string open = OpenBillOn(kTable, {kSoup, kBeer});
    DataStructures::ProcessPayments payment;
    payment.BillUuid = open;
    payment.PaymentTypeId = kCash;
    payment.CashRegisterId = kRegister;
    // Amounts are in millionths: 5000000 is 5.00, which covers the soup and the beer exactly.
    payment.Amount = 5000000;
    payment.PaymentUuid = "pay-cash";
    // The payment is put straight into the store, so the issue route finds the bill already paid.
    // EXPECT is used here because gtest's ASSERT macros can't return from a function that has a
    // result.
    EXPECT_TRUE(store_->CreateProcessPayment(ctx_, payment));
    auto reply = Call(http::verb::post, "/finish_orders/" + open + "/" + kAna.Hex(), "");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<IssueAnswer>(reply.body).new_uuid;
  }

  struct Reversed {
    Reply reply;
    ReversalAnswer answer;
  };
  // Posts a reversal as a client would. Without a body it sends a valid one that deliberately
  // names a different bill, so each such call also checks that the path decides.
  Reversed Reverse(const std::string& uuid, std::string body = {}) {
    if (body.empty()) {
      body = R"({"uuid":"some-other-bill","reversal_bill_reason":"Napaka","employee":{"id":")" + kAna.Hex() +
             R"(","name":"Ana","print_name":"Ana N."}})";
    }
    Reversed out;
    out.reply = Call(http::verb::post, "/finish_orders/bill_reversal/" + uuid, std::move(body));
    // Only 200 and 500 carry the error and uuid pair. A 400 comes from reading the body and has
    // another shape, so answer stays empty and the test looks at the raw reply.
    if (out.reply.status == 200 || out.reply.status == 500) out.answer = Decode<ReversalAnswer>(out.reply.body);
    return out;
  }

  DataStructures::IssuedBill StoredIssued(const std::string& uuid) {
    // The reply can arrive before the background work on the bill is done, so the bill is read
    // only once that work has ended, or after 20 seconds with a failure.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    auto bill = store_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    // An empty bill stands in for a missing one, so the caller's checks fail normally instead of
    // dereferencing an error.
    return bill ? *bill : DataStructures::IssuedBill{};
  }

  // Sets what the fake cloud answers to bills sent from now on. Code 0 means accepted; the fiscal
  // data is JSON text whose "eor" is expected on the stored bill.
  void ReplyToBills(std::int64_t code, std::string fiscalData = {}) {
    pb::ConfirmationIssuedBillV2 reply;
    reply.set_error(code);
    reply.set_message(code == 0 ? "ok" : "refused");
    reply.set_fiscalizationdata(std::move(fiscalData));
    fakeCloud_->SetReply("SendBillV2", reply);
  }

  std::int64_t Count() {
    auto count = store_->GetIssuedBillsCount(ctx_);
    EXPECT_TRUE(count);
    // -1 matches no expected count, so a failed read can't pass for an empty store.
    return count ? *count : -1;
  }

  // Moves the test clock; a negative step moves it back. It has an effect only in a test that has
  // installed clock_ as the logic's clock.
  void Advance(std::chrono::seconds by) {
    std::lock_guard lock(clockMu_);
    clock_ = clock_.Add(by);
  }

  // Guards clock_, which the test changes while the logic may read it from another thread.
  std::mutex clockMu_;
  platform::Time clock_;
  std::shared_ptr<LateDispatcher> dispatcher_ = std::make_shared<LateDispatcher>();
  std::unique_ptr<fake_printer::FakePrinter> printService_;
  static inline const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000f7");
  static inline const platform::ObjectId kCash = test_support::Id("0000000000000000000001a1");
};

TEST_F(ReversalRouteTest, AnIssuedBillIsReversedSignedSentJournalledAndPrintedOnce) {
  ReplyToBills(0, R"({"eor":"EOR-1"})");
  const std::string parent = IssuedBill();
  ASSERT_FALSE(parent.empty());
  // The parent's own receipt must be out before the calls are counted, or it could later be taken
  // for the reversal's.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  const auto printedBefore = printService_->CallCount();

  // A different "eor" from the parent's shows that the reversal was confirmed by its own exchange
  // and did not copy the old data.
  ReplyToBills(0, R"({"eor":"EOR-2"})");
  // The body names another bill: the path's is the one reversed.
  auto reversed = Reverse(parent);
  ASSERT_EQ(reversed.reply.status, 200u) << reversed.reply.body;
  EXPECT_EQ(reversed.answer.error, "success");
  ASSERT_FALSE(reversed.answer.uuid.empty());

  auto reversal = StoredIssued(reversed.answer.uuid);
  EXPECT_TRUE(reversal.ReversalBill);
  EXPECT_EQ(reversal.ParentId, parent);
  EXPECT_EQ(reversal.ReversalBillReason, "Napaka");
  // The reversal repeats the parent with the signs turned: 5000000 becomes -5000000, and a line's
  // quantity of 100 becomes -100.
  EXPECT_EQ(reversal.TotalPrice, -5000000);
  ASSERT_EQ(reversal.Products.size(), 2u);
  EXPECT_EQ(reversal.Products[0].Quantity, -100);
  ASSERT_EQ(reversal.PaymentTypes.size(), 1u);
  EXPECT_EQ(reversal.PaymentTypes[0].TotalPrice, -5000000);
  // Tax-certified numbers share one sequence: the parent had 1.
  EXPECT_EQ(reversal.BillIdentifier, 2);
  ASSERT_TRUE(reversal.Fiscalization);
  EXPECT_TRUE(std::regex_match(reversal.Fiscalization->Data["zoi"], std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(reversal.Fiscalization->Data["eor"], "EOR-2");
  EXPECT_TRUE(reversal.FiscalizationConfirmed);
  EXPECT_TRUE(reversal.SendToCloud);
  // One call for the parent and one for the reversal; a third would mean a bill was sent twice.
  EXPECT_EQ(fakeCloud_->CallsTo("SendBillV2").size(), 2u);

  auto events = Events("issued_bill_reversed");
  ASSERT_EQ(events.size(), 1u);
  const auto* data = std::get_if<CommonLib::DataStructures::JournalIssuedBillReversedData>(&events[0].Data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ReversedIssuedBillUUID, reversed.answer.uuid);
  EXPECT_EQ(data->NewIssuedBillUUID, parent);
  EXPECT_EQ(data->ReversalReason, "Napaka");

  // The receipt as the printer service receives it.
  ASSERT_TRUE(printService_->WaitForCalls(printedBefore + 1, std::chrono::seconds(10)));
  auto calls = printService_->Calls();
  // The wait above is satisfied by the first new call; the exact count then catches a second
  // receipt that has already arrived.
  ASSERT_EQ(calls.size(), printedBefore + 1);
  auto receipt = calls.back().Payload<PrintService::Receipt>();
  EXPECT_TRUE(receipt.is_reversal());
  EXPECT_FALSE(receipt.is_copy());
  EXPECT_EQ(receipt.total_price(), "-5.00");
  EXPECT_EQ(receipt.parent_identificator(), "PP1-BL1-1");
  EXPECT_EQ(receipt.bill_identificator(), "PP1-BL1-2");
  EXPECT_EQ(receipt.fiscalization().country(), "si");
  EXPECT_NE(receipt.fiscalization().data().find("\"EOR-2\""), std::string::npos) << receipt.fiscalization().data();
  EXPECT_EQ(receipt.printer_header(), "Gostilna");
  // Two lines of five cells, the amounts negative.
  ASSERT_EQ(receipt.products_size(), 10);
  // The empty test comes first because front() on an empty string is undefined. Four negative
  // cells out of ten means an average of two for each line.
  int negative = 0;
  for (const auto& cell : receipt.products()) negative += !cell.empty() && cell.front() == '-';
  EXPECT_GE(negative, 4);

  // A second reversal of the same bill is refused and stores nothing.
  auto again = Reverse(parent);
  EXPECT_EQ(again.reply.status, 500u);
  EXPECT_EQ(again.answer.error, "already-reversed");
  EXPECT_TRUE(again.answer.uuid.empty());
  EXPECT_EQ(Count(), 2);
}

TEST_F(ReversalRouteTest, BadBodiesAndUnknownBillsAreRefusedWithoutAReversal) {
  // The handler returns as soon as the body fails to parse, before any reversal is tried, so the
  // reply has an error but no uuid.
  auto bad = Reverse("any", "{not json");
  EXPECT_EQ(bad.reply.status, 400u);
  EXPECT_NE(bad.reply.body.find("\"error\""), std::string::npos);
  EXPECT_EQ(bad.reply.body.find("\"uuid\""), std::string::npos);

  // Here the body is valid and the lookup fails, so the answer has the reversal's own shape, with
  // an empty uuid.
  auto unknown = Reverse("no-such-bill");
  EXPECT_EQ(unknown.reply.status, 500u);
  EXPECT_EQ(unknown.answer.error, "not found");
  EXPECT_TRUE(unknown.answer.uuid.empty());
  EXPECT_EQ(Count(), 0);
}

TEST_F(ReversalRouteTest, ALimitedRightLastsAnHourFromTheIssue) {
  // The clock gets its value before the logic can ask for it, and it stands still, so both bills
  // are issued at the same instant.
  clock_ = platform::Time::Now();
  logic_->Area<Logic::Clock>().SetClockForTesting([this] {
    std::lock_guard lock(clockMu_);
    return clock_;
  });
  GrantReversal("enabled_for_limited_time", 3600);
  const std::string late = IssuedBill();
  const std::string early = IssuedBill();
  // Work left over from issuing has to end before the clock jumps, or it could see the later time.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));

  // Exactly 3600 seconds after the issue the right is already gone: the limit itself is outside
  // the allowed time.
  Advance(std::chrono::seconds(3600));
  auto refused = Reverse(late);
  EXPECT_EQ(refused.reply.status, 500u);
  EXPECT_EQ(refused.answer.error, "time limit for reversal exceeded");
  // The refusal still names a uuid although nothing was stored, as the unchanged count shows, so a
  // uuid alone is no proof of a reversal.
  EXPECT_FALSE(refused.answer.uuid.empty());
  EXPECT_EQ(Count(), 2);

  // One second back makes the age 3599, just inside the limit. The second bill is used, so the
  // refused attempt on the first plays no part.
  Advance(std::chrono::seconds(-1));
  auto allowed = Reverse(early);
  EXPECT_EQ(allowed.reply.status, 200u) << allowed.reply.body;
  // The refusal drew no number: the reversal follows the two issued bills.
  EXPECT_EQ(StoredIssued(allowed.answer.uuid).BillIdentifier, 3);
}

}  // namespace
}  // namespace HTTP_API::routes_bill_reversal_test
