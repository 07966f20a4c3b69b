// Payment and invoice-note changes of issued bills through the routes: a bill issued through the issue
// route on a real store, sent to the fake cloud over the real link, printed to a recording dispatcher; then
// changed in place, or re-issued under the strict regime, as the front end would.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using DataStructures::IssuedBill;
using DataStructures::PaymentType;
using DataStructures::PaymentTypeOnBill;

// Decoded from the answer of the issue route. The fixture goes on with new_uuid, the key under
// which the issued bill is then read from the store.
struct IssuedBillChangesIssueAnswer {
  std::string error;
  std::string new_uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssuedBillChangesIssueAnswer::error>("error"),
                  Field<&IssuedBillChangesIssueAnswer::new_uuid>("new_uuid"));
  }
};

// The text of a refusal. It is decoded just for the cases that name an expected text; the others
// are checked by status alone.
struct IssuedBillChangesError {
  std::string error;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssuedBillChangesError::error>("error"));
  }
};

// Issues a real bill through the routes, sends a change through the route under test and compares
// what came of it: the stored bill, the number of bills, the pushes to the cloud, the prints and
// the journal. Cloud pushes run in the background, so a test calls StoredIssued, which waits for
// them, before it counts pushes or prints.
class IssuedBillChangesRouteTest : public TablesRoutesTest {
 protected:
  // gtest constructs the fixture before it calls SetUp, so the recorder is already in place when
  // the base SetUp runs.
  IssuedBillChangesRouteTest() { printer_ = recordingPrinter_; }

  void SetUp() override {
    TablesRoutesTest::SetUp();
    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    // The same value Regime writes for a register that is not Croatian, so a test that never calls
    // Regime changes its bills in place.
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    // This text, not the object id above, appears on bills and in the journal. With the business
    // unit code it forms the searchable number, such as PP1-BL1-1 for the first bill.
    cashRegister.CashRegisterId = "BL1";
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.Id = kBusinessUnit;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    // A failed ASSERT leaves SetUp at once, and gtest then skips the test body, so no test runs on
    // a half-filled store.
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    DataStructures::FURSCertificate certificate;
    certificate.Id = kCertificate;
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(store_->CreateCertificate(ctx_, set, certificate));
    // The last argument of Type decides whether a bill paid this way is signed: cash and card are,
    // the voucher is not. The strict test needs one of each kind.
    ASSERT_TRUE(store_->CreatePaymentTypes(
        ctx_, {Type(kCash, "Gotovina", true), Type(kCard, "Kartica", true), Type(kVoucher, "Bon", false)}, set));
    // Working with issued bills is the route's permission; Cene neither issued the bill nor sees all bills.
    StoreEmployee(Staff(kAna, "Ana", "#ff0000", {kIssuedBills}));
    StoreEmployee(Staff(kCene, "Cene", "#ff0000", {kIssuedBills}));
    // Must be set before the first bill is issued, since issuing sends the bill to the fake cloud
    // and its confirmation is taken from this answer.
    ReplyToBills(R"({"eor":"EOR-1"})");
  }

  static PaymentType Type(const platform::ObjectId& id, std::string name, bool certified) {
    PaymentType type;
    type.Id = id;
    type.Active = true;
    type.Name = std::move(name);
    type.TaxCertification = certified;
    return type;
  }

  // A payment as it stands on a bill, with its own copy of the type's name and signing flag.
  // Amounts are in millionths, so 5.00 is 5000000.
  static PaymentTypeOnBill Line(const platform::ObjectId& id, std::string name, std::int64_t amount, bool certified) {
    PaymentTypeOnBill line;
    line.PaymentTypeID = id;
    line.Name = std::move(name);
    line.TotalPrice = amount;
    line.TaxCertification = certified;
    return line;
  }

  // Error 0 with fiscalization data is the answer that leaves a signed bill confirmed, which the
  // strict test asserts of both the parent and the signed new bill.
  void ReplyToBills(std::string fiscalData) {
    pb::ConfirmationIssuedBillV2 reply;
    reply.set_error(0);
    reply.set_message("ok");
    reply.set_fiscalizationdata(std::move(fiscalData));
    fakeCloud_->SetReply("SendBillV2", reply);
  }

  // Issues soup and beer (5.00) paid in cash, by Ana; the issued bill as stored.
  IssuedBill IssueCashBill() { return IssueBillPaidWith(kCash); }
  // Opens a bill on the table, writes its payment straight into the store and then calls the issue
  // route. The payment has to be there first, because the route is given just the open bill and
  // the employee.
  IssuedBill IssueBillPaidWith(const platform::ObjectId& paymentType) {
    const std::string open = OpenBillOn(kTable, {kSoup, kBeer});
    DataStructures::ProcessPayments payment;
    payment.BillUuid = open;
    payment.PaymentTypeId = paymentType;
    payment.CashRegisterId = kRegister;
    // The full price of soup and beer, 5.00 in millionths; it has to follow if the products or
    // their prices change.
    payment.Amount = 5000000;
    // Built from the open bill's uuid, so tests that issue several bills get a different payment
    // uuid for each.
    payment.PaymentUuid = "pay-" + open;
    payment.Timestamp = platform::Time::Now();
    EXPECT_TRUE(store_->CreateProcessPayment(ctx_, payment));
    // The employee in the path becomes the issuer of the bill. That is why a change by Cene is
    // refused as one to another employee's bill.
    auto reply = Call(http::verb::post, "/finish_orders/" + open + "/" + kAna.Hex());
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return StoredIssued(Decode<IssuedBillChangesIssueAnswer>(reply.body).new_uuid);
  }

  // Waits up to 20 seconds for background work before it reads, as the cloud's confirmation can be
  // written after the route has answered. A missing bill fails the test but returns an empty one,
  // so the caller can go on without a null check.
  IssuedBill StoredIssued(const std::string& uuid) {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    auto bill = store_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    return bill ? *bill : IssuedBill{};
  }

  // The front end's change: the bill as it holds it, with the new payment lines.
  Reply ChangePayments(IssuedBill bill, platform::List<PaymentTypeOnBill> payments,
                       const platform::ObjectId& caller = {}) {
    // The parameter is a copy, so the caller still holds the bill with its old payments to compare
    // against.
    bill.PaymentTypes = std::move(payments);
    auto body = platform::json::Encode(bill);
    EXPECT_TRUE(body);
    return Call(http::verb::patch, "/finish_orders/issued_bills/update_payments", body ? *body : "", caller);
  }

  // Takes the body as raw text, not as a struct, so that a test can also send JSON that does not
  // decode.
  Reply ChangeNote(const std::string& uuid, const std::string& body, const platform::ObjectId& caller = {}) {
    return Call(http::verb::patch, "/finish_orders/issued_bills/invoice_note/" + uuid, body, caller);
  }

  // The regime of changes: a Croatian register or the integration switch makes it strict.
  void Regime(bool croatian, bool integrationSwitch) {
    // Reads the stored register and changes its country alone, keeping the fields SetUp gave it.
    // Both settings are written on each call, so Regime(false, false) undoes whatever an earlier
    // case chose. A failed ASSERT here leaves this helper, not the test.
    auto cashRegister = store_->GetCashRegister(ctx_, CurrentSet());
    ASSERT_TRUE(cashRegister);
    cashRegister->Country = croatian ? 2 : 1;
    StoreCashRegister(*cashRegister);
    ASSERT_TRUE(store_->CreateIntegrationsConfig(ctx_, DataStructures::IntegrationsConfig{integrationSwitch},
                                                 CurrentSet()));
  }

  std::int64_t IssuedCount() {
    auto count = store_->GetIssuedBillsCount(ctx_);
    EXPECT_TRUE(count);
    // No real count is -1, so a failed read cannot pass for an expected number.
    return count ? *count : -1;
  }

  // Kept under its own type so that tests can read Types(); printer_ points to the same object.
  std::shared_ptr<test_support::RecordingPrinter> recordingPrinter_ =
      std::make_shared<test_support::RecordingPrinter>();
  // The permission the routes check. An employee without it gets 403 before any bill is looked at.
  static constexpr std::int64_t kIssuedBills = 100;
  static inline const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000f7");
  static inline const platform::ObjectId kBusinessUnit = test_support::Id("0000000000000000000000f8");
  static inline const platform::ObjectId kCertificate = test_support::Id("0000000000000000000000c9");
  static inline const platform::ObjectId kCash = test_support::Id("0000000000000000000001a1");
  static inline const platform::ObjectId kCard = test_support::Id("0000000000000000000001a2");
  static inline const platform::ObjectId kVoucher = test_support::Id("0000000000000000000001a6");
};

TEST_F(IssuedBillChangesRouteTest, InPlaceChangeKeepsTheBillAndPushesJournalsAndReprintsIt) {
  const IssuedBill parent = IssueCashBill();
  ASSERT_EQ(parent.BillIdentifier, 1);
  // Issuing has already printed and pushed the bill, so both the print count and the mark are
  // taken after it and just the difference is judged.
  const auto printsBefore = recordingPrinter_->Types().size();
  const auto mark = Mark();

  // Staff barred from issuing may still correct a payment where the bill itself is rewritten.
  StoreEmployee(Staff(kAna, "Ana", "#ff0000", {kIssuedBills, DataStructures::PermissionNoIssuing}));
  auto reply = ChangePayments(parent, {Line(kCard, "Kartica", 5000000, true)});
  EXPECT_EQ(reply.status, 200u) << reply.body;
  // The payment route answers without a body, so the outcome has to be read from the store.
  EXPECT_TRUE(reply.body.empty());

  auto bill = StoredIssued(parent.UUId);
  EXPECT_EQ(bill.BillIdentifier, 1);
  ASSERT_EQ(bill.PaymentTypes.size(), 1u);
  EXPECT_EQ(bill.PaymentTypes[0].PaymentTypeID, kCard);
  EXPECT_EQ(bill.PaymentTypes[0].TotalPrice, 5000000);
  EXPECT_GT(bill.LastEditTimestamp.Unix(), 0);
  // Both cash and card are signed types, yet an in-place change does not sign the bill again: its
  // signature data stays that of the issue.
  EXPECT_EQ(bill.Fiscalization, parent.Fiscalization);
  EXPECT_EQ(IssuedCount(), 1);

  auto pushes = PushesSince(mark);
  ASSERT_EQ(pushes.size(), 1u);
  // A changed payment sends the whole bill again under the command used for issuing, hence the new
  // type's name in the data.
  EXPECT_EQ(pushes[0].command, "IssueBill");
  EXPECT_NE(pushes[0].data.find("Kartica"), std::string::npos);
  auto prints = recordingPrinter_->Types();
  ASSERT_EQ(prints.size(), printsBefore + 1);
  EXPECT_EQ(prints.back(), DataStructures::InvoiceConst);

  auto events = Events(rec::Journal::IssuedBillPaymentUpdated);
  ASSERT_EQ(events.size(), 1u);
  // The event is filed under the original uuid, while its data names the issued bill.
  EXPECT_EQ(events[0].OpenTabUUID, parent.OriginalUUId);
  // get_if gives null when the event holds another kind of data, so the pointer is checked before
  // use.
  auto* data = std::get_if<rec::JournalIssuedBillPaymentUpdatedData>(&events[0].Data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->IssuedBillUUID, parent.UUId);
  EXPECT_EQ(data->BusinessUnitId, kBusinessUnit);
  EXPECT_EQ(data->CashRegisterId, "BL1");
  ASSERT_EQ(data->OldValue.size(), 1u);
  EXPECT_EQ(data->OldValue[0].PaymentTypeId, kCash);
  ASSERT_EQ(data->NewValue.size(), 1u);
  EXPECT_EQ(data->NewValue[0].PaymentTypeId, kCard);
}

// Under either strict regime the parent stays and a bill of its own carries the new payments.
TEST_F(IssuedBillChangesRouteTest, StrictChangeIssuesANewBillAndLeavesTheParent) {
  struct Case {
    std::string name;
    bool croatian;
    bool integrationSwitch;
    PaymentTypeOnBill payment;
    std::int64_t number;  // signed payments share the parent's numbering, others have their own
  };
  // In the first round the parent is number 1 and the signed new bill 2. In the second the parent
  // is 3, but the voucher bill is 1, the first in the unsigned numbering.
  const std::vector<Case> cases = {
      {"integration switch, signed payment", false, true, Line(kCard, "Kartica", 5000000, true), 2},
      {"croatian register, unsigned payment", true, false, Line(kVoucher, "Bon", 5000000, false), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IssuedBill parent = IssueCashBill();
    ASSERT_TRUE(parent.FiscalizationConfirmed);
    // Raises the parent's copy number to 1, so that the 0 expected on the new bill proves the
    // count is not carried over.
    ASSERT_TRUE(store_->UpdateCopyNumber(ctx_, parent.UUId));
    // Read again after the copy number changed; parent still holds the earlier state and would not
    // equal the stored bill.
    const IssuedBill before = StoredIssued(parent.UUId);
    ASSERT_EQ(before.CopyNumber, 1);
    Regime(c.croatian, c.integrationSwitch);
    const std::int64_t count = IssuedCount();
    // The journal keeps the events of earlier rounds, so the check below is for one more than
    // this, not for a fixed number.
    const auto paidEvents = Events(rec::Journal::OrderPaid).size();

    auto reply = ChangePayments(parent, {c.payment});
    EXPECT_EQ(reply.status, 200u) << reply.body;
    EXPECT_EQ(StoredIssued(parent.UUId), before);
    ASSERT_EQ(IssuedCount(), count + 1);

    // The route's answer does not name the new bill, so it is looked up among the bills from an
    // hour before to an hour after now.
    auto bills = store_->GetIssuedBillsInRange(ctx_, platform::Time::Now().Add(-std::chrono::hours(1)),
                                               platform::Time::Now().Add(std::chrono::hours(1)));
    ASSERT_TRUE(bills);
    const IssuedBill* fresh = nullptr;
    for (const auto& bill : *bills) {
      // The new bill shares the parent's original uuid but has a uuid of its own. Each round opens
      // a fresh bill, so bills of the round before do not match. The pointer refers into bills,
      // which must outlive it.
      if (bill.OriginalUUId == parent.OriginalUUId && bill.UUId != parent.UUId) fresh = &bill;
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->BillIdentifier, c.number);
    EXPECT_EQ(fresh->BillCashRegisterId, "BL1");
    EXPECT_FALSE(fresh->Id.IsZero());
    EXPECT_NE(fresh->Id, parent.Id);
    EXPECT_EQ(fresh->CopyNumber, 0);
    EXPECT_EQ(fresh->Products, parent.Products);
    EXPECT_EQ(fresh->TotalPrice, parent.TotalPrice);
    ASSERT_EQ(fresh->PaymentTypes.size(), 1u);
    EXPECT_EQ(fresh->PaymentTypes[0].PaymentTypeID, c.payment.PaymentTypeID);
    EXPECT_TRUE(fresh->SendToCloud);
    if (c.payment.TaxCertification) {
      // Signed afresh for its own number, and confirmed by the cloud's answer to it.
      ASSERT_TRUE(fresh->Fiscalization);
      ASSERT_TRUE(parent.Fiscalization);
      auto mine = fresh->Fiscalization->Data;
      auto parents = parent.Fiscalization->Data;
      EXPECT_FALSE(mine["zoi"].empty());
      // The signature covers the bill's own number, so a value equal to the parent's would mean it
      // had been copied.
      EXPECT_NE(mine["zoi"], parents["zoi"]);
      EXPECT_TRUE(fresh->FiscalizationConfirmed);
    } else {
      // An unsigned payment must leave nothing of the parent's signing behind: no signature data,
      // no confirmation and no certificate.
      EXPECT_FALSE(fresh->Fiscalization);
      EXPECT_FALSE(fresh->FiscalizationConfirmed);
      EXPECT_TRUE(fresh->CertificateId.IsZero());
    }

    EXPECT_EQ(Events(rec::Journal::OrderPaid).size(), paidEvents + 1);
    auto changed = Events(rec::Journal::IssuedBillPaymentUpdated);
    ASSERT_FALSE(changed.empty());
    // back() is this round's event, as the journal also holds the one from the round before. Under
    // a strict regime it names the new bill, whereas an in-place change names the bill that was
    // changed.
    auto* data = std::get_if<rec::JournalIssuedBillPaymentUpdatedData>(&changed.back().Data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->IssuedBillUUID, fresh->UUId);
    ASSERT_EQ(data->OldValue.size(), 1u);
    EXPECT_EQ(data->OldValue[0].PaymentTypeId, kCash);
  }
}

// Every refusal answers 500 with its text and leaves the store as it was, no number drawn.
TEST_F(IssuedBillChangesRouteTest, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    // Runs after the parent is issued, because some cases take away the very permissions Ana needs
    // to issue it.
    std::function<void()> arrange;
    platform::List<PaymentTypeOnBill> payments;
    platform::ObjectId caller;
    unsigned status;
    std::string error;
  };
  const auto card = platform::List<PaymentTypeOnBill>{Line(kCard, "Kartica", 5000000, true)};
  const std::vector<Case> cases = {
      {"another employee's bill", [] {}, card, kCene, 500u, "You don't have permission to update this bill"},
      {"a payment type the group does not enable",
       [&] {
         auto ana = Staff(kAna, "Ana", "#ff0000", {kIssuedBills, DataStructures::PermissionOnlyEnabledPaymentTypes});
         // The permission above makes this list binding. With just cash enabled, the change to
         // card is refused.
         ana.EmployeePermissionGroup.EnabledPaymentTypes = {kCash};
         StoreEmployee(ana);
       },
       card, kAna, 500u, "disabled-payment-types-on-bill"},
      {"barred from issuing under the strict regime",
       [&] {
         // Strictness is what makes this a refusal: the in-place test gives Ana the same bar on
         // issuing and her change goes through.
         Regime(false, true);
         StoreEmployee(Staff(kAna, "Ana", "#ff0000", {kIssuedBills, DataStructures::PermissionNoIssuing}));
       },
       card, kAna, 500u, "user does not have permissions to issue this bill"},
      {"no payment to number the new bill by", [&] { Regime(true, false); }, {}, kAna, 500u,
       "issued bill has no payment types to number its copy by"},
      {"without the issued-bills permission", [&] { StoreEmployee(Staff(kAna, "Ana", "#ff0000", {})); }, card, kAna,
       403u, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the case before arranged, such as a bar on issuing, which would otherwise stop
    // the next parent from being issued.
    StoreEmployee(Staff(kAna, "Ana", "#ff0000", {kIssuedBills}));
    Regime(false, false);
    const IssuedBill parent = IssueCashBill();
    c.arrange();
    const std::int64_t count = IssuedCount();
    const auto prints = recordingPrinter_->Types().size();

    auto reply = ChangePayments(parent, c.payments, c.caller);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (!c.error.empty()) {
      EXPECT_EQ(Decode<IssuedBillChangesError>(reply.body).error, c.error);
    }
    EXPECT_EQ(StoredIssued(parent.UUId), parent);
    EXPECT_EQ(IssuedCount(), count);
    EXPECT_EQ(recordingPrinter_->Types().size(), prints);
    // No case in this test succeeds, so the whole journal must be free of this event, not just the
    // part since the last case.
    EXPECT_TRUE(Events(rec::Journal::IssuedBillPaymentUpdated).empty());
  }
  // No refused change used up a number: the next bill follows the last one issued.
  StoreEmployee(Staff(kAna, "Ana", "#ff0000", {kIssuedBills}));
  Regime(false, false);
  // The five cases issued parents 1 to 5, so the next is 6. Had one refusal drawn a number, this
  // bill would be 7 or higher.
  EXPECT_EQ(IssueCashBill().BillIdentifier, 6);
}

// A payment's card-scheme settings go with the bill to the store and the cloud, but no answer holds their
// password; the front end that sends the payments back as it was answered them does not erase it.
TEST_F(IssuedBillChangesRouteTest, TheSchemePasswordIsStoredAndSentButNeverAnswered) {
  const platform::ObjectId kScheme = test_support::Id("0000000000000000000001a7");
  PaymentType scheme = Type(kScheme, "MojeKarte", true);
  scheme.MyCardsConfig = DataStructures::MyCardsConfig{"https://scheme.example", "venue", "s3cret-pass", 7, 9};
  // Has to be stored before the bill is issued: the payment carries just the type's id, yet the
  // issued line holds the type's card-scheme settings.
  ASSERT_TRUE(store_->CreatePaymentTypes(
      ctx_, {Type(kCash, "Gotovina", true), Type(kCard, "Kartica", true), Type(kVoucher, "Bon", false), scheme},
      CurrentSet()));
  const IssuedBill issued = IssueBillPaidWith(kScheme);
  ASSERT_EQ(issued.PaymentTypes.size(), 1u);
  ASSERT_TRUE(issued.PaymentTypes[0].MyCardsConfig);
  EXPECT_EQ(issued.PaymentTypes[0].MyCardsConfig->Password, "s3cret-pass");
  auto sent = fakeCloud_->CallsTo("SendBillV2");
  ASSERT_FALSE(sent.empty());
  // Despite its name, this field does carry the settings to the cloud, password included.
  EXPECT_EQ(sent.back().Request<pb::IssuedBill>().payment_types(0).unused_my_cards_config().password(), "s3cret-pass");

  // Read after the bill was issued, so that the filter's range of the last 24 hours takes it in.
  const auto now = platform::Time::Now();
  const std::string filter = R"({"timestamp":{"start":")" + now.Add(-std::chrono::hours(24)).UTC().Format() +
                             R"(","end":")" + now.UTC().Format() + R"("}})";
  const struct {
    http::verb method;
    std::string path;
    std::string body;
  } answers[] = {
      {http::verb::get, "/finish_orders/find_bill/" + issued.UUId, ""},
      {http::verb::get, "/finish_orders/find_bill/update_payment_types/" + issued.UUId, ""},
      {http::verb::get, "/finish_orders/find_bills/PP1-BL1-" + std::to_string(issued.BillIdentifier), ""},
      {http::verb::post, "/finish_orders/find_bills/filter", filter},
  };
  for (const auto& a : answers) {
    auto reply = Call(a.method, a.path, a.body);
    ASSERT_EQ(reply.status, 200u) << a.path << " " << reply.body;
    EXPECT_EQ(reply.body.find("s3cret-pass"), std::string::npos) << a.path << " " << reply.body;
    // The settings are answered with the password emptied, not left out. Finding them also proves
    // that the bill is in the answer, since an empty result would pass the check above as well.
    EXPECT_NE(reply.body.find(R"("my_cards_config":{"url":"https://scheme.example","username":"venue","password":"")"),
              std::string::npos)
        << a.path << " " << reply.body;
  }

  auto answered = Call(http::verb::get, "/finish_orders/find_bill/update_payment_types/" + issued.UUId);
  ASSERT_EQ(answered.status, 200u) << answered.body;
  // Held as the front end would hold it, with an empty password. Sending these payments back must
  // keep the stored password instead of overwriting it with the empty one.
  const IssuedBill held = Decode<IssuedBill>(answered.body);
  const auto mark = Mark();
  auto changed = ChangePayments(held, held.PaymentTypes);
  EXPECT_EQ(changed.status, 200u) << changed.body;
  const IssuedBill stored = StoredIssued(issued.UUId);
  ASSERT_EQ(stored.PaymentTypes.size(), 1u);
  ASSERT_TRUE(stored.PaymentTypes[0].MyCardsConfig);
  EXPECT_EQ(stored.PaymentTypes[0].MyCardsConfig->Password, "s3cret-pass");
  auto pushes = PushesSince(mark);
  ASSERT_EQ(pushes.size(), 1u);
  // The push is made from the bill with its password restored, not from the body that was sent in.
  EXPECT_NE(pushes[0].data.find("s3cret-pass"), std::string::npos);
}

TEST_F(IssuedBillChangesRouteTest, InvoiceNoteAnswersTheBillJournalsAndReachesTheCloud) {
  const IssuedBill parent = IssueCashBill();
  const auto mark = Mark();

  auto reply = ChangeNote(parent.UUId, R"({"invoice_note":"PO 17"})");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // Unlike a payment change, this route answers with the changed bill, so the answer can be
  // compared with the store.
  auto answered = Decode<IssuedBill>(reply.body);
  EXPECT_EQ(answered.UUId, parent.UUId);
  EXPECT_EQ(answered.InvoiceNote, "PO 17");
  EXPECT_GT(answered.LastEditTimestamp.Unix(), 0);
  auto stored = StoredIssued(parent.UUId);
  EXPECT_EQ(stored.InvoiceNote, "PO 17");
  // One edit time is shared by the answer, the store and the push below; a second clock reading
  // anywhere could make them differ.
  EXPECT_EQ(stored.LastEditTimestamp.Unix(), answered.LastEditTimestamp.Unix());

  auto pushes = PushesSince(mark);
  ASSERT_EQ(pushes.size(), 1u);
  // A note has a command of its own that carries the uuid, the note and the edit time, not the
  // whole bill.
  EXPECT_EQ(pushes[0].command, "UpdateIssuedBillInvoiceNote");
  pb::UpdateIssuedBillInvoiceNoteData pushed;
  ASSERT_TRUE(pushed.ParseFromString(pushes[0].data));
  EXPECT_EQ(pushed.issued_bill_uuid(), parent.UUId);
  EXPECT_EQ(pushed.invoice_note(), "PO 17");
  EXPECT_EQ(pushed.last_edit_timestamp(), answered.LastEditTimestamp.Unix());

  auto events = Events(rec::Journal::OrderInvoiceNotesUpdated);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].OpenTabUUID, parent.OriginalUUId);
  auto* data = std::get_if<rec::JournalOrderInvoiceNotesUpdatedData>(&events[0].Data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->OldValue, "");
  EXPECT_EQ(data->NewValue, "PO 17");

  // With the link down the note is still stored and answered; nothing reaches the cloud.
  mutexLock_->SetConnectedStatus(false);
  const auto offline = Mark();
  auto second = ChangeNote(parent.UUId, R"({"invoice_note":"PO 18"})");
  EXPECT_EQ(second.status, 200u) << second.body;
  // StoredIssued also waits for background work, so the empty push list below is not just a push
  // that has yet to run.
  EXPECT_EQ(StoredIssued(parent.UUId).InvoiceNote, "PO 18");
  EXPECT_TRUE(PushesSince(offline).empty());
}

TEST_F(IssuedBillChangesRouteTest, InvoiceNoteRefusals) {
  const IssuedBill parent = IssueCashBill();
  struct Case {
    std::string name;
    std::string uuid;
    std::string body;
    platform::ObjectId caller;
    unsigned status;
    std::string error;
  };
  // Refusals by the logic answer 422 here, where the payment route gives 500. The body cut off
  // after its colon fails at decoding with 400, and Bor, who lacks the permission, gets 403.
  const std::vector<Case> cases = {
      {"another employee's bill", parent.UUId, R"({"invoice_note":"x"})", kCene, 422u,
       "You don't have permission to update this bill"},
      {"a bill that is not stored", "no-such-bill", R"({"invoice_note":"x"})", kAna, 422u, "not found"},
      {"a body that does not decode", parent.UUId, R"({"invoice_note":)", kAna, 400u, ""},
      {"without the issued-bills permission", parent.UUId, R"({"invoice_note":"x"})", kBor, 403u, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = ChangeNote(c.uuid, c.body, c.caller);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (!c.error.empty()) {
      EXPECT_EQ(Decode<IssuedBillChangesError>(reply.body).error, c.error);
    }
  }
  // One parent serves all the cases, so this single comparison at the end shows that none of them
  // changed it.
  EXPECT_EQ(StoredIssued(parent.UUId), parent);
  EXPECT_TRUE(Events(rec::Journal::OrderInvoiceNotesUpdated).empty());
}

}  // namespace
}  // namespace HTTP_API
