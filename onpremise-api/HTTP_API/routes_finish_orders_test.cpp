// The issue route end to end: a paid open bill on a real store becomes a numbered, signed issued bill,
// sent to the fake cloud over the real link, with the drawer pulse and the receipt seen by a recording
// print dispatcher.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/stop.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API::routes_finish_orders_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using DataStructures::PaymentType;
using DataStructures::ProcessPayments;

// Decoded from the issue route's JSON body. Both fields can be filled at once: a refusal that
// comes after the number was taken, or a receipt that fails to print, answers an error together
// with the uuid.
struct IssueAnswer {
  std::string error;
  std::string new_uuid;
  // Being a template, the body is instantiated where a decoder first uses it, so the field list
  // costs nothing in code that only names the struct.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssueAnswer::error>("error"), Field<&IssueAnswer::new_uuid>("new_uuid"));
  }
};

// Fixture for issuing over the real store: SetUp writes the configuration an issue reads, Pay
// stores payments directly, Issue calls the route, and StoredIssued reads the result back once
// background work has ended.
class IssueRouteTest : public TablesRoutesTest {
 protected:
  // Members are initialised before this body runs, so recordingPrinter_ already exists. The
  // printer is set here and not in SetUp, so it is in place before the base SetUp runs.
  IssueRouteTest() { printer_ = recordingPrinter_; }

  void SetUp() override {
    // The base comes first: everything below writes through the store and context members of the
    // base fixture.
    TablesRoutesTest::SetUp();
    // All configuration below is stored under this one set. A record stored under another set
    // would not belong to the configuration the tests run with.
    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    cashRegister.CashRegisterId = "BL1";
    // Links the register to the printer configuration stored below; its header "Gostilna" is
    // expected on the issued bill.
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    printer.PrinterHeader = "Gostilna";
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    // An empty tips configuration, so a plain bill gets no tip line. The tip tests store another
    // one for the same set and expect that one to apply.
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    DataStructures::FURSCertificate certificate;
    certificate.Id = kCertificate;
    // The issue signs with this key, and the bill keeps the certificate's id. Without the
    // certificate the first test would have no zoi to look at.
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(store_->CreateCertificate(ctx_, set, certificate));
    // Cash and card share kind 0 and carry the tax flag. Room charge, delivery note and own
    // consumption have kinds 1, 2 and 3, and the refusal cases below depend on the separate rules
    // for them.
    ASSERT_TRUE(store_->CreatePaymentTypes(
        ctx_, {Type(kCash, "Gotovina", 0, true), Type(kCard, "Kartica", 0, true), Type(kRoomType, "Soba", 1, false),
               Type(kDeliveryNote, "Dobavnica", 2, false), Type(kOwn, "Lastna poraba", 3, false)},
        set));
  }

  static PaymentType Type(const platform::ObjectId& id, std::string name, std::int64_t kind, bool certified) {
    PaymentType type;
    type.Id = id;
    type.Active = true;
    type.Name = std::move(name);
    type.PaymentType = kind;
    type.TaxCertification = certified;
    // Cash alone opens the drawer, so a bill with a cash payment expects the pulse before the
    // receipt, and a card bill expects none.
    type.OpenCashDrawer = id == kCash;
    return type;
  }

  // Stores the payment directly instead of going through a route, so a test can set up amounts and
  // types that do not fit the bill. Amounts are in millionths: 2000000 is 2.00. A failed store
  // ends this helper, not the calling test.
  void Pay(const std::string& bill, const platform::ObjectId& type, std::int64_t amount,
           std::function<void(ProcessPayments&)> edit = {}) {
    ProcessPayments payment;
    payment.BillUuid = bill;
    payment.PaymentTypeId = type;
    payment.CashRegisterId = kRegister;
    payment.Amount = amount;
    // Built from the type alone, so cash payments on two bills carry the same uuid and differ by
    // BillUuid. Paying one bill twice with the same type would repeat both.
    payment.PaymentUuid = "pay-" + type.Hex();
    payment.Timestamp = platform::Time::Now();
    // Runs last, so the edit can override any default above. The check is needed because calling
    // an empty std::function throws.
    if (edit) edit(payment);
    ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));
  }

  // Puts a buyer with a tax number on the open bill.
  void GiveBuyer(const std::string& uuid) {
    // Reads the whole bill, changes the buyer and writes it all back, so the lines already on the
    // bill are kept.
    auto bill = Stored(uuid);
    bill.Buyer = DataStructures::BuyerOnBill{};
    bill.Buyer->Name = "Kupec d.o.o.";
    bill.Buyer->TaxNumber = "87654321";
    ASSERT_TRUE(store_->UpdateBill(ctx_, bill));
  }

  // Switches the register's card terminal on and makes kCard a terminal payment type.
  void UseCardTerminal() {
    auto cashRegister = store_->GetCashRegister(ctx_, CurrentSet());
    ASSERT_TRUE(cashRegister);
    // The register is read back and changed, not built anew, so the other settings from SetUp
    // survive.
    cashRegister->CashRegisterSettings.PosIntegrationConfiguration.PosIntegration = true;
    StoreCashRegister(*cashRegister);
    auto terminal = Type(kCard, "Kartica", 0, true);
    terminal.PosIntegration = true;
    // Stores the type again under the same id with the terminal flag set; the other payment types
    // are not passed and stay as SetUp left them.
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {terminal}, CurrentSet()));
  }

  // A failed read counts as 0, so tests that need the payments themselves read the store directly.
  std::size_t PaymentsOf(const std::string& bill) {
    auto payments = store_->GetProcessPaymentsByUuid(ctx_, bill);
    return payments ? payments->size() : 0;
  }

  // The raw reply is kept beside the decoded answer, because the tests check the status and print
  // the body when an expectation fails.
  struct Issued {
    Reply reply;
    IssueAnswer answer;
  };
  // An empty employee means kAna. The employee goes into the path as the one who issues, while the
  // caller is the user the request is made as; the two are checked at different places and can
  // differ.
  Issued Issue(const std::string& bill, const platform::ObjectId& employee = {},
               const platform::ObjectId& caller = {}) {
    const auto& who = employee.IsZero() ? kAna : employee;
    Issued out;
    out.reply = Call(http::verb::post, "/finish_orders/" + bill + "/" + who.Hex(), "", caller);
    // Only these two statuses carry the issue answer. For others, such as 403, the answer keeps
    // its empty strings and the test looks at the status.
    if (out.reply.status == 200 || out.reply.status == 500) out.answer = Decode<IssueAnswer>(out.reply.body);
    return out;
  }

  DataStructures::IssuedBill StoredIssued(const std::string& uuid) {
    // The issue may leave work running after its answer. Waiting first means the bill is read with
    // its final cloud flags and not halfway through.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    auto bill = store_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    // A missing bill has already failed the test above; the empty one lets the caller's
    // expectations go on without reading through an empty result.
    return bill ? *bill : DataStructures::IssuedBill{};
  }

  // Scripts the fake cloud's answer to sent bills. It stays until the next SetReply for that
  // method, so a loop over several codes has to set it again for each case.
  void ReplyToBills(std::int64_t code, std::string fiscalData = {}) {
    pb::ConfirmationIssuedBillV2 reply;
    reply.set_error(code);
    reply.set_message(code == 0 ? "ok" : "refused");
    reply.set_fiscalizationdata(std::move(fiscalData));
    fakeCloud_->SetReply("SendBillV2", reply);
  }

  // Kept under its concrete type, because the tests read the recorded jobs and switch failures on
  // through it, while printer_ in the base points to the same object.
  std::shared_ptr<test_support::RecordingPrinter> recordingPrinter_ =
      std::make_shared<test_support::RecordingPrinter>();
  const std::string kPrintFailure = "Prišlo je do napake pri tiskanju računa";
  static inline const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000f7");
  static inline const platform::ObjectId kCertificate = test_support::Id("0000000000000000000000c9");
  static inline const platform::ObjectId kCash = test_support::Id("0000000000000000000001a1");
  static inline const platform::ObjectId kCard = test_support::Id("0000000000000000000001a2");
  static inline const platform::ObjectId kRoomType = test_support::Id("0000000000000000000001a3");
  static inline const platform::ObjectId kDeliveryNote = test_support::Id("0000000000000000000001a4");
  static inline const platform::ObjectId kOwn = test_support::Id("0000000000000000000001a5");
};

TEST_F(IssueRouteTest, PaidBillBecomesASignedIssuedBillAndTheOpenBillCloses) {
  ReplyToBills(0, R"({"eor":"EOR-1"})");
  const std::string open = OpenBillOn(kTable, {kSoup, kBeer});
  // 3.00 in cash and 2.00 by card make the 5.00 that soup and beer cost together. A different sum
  // would be refused as not matching.
  Pay(open, kCash, 3000000);
  Pay(open, kCard, 2000000);

  auto issued = Issue(open);
  EXPECT_EQ(issued.reply.status, 200u) << issued.reply.body;
  EXPECT_EQ(issued.answer.error, "success");
  // Fatal, because every check that follows reads the bill stored under this uuid.
  ASSERT_FALSE(issued.answer.new_uuid.empty());

  auto bill = StoredIssued(issued.answer.new_uuid);
  EXPECT_EQ(bill.OriginalUUId, open);
  // The first issue on a fresh store, so numbering starts at 1.
  EXPECT_EQ(bill.BillIdentifier, 1);
  EXPECT_EQ(bill.BillBusinessUnitId, "PP1");
  EXPECT_EQ(bill.BillCashRegisterId, "BL1");
  EXPECT_EQ(bill.TotalPrice, 5000000);
  ASSERT_EQ(bill.PaymentTypes.size(), 2u);
  // The bill keeps the order in which the payments were made: cash first, then card.
  EXPECT_EQ(bill.PaymentTypes[0].Name, "Gotovina");
  EXPECT_EQ(bill.PaymentTypes[0].TotalPrice, 3000000);
  EXPECT_EQ(bill.PaymentTypes[1].TotalPrice, 2000000);
  EXPECT_EQ(bill.CertificateId, kCertificate);
  EXPECT_EQ(bill.PrinterHeader, "Gostilna");
  // The employee is copied onto the bill, but the login PIN must not be stored or sent along with
  // it.
  EXPECT_TRUE(bill.Employee.AccessPIN.empty());
  ASSERT_TRUE(bill.Fiscalization);
  EXPECT_EQ(bill.Fiscalization->Country, "si");
  // The scripted cloud reply holds neither a zoi nor a qr_code, so both come from the issue
  // itself. Their shape is checked, 32 lower-case hex digits and 60 characters, not their value.
  EXPECT_TRUE(std::regex_match(bill.Fiscalization->Data["zoi"], std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(bill.Fiscalization->Data["qr_code"].size(), 60u);
  // This one comes from the cloud's reply, which shows that the reply is merged into the fiscal
  // data without losing the two values made locally.
  EXPECT_EQ(bill.Fiscalization->Data["eor"], "EOR-1");
  EXPECT_TRUE(bill.FiscalizationConfirmed);
  EXPECT_TRUE(bill.SendToCloud);
  // Accepted at the first sending, so the bill is not marked for a later one.
  EXPECT_FALSE(bill.SubsequentSubmit);

  EXPECT_FALSE(store_->GetBillById(ctx_, open));
  EXPECT_EQ(fakeCloud_->CallsTo("SendBillV2").size(), 1u);
  EXPECT_EQ(Events("order_paid").size(), 1u);
  // The drawer opens, then the receipt prints.
  EXPECT_EQ(recordingPrinter_->Types(),
            (std::vector<std::int64_t>{DataStructures::OpenCashDrawerConst, DataStructures::InvoiceConst}));

  // Issuing it again finds no open bill and numbers nothing.
  auto again = Issue(open);
  EXPECT_EQ(again.reply.status, 500u);
  EXPECT_EQ(again.answer.error, "not found");
  EXPECT_TRUE(again.answer.new_uuid.empty());
  auto count = store_->GetIssuedBillsCount(ctx_);
  ASSERT_TRUE(count);
  // Still one issued bill: the refused second call took no number.
  EXPECT_EQ(*count, 1);
}

TEST_F(IssueRouteTest, TheCloudsReplyMarksTheStoredBill) {
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    // Expected SendToCloud, SubsequentSubmit and FiscalizationConfirmed. Codes 2 and 3 leave a
    // bill sent and confirmed but marked subsequent; an unreachable cloud leaves it unsent,
    // unconfirmed and marked subsequent.
    bool sent, subsequent, confirmed;
  };
  const std::vector<Case> cases = {
      {"accepted", [](auto& c) { (void)c; }, true, false, true},
      {"code 2", [this](auto&) { ReplyToBills(2); }, true, true, true},
      {"code 3", [this](auto&) { ReplyToBills(3); }, true, true, true},
      {"the cloud is down",
       [](auto& c) { c.SetStatus("SendBillV2", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down")); },
       false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replies outlast a case, so each starts again from code 0 before its own program changes it.
    // Without this, a case would run with the code of the case before it.
    ReplyToBills(0);
    c.program(*fakeCloud_);
    const std::string open = OpenBillOn(kTable, {kSoup});
    Pay(open, kCash, 2000000);
    auto issued = Issue(open);
    ASSERT_FALSE(issued.answer.new_uuid.empty()) << issued.reply.body;
    auto bill = StoredIssued(issued.answer.new_uuid);
    EXPECT_EQ(bill.SendToCloud, c.sent);
    EXPECT_EQ(bill.SubsequentSubmit, c.subsequent);
    EXPECT_EQ(bill.FiscalizationConfirmed, c.confirmed);
    // Lifts the UNAVAILABLE status, which a new reply alone is not relied on to do.
    fakeCloud_->SetStatus("SendBillV2", grpc::Status::OK);
  }
}

TEST_F(IssueRouteTest, RefusalsAnswerTheirMessageAndKeepOrGiveBackThePayments) {
  auto barred = Staff(kCene, "Cene", "#ff0000", {DataStructures::PermissionNoIssuing});
  StoreEmployee(barred);
  // Bor may take card payments only.
  auto limited = Staff(kBor, "Bor", "#00ff00", {DataStructures::PermissionOnlyEnabledPaymentTypes});
  limited.EmployeePermissionGroup.EnabledPaymentTypes = {kCard};
  StoreEmployee(limited);

  // One row per refusal, plus one payment that is slightly over and still passes. What differs
  // between the rows is whether the payments survive and whether a number had already been taken.
  struct Case {
    std::string name;
    std::function<void(const std::string& bill)> prepare;
    platform::ObjectId employee;
    std::string error;
    // The early refusal for a missing permission keeps the payment. Most later ones remove it, so
    // that the bill can be paid anew.
    std::size_t paymentsLeft;
    // True when the answer carries a uuid although the issue was refused, because the refusal came
    // after numbering: both room charge cases and own consumption with a buyer.
    bool numbered;
  };
  const std::vector<Case> cases = {
      {"the employee may not issue", [this](auto& b) { Pay(b, kCash, 2000000); }, kCene,
       "user does not have permissions to issue this bill", 1, false},
      {"nothing paid", [](auto&) {}, {}, "bill has no payments", 0, false},
      {"paid one cent short", [this](auto& b) { Pay(b, kCash, 1990000); }, {},
       "Plačana in izračunana vrednost se ne ujemata.", 0, false},
      {"paid less than half a cent over", [this](auto& b) { Pay(b, kCash, 2004000); }, {}, "success", 1, true},
      {"delivery note without a buyer", [this](auto& b) { Pay(b, kDeliveryNote, 2000000); }, {}, "Buyer is missing",
       0, false},
      {"room charge the cloud can't reach",
       [this](auto& b) {
         // Stays set on the fake cloud until the end of the loop body puts it back.
         fakeCloud_->SetStatus("ChargeRoom", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
         Pay(b, kRoomType, 2000000, [](auto& p) { p.CustomData = {{"room_name", "101"}, {"account_id", "a-1"}}; });
       },
       {}, "Prišlo je do napake pri povezavi", 0, true},
      {"room charge the hotel refuses",
       [this](auto& b) {
         pb::Confirmation refusal;
         refusal.set_error(1);
         refusal.set_message("soba je zaprta");
         fakeCloud_->SetReply("ChargeRoom", refusal);
         Pay(b, kRoomType, 2000000, [](auto& p) { p.CustomData = {{"room_name", "101"}, {"account_id", "a-1"}}; });
       },
       {}, "soba je zaprta", 0, true},
      {"a payment type the employee may not take",
       [this](auto& b) {
         // 1.00 and 1.00 add up to the soup's 2.00, so the amounts match and cash, which Bor may
         // not take, is the one thing left to refuse.
         Pay(b, kCard, 1000000);
         Pay(b, kCash, 1000000);
       },
       kBor, "disabled-payment-types-on-bill", 0, false},
      {"own consumption with a buyer",
       [this](auto& b) {
         // The buyer has to be on the stored bill before the issue reads it; own consumption by
         // itself is not what is refused here.
         GiveBuyer(b);
         Pay(b, kOwn, 2000000);
       },
       {}, "Lastna poraba ne sme imeti dodanega kupca", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string open = OpenBillOn(kTable, {kSoup});
    c.prepare(open);
    // The fake cloud keeps the calls of earlier cases, so the check below compares with this count
    // and not with zero.
    const auto before = fakeCloud_->CallsTo("SendBillV2").size();
    auto issued = Issue(open, c.employee);
    const bool issuedBill = c.error == "success";
    EXPECT_EQ(issued.reply.status, issuedBill ? 200u : 500u) << issued.reply.body;
    EXPECT_EQ(issued.answer.error, c.error);
    EXPECT_EQ(issued.answer.new_uuid.empty(), !c.numbered);
    // A successful issue leaves its payment record in the store as well; a refusal leaves what the
    // row says.
    EXPECT_EQ(PaymentsOf(open), issuedBill ? 1u : c.paymentsLeft);
    // The open bill is gone exactly when it was issued. After any refusal it must still be there,
    // so that it can be paid and issued again.
    EXPECT_EQ(static_cast<bool>(store_->GetBillById(ctx_, open)), !issuedBill);
    EXPECT_EQ(fakeCloud_->CallsTo("SendBillV2").size(), before + (issuedBill ? 1 : 0));
    fakeCloud_->SetStatus("ChargeRoom", grpc::Status::OK);
    fakeCloud_->SetReply("ChargeRoom", pb::Confirmation());
  }
}

// At the stop an issue with a room charge charges no room: it is refused before its number is taken, and
// the bill, its payments and the numbering stay as they were; the next issue takes the number it would have.
TEST_F(IssueRouteTest, AtTheStopARoomChargeIsRefusedAndChangesNothing) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  Pay(open, kRoomType, 2000000, [](auto& p) { p.CustomData = {{"room_name", "101"}, {"account_id", "a-1"}}; });
  auto [signal, stop] = platform::Context().WithCancel();
  // Stopped before the issue begins, so the outcome does not depend on timing.
  stop();
  // Calls the logic directly, because the stop signal has to be put into the context. The user id,
  // which a request would bring, is added by hand for the same reason.
  const auto refused = logic_->Area<Logic::Issuing>().CreateIssuedBill(
      platform::WithStop(ctx_.WithValue(usercontext::UserIdCtxKey, kAna), signal), open, kAna);
  EXPECT_TRUE(refused.Err.Is(platform::ErrStopping)) << refused.Err.Message();
  EXPECT_TRUE(fakeCloud_->CallsTo("ChargeRoom").empty());
  EXPECT_EQ(PaymentsOf(open), 1u);
  EXPECT_TRUE(store_->GetBillById(ctx_, open));

  const auto issued = Issue(open);
  ASSERT_EQ(issued.answer.error, "success") << issued.reply.body;
  // The refused attempt used up no number, so this bill is the first one.
  EXPECT_EQ(StoredIssued(issued.answer.new_uuid).BillIdentifier, 1);
}

TEST_F(IssueRouteTest, AnIssueWaitingForAFrozenCloudHoldsNoOtherWaitersEdits) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  const std::string other = OpenBillOn(kTable3);
  Pay(open, kCash, 2000000);
  // Taken before the issue starts, so the wait below recognises the new call.
  const auto before = fakeCloud_->CallsTo("SendBillV2").size();
  // A hung link: the call is taken and never answered while the cloud runs.
  fakeCloud_->SetDelay("SendBillV2", std::chrono::minutes(10));

  std::atomic<bool> issueAnswered{false};
  // Written by the issuing thread and read here after the join, so it needs no lock. The flag is
  // atomic because it is read while the thread still runs.
  Issued issued;
  std::thread issuing([&] {
    issued = Issue(open);
    issueAnswered = true;
  });
  // Once the cloud has taken the call, the issue is known to be waiting for its answer; a fixed
  // sleep could not show that.
  ASSERT_TRUE(fakeCloud_->WaitForCalls("SendBillV2", before + 1, std::chrono::seconds(20)));

  // The issue waits for the cloud with its bill stored and closed; another bill's edit goes ahead.
  auto added = Call(http::verb::post, "/bills/" + other + "/" + kBeer.Hex(), "{}");
  EXPECT_EQ(added.status, 200u) << added.body;
  // Still unanswered after the other bill's edit returned, so the edit did not wait for the issue
  // to end.
  EXPECT_FALSE(issueAnswered);
  EXPECT_FALSE(store_->GetBillById(ctx_, open));

  // The cloud going away ends the wait: the bill stays listed for the resend.
  fakeCloud_.reset();
  issuing.join();
  EXPECT_EQ(issued.reply.status, 200u) << issued.reply.body;
  ASSERT_FALSE(issued.answer.new_uuid.empty());
  auto bill = StoredIssued(issued.answer.new_uuid);
  // Stored and numbered but not sent: the answer is still 200, and the flag below marks the bill
  // for a later sending.
  EXPECT_FALSE(bill.SendToCloud);
  EXPECT_TRUE(bill.SubsequentSubmit);
}

// An edit of the bill handed the sync lock over while its write waits behind another on its way to disk:
// the issue that takes the lock next reads the bill only once that edit is done, so an edit answered
// as done is never left out of the issued bill.
TEST_F(IssueRouteTest, AnIssueWaitsForAPendingEditOfItsOwnBill) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  Pay(open, kCash, 2000000);
  // A write that holds the store's queue: the edit queued behind it stays pending until it ends.
  std::atomic<bool> holding{false};
  // The shared future lets the blocker wait inside its write until the main thread sets the value,
  // which fixes when the queue moves again.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread blocker([&] {
    EXPECT_TRUE(store_->InOneWrite(ctx_, [&](const platform::Context&) -> platform::Result<void> {
      // Set inside the write, so the loop below leaves only when the store's queue is really held.
      holding = true;
      released.wait();
      return {};
    }));
  });
  while (!holding) std::this_thread::yield();
  Reply noted;
  std::thread edit([&] { noted = Call(http::verb::post, "/bills/notes/" + open, R"({"title":"Brez ledu"})"); });
  // Time for the edit to queue behind the blocker and hand the lock over; the checks below hold either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Issued issued;
  std::thread issuing([&] { issued = Issue(open); });
  // Gives the issue time to reach the lock while the edit is still pending; the checks do not
  // depend on it getting there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Must come before the joins: the blocker waits for it, and the edit waits behind the blocker,
  // so joining first would never end.
  release.set_value();
  blocker.join();
  edit.join();
  issuing.join();

  ASSERT_FALSE(issued.answer.new_uuid.empty()) << issued.reply.body;
  auto bill = StoredIssued(issued.answer.new_uuid);
  // Both orders are valid. If the edit was answered with 200, its note must be on the bill; if the
  // issue came first, the edit found no open bill and the note must be missing.
  if (noted.status == 200) {
    ASSERT_TRUE(bill.BillNote) << "an answered edit is part of the issued bill";
    EXPECT_EQ(bill.BillNote->Title, "Brez ledu");
  } else {
    EXPECT_FALSE(bill.BillNote) << "the edit came after the issue and found no bill: " << noted.body;
  }
}

TEST_F(IssueRouteTest, TipOfABuyersBillBecomesALineAndTheAutomaticTipTwoHiddenPayments) {
  DataStructures::TipsConfiguration tips;
  tips.Name = "Napitnina";
  tips.TipIncludedAsProduct = true;
  tips.VATGroup = DataStructures::VATGroup{};
  tips.VATGroup->Name = "DDV 22";
  // Hundredths of a percent: 2200 is 22 %, the factor 1.22 in the sums below.
  tips.VATGroup->Percentage = 2200;
  tips.AutomaticTips = true;
  // The automatic tip moves between the type the guest paid with, cash, and this one, card, which
  // is why the hidden pair below names both.
  tips.AutomaticPaymentTypeId = kCard;
  ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, tips, CurrentSet()));
  const std::string open = OpenBillOn(kTable, {kSoup});
  GiveBuyer(open);
  // 2.00 for the soup and a tip of 0.50 paid with it.
  Pay(open, kCash, 2500000, [](auto& p) { p.CustomData = {{"tip_amount", "500000"}}; });

  auto issued = Issue(open);
  ASSERT_FALSE(issued.answer.new_uuid.empty()) << issued.reply.body;
  auto bill = StoredIssued(issued.answer.new_uuid);
  // 2.00 for the soup plus 0.50 for the tip, which counts towards the total because it is sold as
  // a line.
  EXPECT_EQ(bill.TotalPrice, 2500000);
  EXPECT_TRUE(bill.TipIncludedAsProduct);
  ASSERT_EQ(bill.Products.size(), 2u);
  // The tip's VAT comes out of the tip: 0.50 / 1.22 = 0.409836 net.
  EXPECT_EQ(bill.Products[1].Name, "Napitnina");
  EXPECT_EQ(bill.Products[1].TotalPrice, 500000);
  EXPECT_EQ(bill.Products[1].TotalPriceWithoutVat, 409836);
  // The rest of the tip: 500000 - 409836 = 90164, so net and tax add up to the 0.50 exactly.
  EXPECT_EQ(bill.Products[1].VATGroup.TaxAmount, 90164);
  ASSERT_EQ(bill.PaymentTypes.size(), 3u);
  EXPECT_TRUE(bill.PaymentTypes[0].Hidden);
  EXPECT_EQ(bill.PaymentTypes[0].PaymentTypeID, kCash);
  EXPECT_EQ(bill.PaymentTypes[0].TotalPrice, 409836);
  EXPECT_TRUE(bill.PaymentTypes[1].Hidden);
  EXPECT_EQ(bill.PaymentTypes[1].PaymentTypeID, kCard);
  // The negative twin of the hidden cash entry: 409836 - 409836 is 0, so the pair moves the net
  // tip from one type to the other without changing the sum paid.
  EXPECT_EQ(bill.PaymentTypes[1].TotalPrice, -409836);
  EXPECT_FALSE(bill.PaymentTypes[2].Hidden);
  EXPECT_EQ(bill.PaymentTypes[2].TipAmount, 409836);
  // The payment gives up the gross tip and gets the net one back: 2500000 + 409836 - 500000 =
  // 2409836.
  EXPECT_EQ(bill.PaymentTypes[2].TotalPrice, 2500000 + 409836 - 500000);
}

TEST_F(IssueRouteTest, TipLineWithoutATipVatGroupIsRefusedBeforeNumbering) {
  DataStructures::TipsConfiguration tips;
  // VATGroup is left unset. A tip line needs its rate to split the tip into net and tax, so the
  // issue has to stop.
  tips.TipIncludedAsProduct = true;
  ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, tips, CurrentSet()));
  const std::string open = OpenBillOn(kTable, {kSoup});
  GiveBuyer(open);
  Pay(open, kCash, 2500000, [](auto& p) { p.CustomData = {{"tip_amount", "500000"}}; });
  auto issued = Issue(open);
  EXPECT_EQ(issued.answer.error, "tip settings have no VAT group");
  EXPECT_TRUE(issued.answer.new_uuid.empty());
  // The settings are at fault here, not the payment, so the payment is kept, unlike with a sum
  // that does not match.
  EXPECT_EQ(PaymentsOf(open), 1u);
}

TEST_F(IssueRouteTest, AReceiptThatFailsToPrintLeavesTheBillIssuedAndAnswersItsUuid) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  Pay(open, kCash, 2000000);
  recordingPrinter_->FailWith(platform::Error::New("printer offline"));
  auto issued = Issue(open);
  // The status reports the failed print, yet the bill is numbered, stored and sent. The uuid in
  // the answer lets the client reprint instead of issuing again.
  EXPECT_EQ(issued.reply.status, 500u);
  EXPECT_EQ(issued.answer.error, kPrintFailure);
  ASSERT_FALSE(issued.answer.new_uuid.empty());
  auto bill = StoredIssued(issued.answer.new_uuid);
  EXPECT_TRUE(bill.SendToCloud);
  EXPECT_FALSE(store_->GetBillById(ctx_, open));

  // Reprinting once the printer is back counts the copy; a bill that is not stored prints nothing.
  recordingPrinter_->FailWith(platform::Error());
  auto again = Call(http::verb::get, "/printout/print/" + issued.answer.new_uuid);
  EXPECT_EQ(again.status, 200u) << again.body;
  EXPECT_EQ(StoredIssued(issued.answer.new_uuid).CopyNumber, 1);
  EXPECT_EQ(recordingPrinter_->Types().back(), DataStructures::InvoiceConst);
  const auto printed = recordingPrinter_->All().size();
  // An unknown uuid answers 200 as well, so the number of recorded jobs is what tells that nothing
  // was printed.
  EXPECT_EQ(Call(http::verb::get, "/printout/print/nobody").status, 200u);
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/print_slip/nothing").status, 200u);
  EXPECT_EQ(recordingPrinter_->All().size(), printed);
}

TEST_F(IssueRouteTest, CallerBarredFromIssuingIsRefusedBeforeTheLogicRuns) {
  StoreEmployee(Staff(kCene, "Cene", "#ff0000", {DataStructures::PermissionNoIssuing}));
  const std::string open = OpenBillOn(kTable, {kSoup});
  Pay(open, kCash, 2000000);
  // kAna, named in the path, may issue; kCene, who makes the call, may not. The route answers 403,
  // whereas the logic's own check of the employee answers 500 in the refusal table.
  auto issued = Issue(open, kAna, kCene);
  EXPECT_EQ(issued.reply.status, 403u);
  EXPECT_EQ(PaymentsOf(open), 1u);
  EXPECT_TRUE(store_->GetBillById(ctx_, open));
}

TEST_F(IssueRouteTest, EmployeeIdThatIsNoObjectIdIsRefused) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  // One digit short of the 24 hex digits of an ObjectID, so it fails while the path is parsed.
  auto reply = Call(http::verb::post, "/finish_orders/" + open + "/0000000000000000000000e");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_NE(reply.body.find("the provided hex string is not a valid ObjectID"), std::string::npos) << reply.body;
}

TEST_F(IssueRouteTest, CardTerminalPaymentIssuesWithoutPrinting) {
  UseCardTerminal();

  const std::string unpaid = OpenBillOn(kTable, {kSoup});
  Pay(unpaid, kCard, 2000000);
  auto refused = Issue(unpaid);
  // A terminal payment must be marked as processed before the bill can be issued. The amount
  // matches here, so the mark alone is missing, and the payment stays so that it can still be
  // processed.
  EXPECT_EQ(refused.answer.error, "payment failed as unprocessed");
  EXPECT_EQ(PaymentsOf(unpaid), 1u);

  const std::string paid = OpenBillOn(kTable2, {kSoup});
  Pay(paid, kCard, 2000000, [](auto& p) { p.AlreadyProcessed = true; });
  auto issued = Issue(paid);
  EXPECT_EQ(issued.reply.status, 200u) << issued.reply.body;
  EXPECT_EQ(issued.answer.error, "success");
  EXPECT_FALSE(issued.answer.new_uuid.empty());
  // Neither a receipt nor a drawer pulse: with the terminal in use nothing goes to the printer,
  // and card is not a type that opens the drawer.
  EXPECT_TRUE(recordingPrinter_->Types().empty());
}

TEST_F(IssueRouteTest, RefusalKeepsAPaymentAlreadyChargedOnTheTerminal) {
  UseCardTerminal();

  const std::string open = OpenBillOn(kTable, {kSoup});
  Pay(open, kCard, 1000000, [](auto& p) { p.AlreadyProcessed = true; });
  // 1.00 by card and 0.50 in cash fall short of the soup's 2.00, so the sums differ. The refusal
  // then drops the cash payment but keeps the card one, whose money has already been taken.
  Pay(open, kCash, 500000);
  auto issued = Issue(open);
  EXPECT_EQ(issued.answer.error, "Plačana in izračunana vrednost se ne ujemata.");
  auto left = store_->GetProcessPaymentsByUuid(ctx_, open);
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ((*left)[0].PaymentTypeId, kCard);
}

TEST_F(IssueRouteTest, FuelLineCantBeIssuedWithoutAForecourt) {
  const std::string open = OpenBillOn(kTable, {kSoup});
  auto bill = Stored(open);
  // The values are raw JSON, so the inner quotes are part of them: each is a JSON string, not a
  // number.
  bill.Products[0].CustomData["doms_transaction_id"] = platform::RawJSON("\"77\"");
  bill.Products[0].CustomData["doms_fuel_pump_id"] = platform::RawJSON("\"3\"");
  ASSERT_TRUE(store_->UpdateBill(ctx_, bill));
  Pay(open, kCash, 2000000);
  auto issued = Issue(open);
  EXPECT_EQ(issued.reply.status, 500u);
  EXPECT_EQ(issued.answer.error, "cannot finish order: fuel pump not ready for this cash register");
  EXPECT_TRUE(issued.answer.new_uuid.empty());
  // Refused before the payments are touched, so the bill can be issued as it is once the pump is
  // ready.
  EXPECT_EQ(PaymentsOf(open), 1u);
}

TEST_F(IssueRouteTest, FursConfirmationAnswersTheCertificatesExpiry) {
  auto reply = Call(http::verb::get, "/furs/confirmation");
  EXPECT_EQ(reply.status, 200u) << reply.body;
  // SetUp stores the certificate with just an id and a key, so the route still answers 200 but
  // reports it as not valid.
  EXPECT_NE(reply.body.find("\"valid\":false"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find("\"valid_until\":"), std::string::npos) << reply.body;
}

}  // namespace
}  // namespace HTTP_API::routes_finish_orders_test
