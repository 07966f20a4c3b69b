// Card-scheme payments, reversals and refunds on a real store against a loopback fake of the scheme:
// amounts, refusals, what survives each failure, and the money that must never move unrecorded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/fake_card_scheme/fake_card_scheme.h"
#include "testing/support/recording_printer.h"

namespace Logic::moje_karte_payments_test {
namespace {

using namespace std::chrono_literals;
using DataStructures::ProcessPayments;
using fake_card_scheme::Mode;

// The fake scheme and the stored settings both use these credentials. The password is also
// searched for in error texts, which must not contain it.
constexpr char kUser[] = "till-7";
constexpr char kPassword[] = "s3cr3t-pass";
constexpr char kCard[] = "6001234500001111";

const platform::ObjectId kAna = Id("0000000000000000000000a1");   // no restrictions
const platform::ObjectId kBor = Id("0000000000000000000000a2");   // may not issue bills (122)
const platform::ObjectId kCene = Id("0000000000000000000000a3");  // only cash (110)
const platform::ObjectId kCardScheme = Id("0000000000000000000000f1");
const platform::ObjectId kCash = Id("0000000000000000000000f2");
const platform::ObjectId kTerminal = Id("0000000000000000000000f3");
const platform::ObjectId kNoSettings = Id("0000000000000000000000f4");  // legacy flag, no settings
const platform::ObjectId kRegister = Id("0000000000000000000000c1");

// The real store with two writes that a test can make fail, the way a full disk would.
class FaultyStore : public BoltDB::BoltDB {
 public:
  using BoltDB::BoltDB;

  // onFailure runs after the scheme took the charge and before the caller learns of the failed
  // write. A test can therefore change the scheme's behaviour between the charge and the attempt
  // to give it back.
  platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                             const DataStructures::MojeKarteSlip& slip) override {
    if (failSlips) {
      if (onFailure) onFailure();
      return platform::Fail("disk full");
    }
    return BoltDB::CreateMojeKarteSlip(ctx, slip);
  }
  // In a payment or reversal this write follows the slip, so failing it alone gives the state
  // where the slip is stored but the record isn't updated.
  platform::Result<ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& data) override {
    if (failIntegrationData) return platform::Fail("disk full");
    return BoltDB::UpdateProcessPaymentIntegrationData(ctx, paymentTypeId, billUuid, data);
  }

  // Both switches keep failing each write until the test turns them off again.
  std::atomic<bool> failSlips = false;
  std::atomic<bool> failIntegrationData = false;
  std::function<void()> onFailure;  // set before the operation runs
};

// Runs the payment operations against a real store file and a fake scheme reached over HTTP. Each
// test starts with the same employees and payment types and with 25.0 on kCard; the bill records
// are added by the tests themselves.
class MojeKartePaymentsTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.PrinterId = Id("0000000000000000000000d1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana, bor, cene;
    ana.Id = kAna;
    bor.Id = kBor;
    bor.EmployeePermissionGroup.Permissions = {DataStructures::PermissionNoIssuing};
    cene.Id = kCene;
    cene.EmployeePermissionGroup.Permissions = {DataStructures::PermissionOnlyEnabledPaymentTypes};
    cene.EmployeePermissionGroup.EnabledPaymentTypes = {kCash};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor, cene}, kSet));

    DataStructures::PaymentType cardScheme, cash, terminal, noSettings;
    cardScheme.Id = kCardScheme;
    cardScheme.Name = "MojeKarte";
    // The stored settings take the address of the fake scheme, a member that already exists when
    // SetUp runs.
    ASSERT_TRUE(cardScheme.ApplyIntegrationConfig("moje_karte", Settings(scheme_.Url()), std::nullopt));
    cash.Id = kCash;
    cash.Name = "Gotovina";
    terminal.Id = kTerminal;
    terminal.Name = "Kartica";
    // A type with another integration: it gets as far as the card-scheme check and is refused
    // there.
    terminal.PosIntegration = true;
    noSettings.Id = kNoSettings;
    noSettings.Name = "Stara";
    // The flag alone makes the type count as a card-scheme one, so operations on it pass that
    // check and fail at the missing settings.
    noSettings.MyCardsIntegration = true;
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {cardScheme, cash, terminal, noSettings}, kSet));

    // The same file under a store whose writes can be made to fail.
    ASSERT_TRUE(db_->Close());
    // The store is closed and the same path opened again, so the register, employees and payment
    // types written above are there in the new store.
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env);
    store_ = std::make_shared<FaultyStore>(std::move(*env));
    ASSERT_TRUE(store_->Init());
    // db_ and store_ now point to one object: tests read and write through db_ and switch the
    // failures through store_.
    db_ = store_;
    // Has to follow the swap of db_. The failures set on store_ only reach the tested operations
    // when the root is built on that same object.
    root_ = PrintingTo(printer_);
    scheme_.SetBalance(kCard, 25.0);
  }

  // Only the address varies, so a test can build settings with valid credentials that point to a
  // different scheme. The numbers 41 and 7 are expected back in the stored transaction data.
  static DataStructures::MyCardsConfig Settings(std::string url) {
    DataStructures::MyCardsConfig config;
    config.URL = std::move(url);
    config.Username = kUser;
    config.Password = kPassword;
    config.MerchantId = 41;
    config.DeviceId = 7;
    return config;
  }

  // Stores a split payment of the bill, with the amount in millionths: 10'000'000 is 10.0 at the
  // scheme. A failed assertion here ends only this helper, not the test that called it.
  void Add(const platform::ObjectId& type, std::int64_t amount, const std::string& bill = "tab-1",
           bool processed = false) {
    ProcessPayments p;
    p.BillUuid = bill;
    p.PaymentTypeId = type;
    p.CashRegisterId = kRegister;
    p.Amount = amount;
    // No slip has this reference. A reversal of a record added as processed therefore finds no
    // earlier reversal slip and goes on to the scheme.
    p.PaymentUuid = "entered-" + type.Hex();
    p.AlreadyProcessed = processed;
    p.Timestamp = now_;
    ASSERT_TRUE(db_->CreateProcessPayment(ctx_, p));
  }

  // Any read error counts as "no record", so an empty result doesn't tell a deleted record from a
  // failed read.
  std::optional<ProcessPayments> Stored(const platform::ObjectId& type, const std::string& bill = "tab-1") {
    auto read = db_->GetProcessPaymentByPaymentTypeId(ctx_, bill, type);
    if (!read) return std::nullopt;
    return *read;
  }

  std::optional<DataStructures::MojeKarteSlip> Slip(const std::string& uuid) {
    auto read = db_->GetMojeKarteSlipById(ctx_, uuid);
    if (!read) return std::nullopt;
    return *read;
  }

  // Leaves out the balance queries. Charges and reversals both come back, told apart by the sign
  // of Amount, and so do the captures that the scheme answered with a refusal.
  std::vector<fake_card_scheme::Received> Captures() {
    std::vector<fake_card_scheme::Received> out;
    for (auto& r : scheme_.Requests()) {
      if (r.Path == "/APIPayment/Capture") out.push_back(r);
    }
    return out;
  }

  DataStructures::PaymentInProgress Status() { return payments().GetPaymentStatus(ctx_); }

  platform::Result<void> Pay(const std::string& bill = "tab-1", const std::string& card = kCard) {
    return payments().MojeKarteIntegrationPayment(As(kAna), bill, kCardScheme, card);
  }
  platform::Result<void> Reverse(const std::string& bill = "tab-1", const std::string& card = kCard) {
    return payments().MojeKarteIntegrationReversal(As(kAna), bill, kCardScheme, card);
  }

  fake_card_scheme::Scheme scheme_{kUser, kPassword};
  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::shared_ptr<FaultyStore> store_;
  // Payments and reversals put the status back to this on success and on failure. Refunds don't:
  // they leave their last status standing.
  const DataStructures::PaymentInProgress idle_{-1, "000000000000000000000000"};
};

// Binds the result once, so an operation passed as the argument runs a single time. Errors are
// compared by message text. ASSERT_FALSE returns from the enclosing function, so the macro fits
// only functions returning void.
#define EXPECT_FAILS_WITH(result, text)                                   \
  do {                                                                   \
    auto&& r_ = (result);                                                \
    ASSERT_FALSE(r_) << "expected " << (text);                           \
    EXPECT_EQ(std::string(r_.error().Message()), std::string(text));     \
  } while (0)

TEST_F(MojeKartePaymentsTest, PaymentChargesTheCardAndMarksTheRecordProcessed) {
  Add(kCardScheme, 10'000'000);
  // The streamed Pay() is evaluated only when the first one failed, so a passing run charges the
  // card once.
  ASSERT_TRUE(Pay()) << Pay().error().Message();

  auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_DOUBLE_EQ(captures[0].Amount, 10.0);
  EXPECT_EQ(captures[0].CcNo, kCard);
  // The reference is a UUID in its text form, 36 characters with the hyphens.
  EXPECT_EQ(captures[0].RefId.size(), 36u);
  EXPECT_EQ(scheme_.Balance(kCard), 15.0);

  auto record = Stored(kCardScheme);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->AlreadyProcessed);
  // The scheme's reference has replaced the "entered-" one. The same value is the slip's key,
  // which is how a later reversal finds out what last happened to the record.
  EXPECT_EQ(record->PaymentUuid, captures[0].RefId);
  const auto* data = record->GetMojeKarteTransactionData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(record->GetIntegrationType(), "moje_karte");
  EXPECT_EQ(data->MerchantId, 41);
  EXPECT_EQ(data->DeviceId, 7);
  // The fixed Id of the request header, as the scheme sent it back.
  EXPECT_EQ(data->Id, 1);
  EXPECT_EQ(data->ResultCode, 0);
  EXPECT_NE(data->RefId, 0);

  auto slip = Slip(captures[0].RefId);
  ASSERT_TRUE(slip);
  // The slip's balance is worked out, not asked for again: 25'000'000 available before the charge
  // less 10'000'000. The last field, 0, marks a payment slip.
  EXPECT_EQ(*slip, (DataStructures::MojeKarteSlip{captures[0].RefId, 10'000'000, 15'000'000, 0}));
  // The operation sets the succeeded status first and then the idle one, so only idle is left to
  // see once it has returned.
  EXPECT_EQ(Status(), idle_);
  // A payment stores its slip but doesn't print it; of the three card operations only the refund
  // prints.
  EXPECT_TRUE(printer_->All().empty());
}

TEST_F(MojeKartePaymentsTest, AmountsAreRoundedHalfToEvenAndAnEqualBalanceSuffices) {
  struct Case {
    double balance;
    std::int64_t amount;
    double sent;             // 0: nothing captured
    std::string error;       // empty: paid
    std::int64_t slipBalance;
  };
  // The balance is compared with the rounded amount: 12.01 against 12.00 is refused, 12.00 against
  // 12.00 is paid. A tie goes to the even digit, so 12'345'000 is sent as 12.34, and 100 units
  // more makes it 12.35. slipBalance is the available money less the record's amount, as in
  // 20'000'000 - 12'345'000 = 7'655'000.
  const Case cases[] = {
      {12.00, 12'000'000, 12.00, "", 0},
      {12.00, 12'010'000, 0, "MK INSUFFICIENT FUNDS", 0},
      {20.00, 12'345'000, 12.34, "", 7'655'000},
      {20.00, 12'345'100, 12.35, "", 7'654'900},
      // The balance 12.34 reads as 12.3399999... and must not lose a unit on its way to money.
      {12.34, 12'340'000, 12.34, "", 0},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i);
    const std::string bill = "tab-" + std::to_string(i);
    // Each case has its own bill and card, so an earlier charge can't lower the balance that a
    // later case relies on. The increment belongs here, after the bill's name has used the same
    // number.
    const std::string card = "card-" + std::to_string(i++);
    scheme_.SetBalance(card, c.balance);
    Add(kCardScheme, c.amount, bill);
    // The fake keeps the requests of the earlier cases, so each case compares with the count
    // before its own payment.
    const std::size_t before = Captures().size();
    auto paid = Pay(bill, card);
    if (!c.error.empty()) {
      EXPECT_FAILS_WITH(paid, c.error);
      // The balance query already showed too little money, so no capture may have been sent.
      EXPECT_EQ(Captures().size(), before);
      continue;
    }
    ASSERT_TRUE(paid) << paid.error().Message();
    auto captures = Captures();
    ASSERT_EQ(captures.size(), before + 1);
    EXPECT_DOUBLE_EQ(captures.back().Amount, c.sent);
    auto slip = Slip(captures.back().RefId);
    ASSERT_TRUE(slip);
    EXPECT_EQ(slip->CardBalance, c.slipBalance);
  }
}

// A refusal by the scheme clears more than a technical failure does: the record of the type goes,
// and so do the bill's other unprocessed payments. Payments already processed stay.
TEST_F(MojeKartePaymentsTest, ARefusedCardRemovesTheBillsUnprocessedPayments) {
  struct Case {
    std::string name;
    std::function<void(fake_card_scheme::Scheme&)> arrange;
    std::string card;
    std::string error;
  };
  // The first four cases stop at the balance query and the last three at the capture. With 3.0
  // available for 5.0, only code -12 is passed on; any other, such as -3, is reported as
  // insufficient funds. From a capture, an unknown code such as -99 becomes the general failure.
  const std::vector<Case> cases = {
      {"unknown card, nothing available", [](auto&) {}, "no-such-card", "MK INVALID CARD"},
      {"balance too low", [](auto& s) { s.SetBalance(kCard, 3.0); }, kCard, "MK INSUFFICIENT FUNDS"},
      {"too low with code -12", [](auto& s) { s.SetBalance(kCard, 3.0), s.ForceInfoCode(-12); }, kCard,
       "MK INVALID CARD"},
      {"too low with another code", [](auto& s) { s.SetBalance(kCard, 3.0), s.ForceInfoCode(-3); }, kCard,
       "MK INSUFFICIENT FUNDS"},
      {"capture -6", [](auto& s) { s.ForceCaptureCode(-6); }, kCard, "MK INSUFFICIENT FUNDS"},
      {"capture -12", [](auto& s) { s.ForceCaptureCode(-12); }, kCard, "MK INVALID CARD"},
      {"capture -99", [](auto& s) { s.ForceCaptureCode(-99); }, kCard, "PAYMENT_FAILED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one scheme, so the balance and both forced codes are reset before the case
    // arranges its own.
    scheme_.SetBalance(kCard, 25.0);
    scheme_.ForceInfoCode(std::nullopt);
    scheme_.ForceCaptureCode(std::nullopt);
    c.arrange(scheme_);
    Add(kCardScheme, 5'000'000);
    Add(kCash, 1'000'000);
    // Already processed, so it has to survive the refusal that removes the unprocessed cash
    // payment next to it.
    Add(kTerminal, 2'000'000, "tab-1", true);
    EXPECT_FAILS_WITH(Pay("tab-1", c.card), c.error);
    EXPECT_FALSE(Stored(kCardScheme));
    EXPECT_FALSE(Stored(kCash));
    EXPECT_TRUE(Stored(kTerminal));
    EXPECT_EQ(Status(), idle_);
  }
  EXPECT_EQ(scheme_.Balance(kCard), 25.0);
}

// These failures come before any question to the scheme. The operation then removes only the
// record it was called for, and the customer's other split payments stay on the bill.
TEST_F(MojeKartePaymentsTest, ChecksBeforeTheSchemeRemoveOnlyTheRecordOfTheType) {
  struct Case {
    std::string name;
    platform::ObjectId type;
    std::int64_t amount;  // 0: the bill has no record of the type
    std::string card;
    std::string error;
  };
  const Case cases[] = {
      {"no record of the type", kCardScheme, 0, kCard, "process payment not found"},
      {"type without the card scheme", kTerminal, 5'000'000, kCard, "pos integration is disabled"},
      {"legacy flag without settings", kNoSettings, 5'000'000, kCard, "my cards config not found"},
      {"no card code", kCardScheme, 5'000'000, "", "MK CARD CODE INVALID"},
      // Charged as its absolute value, a negative payment would take money where the bill gives it.
      {"negative amount", kCardScheme, -5'000'000, kCard, "negative sale not enabled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Add(kCash, 1'000'000);
    // An amount of 0 means that no record is added, which gives the case where the type is missing
    // from the bill.
    if (c.amount != 0) Add(c.type, c.amount);
    EXPECT_FAILS_WITH(payments().MojeKarteIntegrationPayment(As(kAna), "tab-1", c.type, c.card), c.error);
    EXPECT_FALSE(Stored(c.type));
    // The cash payment stays because the wider clean-up belongs to a refusal by the scheme, and
    // these cases never get one.
    EXPECT_TRUE(Stored(kCash));
    EXPECT_EQ(Status(), idle_);
  }
  // Holds for all the cases together: each check is made before the balance query, the first
  // request a payment sends.
  EXPECT_TRUE(scheme_.Requests().empty());
}

// Here the balance query itself fails, so nothing was charged and the record can be dropped
// without losing track of money. The other payments of the bill are kept.
TEST_F(MojeKartePaymentsTest, AnUnreachableSchemeRemovesOnlyTheRecordOfTheType) {
  struct Case {
    std::string name;
    std::function<void(fake_card_scheme::Scheme&)> arrange;
    std::string error;  // empty: any
  };
  // Nothing resets the scheme between the cases; each mode replaces the one before. Stopping it
  // comes last for that reason.
  const std::vector<Case> cases = {
      {"status 500", [](auto& s) { s.SetMode(Mode::Status500); }, "http request failed"},
      {"not JSON", [](auto& s) { s.SetMode(Mode::NotJson); }, ""},
      {"stalled", [](auto& s) { s.SetMode(Mode::Hang); }, ""},
      {"down", [](auto& s) { s.Stop(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(scheme_);
    Add(kCardScheme, 5'000'000);
    Add(kCash, 1'000'000);
    // The stalled case ends only through this deadline, since the scheme never answers it.
    auto [deadline, cancel] = As(kAna).WithTimeout(500ms);
    auto paid = payments().MojeKarteIntegrationPayment(deadline, "tab-1", kCardScheme, kCard);
    cancel();
    ASSERT_FALSE(paid);
    if (!c.error.empty()) { EXPECT_EQ(std::string(paid.error().Message()), c.error); }
    // The credential travels in a request header and must not turn up in an error that is shown or
    // reported.
    EXPECT_EQ(std::string(paid.error().Message()).find(kPassword), std::string::npos);
    EXPECT_FALSE(Stored(kCardScheme));
    EXPECT_TRUE(Stored(kCash));
    EXPECT_EQ(Status(), idle_);
  }
}

// Covers the gap between a charge the scheme took and the local writes about it. The payment then
// sends a reversal, and the record may be deleted only once that reversal has been accepted.
TEST_F(MojeKartePaymentsTest, AChargeThatCannotBeRecordedIsGivenBackAndOnlyThenForgotten) {
  struct Case {
    std::string name;
    bool failSlip;
    bool schemeDownAfterCharge;
    std::string error;
  };
  const Case cases[] = {
      {"slip not stored", true, false, "PAYMENT_FAILED"},
      {"integration data not stored", false, false, "disk full"},
      {"slip not stored, giving back fails", true, true, "PAYMENT_FAILED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case of the loop leaves the scheme failing, and a charge has to get through before
    // the writes can fail, so each case begins in normal mode.
    scheme_.SetMode(Mode::Normal);
    scheme_.SetBalance(kCard, 25.0);
    store_->failSlips = c.failSlip;
    // Exactly one of the two writes fails in each case.
    store_->failIntegrationData = !c.failSlip;
    // Called only when the slip write fails, which is after the charge went through. Switching the
    // mode here lets the charge succeed and makes the reversal after it fail.
    store_->onFailure = [&] {
      if (c.schemeDownAfterCharge) scheme_.SetMode(Mode::Status500);
    };
    Add(kCardScheme, 10'000'000);
    const std::size_t before = Captures().size();
    // The caller gets the error of the failed recording, also when giving the money back fails as
    // well.
    EXPECT_FAILS_WITH(Pay(), c.error);
    store_->failSlips = false;
    store_->failIntegrationData = false;

    auto captures = Captures();
    // One charge and one attempt to give it back. The attempt is counted even when the scheme
    // answers it with status 500, because the request did arrive.
    ASSERT_EQ(captures.size(), before + 2);
    EXPECT_DOUBLE_EQ(captures[before].Amount, 10.0);
    EXPECT_DOUBLE_EQ(captures[before + 1].Amount, -10.0);
    // The reversal is a money movement of its own and carries a new reference.
    EXPECT_NE(captures[before + 1].RefId, captures[before].RefId);
    if (c.schemeDownAfterCharge) {
      // The card stays charged: the record is the only trace of it.
      EXPECT_EQ(scheme_.Balance(kCard), 15.0);
      auto kept = Stored(kCardScheme);
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->Amount, 10'000'000);
    } else {
      // 25.0 - 10.0 + 10.0: with the money back on the card, there is nothing left for the record
      // to prove.
      EXPECT_EQ(scheme_.Balance(kCard), 25.0);
      EXPECT_FALSE(Stored(kCardScheme));
    }
    EXPECT_EQ(Status(), idle_);
  }
}

TEST_F(MojeKartePaymentsTest, ReversalGivesTheChargeBackOnceAndRecordsIt) {
  Add(kCardScheme, 10'000'000);
  ASSERT_TRUE(Pay());
  // Read before the reversal, which replaces the record's reference with its own; the charge's
  // slip could not be looked up afterwards without it.
  const std::string charge = Stored(kCardScheme)->PaymentUuid;
  ASSERT_TRUE(Reverse()) << Reverse().error().Message();

  auto captures = Captures();
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_DOUBLE_EQ(captures[1].Amount, -10.0);
  EXPECT_EQ(scheme_.Balance(kCard), 25.0);
  auto record = Stored(kCardScheme);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->AlreadyProcessed);
  EXPECT_EQ(record->PaymentUuid, captures[1].RefId);
  ASSERT_NE(record->GetMojeKarteTransactionData(), nullptr);
  EXPECT_NE(record->GetMojeKarteTransactionData()->RefId, 0);
  auto slip = Slip(captures[1].RefId);
  ASSERT_TRUE(slip);
  // The balance on a reversal slip comes from a new query after the money went back, hence
  // 25'000'000. The amount stays positive, and the type 1 is what marks the direction.
  EXPECT_EQ(*slip, (DataStructures::MojeKarteSlip{captures[1].RefId, 10'000'000, 25'000'000, 1}));
  // The reversal adds a slip and leaves the charge's slip in place.
  EXPECT_TRUE(Slip(charge));
  EXPECT_EQ(Status(), idle_);

  // A second reversal would pay the customer twice.
  EXPECT_FAILS_WITH(Reverse(), "REVERSAL_FAILED");
  // The record names its last slip, and that one is a reversal, so the operation stops before it
  // sends anything.
  EXPECT_EQ(Captures().size(), 2u);
  EXPECT_EQ(Stored(kCardScheme)->PaymentUuid, captures[1].RefId);
}

// What a failed reversal does to the record depends on the bill: with an issued bill it is
// deleted, with an open one it stays as it was. All of these fail before the scheme has taken the
// reversal.
TEST_F(MojeKartePaymentsTest, RefusedReversalsKeepTheOpenBillsRecordAndDropTheIssuedBills) {
  struct Case {
    std::string name;
    bool issued;
    std::optional<std::int64_t> code;  // none: no card code sent
    std::string error;
  };
  // Code -6 tells a paying customer that funds are short, but for money going back to the card it
  // is turned into the general failure. Code -12 means an invalid card in both directions.
  const Case cases[] = {
      {"-6 means nothing to give back", false, -6, "PAYMENT_FAILED"},
      {"-12 on an open bill", false, -12, "MK INVALID CARD"},
      {"-12 on an issued bill", true, -12, "MK INVALID CARD"},
      {"no card code, open bill", false, std::nullopt, "MK CARD CODE INVALID"},
      {"no card code, issued bill", true, std::nullopt, "MK CARD CODE INVALID"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bill = "bill-" + std::to_string(i++);
    // Whether a bill is issued is decided by looking it up by this id, so storing it is all that
    // the issued cases need.
    if (c.issued) {
      DataStructures::IssuedBill issued;
      issued.UUId = bill;
      issued.Timestamp = now_;
      ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
    }
    Add(kCardScheme, 4'000'000, bill, true);
    // An empty value lifts the code forced by the case before. The cases without a card code fail
    // earlier, on the empty code.
    scheme_.ForceCaptureCode(c.code);
    EXPECT_FAILS_WITH(Reverse(bill, c.code ? kCard : ""), c.error);
    EXPECT_EQ(Stored(kCardScheme, bill).has_value(), !c.issued);
    // The untouched "entered-" reference shows that the record was neither updated nor deleted and
    // written anew by the operation.
    if (!c.issued) { EXPECT_EQ(Stored(kCardScheme, bill)->PaymentUuid, "entered-" + kCardScheme.Hex()); }
    EXPECT_EQ(Status(), idle_);
  }
  EXPECT_EQ(scheme_.Balance(kCard), 25.0);
}

// An issued bill is used on purpose: a failed reversal would delete its record, so the record
// still being there shows that the operation treats the money as moved.
TEST_F(MojeKartePaymentsTest, AReversalTheSchemeTookIsRecordedEvenWithoutTheBalance) {
  DataStructures::IssuedBill issued;
  issued.UUId = "tab-1";
  issued.Timestamp = now_;
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
  Add(kCardScheme, 4'000'000, "tab-1", true);
  // Only the balance query fails; captures still work, so the reversal itself goes through.
  scheme_.SetInfoMode(Mode::Status500);
  ASSERT_TRUE(Reverse()) << Reverse().error().Message();
  // 25.0 + 4.0: the record was added directly as processed, with no charge at the scheme before
  // it.
  EXPECT_EQ(scheme_.Balance(kCard), 29.0);
  auto record = Stored(kCardScheme);
  ASSERT_TRUE(record);
  auto slip = Slip(record->PaymentUuid);
  ASSERT_TRUE(slip);
  EXPECT_EQ(slip->TypeOfSlip, 1);
  // 0 stands for a balance that couldn't be read. The failure shows up only as a report, not as an
  // error of the reversal.
  EXPECT_EQ(slip->CardBalance, 0);
  EXPECT_GE(reports_.CountContaining("card balance after a reversal"), 1u);

  // A store failure after the scheme took it leaves the issued bill's record in place.
  Add(kCardScheme, 4'000'000, "tab-1", true);
  // This write comes after the scheme's acceptance and after the slip. The record added above
  // carries the "entered-" reference again, so the check for an earlier reversal lets this one
  // through.
  store_->failIntegrationData = true;
  EXPECT_FAILS_WITH(Reverse(), "disk full");
  store_->failIntegrationData = false;
  EXPECT_TRUE(Stored(kCardScheme));
}

TEST_F(MojeKartePaymentsTest, RefundPaysBackWithTheStoredSettingsAndPrintsTheSlip) {
  // The body's settings point elsewhere; neither the card code nor the credentials may go there.
  fake_card_scheme::Scheme elsewhere{kUser, kPassword};
  // The other scheme knows the card and accepts the same credentials, so a request sent there by
  // mistake would work and be seen in its list.
  elsewhere.SetBalance(kCard, 0);
  // The refund takes only the amount from this body. The settings are read from the stored payment
  // type with the given id.
  DataStructures::ProcessPaymentsFrontend body;
  body.ProcessPayments.Amount = 7'500'000;
  body.PaymentType.Id = kCardScheme;
  ASSERT_TRUE(body.PaymentType.ApplyIntegrationConfig("moje_karte", Settings(elsewhere.Url()), std::nullopt));

  ASSERT_TRUE(payments().MojeKarteIntegrationRefund(As(kAna), kCardScheme, kCard, body));
  EXPECT_TRUE(elsewhere.Requests().empty());
  auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_DOUBLE_EQ(captures[0].Amount, -7.5);
  // 25.0 + 7.5. A refund belongs to no bill, so no charge or payment record has to exist first.
  EXPECT_EQ(scheme_.Balance(kCard), 32.5);
  auto slip = Slip(captures[0].RefId);
  ASSERT_TRUE(slip);
  EXPECT_EQ(*slip, (DataStructures::MojeKarteSlip{captures[0].RefId, 7'500'000, 32'500'000, 1}));
  // One printout, of the slip type, for one refund.
  EXPECT_EQ(printer_->Types(), (std::vector<std::int64_t>{DataStructures::MojeKarteSlipPrintout}));
  // Unlike payments and reversals, a refund doesn't return to idle: 3, the succeeded status, stays
  // together with the payment type's id.
  EXPECT_EQ((payments().GetPaymentStatus(ctx_)),
            (DataStructures::PaymentInProgress{3, kCardScheme.Hex()}));

  // The money has moved when the printer fails: the slip stays and the answer is the print failure.
  printer_->FailWith(platform::Error::New("paper out"));
  EXPECT_FAILS_WITH(payments().MojeKarteIntegrationRefund(As(kAna), kCardScheme, kCard, body),
                    InternalErrors::ErrPrintingFailed.Message());
  ASSERT_EQ(Captures().size(), 2u);
  // The slip is stored before printing starts, so it is there although the refund answered with an
  // error.
  EXPECT_TRUE(Slip(Captures()[1].RefId));
  // 32.5 + 7.5: the second refund was paid out in full.
  EXPECT_EQ(scheme_.Balance(kCard), 40.0);
}

// Each check has to fail before the capture, and a capture that the scheme refuses must leave no
// slip printed and no balance changed.
TEST_F(MojeKartePaymentsTest, RefundRefusalsMoveNoMoney) {
  DataStructures::ProcessPaymentsFrontend body;
  body.ProcessPayments.Amount = 5'000'000;
  struct Case {
    std::string name;
    platform::ObjectId employee;
    platform::ObjectId type;
    std::string card;
    std::optional<std::int64_t> code;
    std::string error;
    std::int64_t status;
  };
  // The last column is the status left behind. A refund that stops before the scheme answers
  // leaves 2, refund in progress; a refusal by the scheme sets 4, failed. The employee's rights
  // are checked before the settings are read, so the type without settings is tried by an employee
  // with no restrictions.
  const Case cases[] = {
      {"no card code", kAna, kCardScheme, "", std::nullopt, "MK CARD CODE INVALID", 2},
      {"employee barred from issuing", kBor, kCardScheme, kCard, std::nullopt,
       "user does not have permissions to issue this bill", 2},
      {"type outside the employee's", kCene, kCardScheme, kCard, std::nullopt,
       std::string(InternalErrors::ErrDisabledPaymentTypesOnBill.Message()), 2},
      {"stored type without settings", kAna, kNoSettings, kCard, std::nullopt, "my cards config not found", 2},
      {"unknown type", kAna, Id("0000000000000000000000ff"), kCard, std::nullopt, "not found", 2},
      {"scheme answers -6", kAna, kCardScheme, kCard, -6, "PAYMENT_FAILED", 4},
      {"scheme answers -12", kAna, kCardScheme, kCard, -12, "MK INVALID CARD", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases without a code clear the forced one; they end before a capture, so they don't
    // depend on it.
    scheme_.ForceCaptureCode(c.code);
    EXPECT_FAILS_WITH(payments().MojeKarteIntegrationRefund(As(c.employee), c.type, c.card, body), c.error);
    EXPECT_EQ(payments().GetPaymentStatus(ctx_).Status, c.status);
  }
  EXPECT_EQ(Captures().size(), 2u);  // only the two the scheme refused
  EXPECT_EQ(scheme_.Balance(kCard), 25.0);
  EXPECT_TRUE(printer_->All().empty());
}

}  // namespace
}  // namespace Logic::moje_karte_payments_test
