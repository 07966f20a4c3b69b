/*
 * Drives the confirmation, the re-issue pipeline, the printing and the charge request of Issuing,
 * and checks the answer against the stored bill, the reports, the journal and what the cloud
 * received. One fixture goes through the real link to a fake cloud, so that reply codes can be
 * followed down to the marks in the store; the other puts a scripted cloud straight into the root.
 * Tab pushes and journal writes run in the background, so a test waits for them before it reads
 * their traces, and both fixtures wait before tearing anything down. The charge request needs no
 * fixture, as it is built from the bill and the client id alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/context/background.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace Logic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;

// The tax flag counts only on the first line of a bill: confirmIssuedBill and processAndSendBill
// both read PaymentTypes.front(), so the position of this line in a list decides whether the bill
// is treated as tax-certified.
PaymentTypeOnBill CashLine(bool taxCertified) {
  PaymentTypeOnBill line;
  line.PaymentTypeID = Id("00000000000000000000fa01");
  line.Name = "Gotovina";
  line.TotalPrice = 10000000;
  line.TaxCertification = taxCertified;
  return line;
}

// ---- the cloud's answer and the marks it leaves, through the real link to the fake cloud ----

class IssueConfirmAtTheCloudTest : public gRPCLogic::CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    // Sync is switched off on purpose: the pushes expected at the end of the reply code test must
    // go out in spite of it.
    StoreCashRegister(/*enableSync=*/false);
    status_->SetConnectedStatus(true);
    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    // The link outlives the root in every test; the root only borrows it.
    with.grpc = std::shared_ptr<Seams::CloudLink>(link_.get(), [](Seams::CloudLink*) {});
    logic_ = std::make_unique<Root>(std::move(with));
  }
  // The order matters. Background work started by the root may still use it, so it is waited for
  // first; the root goes next, because it only borrows the link that the base fixture tears down
  // last.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    logic_.reset();
    CloudLinkTest::TearDown();
  }

  // A Slovenian bill with its codes computed and the authority's identifier still empty, stored unsent.
  IssuedBill StoredBill(const std::string& uuid, bool taxCertified) {
    IssuedBill bill;
    bill.UUId = uuid;
    bill.BillIdentifier = 1;
    bill.Timestamp = At("2024-06-15T12:00:00Z");
    bill.PaymentTypes = {CashLine(taxCertified)};
    // The empty eor shows whether the cloud's data was merged, and the filled zoi shows whether
    // the merge left the other codes alone.
    bill.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", ""}, {"zoi", "z"}, {"qr_code", "q"}}};
    EXPECT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    return bill;
  }

  // The fiscal data travels as JSON text with the one key: an eor of "e-2" gives {"eor":"e-2"}.
  // The value is pasted in unescaped, so it must not contain quotes or backslashes.
  static pb::ConfirmationIssuedBillV2 Reply(std::int64_t code, const std::string& eor) {
    pb::ConfirmationIssuedBillV2 reply;
    reply.set_error(code);
    reply.set_fiscalizationdata(R"({"eor":")" + eor + R"("})");
    return reply;
  }

  // Held by unique_ptr so that TearDown can destroy the root at a chosen moment, before the link.
  std::unique_ptr<Root> logic_;
};

// Follows the two marks confirmIssuedBill passes on. Subsequent submission is set by a failed call
// or by code 2 or 3; sent is set by a call that did not fail or by code 2. Code 3 therefore ends
// as both sent and subsequent here, because the call itself succeeded. The confirmed mark appears
// only where fiscal data was merged, which is why the bill without tax certification stays
// unconfirmed even though the cloud accepted it.
TEST_F(IssueConfirmAtTheCloudTest, TheReplyCodeDecidesTheMarksAndTheFiscalMerge) {
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> answer;
    bool taxCertified;
    bool subsequent, sent, confirmed;
    std::string eor;
    size_t reports;  // the link's own and this operation's
  } cases[] = {
      {"no connection",
       [](auto& c) { c.QueueStatus("SendBillV2", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down")); }, true,
       true, false, false, "", 2},
      {"code 2", [](auto& c) { c.QueueReply("SendBillV2", Reply(2, "e-2")); }, true, true, true, true, "e-2", 0},
      {"code 3", [](auto& c) { c.QueueReply("SendBillV2", Reply(3, "e-3")); }, true, true, true, true, "e-3", 0},
      {"code 0", [](auto& c) { c.QueueReply("SendBillV2", Reply(0, "e-0")); }, true, false, true, true, "e-0", 0},
      // Only a tax-certified bill takes the cloud's fiscal data.
      {"code 1, not tax-certified", [](auto& c) { c.QueueReply("SendBillV2", Reply(1, "e-1")); }, false, false,
       true, false, "", 0},
  };
  std::vector<std::string> uuids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The uuid takes the number of bills made so far, from issued-0 to issued-4, so the cases do
    // not touch one another's marks in the shared store.
    const IssuedBill bill = StoredBill("issued-" + std::to_string(uuids.size()), c.taxCertified);
    uuids.push_back(bill.UUId);
    c.answer(*cloud_);
    // Cleared after the setup, so that the count covers this one confirmation.
    reports_.Clear();
    ASSERT_TRUE(logic_->Area<Issuing>().handleIssuedBillConfirmation(ctx_, bill));
    EXPECT_EQ(reports_.Count(), c.reports);
    auto stored = db_->GetIssuedBillById(ctx_, bill.UUId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SubsequentSubmit, c.subsequent);
    EXPECT_EQ(stored->SendToCloud, c.sent);
    EXPECT_EQ(stored->FiscalizationConfirmed, c.confirmed);
    ASSERT_TRUE(stored->Fiscalization);
    // In the last case the cloud does answer "e-1", yet the stored value stays empty: without the
    // tax flag on the first line the reply's fiscal data is never handed to the store.
    EXPECT_EQ(stored->Fiscalization->Data.find("eor")->second, c.eor);
    EXPECT_EQ(stored->Fiscalization->Data.find("zoi")->second, "z");
  }
  // Every bill goes to the other registers too, whatever the answer and the register's sync switch.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  std::vector<std::string> pushed;
  for (const auto& call : cloud_->CallsTo("SendDataForExchange")) {
    auto message = call.Request<pb::ExchangeMessage>();
    EXPECT_EQ(message.commandtype(), pb::IssueBill);
    pushed.push_back(platform::json::Decode<IssuedBill>(message.data())->UUId);
  }
  // The pushes run in the background and may arrive in a different order from the issues. The
  // uuids were collected in ascending order already, so sorting this side is enough.
  std::sort(pushed.begin(), pushed.end());
  EXPECT_EQ(pushed, uuids);
}

// The tax flag and a successful reply together fill the fiscal data, and only then does
// confirmIssuedBill return the store's error. With CashLine(false) the same missing bill would
// come back as a success, since a failed mark alone is dropped.
TEST_F(IssueConfirmAtTheCloudTest, OnlyAFailedFiscalMergeFailsTheConfirmation) {
  // A bill the store does not hold: the marks fail quietly, the merge's failure is the answer.
  IssuedBill unstored;
  unstored.UUId = "never-stored";
  unstored.PaymentTypes = {CashLine(true)};
  cloud_->QueueReply("SendBillV2", Reply(0, "e-0"));
  auto confirmed = logic_->Area<Issuing>().handleIssuedBillConfirmation(ctx_, unstored);
  ASSERT_FALSE(confirmed);
  EXPECT_TRUE(confirmed.error().Is(InternalErrors::ErrNotFound));
}

// ---- the re-issue pipeline, with the cloud's answer scripted ----

// Answers every issued bill with the code and fiscal data set, and keeps the uuids it was sent.
class IssuedBillCloud final : public Seams::AbsentCloud {
 public:
  // Fills in the fiscal data alone. The error and the reply code keep their defaults, which
  // confirmIssuedBill takes as an accepted bill: sent, with no subsequent submission asked for.
  Seams::SentIssuedBill SendIssuedBill(const platform::Context&, const IssuedBill& bill) override {
    std::lock_guard lock(mu_);
    sent_.push_back(bill.UUId);
    Seams::SentIssuedBill answer;
    answer.Confirmation.FiscalizationData = {{"eor", "eor-1"}};
    return answer;
  }
  // Returns a copy made under the lock, so the caller can compare it without holding mu_.
  std::vector<std::string> Sent() {
    std::lock_guard lock(mu_);
    return sent_;
  }

 private:
  // Guards sent_, for the sending and the reading side.
  std::mutex mu_;
  std::vector<std::string> sent_;
};

class IssueConfirmPipelineTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    cloud_ = std::make_shared<IssuedBillCloud>();
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    root_ = std::make_shared<Root>(std::move(with));
    // Time stands still at now_, the same value Reissued puts on its bills.
    piece<Clock>().SetClockForTesting([this] { return now_; });
    cashRegister_.Country = 1;
    cashRegister_.ClientTaxNumber = 12345678;
    // The register and business unit codes match those Reissued writes on the bill. The register
    // lives in memory only; a test that needs it in the store puts it there itself.
    cashRegister_.CashRegisterId = "BL1";
    cashRegister_.BusinessUnit.BusinessUnitCode = "PP1";
  }
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // Bill 18, already numbered with a new uuid by its caller, still carrying the lines it had before.
  IssuedBill Reissued(const std::string& uuid, const std::string& originalUuid = "") {
    IssuedBill bill;
    bill.UUId = uuid;
    // Left empty by default, which makes processAndSendBill skip the journal; a test that expects
    // an event has to name the open bill.
    bill.OriginalUUId = originalUuid;
    bill.BillIdentifier = 18;
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL1";
    bill.TotalPrice = 10000000;
    bill.Timestamp = now_;
    // Named "old" so that a bill still carrying its former line can be told from one whose lines
    // were replaced.
    PaymentTypeOnBill old = CashLine(false);
    old.Name = "old";
    bill.PaymentTypes = {old};
    return bill;
  }

  std::shared_ptr<IssuedBillCloud> cloud_;
  DataStructures::CashRegisterWithBusinessUnit cashRegister_;
};

TEST_F(IssueConfirmPipelineTest, ATaxCertifiedReissueIsSignedStoredJournalledSentAndPrinted) {
  const DataStructures::FURSCertificate certificate{Id("0000000000000000000000f1"),
                                                    Fiscalization::testing::kRsaKeyPkcs8, now_};
  // processAndSendBill looks the certificate up by database before it stores anything, so a
  // tax-certified bill cannot get through without this one.
  ASSERT_TRUE(db_->CreateCertificate(ctx_, kSet, certificate));
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister_));
  PaymentTypeOnBill web = CashLine(false);
  web.Name = "Splet";
  web.UseCustomNumbering = true;
  web.CustomNumberingKey = "WEB";
  // The certified line has to come first, as only the front line is asked for tax certification.
  // The numbering key is searched for along the whole list and taken from the first line that uses
  // it, here the second, "WEB".
  const platform::List<PaymentTypeOnBill> lines{CashLine(true), web};
  IssuedBill bill = Reissued("reissued-1", "open-1");

  auto issued = issuing().processAndSendBill(ctx_, kSet, bill, lines, cashRegister_, false);
  // Receipts are not printable yet: the bill is stored and sent all the same.
  ASSERT_FALSE(issued);
  EXPECT_TRUE(issued.error().Is(InternalErrors::ErrPrintingFailed)) << issued.error().Message();
  EXPECT_EQ(reports_.CountContaining("not available"), 1u);

  // Filled in place: the new lines, the second line's numbering key, the certificate and the codes.
  EXPECT_EQ(bill.PaymentTypes, lines);
  EXPECT_EQ(bill.CustomNumberingId, "WEB");
  EXPECT_EQ(bill.CertificateId, certificate.Id);
  // Computed again from the same register, time, bill and certificate, so the codes must come out
  // equal to those the pipeline put on the bill.
  auto expected = issuing().generateFiscalizationData(ctx_, cashRegister_, now_, bill, certificate);
  ASSERT_TRUE(expected && *expected);
  // The caller's bill keeps the codes as they were before sending: confirmIssuedBill takes it as
  // const, and the cloud's "eor-1" reaches the stored bill and the returned copy only.
  EXPECT_EQ(bill.Fiscalization, **expected);

  auto stored = db_->GetIssuedBillById(ctx_, "reissued-1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->PaymentTypes, lines);
  EXPECT_EQ(stored->CustomNumberingId, "WEB");
  EXPECT_TRUE(stored->SendToCloud);
  EXPECT_FALSE(stored->SubsequentSubmit);
  EXPECT_TRUE(stored->FiscalizationConfirmed);
  ASSERT_TRUE(stored->Fiscalization);
  EXPECT_EQ(stored->Fiscalization->Data.find("eor")->second, "eor-1");
  EXPECT_EQ(stored->Fiscalization->Data.find("zoi")->second, bill.Fiscalization->Data.find("zoi")->second);
  EXPECT_EQ(cloud_->Sent(), std::vector<std::string>{"reissued-1"});

  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  auto events = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->Events.size(), 1u);
  EXPECT_EQ(events->Events[0].Action, "order_paid");
  // The event is filed under the open bill the re-issue came from, not under the new uuid.
  EXPECT_EQ(events->Events[0].OpenTabUUID, "open-1");
  EXPECT_EQ(std::get<rec::JournalOrderPaidData>(events->Events[0].Data).BillIdentifier, "18");
}

// The receipt is left out only when the line uses the terminal, is not skipped, carries terminal
// data, the register's switch is on and the issue is no re-issue. The first case meets all of
// this; the others each break one condition and so reach the printing.
TEST_F(IssueConfirmPipelineTest, ATerminalPaymentLeavesTheReceiptToTheFrontEndUnlessItIsAReissue) {
  auto terminalLine = [](bool skip, bool withSlip) {
    PaymentTypeOnBill line = CashLine(false);
    line.Name = "Kartica";
    line.PosIntegration = true;
    // The drawer is tried in these cases as well, but its result is discarded, so the answers
    // checked below come from the receipt alone.
    line.OpenCashDrawer = true;
    if (skip) line.CustomData["skip"] = "true";
    if (withSlip) {
      // Empty terminal data is enough: the pipeline asks only whether the data is there, not what
      // it holds.
      line.IntegrationData = DataStructures::PaymentIntegrationData{"pos", DataStructures::PosPaymentData{}};
    }
    return line;
  };
  struct Case {
    const char* name;
    PaymentTypeOnBill line;
    bool terminalSwitch;
    bool reissue;
    bool printed;
  } cases[] = {
      {"terminal payment", terminalLine(false, true), true, false, false},
      {"re-issue after a buyer change", terminalLine(false, true), true, true, true},
      {"terminal skipped", terminalLine(true, true), true, false, true},
      {"register's terminal switched off", terminalLine(false, true), false, false, true},
      {"no terminal slip", terminalLine(false, false), true, false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cashRegister_.CashRegisterSettings.PosIntegrationConfiguration.PosIntegration = c.terminalSwitch;
    IssuedBill bill = Reissued("reissued-" + std::to_string(n++));
    auto issued = issuing().processAndSendBill(ctx_, kSet, bill, {c.line}, cashRegister_, c.reissue);
    // Printing fails in this fixture, so a printing error proves that the receipt was attempted,
    // and a success proves that it was left out.
    if (c.printed) {
      ASSERT_FALSE(issued);
      EXPECT_TRUE(issued.error().Is(InternalErrors::ErrPrintingFailed));
    } else {
      EXPECT_TRUE(issued) << issued.error().Message();
    }
    // Stored and sent either way; a bill that is not tax-certified carries no codes.
    auto stored = db_->GetIssuedBillById(ctx_, bill.UUId);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Fiscalization);
    EXPECT_TRUE(stored->SendToCloud);
  }
  EXPECT_EQ(cloud_->Sent().size(), 5u);
  // Without the open bill it came from, a re-issue journals nothing.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  EXPECT_TRUE(db_->GetJournalEvents(ctx_)->Events.empty());
}

// No certificate is created here. The lookup fails ahead of CreateIssuedBill and the send, so its
// not-found error is the answer and no half-issued bill is left behind.
TEST_F(IssueConfirmPipelineTest, WithoutACertificateATaxCertifiedBillIsNeitherStoredNorSent) {
  IssuedBill bill = Reissued("reissued-1", "open-1");
  auto issued = issuing().processAndSendBill(ctx_, kSet, bill, {CashLine(true)}, cashRegister_, false);
  ASSERT_FALSE(issued);
  EXPECT_TRUE(issued.error().Is(InternalErrors::ErrNotFound));
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "reissued-1"));
  EXPECT_TRUE(cloud_->Sent().empty());
}

TEST_F(IssueConfirmPipelineTest, APrintFailureIsReportedAndAnsweredWithTheFixedMessage) {
  // The receipt of a room charge fails (the bill is not stored) before its second copy is tried.
  IssuedBill bill = Reissued("issued-1");
  bill.PaymentTypes[0].PaymentType = 1;
  // Called without a register, the print goes by the bill's uuid, and this uuid is not in the
  // store.
  auto printed = issuing().printBillAndCopies(ctx_, bill, true);
  ASSERT_FALSE(printed);
  EXPECT_TRUE(printed.error().Is(InternalErrors::ErrPrintingFailed));
  EXPECT_EQ(printed.error().Message(), "Prišlo je do napake pri tiskanju računa");
  // The report keeps the underlying cause, while the caller gets just the fixed message.
  EXPECT_EQ(reports_.CountContaining("not found"), 1u);
}

// A dispatcher that fails every printout of one kind with the error it is told, and prints the rest.
class FailingKind final : public Seams::PrintDispatcher {
 public:
  // The kind picks which printout of a bill fails, so the same test can break either the receipt
  // or the slip that goes with it.
  FailingKind(std::int64_t kind, platform::Error err) : kind_(kind), err_(std::move(err)) {}
  platform::Result<void> Print(const platform::Context&, const std::string&, std::int64_t reportType,
                               const std::string&, const platform::ObjectId&) override {
    if (reportType == kind_) return platform::Fail(err_);
    return {};
  }

 private:
  const std::int64_t kind_;
  const platform::Error err_;
};

// A receipt or card-service slip whose print the stop ended is reported nowhere on its way up; a real print
// failure is reported where the printout failed and again by the bill's print, once the stop came too.
TEST_F(IssueConfirmPipelineTest, APrintTheStopEndedIsReportedNowhere) {
  cashRegister_.PrinterId = Id("0000000000000000000000f7");
  // The print below is handed no register, so the one with the printer has to be in the store.
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister_));
  DataStructures::MojeKarteSlip slip;
  slip.Uuid = "mk-1";
  ASSERT_TRUE(db_->CreateMojeKarteSlip(ctx_, slip));
  auto [signal, stop] = platform::Context::Background().WithCancel();
  // Stopped before the context is built from the signal, so the prints using it start with the
  // stop already there.
  stop();
  const platform::Context stopped = platform::WithStop(ctx_, signal);
  // What the dispatcher answers for a print whose wait the stop ended.
  const platform::Error ended = Seams::PrintFailure(
      stopped, platform::Error::Wrap(platform::ErrCallCanceled, "rpc error: code = Cancelled"),
      InternalErrors::ErrPrintingFailed);
  // Two reports stand for one where the printout failed and one from printBillAndCopies. The last
  // case shows that a stopped context does not silence a report by itself: the error must be one
  // the stop caused, and a plain printing failure still counts twice.
  struct Case {
    const char* name;
    std::int64_t failing;
    bool stopCame;
    platform::Error answer;
    std::size_t reports;
  } cases[] = {
      {"the receipt, ended by the stop", DataStructures::InvoiceConst, true, ended, 0},
      {"the card-service slip, ended by the stop", DataStructures::MojeKarteSlipPrintout, true, ended, 0},
      {"the receipt, failed", DataStructures::InvoiceConst, false, InternalErrors::ErrPrintingFailed, 2},
      {"the card-service slip, failed", DataStructures::MojeKarteSlipPrintout, false,
       InternalErrors::ErrPrintingFailed, 2},
      {"the receipt, failed once the stop came", DataStructures::InvoiceConst, true,
       InternalErrors::ErrPrintingFailed, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IssuedBill bill = Reissued("issued-" + std::to_string(n++));
    // These two fields tie the bill to the slip stored above, so that printing it also reaches the
    // slip printout that some cases make fail.
    bill.PaymentTypes[0].MyCardsIntegration = true;
    bill.PaymentTypes[0].PaymentUuid = slip.Uuid;
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    // The root is built anew for each case, because the failing kind and its error are fixed when
    // the dispatcher is made.
    auto printing = PrintingTo(std::make_shared<FailingKind>(c.failing, c.answer));
    reports_.Clear();
    auto printed = printing->Area<Issuing>().printBillAndCopies(c.stopCame ? stopped : ctx_, bill, false);
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error().Message(), "Prišlo je do napake pri tiskanju računa");
    EXPECT_EQ(reports_.Count(), c.reports);
    // Matching the total count, this shows that the reports made carry the fixed message and that
    // no other report came with them.
    EXPECT_EQ(reports_.CountContaining("Prišlo je do napake pri tiskanju računa"), c.reports);
  }
}

// The invoice id is the business unit, the register and the bill number joined without separators:
// "PP1", "BL1" and 17 give "PP1BL117". Price, quantity and tax rate are passed on unscaled, so the
// wine is charged with 4500000, 150 and 2200 just as it stands on the bill.
TEST(IssueConfirmChargeRequest, EveryLineIsChargedWithTheBillsInvoiceId) {
  IssuedBill bill;
  bill.BillIdentifier = 17;
  bill.BillBusinessUnitId = "PP1";
  bill.BillCashRegisterId = "BL1";
  bill.Timestamp = At("2024-06-15T21:30:00+02:00");
  bill.RoomInfo = DataStructures::IssuedBillRoomInfo{"204", "acc-9"};
  DataStructures::IssuedProduct wine;
  wine.Name = "Vino";
  wine.PricePerItem = 4500000;
  wine.Quantity = 150;
  wine.VATGroup.Percentage = 2200;
  DataStructures::IssuedProduct water = wine;
  water.Name = "Voda";
  water.PricePerItem = 1500000;
  water.Quantity = 100;
  water.VATGroup.Percentage = 950;
  bill.Products = {wine, water};

  const auto request = Issuing::getChargeRequest(bill, Id("65a1b2c3d4e5f60718293a4b"));
  EXPECT_EQ(request.RoomName, "204");
  EXPECT_EQ(request.AccountId, "acc-9");
  EXPECT_EQ(request.CustomerId, "65a1b2c3d4e5f60718293a4b");
  const DataStructures::AdditionalData additional{"BL1", "PP1", "PP1BL117"};
  EXPECT_EQ(request.Charges, (platform::List<DataStructures::Charge>{
                                 {"Vino", bill.Timestamp, 4500000, 150, "EUR", 2200, additional},
                                 {"Voda", bill.Timestamp, 1500000, 100, "EUR", 950, additional}}));

  // A charge whose bill has no room says so by leaving the room empty.
  bill.RoomInfo.reset();
  // Without room info the room and account keep their empty defaults, and the two product lines
  // are charged all the same.
  const auto roomless = Issuing::getChargeRequest(bill, Id("65a1b2c3d4e5f60718293a4b"));
  EXPECT_EQ(roomless.RoomName, "");
  EXPECT_EQ(roomless.AccountId, "");
  EXPECT_EQ(roomless.Charges.size(), 2u);
}

}  // namespace
}  // namespace Logic
