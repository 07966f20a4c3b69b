// Card-terminal payments on bills on a real store: charges, refusals and what they remove, reversals with
// their refund fallback, the amounts sent (tip, packaging, the cloud terminal's tip), the rebuild of an
// issued bill's payments, and the records kept when money moved but the store could not follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/stop.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_terminal/fake_terminal.h"

namespace Logic::terminal_payments_test {
namespace {

using namespace std::chrono_literals;
namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::PaymentInProgress;
using DataStructures::PosPaymentData;
using DataStructures::ProcessPayments;

// Given to both the terminal settings and the fake terminal in TerminalPaymentsTest; the two have
// to share one value.
constexpr const char* kCredential = "cG4tDhGtN2CplIS=";
const platform::ObjectId kAna = Id("0000000000000000000000a1");    // no restrictions
const platform::ObjectId kBor = Id("0000000000000000000000a2");    // may not issue bills (122)
const platform::ObjectId kCash = Id("0000000000000000000000f1");   // no terminal
const platform::ObjectId kCard = Id("0000000000000000000000f2");   // on the terminal
const platform::ObjectId kCard2 = Id("0000000000000000000000f3");  // on the terminal
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
// Expected from GetPaymentStatus after each operation has answered, refused or not; a different
// value there would mean the status was left as if a payment were still running.
const PaymentInProgress kIdle{-1, "000000000000000000000000"};

// A bill's record of `type`; with `transactionId`, charged on the terminal under `paymentUuid`.
ProcessPayments Record(const std::string& bill, const platform::ObjectId& type, std::int64_t amount,
                       const std::string& transactionId = "", std::int64_t slipTip = 0) {
  // The amounts in these tests are millionths of a currency unit: 20'000'000 goes to the network
  // terminal as 20.0.
  ProcessPayments p;
  p.BillUuid = bill;
  p.PaymentTypeId = type;
  p.CashRegisterId = kRegister;
  p.Amount = amount;
  // Eleven characters, so a test can tell it from a generated uuid, which has 36. Seeing it again
  // after a call shows that no transaction was written on the record.
  p.PaymentUuid = "charge-uuid";
  p.Timestamp = At("2024-06-15T11:00:00Z");
  // Without a transaction id the record carries no terminal data, and a reversal then answers
  // success without sending a request.
  if (!transactionId.empty()) {
    PosPaymentData data;
    data.PosProviderInfo.TransactionId = transactionId;
    data.Slip.PosSlipAmounts.TipAmount = slipTip;
    p.IntegrationData = DataStructures::PaymentIntegrationData{"pos", data};
    // This flag spares the record when a failed charge clears the bill's unprocessed payments.
    p.AlreadyProcessed = true;
  }
  return p;
}

// The register, its staff and payment types, an open bill "tab-1", and the terminal's provider chosen for
// `provider` (on the network at `address`, or driven by the cloud `link`).
class TerminalPaymentsBase : public RootTest {
 protected:
  // Can be called again inside a test to change the two flags: the payment code reads the register
  // from the store on each call, so the provider need not be chosen again for them.
  void Install(const std::string& provider, const std::string& address, bool allowNegative = false,
               bool terminalOn = true) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.AllowNegativeBillAmount = allowNegative;
    // The provider name is also compared during an issued bill's reversal, where "Tandrix" takes
    // the slip's tip off the fallback refund. The "tid" value comes back as the PosId of a
    // recorded charge.
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
        terminalOn, provider, platform::RawJSON(R"({"tid":"T-77","ip_address":")" + address + R"("})")};
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  void SetUpStore() {
    DataStructures::Employee ana, bor;
    ana.Id = kAna;
    bor.Id = kBor;
    // With this permission set, mayTakeProcessPayment refuses the employee with ErrCantIssueBill,
    // which covers reversals and charges of a negative amount.
    bor.EmployeePermissionGroup.Permissions = {DataStructures::PermissionNoIssuing};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor}, kSet));
    DataStructures::PaymentType cash, card, card2;
    cash.Id = kCash;
    card.Id = kCard;
    card.IntegrationType = "pos";
    card.PosIntegration = true;
    // Copied once the terminal fields are set, so the two card types differ in their id alone.
    card2 = card;
    card2.Id = kCard2;
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {cash, card, card2}, kSet));
    DataStructures::OrderBill bill;
    bill.UUId = "tab-1";
    bill.Timestamp = now_;
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
  }

  // Takes the root as a parameter because the cloud fixture builds one of its own. The call names
  // no provider, so each fixture installs the register first.
  void Choose(Root& c) {
    auto chosen = c.Area<Payments>().InitPaymentProvider(ctx_);
    ASSERT_TRUE(chosen) << chosen.error().Message();
  }

  // A record of the same bill and payment type is replaced, so putting the original again brings a
  // reversed payment back to its charged state.
  void Put(const ProcessPayments& p) { ASSERT_TRUE(db_->CreateProcessPayment(ctx_, p)); }

  std::optional<ProcessPayments> Stored(const platform::ObjectId& type, const std::string& bill = "tab-1") {
    // A failed read and a missing record both give nullopt; a test that expects no record cannot
    // tell the two apart.
    auto read = db_->GetProcessPaymentByPaymentTypeId(ctx_, bill, type);
    if (!read) return std::nullopt;
    return *read;
  }

  // Success gives an empty string, so a table of cases can hold "" where the call is expected to
  // succeed.
  static std::string Failure(const platform::Result<void>& r) { return r ? "" : r.error().Message(); }

  // An issued bill "issued-1" with the given payment lines.
  void StoreIssuedBill(platform::List<DataStructures::PaymentTypeOnBill> lines, bool tipIncluded = false,
                       platform::List<DataStructures::IssuedProduct> products = {},
                       platform::List<DataStructures::IssuedProduct> returned = {}) {
    // The payment lines matter only to the rebuild. A reversal works from the stored process
    // payments plus the bill's packaging, so its tests may pass no lines at all.
    DataStructures::IssuedBill issued;
    // Process payments of the issued bill are stored under this uuid, apart from those of the open
    // bill "tab-1".
    issued.UUId = "issued-1";
    issued.OriginalUUId = "tab-1";
    issued.Timestamp = now_;
    issued.TipIncludedAsProduct = tipIncluded;
    issued.PaymentTypes = std::move(lines);
    issued.Products = std::move(products);
    issued.ReturnablePackagingItems = std::move(returned);
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
  }
};

// ---- with the terminal on the network, played by the fake terminal ----

class TerminalPaymentsTest : public TerminalPaymentsBase {
 protected:
  // The order counts: the store has to exist before it is filled, and the register has to be in it
  // before the provider is chosen. The terminal is a member, so its address is known by now.
  void SetUp() override {
    TerminalPaymentsBase::SetUp();
    SetUpStore();
    Install("Besteron", terminal_.Address());
    Choose(*root_);
  }

  // The requests the terminal received, the status queries that follow a reversal left out.
  std::vector<std::string> Categories() {
    // Keeps the order of arrival. A charge reads "Payment:Normal", a refund "Payment:Refund", and
    // a reversal, which has no payment type, just "Reversal".
    std::vector<std::string> out;
    for (const auto& r : terminal_.Requests()) {
      if (r.Category == "TransactionStatus") continue;
      out.push_back(r.Category + (r.PaymentType.empty() ? "" : ":" + r.PaymentType));
    }
    return out;
  }

  // The amount of a payment message, in currency units.
  static double RequestedAmount(const std::string& body) {
    // Returns -1 when the message holds no amount. The payment code sends refunds as positive
    // amounts too, so -1 does not collide with an amount these tests expect.
    std::smatch m;
    static const std::regex amount(R"re("RequestedAmount":(-?[0-9.]+))re");
    if (!std::regex_search(body, m, amount)) return -1;
    return std::stod(m[1]);
  }

  fake_terminal::TerminalSettings terminalSettings_{kCredential};
  fake_terminal::Terminal terminal_{kCredential};
};

// Follows a charge through the whole path: the record is read, the terminal accepts, then
// recordCharge stores the terminal's data and marks the record processed under the transaction's
// uuid.
TEST_F(TerminalPaymentsTest, AnAcceptedChargeIsRecordedOnItsProcessPayment) {
  Put(Record("tab-1", kCard, 20'000'000));
  auto paid = payments().PosIntegrationPayment(As(kAna), "tab-1", kCard);
  ASSERT_TRUE(paid) << paid.error().Message();

  auto stored = Stored(kCard);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->AlreadyProcessed);
  // The length of a uuid's text form: the transaction's own uuid has taken the place of
  // "charge-uuid".
  EXPECT_EQ(stored->PaymentUuid.size(), 36u);
  const auto* pos = stored->GetPosData();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->PosProviderInfo.PosId, "T-77");
  EXPECT_EQ(pos->PosProviderInfo.TransactionId, "TX-1");
  // The transaction's uuid names its slip, numbered from the year's counter.
  auto slip = db_->GetPosSlipById(ctx_, stored->PaymentUuid);
  ASSERT_TRUE(slip);
  // The store is new for this test, so the first number drawn from the counter is 1.
  EXPECT_EQ(slip->PosTransactionInfo.BillNumber, 1);

  // An assertion that ends the test on failure, because the next line reads the first request.
  ASSERT_EQ(Categories(), (std::vector<std::string>{"Payment:Normal"}));
  EXPECT_EQ(RequestedAmount(terminal_.Requests()[0].Body), 20.0);
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);
}

// Once the stop has begun, no terminal call starts: a charge, a reversal or a refund asked for then is refused
// with "the service is stopping" before anything changes, the records and the numbering as they were.
TEST_F(TerminalPaymentsTest, AtTheStopNoTerminalCallStartsAndNothingChanges) {
  Put(Record("tab-1", kCash, 5'000'000));
  Put(Record("tab-1", kCard, 20'000'000));
  Put(Record("tab-1", kCard2, 10'000'000, "TX-0"));
  auto [signal, stop] = platform::Context().WithCancel();
  // Stopped before the first call, so each case meets a signal that is already set.
  stop();
  // The employee has no restrictions, so a refusal can only come from the stop and not from a
  // permission check.
  const platform::Context stopping = platform::WithStop(As(kAna), signal);
  DataStructures::CardPaymentRequest direct;
  direct.Uuid = "direct-1";
  direct.Amount = 1'000'000;
  direct.BillNumber = -1;
  direct.Timestamp = now_;
  struct Case {
    const char* name;
    std::function<platform::Error()> call;
  } cases[] = {
      {"charge of a bill", [&] { return payments().PosIntegrationPayment(stopping, "tab-1", kCard).error(); }},
      {"reversal on a bill", [&] { return payments().PosReversalPayment(stopping, "tab-1", kCard2).error(); }},
      {"payment", [&] { return payments().SendPaymentToPos(stopping, direct).error(); }},
      {"refund", [&] { return payments().SendSaleRefundToPos(stopping, direct).Err; }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.call().Is(platform::ErrStopping)) << c.name;
    // Must end the test when the record is gone, since the next line dereferences it.
    ASSERT_TRUE(Stored(kCard)) << c.name;
    EXPECT_FALSE(Stored(kCard)->AlreadyProcessed) << c.name;
    EXPECT_TRUE(Stored(kCash)) << c.name;
    EXPECT_TRUE(Stored(kCard2)) << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle) << c.name;
  }
  EXPECT_TRUE(terminal_.Requests().empty());
  // Nothing drew a transaction number: the next charge takes the first.
  ASSERT_TRUE(payments().PosIntegrationPayment(As(kAna), "tab-1", kCard));
  // The number is drawn only after BeginMoneyCall has admitted the payment, so the refused charge
  // used none and this one gets 1.
  EXPECT_EQ(db_->GetPosSlipById(ctx_, Stored(kCard)->PaymentUuid)->PosTransactionInfo.BillNumber, 1);
}

// Two deletions are at work: the failed charge's own record goes first, then
// deleteUnprocessedPayments clears the bill's other records that hold no processed payment. The
// cash record is there to show the second one.
TEST_F(TerminalPaymentsTest, AFailedChargeRemovesOnlyTheUnprocessedPaymentsOfTheBill) {
  struct Case {
    const char* name;
    std::function<void()> terminal;
    std::string want;  // "" for any failure
  };
  const Case cases[] = {
      {"declined", [&] { terminal_.SetReply("Payment", fake_terminal::PaymentReply("Failure", "WRONG_PIN", "TX-9")); },
       "WRONG_PIN"},
      {"answers 500", [&] { terminal_.SetMode(fake_terminal::Mode::Status500); }, ""},
      {"down", [&] { terminal_.Stop(); }, ""},  // last: the terminal does not come back
  };
  for (const auto& c : cases) {
    // Put again in each round, because the failure before it removed the cash and card records.
    Put(Record("tab-1", kCash, 5'000'000));
    Put(Record("tab-1", kCard, 20'000'000));
    Put(Record("tab-1", kCard2, 10'000'000, "TX-0"));  // charged earlier
    c.terminal();
    auto paid = payments().PosIntegrationPayment(As(kAna), "tab-1", kCard);
    ASSERT_FALSE(paid) << c.name;
    // Only the decline has a fixed message, the terminal's own reason; for the other two cases any
    // error will do.
    if (!c.want.empty()) {
      EXPECT_EQ(paid.error().Message(), c.want) << c.name;
    }
    EXPECT_FALSE(Stored(kCard)) << c.name;
    EXPECT_FALSE(Stored(kCash)) << c.name;
    // Money has already moved for this record, so another payment's failure must not remove it.
    EXPECT_TRUE(Stored(kCard2)) << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle) << c.name;
  }
}

// Covers the checks made before a request is built. The record of the type asked for is removed on
// these refusals, because removeOnFailure is still true when they return.
TEST_F(TerminalPaymentsTest, RefusalsBeforeTheTerminalSendNothing) {
  struct Case {
    const char* name;
    ProcessPayments record;
    platform::ObjectId type;
    std::string want;
    // Tells whether the put record survives. The deletion goes by the type asked for: in the first
    // case card is asked for while the record is of card2, so it stays.
    bool kept;
  };
  // The negative case passes the permission check, as this employee is unrestricted, and draws a
  // number before the register's flag refuses it.
  const Case cases[] = {
      {"no record of the type", Record("tab-1", kCard2, 1'000'000), kCard, "process payment not found", true},
      {"type without the terminal", Record("tab-1", kCash, 1'000'000), kCash, "pos integration is disabled", false},
      {"negative without negative bills", Record("tab-1", kCard, -5'000'000), kCard, "negative sale not enabled",
       false},
  };
  for (const auto& c : cases) {
    Put(c.record);
    EXPECT_EQ(Failure(payments().PosIntegrationPayment(As(kAna), "tab-1", c.type)), c.want) << c.name;
    EXPECT_EQ(Stored(c.record.PaymentTypeId).has_value(), c.kept) << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle) << c.name;
  }
  // A register without the terminal refuses every type.
  Install("Besteron", terminal_.Address(), false, false);
  // Needed again because the negative case above ended with the card record removed.
  Put(Record("tab-1", kCard, 1'000'000));
  EXPECT_EQ(Failure(payments().PosIntegrationPayment(As(kAna), "tab-1", kCard)), "pos integration is disabled");
  EXPECT_FALSE(Stored(kCard));
  EXPECT_TRUE(terminal_.Requests().empty());
}

TEST_F(TerminalPaymentsTest, ANegativeAmountIsRefundedOnlyWhereAllowedAndOnlyToThoseWhoMayTakePayments) {
  // The register now allows negative bills, so the employee's permission is the only check left
  // that can refuse the refund.
  Install("Besteron", terminal_.Address(), true);
  Put(Record("tab-1", kCard, -5'000'000));
  // Money going out: a refusal of the employee leaves the record alone and the terminal untouched.
  EXPECT_EQ(Failure(payments().PosIntegrationPayment(As(kBor), "tab-1", kCard)),
            InternalErrors::ErrCantIssueBill.Message());
  // The permission refusal sets removeOnFailure to false; otherwise an employee without the right
  // could delete the record simply by asking.
  EXPECT_TRUE(Stored(kCard));
  EXPECT_TRUE(terminal_.Requests().empty());

  // Uses the same record that survived the refusal, with no new Put.
  auto refunded = payments().PosIntegrationPayment(As(kAna), "tab-1", kCard);
  ASSERT_TRUE(refunded) << refunded.error().Message();
  ASSERT_EQ(Categories(), (std::vector<std::string>{"Payment:Refund"}));
  // The sign is dropped before sending: -5'000'000 goes out as 5.0, and the payment type "Refund"
  // is what says that money is paid out.
  EXPECT_EQ(RequestedAmount(terminal_.Requests()[0].Body), 5.0);
  auto stored = Stored(kCard);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->AlreadyProcessed);
  EXPECT_NE(stored->GetPosData(), nullptr);
}

TEST_F(TerminalPaymentsTest, AnAcceptedChargeThatCannotBeRecordedIsReversedOrElseKept) {
  // The terminal takes its time; meanwhile the process payment disappears, so the charge has no record
  // to go on.
  terminal_.SetDelay(300ms);
  auto chargeWhileRemoved = [&] {
    Put(Record("tab-1", kCard, 20'000'000));
    // The second run starts with requests already received, so the wait has to count from here
    // rather than from zero.
    const auto before = terminal_.Requests().size();
    auto paid = std::async(std::launch::async,
                           [&] { return payments().PosIntegrationPayment(As(kAna), "tab-1", kCard); });
    // Returns once the charge has arrived, while the delay still holds back its answer. EXPECT is
    // used because gtest's ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(terminal_.WaitForRequests(before + 1));
    // Status 0 with the card's id is what the charge sets just before it sends its request.
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), (PaymentInProgress{0, kCard.Hex()}));
    // Has to land within the 300 ms delay: after the payments were read, and before recordCharge
    // looks for the record to update.
    EXPECT_TRUE(db_->DeleteProcessPayment(ctx_, kCard, "tab-1"));
    return paid.get();
  };

  EXPECT_FALSE(chargeWhileRemoved());
  // One charge, then one reversal of it: the failed recording made the payment code give the money
  // back.
  EXPECT_EQ(Categories(), (std::vector<std::string>{"Payment:Normal", "Reversal"}));
  EXPECT_FALSE(Stored(kCard));  // given back: nothing to record
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);

  // The terminal refuses the reversal: the charge stands and is recorded whole.
  terminal_.SetReply("Reversal", fake_terminal::ReversalReply("Failure", "TX-1"));
  EXPECT_FALSE(chargeWhileRemoved());
  // The record is written anew from the copy read before the charge, which is why the amount is
  // intact although the stored one was deleted. With removeOnFailure false, the clean-up after the
  // operation leaves it in place.
  auto kept = Stored(kCard);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->AlreadyProcessed);
  EXPECT_EQ(kept->Amount, 20'000'000);
  ASSERT_NE(kept->GetPosData(), nullptr);
  EXPECT_EQ(kept->GetPosData()->PosProviderInfo.TransactionId, "TX-1");
}

TEST_F(TerminalPaymentsTest, AReversalRecordsItsTransactionAndIsNotRepeated) {
  Put(Record("tab-1", kCard, 20'000'000, "TX-1"));
  auto reversed = payments().PosReversalPayment(As(kAna), "tab-1", kCard);
  ASSERT_TRUE(reversed) << reversed.error().Message();
  ASSERT_EQ(Categories(), (std::vector<std::string>{"Reversal"}));
  EXPECT_NE(terminal_.Requests()[0].Body.find(R"("TransactionID":"TX-1")"), std::string::npos);
  // The reversal's uuid replaces the charge's on the record. This link lets a later call find the
  // reversal's slip and see that the money went back.
  auto stored = Stored(kCard);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->AlreadyProcessed);
  EXPECT_EQ(stored->PaymentUuid.size(), 36u);
  auto slip = db_->GetPosSlipById(ctx_, stored->PaymentUuid);
  ASSERT_TRUE(slip);
  // Type 3 is the value alreadyGivenBack looks for, and it is what stops the second reversal
  // below.
  EXPECT_EQ(slip->PosSlipOutcome.TypeOfSlip, 3);
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);

  // Given back once: a second reversal would pay it out again.
  const auto sent = terminal_.Requests().size();
  EXPECT_EQ(Failure(payments().PosReversalPayment(As(kAna), "tab-1", kCard)), "REVERSAL_FAILED");
  // Compares the raw count, status queries included, so not even a query may go out for the
  // refused repeat.
  EXPECT_EQ(terminal_.Requests().size(), sent);
}

TEST_F(TerminalPaymentsTest, ARefusedReversalFallsBackToARefundOfTheAmountWithTheTip) {
  terminal_.SetReply("Reversal", fake_terminal::ReversalReply("Failure", "TX-1"));
  // The slip's tip and the tip in custom data differ on purpose. 20'000'000 + 2'000'000 gives
  // 22.0; had the slip's 1'000'000 been taken off as well, the refund would read 21.0.
  auto record = Record("tab-1", kCard, 20'000'000, "TX-1", 1'000'000);
  record.CustomData = platform::Map<std::string>{{"tip_amount", "2000000"}};
  Put(record);
  ASSERT_TRUE(payments().PosReversalPayment(As(kAna), "tab-1", kCard));
  auto requests = terminal_.Requests();
  ASSERT_EQ(requests.back().PaymentType, "Refund");
  // Not the cloud terminal: the slip's tip stays in the refund.
  EXPECT_EQ(RequestedAmount(requests.back().Body), 22.0);
  auto refunded = Stored(kCard);
  ASSERT_TRUE(refunded);
  EXPECT_NE(refunded->PaymentUuid, "charge-uuid");
  EXPECT_EQ(refunded->GetPosData()->PosProviderInfo.TransactionId, "TX-1");  // the charge's data stays

  // The refund refused too: the record keeps the refused refund's data and is still processed.
  Put(record);
  // The record was put back to its charged state just before this. Without that, the approved
  // refund's slip would end the next call before it reached the terminal.
  terminal_.SetReply("Payment", fake_terminal::PaymentReply("Failure", "REFUSAL", "TX-5"));
  EXPECT_EQ(Failure(payments().PosReversalPayment(As(kAna), "tab-1", kCard)), "PAYMENT_FAILED");
  auto failed = Stored(kCard);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->AlreadyProcessed);
  // The refused refund brought data, so UpdateProcessPaymentPosData stored it under the refund's
  // uuid.
  EXPECT_NE(failed->PaymentUuid, "charge-uuid");
  ASSERT_NE(failed->GetPosData(), nullptr);
  // Type 4 is not the approved type 3, so this slip does not count as money given back and the
  // reversal may be asked for again.
  EXPECT_EQ(failed->GetPosData()->Slip.PosSlipOutcome.TypeOfSlip, 4);
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);
}

TEST_F(TerminalPaymentsTest, ReversalsThatSendNothing) {
  struct Case {
    const char* name;
    ProcessPayments record;
    platform::ObjectId employee;
    std::string want;
  };
  // The tip is text holding a whole number of millionths. "2.5" fails to parse, and the reversal
  // ends there instead of sending an amount without the tip.
  auto tipped = [](std::string tip) {
    auto r = Record("tab-1", kCard, 20'000'000, "TX-1");
    r.CustomData = platform::Map<std::string>{{"tip_amount", tip}};
    return r;
  };
  const Case cases[] = {
      {"not charged on the terminal", Record("tab-1", kCard, 20'000'000), kAna, ""},
      {"no record of the type", Record("tab-1", kCard2, 1'000'000, "TX-1"), kAna, "process payment not found"},
      {"a tip that is not a whole number", tipped("2.5"), kAna, R"(strconv.ParseInt: parsing "2.5": invalid syntax)"},
      {"an employee who may not take payments", Record("tab-1", kCard, 20'000'000, "TX-1"), kBor,
       InternalErrors::ErrCantIssueBill.Message()},
  };
  for (const auto& c : cases) {
    // Clears the card record of the round before, or the case without a record of the type would
    // find one. In the first round there is nothing to delete, and the call must succeed all the
    // same.
    ASSERT_TRUE(db_->DeleteProcessPayment(ctx_, kCard, "tab-1"));
    Put(c.record);
    EXPECT_EQ(Failure(payments().PosReversalPayment(As(c.employee), "tab-1", kCard)), c.want) << c.name;
    auto stored = Stored(c.record.PaymentTypeId);
    ASSERT_TRUE(stored) << c.name;
    // The uuid of the charge is untouched, so no outcome was written on the record.
    EXPECT_EQ(stored->PaymentUuid, "charge-uuid") << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle) << c.name;
  }
  EXPECT_TRUE(terminal_.Requests().empty());
}

// Hidden and negative lines are skipped; the others are added up into one record per payment type,
// which takes its remaining fields from the first line of that type.
TEST_F(TerminalPaymentsTest, RebuildingAnIssuedBillsPaymentsSumsItsLinesPerType) {
  auto line = [](const platform::ObjectId& type, std::int64_t total, std::int64_t tip, bool hidden = false) {
    DataStructures::PaymentTypeOnBill l;
    l.PaymentTypeID = type;
    l.TotalPrice = total;
    l.TipAmount = tip;
    l.Hidden = hidden;
    l.PaymentUuid = "line-uuid";
    return l;
  };
  struct Case {
    const char* name;
    bool tipIncluded;
    // Expected cash: 10'000'000 + 5'000'000 is 15'000'000, plus two tips of 1'000'000 when tips
    // are kept apart, 17'000'000. The hidden 3'000'000 and the -2'000'000 do not count.
    std::int64_t cash;
  };
  for (const Case& c : {Case{"tips apart", false, 17'000'000}, Case{"tips as products", true, 15'000'000}}) {
    // Each case needs an empty store. gtest has already run SetUp and will run TearDown at the
    // end, so calling them in this order keeps the pairs matched.
    TearDown();
    SetUp();
    Put(Record("issued-1", kCard2, 1'000'000));  // of a type the bill's lines lack: stays
    StoreIssuedBill({line(kCash, 10'000'000, 1'000'000), line(kCard, 8'000'000, 0),
                     line(kCash, 5'000'000, 1'000'000), line(kCash, 3'000'000, 0, true),
                     line(kCash, -2'000'000, 0)},
                    c.tipIncluded);
    // A status other than idle is set first, so that finding it idle afterwards proves the rebuild
    // reset it.
    payments().SetPaymentInProgress({3, kCard.Hex()});
    auto rebuilt = payments().CreateProcessPaymentsFromIssuedBill(As(kAna), "issued-1");
    ASSERT_TRUE(rebuilt) << rebuilt.error().Message();
    // Cash and card from the bill's lines, plus the card2 record stored beforehand: the answer is
    // read back from the store, not built from the lines.
    EXPECT_EQ(rebuilt->size(), 3u) << c.name;
    auto cash = Stored(kCash, "issued-1");
    ASSERT_TRUE(cash) << c.name;
    EXPECT_EQ(cash->Amount, c.cash) << c.name;
    EXPECT_EQ(cash->PaymentUuid, "line-uuid");
    EXPECT_EQ(cash->CashRegisterId, kRegister);
    // The rebuild does not copy a processed state from the bill; a new record starts as
    // unprocessed.
    EXPECT_FALSE(cash->AlreadyProcessed);
    EXPECT_EQ(Stored(kCard, "issued-1")->Amount, 8'000'000) << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);
  }
  EXPECT_EQ(payments().CreateProcessPaymentsFromIssuedBill(As(kAna), "no-such-bill").error().Message(), "not found");
}

// ---- with the terminal driven by the cloud ----

// A cloud link that plays the cloud's terminal: records each request and answers with the status set
// for its kind.
class CloudTerminal : public Seams::AbsentCloud {
 public:
  // With these defaults the requests are accepted; a test sets the refund's or the reversal's
  // status to 0 to have it refused.
  int paymentStatus = 3, refundStatus = 3, revertStatus = 6;
  std::vector<pb::PosIntegrationRevertRequest> reverts;
  std::vector<pb::PosIntegrationRefundRequest> refunds;

  platform::Result<pb::PosData> HandlePosIntegrationPayment(const platform::Context&,
                                                            const pb::PosIntegrationPaymentRequest& r) override {
    return reply(r.reference(), paymentStatus);
  }
  platform::Result<pb::PosData> HandlePosIntegrationRefund(const platform::Context&,
                                                           const pb::PosIntegrationRefundRequest& r) override {
    // Held until the reply is built, since the reply's uuid is taken from the size of the list.
    std::lock_guard lock(mu_);
    refunds.push_back(r);
    return reply("refund-" + std::to_string(refunds.size()), refundStatus);
  }
  platform::Result<pb::PosData> HandlePosIntegrationRevert(const platform::Context&,
                                                           const pb::PosIntegrationRevertRequest& r) override {
    std::lock_guard lock(mu_);
    reverts.push_back(r);
    return reply(r.reference(), revertStatus);
  }

 private:
  static pb::PosData reply(const std::string& uuid, int status) {
    pb::PosData d;
    d.set_transaction_id("cloud-tx");
    d.mutable_slip()->mutable_outcome()->set_uuid(uuid);
    // Cast from a plain int, so a test can choose the status by number.
    d.mutable_slip()->mutable_outcome()->set_status(pb::POS_TRANSACTION_STATUS(status));
    return d;
  }
  // Guards the two request lists while a handler runs. The tests read them without it, after the
  // payment call has returned.
  std::mutex mu_;
};

class TerminalPaymentsCloudTest : public TerminalPaymentsBase {
 protected:
  void SetUp() override {
    TerminalPaymentsBase::SetUp();
    SetUpStore();
    // Has to match the name the payment code compares with, or the slip's tip would stay in an
    // issued bill's refund. No address is needed, as requests go through the cloud link.
    Install("Tandrix", "");
    Collaborators with;
    // The same store as the fixture's, so Put and Stored work on the records this second root
    // sees.
    with.db = db_;
    with.grpc = cloud_;
    tandrix_ = std::make_shared<Root>(std::move(with));
    Choose(*tandrix_);
  }

  std::shared_ptr<CloudTerminal> cloud_ = std::make_shared<CloudTerminal>();
  std::shared_ptr<Root> tandrix_;
};

TEST_F(TerminalPaymentsCloudTest, ReversedAmountsAddTheTipOnOpenBillsAndThePackagingOnIssuedBills) {
  auto record = Record("tab-1", kCard, 20'000'000, "TX-1", 1'000'000);
  record.CustomData = platform::Map<std::string>{{"tip_amount", "2000000"}};
  Put(record);
  ASSERT_TRUE(tandrix_->Area<Payments>().PosReversalPayment(As(kAna), "tab-1", kCard));
  ASSERT_EQ(cloud_->reverts.size(), 1u);
  EXPECT_EQ(cloud_->reverts[0].amount(), 22'000'000);
  EXPECT_EQ(cloud_->reverts[0].transaction_id(), "TX-1");
  // The reversal names the charge twice: by the terminal's transaction id and by the uuid on the
  // process payment.
  EXPECT_EQ(cloud_->reverts[0].original_uuid(), "charge-uuid");

  // The same payment on an issued bill: its packaging counts, the tip in custom data does not. Each
  // product's deposit is truncated on its own: 1.67 x 0.250001 = 0.41750167 counts 0.417501, twice.
  auto withPackaging = [](std::int64_t quantity, std::int64_t price) {
    // Quantities are in hundredths: 150 is 1.5 pieces, so a deposit of 250'000 counts 250'000 *
    // 150 / 100 = 375'000.
    DataStructures::IssuedProduct p;
    p.Quantity = quantity;
    p.ReturnablePackaging = DataStructures::ReturnablePackagingItem{};
    p.ReturnablePackaging->PricePerUnit = price;
    return p;
  };
  DataStructures::IssuedProduct returned;
  // Packaging taken back has a negative total, so it lowers the amount to reverse.
  returned.TotalPrice = -250'000;
  StoreIssuedBill({}, false, {withPackaging(150, 250'000), withPackaging(167, 250'001), withPackaging(167, 250'001),
                   DataStructures::IssuedProduct{}},
                  {returned});
  record.BillUuid = "issued-1";
  Put(record);
  struct Case {
    const char* name;
    bool enabled;
    std::int64_t want;
  };
  // With packaging on: 375'000 + 417'501 + 417'501 - 250'000 = 960'002 is added, giving
  // 20'960'002. Summing both 1.67 lines before dividing would count 835'003 instead of 835'002, so
  // the case notices a change in the rounding.
  for (const Case& c : {Case{"packaging off", false, 20'000'000},
                        Case{"packaging on", true, 20'000'000 + 375'000 + 2 * 417'501 - 250'000}}) {
    // The setting is read from the store on each reversal, so it takes effect without a new root.
    ASSERT_TRUE(db_->CreateReturnablePackagingConfiguration(ctx_, {c.enabled, {}}, kSet));
    Put(record);
    ASSERT_TRUE(tandrix_->Area<Payments>().PosReversalPaymentOnIssuedBill(As(kAna), "issued-1", kCard)) << c.name;
    EXPECT_EQ(cloud_->reverts.back().amount(), c.want) << c.name;
  }
}

TEST_F(TerminalPaymentsCloudTest, RefundsAfterARefusedReversalNameTheChargeAndOnIssuedBillsLeaveOutTheSlipsTip) {
  // Refuses each reversal from here on, so every accepted call below went through the refund.
  cloud_->revertStatus = 0;
  Put(Record("tab-1", kCard, 20'000'000, "TX-1", 1'500'000));
  auto open = tandrix_->Area<Payments>().PosReversalPayment(As(kAna), "tab-1", kCard);
  ASSERT_TRUE(open) << open.error().Message();
  ASSERT_EQ(cloud_->refunds.size(), 1u);
  // The cloud's terminal refunds only a named charge.
  EXPECT_EQ(cloud_->refunds[0].reference(), "TX-1");
  // On an open bill nothing is deducted, even with the cloud terminal: the slip's 1'500'000 stays
  // in the refund.
  EXPECT_EQ(cloud_->refunds[0].amount(), 20'000'000);
  EXPECT_EQ(Stored(kCard)->PaymentUuid.size(), 36u);

  // A bill without products or returned packaging adds no deposit, which leaves the slip's tip as
  // the only change to the amount.
  StoreIssuedBill({});
  Put(Record("issued-1", kCard, 20'000'000, "TX-2", 1'500'000));
  ASSERT_TRUE(tandrix_->Area<Payments>().PosReversalPaymentOnIssuedBill(As(kAna), "issued-1", kCard));
  ASSERT_EQ(cloud_->refunds.size(), 2u);
  EXPECT_EQ(cloud_->refunds[1].reference(), "TX-2");
  // 20'000'000 less the slip's tip of 1'500'000. The deduction applies to the refund alone; the
  // reversal before it was asked for the full amount.
  EXPECT_EQ(cloud_->refunds[1].amount(), 18'500'000);
  EXPECT_EQ(tandrix_->Area<Payments>().GetPaymentStatus(ctx_), kIdle);

  // Refused as well: the refund's failure is the answer.
  cloud_->refundStatus = 0;
  // Puts the charge back, since the refund above marked the record as given back.
  Put(Record("issued-1", kCard, 20'000'000, "TX-2", 1'500'000));
  EXPECT_EQ(Failure(tandrix_->Area<Payments>().PosReversalPaymentOnIssuedBill(
      As(kAna), "issued-1", kCard)), "PAYMENT_FAILED");
  EXPECT_EQ(Failure(tandrix_->Area<Payments>().PosReversalPaymentOnIssuedBill(As(kBor), "issued-1", kCard)),
            InternalErrors::ErrCantIssueBill.Message());
  // Two accepted refunds and the refused one; the employee without the permission was turned away
  // before a request was sent.
  EXPECT_EQ(cloud_->refunds.size(), 3u);
}

// ---- with a register that has no terminal to answer ----

class TerminalPaymentsNoAnswerTest : public TerminalPaymentsBase {
 protected:
  void SetUp() override {
    TerminalPaymentsBase::SetUp();
    SetUpStore();
    // A provider that answers nothing and no address, while the register still has its terminal
    // integration switched on. The reversal therefore passes its checks and fails only at the
    // sending.
    Install("None", "");
    Choose(*root_);
  }
};

// Nothing answers the reversal nor the refund, so the refund brings no terminal data: the charge's data
// stays on the record, and the reversal can be asked for again.
TEST_F(TerminalPaymentsNoAnswerTest, ARefundWithoutAnAnswerKeepsTheChargesData) {
  Put(Record("tab-1", kCard, 20'000'000, "TX-1"));
  EXPECT_EQ(Failure(payments().PosReversalPayment(As(kAna), "tab-1", kCard)), "PAYMENT_FAILED");
  auto stored = Stored(kCard);
  ASSERT_TRUE(stored);
  // Without refund data, reverseOnTerminal skips the update that would have put the refund's uuid
  // here, so the record still names its charge.
  EXPECT_EQ(stored->PaymentUuid, "charge-uuid");
  ASSERT_NE(stored->GetPosData(), nullptr);
  EXPECT_EQ(stored->GetPosData()->PosProviderInfo.TransactionId, "TX-1");
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), kIdle);
}

}  // namespace
}  // namespace Logic::terminal_payments_test
