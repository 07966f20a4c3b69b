// Wallet payments on bills, black-box on a real store against the loopback fake wallet: charges,
// refusals, reversals, refunds and the wipe of a bill's process payments, with the store made to fail
// where a sound file would not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "libs/platform/kv/env.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_wallet/fake_wallet.h"
#include "testing/support/reports.h"

namespace Logic::kastrel_cashless_payments_test {
namespace {

using namespace std::chrono_literals;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;

// The tests enter process payments in the store, run the payments logic as an employee, and then
// compare places that must agree: the stored record, the wallet's balances and request log, the
// payment status and, for wipes, the cloud pushes. The fixture replaces the store with one that
// can fail on demand and builds a new Root on it, with the wallet's address passed through the
// environment. A payment asks the wallet for balances, charges it, and then records the outcome; a
// reversal or wipe starts from the transaction id kept in that record. Wallet balances and logs
// carry over between the cases of a table, so the loops reset what the next case depends on.
constexpr char kKey[] = "device-secret-key";
constexpr char kRfid[] = "rfid-7";
const platform::ObjectId kAna = Id("0000000000000000000000a1");   // no restrictions
const platform::ObjectId kBor = Id("0000000000000000000000a2");   // may not issue bills (122)
const platform::ObjectId kCene = Id("0000000000000000000000a3");  // only cash (110)
const platform::ObjectId kWallet = Id("0000000000000000000000f1");     // CASH from the wallet
const platform::ObjectId kTokens = Id("0000000000000000000000f2");     // TOKEN from the wallet
const platform::ObjectId kCash = Id("0000000000000000000000f3");       // no integration
const platform::ObjectId kBare = Id("0000000000000000000000f4");       // wallet kind without settings
const platform::ObjectId kWrongKey = Id("0000000000000000000000f5");   // a key the wallet does not know
const platform::ObjectId kRegister = Id("0000000000000000000000c1");

// The real store with the writes of a payment's outcome made to fail on demand.
class FaultyPaymentsStore final : public BoltDB::BoltDB {
 public:
  using BoltDB::BoltDB;
  // Its text is matched word for word by the tests that expect the store's own error to reach the
  // caller.
  static inline const platform::Error kFault = platform::Error::New("the store record is damaged");

  // They start false, so payments reach the real store until a test raises one. Being atomic, they
  // can be flipped by the test thread while another thread is in the store.
  std::atomic<bool> failSlip = false, failIntegrationData = false, failProcessed = false;

  platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                             const DataStructures::MojeKarteSlip& slip) override {
    // Failing before the base call means nothing is written, so a later retry finds no half-stored
    // slip.
    if (failSlip) return platform::Fail(kFault);
    return BoltDB::CreateMojeKarteSlip(ctx, slip);
  }
  platform::Result<ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& data) override {
    // The transaction data is then missing from the record although the wallet has already booked
    // the charge.
    if (failIntegrationData) return platform::Fail(kFault);
    return BoltDB::UpdateProcessPaymentIntegrationData(ctx, paymentTypeId, billUuid, data);
  }
  platform::Result<ProcessPayments> UpdateProcessPaymentProcessedStatus(const platform::Context& ctx,
                                                                        const platform::ObjectId& paymentTypeId,
                                                                        const std::string& billUuid,
                                                                        const std::string& paymentUuid) override {
    // Here the record stays unprocessed, but its integration data may already be stored, which
    // lets a later reversal find the transaction.
    if (failProcessed) return platform::Fail(kFault);
    return BoltDB::UpdateProcessPaymentProcessedStatus(ctx, paymentTypeId, billUuid, paymentUuid);
  }
};

// A cloud link that keeps the process-payment messages it is handed.
class PushRecorder : public Seams::AbsentCloud {
 public:
  // It uses EXPECT rather than ASSERT because ASSERT returns void and would not compile in a
  // function with a result. A wrong message is therefore still stored and counted.
  platform::Result<void> SendDataForExchange(const platform::Context&, const std::string& payload,
                                             std::string_view editType) override {
    TarnoEndpointAPI_gRPC::ProcessPaymentType m;
    EXPECT_EQ(editType, "process_payment");
    EXPECT_TRUE(m.ParseFromString(payload));
    // Pushes arrive from background tasks while the test thread may be reading, so both sides take
    // the lock.
    std::lock_guard lock(mu_);
    pushes_.push_back(m);
    return {};
  }
  // The wait comes before the lock: a push still queued would otherwise be missed, and holding the
  // lock while waiting would block the very task being waited for. The copy returned is cumulative
  // over the test, not just what is new since the last call.
  std::vector<TarnoEndpointAPI_gRPC::ProcessPaymentType> Pushes() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    std::lock_guard lock(mu_);
    return pushes_;
  }

 private:
  std::mutex mu_;
  std::vector<TarnoEndpointAPI_gRPC::ProcessPaymentType> pushes_;
};

// Shared setup for the wallet tests. `db_` and `store_` name the same store, one for ordinary
// reads and writes, the other to reach the fault flags.
class KastrelWalletPaymentsTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    ::setenv("KASTREL_CASHLESS_API_BASE_URL", wallet_.BaseUrl().c_str(), 1);
    // The Root goes first because it was built on the store that is closed next. The same path is
    // then opened again under the faulty class, which needs the first handle closed.
    root_.reset();
    ASSERT_TRUE(db_->Close());
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env) << env.error().Message();
    store_ = std::make_shared<FaultyPaymentsStore>(std::move(*env));
    db_ = store_;
    // Without this the payments below would be refused with "no connection", as
    // RefusedBeforeTheWalletIsAsked shows.
    status_->SetConnectedStatus(true);
    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    with.grpc = cloud_;
    root_ = std::make_shared<Root>(std::move(with));
    // The lambda reads `now_` at each call, so a test that changes `now_` moves the clock too.
    piece<Clock>().SetClockForTesting([this] { return now_; });

    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana, bor, cene;
    ana.Id = kAna;
    bor.Id = kBor;
    bor.EmployeePermissionGroup.Permissions = {DataStructures::PermissionNoIssuing};
    cene.Id = kCene;
    cene.EmployeePermissionGroup.Permissions = {DataStructures::PermissionOnlyEnabledPaymentTypes};
    // With just cash enabled, a refund to the wallet type is refused for this employee.
    cene.EmployeePermissionGroup.EnabledPaymentTypes = {kCash};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor, cene}, kSet));
    platform::List<DataStructures::PaymentType> types;
    // An ASSERT inside the lambda leaves the lambda only: a type whose settings are refused is
    // missing from the list while the setup goes on. The name takes the last two hex digits of the
    // id, so kWallet becomes "type f1".
    auto type = [&](const platform::ObjectId& id, std::string kind, std::optional<DataStructures::CashlessConfig> c) {
      DataStructures::PaymentType t;
      t.Id = id;
      t.Name = "type " + id.Hex().substr(22);
      ASSERT_TRUE(t.ApplyIntegrationConfig(kind, std::nullopt, c));
      types.push_back(t);
    };
    // An empty value type stands for CASH, which is what the stored transaction data later shows.
    type(kWallet, "kastrel_cashless", DataStructures::CashlessConfig{kKey, ""});
    type(kTokens, "kastrel_cashless", DataStructures::CashlessConfig{kKey, "TOKEN"});
    type(kCash, "", std::nullopt);
    type(kBare, "kastrel_cashless", std::nullopt);
    type(kWrongKey, "kastrel_cashless", DataStructures::CashlessConfig{"not-the-key", ""});
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, types, kSet));
    // Most expected balances are worked out from this figure: a charge of 8'000'000 leaves
    // 12'000'000.
    wallet_.SetBalance(kRfid, "CASH", 20'000'000);
  }

  // The variable belongs to the whole process, so leaving it set would point later tests at a
  // wallet that is gone.
  void TearDown() override {
    ::unsetenv("KASTREL_CASHLESS_API_BASE_URL");
    RootTest::TearDown();
  }

  // An unprocessed process payment of `type` on `bill`, its PaymentUuid "<bill>/<type>".
  void Enter(const platform::ObjectId& type, std::int64_t amount, const std::string& bill = "tab-1") {
    ProcessPayments p;
    p.BillUuid = bill;
    p.PaymentTypeId = type;
    p.CashRegisterId = kRegister;
    p.Amount = amount;
    // The charge sends this UUID as its idempotency key. Building it from bill and type makes it
    // differ between records and stay the same on a retry, for example
    // "tab-1/0000000000000000000000f1".
    p.PaymentUuid = bill + "/" + type.Hex();
    ASSERT_TRUE(db_->CreateProcessPayment(ctx_, p));
  }

  // An empty result means the record does not exist. Another read error fails the test here, so a
  // broken store cannot pass for a removed record.
  std::optional<ProcessPayments> Stored(const platform::ObjectId& type, const std::string& bill = "tab-1") {
    auto read = db_->GetProcessPaymentByPaymentTypeId(ctx_, bill, type);
    if (!read) {
      EXPECT_TRUE(read.error().Is(InternalErrors::ErrNotFound)) << read.error().Message();
      return std::nullopt;
    }
    return *read;
  }

  // Names of the wallet calls in order of arrival, counted from the start of the test and not from
  // the last action.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const auto& r : wallet_.Requests()) calls.push_back(r.Call);
    return calls;
  }

  // Pays as the employee without restrictions, so a refusal comes from the payment itself and not
  // from permissions.
  platform::Result<void> Pay(const platform::ObjectId& type, const std::string& rfid = kRfid,
                             const std::string& bill = "tab-1") {
    return payments().KastrelCashlessIntegrationPayment(As(kAna), bill, type, rfid);
  }

  // Besides the exact text, it checks that the device key does not leak into the message. The
  // ASSERT ends just this helper, so the calling test carries on after a failure.
  static void ExpectError(const platform::Result<void>& r, const std::string& text, const std::string& name = "") {
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().Message(), text) << name;
    EXPECT_EQ(r.error().Message().find(kKey), std::string::npos) << name;
  }

  test_support::ReportCollector reports_;
  // The wallet knows this one key. A request with another, as from kWrongKey, is answered as
  // unauthorized.
  fake_wallet::Wallet wallet_{kKey};
  std::shared_ptr<FaultyPaymentsStore> store_;
  std::shared_ptr<MutexLock::SharedStatus> status_ = std::make_shared<MutexLock::SharedStatus>();
  std::shared_ptr<PushRecorder> cloud_ = std::make_shared<PushRecorder>();
};

TEST_F(KastrelWalletPaymentsTest, APaymentChargesTheWalletOnceAndRecordsTheCharge) {
  Enter(kWallet, 8'000'000);
  auto paid = Pay(kWallet);
  ASSERT_TRUE(paid) << paid.error().Message();
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 12'000'000);
  // The balance is asked for before the charge, so a payment that cannot be covered is refused
  // without trying to book it.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"balances", "charge"}));
  // The charge's key is the process payment's own UUID; the bill is its external id.
  ASSERT_EQ(wallet_.Keys().size(), 1u);
  EXPECT_EQ(wallet_.Keys()[0], std::make_pair("tab-1/" + kWallet.Hex(), std::string("tab-1")));

  auto stored = Stored(kWallet);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->AlreadyProcessed);
  const auto* data = stored->GetKastrelCashlessTransactionData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->TransactionId.empty());
  EXPECT_EQ(data->ValueTypeCode, "CASH");
  EXPECT_EQ(data->Amount, 8'000'000);
  auto slip = db_->GetMojeKarteSlipById(ctx_, stored->PaymentUuid);
  ASSERT_TRUE(slip) << "the record names its payment slip";
  // The slip holds the UUID, the amount and the balance after the charge: 20'000'000 - 8'000'000 =
  // 12'000'000. The last field is 0 for a charge; a reversal writes 1 there.
  EXPECT_EQ(*slip, (DataStructures::MojeKarteSlip{stored->PaymentUuid, 8'000'000, 12'000'000, 0}));
  // The status falls back to -1 when a payment has ended, after a refusal by the wallet as well as
  // after success.
  EXPECT_EQ(payments().GetPaymentStatus(ctx_).Status, -1);

  // Paying the same record again would charge the holder twice: refused, and the record stays as it was.
  ExpectError(Pay(kWallet), "KC PAYMENT FAILED: already paid");
  // Still two calls, so the second attempt was turned away before even the balance query.
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Stored(kWallet), stored);
}

// A balance equal to the amount must be enough: 5'000'000 - 5'000'000 = 0. The CASH balance of the
// same holder is left alone because the type's settings name TOKEN.
TEST_F(KastrelWalletPaymentsTest, TheValueTypeAndAnEqualBalanceDecide) {
  wallet_.SetBalance(kRfid, "TOKEN", 5'000'000);
  Enter(kTokens, 5'000'000);
  ASSERT_TRUE(Pay(kTokens));
  EXPECT_EQ(wallet_.Balance(kRfid, "TOKEN"), 0);
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
  EXPECT_EQ(Stored(kTokens)->GetKastrelCashlessTransactionData()->ValueTypeCode, "TOKEN");
}

// Each case puts three records on a bill of its own: the one being paid, an unprocessed cash
// record and a token record marked as processed. A refusal removes the first two and leaves the
// third, since that one stands for money already taken.
TEST_F(KastrelWalletPaymentsTest, RefusalsRemoveTheBillsUnprocessedPaymentsOnly) {
  struct Case {
    std::string name;
    // Runs after the records are entered and just before the payment, to bring the wallet into the
    // state the case needs.
    std::function<void()> arrange;
    platform::ObjectId type;
    std::string rfid;
    std::string want;
  };
  // Declared ahead of the table because one case uses it as its rfid and also captures it by
  // reference.
  const std::string other = "rfid-tokens-only";
  // The first cases are decided by the balance query, the later ones by the reply to the charge or
  // by a failing service. The short balance is 7'999'999 against 8'000'000, one unit below the
  // limit. A holder with another value type only counts as short of funds, not as unknown.
  const std::vector<Case> cases = {
      {"holder unknown", [] {}, kWallet, "nobody", "KC HOLDER NOT FOUND"},
      {"holder blocked",
       [&] {
         wallet_.SetBalance("rfid-blocked", "CASH", 50'000'000);
         wallet_.Block("rfid-blocked");
       },
       kWallet, "rfid-blocked", "KC HOLDER BLOCKED"},
      {"device key refused", [] {}, kWrongKey, kRfid, "KC UNAUTHORIZED"},
      {"only another value type", [&] { wallet_.SetBalance(other, "TOKEN", 50'000'000); }, kWallet, other,
       "KC INSUFFICIENT FUNDS"},
      {"balance short", [&] { wallet_.SetBalance(kRfid, "CASH", 7'999'999); }, kWallet, kRfid,
       "KC INSUFFICIENT FUNDS"},
      {"charge refused for funds", [&] { wallet_.SetCallReply("charge", 422, wallet_.ErrorBody(6, "short")); },
       kWallet, kRfid, "KC INSUFFICIENT FUNDS"},
      {"charge refused otherwise", [&] { wallet_.SetCallReply("charge", 422, wallet_.ErrorBody(1, "limit")); },
       kWallet, kRfid, "KC PAYMENT FAILED: limit"},
      {"service failing", [&] { wallet_.SetMode(fake_wallet::Mode::Status500); }, kWallet, kRfid,
       "KC PAYMENT FAILED: internal error"},
  };
  for (const auto& c : cases) {
    const std::string bill = "bill-" + c.name;
    Enter(c.type, 8'000'000, bill);
    Enter(kCash, 1'000'000, bill);
    Enter(kTokens, 2'000'000, bill);
    // Set directly in the store without a wallet call, so the wallet's balances stay as the case
    // expects them.
    ASSERT_TRUE(db_->UpdateProcessPaymentProcessedStatus(ctx_, kTokens, bill, "charged-before"));
    c.arrange();
    ExpectError(Pay(c.type, c.rfid, bill), c.want, c.name);
    EXPECT_FALSE(Stored(c.type, bill)) << c.name;
    EXPECT_FALSE(Stored(kCash, bill)) << c.name;
    EXPECT_TRUE(Stored(kTokens, bill)) << c.name;
    EXPECT_EQ(payments().GetPaymentStatus(ctx_).Status, -1) << c.name;
    // The wallet is shared by the cases: a reply, mode or balance left behind would decide the
    // next case instead of its own setup.
    wallet_.SetMode(fake_wallet::Mode::Serve);
    wallet_.ClearCallReply("charge");
    wallet_.SetBalance(kRfid, "CASH", 20'000'000);
  }
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
}

// These refusals come from the request, the record or the type's settings, so the wallet's log
// must still be empty at the end. The unprocessed record is removed here too.
TEST_F(KastrelWalletPaymentsTest, RefusedBeforeTheWalletIsAsked) {
  struct Case {
    std::string name;
    platform::ObjectId type;
    std::string rfid;
    std::int64_t amount;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"another kind", kCash, kRfid, 1'000'000, "cashless integration is disabled"},
      {"no rfid", kWallet, "", 1'000'000, "KC RFID INVALID"},
      {"no settings", kBare, kRfid, 1'000'000, "kastrel cashless config not found"},
      {"negative", kWallet, kRfid, -8'000'000, "negative sale not enabled"},
  };
  for (const auto& c : cases) {
    const std::string bill = "bill-" + c.name;
    Enter(c.type, c.amount, bill);
    ExpectError(Pay(c.type, c.rfid, bill), c.want, c.name);
    EXPECT_FALSE(Stored(c.type, bill)) << c.name;
  }
  // Nothing was entered on this bill, so there is no record to take an amount or a key from.
  ExpectError(Pay(kTokens, kRfid, "bill-no-record"), "process payment not found");

  // While the cloud link is down nothing at all happens, and the failure stays shown.
  Enter(kWallet, 1'000'000);
  // The record is entered first, so its survival shows that this refusal, unlike those above, does
  // not remove the bill's payments.
  status_->SetConnectedStatus(false);
  ExpectError(Pay(kWallet), "no connection");
  EXPECT_TRUE(Stored(kWallet));
  // Status 4 stays set together with the payment type's id, where a refusal by the wallet ends at
  // -1.
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), (DataStructures::PaymentInProgress{4, kWallet.Hex()}));
  // Covers the whole test: none of the refusals above may have sent even a balance query.
  EXPECT_TRUE(wallet_.Requests().empty());
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
}

// When the caller stops waiting it cannot know whether the charge was booked. Removing the record
// would lose the key that makes a retry harmless, so the bill's records must stay.
TEST_F(KastrelWalletPaymentsTest, AChargeOfUnknownOutcomeKeepsItsRecordSoTheRetryBooksOnce) {
  Enter(kWallet, 8'000'000);
  Enter(kCash, 1'000'000);
  // The wallet books the charge but its answer comes after the caller gave up.
  wallet_.SetCallDelay("charge", 2s);
  // The caller waits 500 ms and the charge answers after 2 s, so the deadline passes while the
  // reply is pending. `release` ends the timed context after the call.
  auto [impatient, release] = As(kAna).WithTimeout(500ms);
  auto first = payments().KastrelCashlessIntegrationPayment(impatient, "tab-1", kWallet, kRfid);
  release();
  ASSERT_FALSE(first);
  // The money is already gone although the caller saw an error: 20'000'000 - 8'000'000.
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 12'000'000);
  ASSERT_TRUE(Stored(kWallet));
  EXPECT_FALSE(Stored(kWallet)->AlreadyProcessed);
  // The cash record stays as well: the cleanup that follows a plain refusal must not run when the
  // outcome is open.
  EXPECT_TRUE(Stored(kCash));

  wallet_.SetCallDelay("charge", 0ms);
  ASSERT_TRUE(Pay(kWallet));
  // The retry sends the same key, so the wallet answers with the earlier booking. A second booking
  // would have left 4'000'000.
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 12'000'000);
  auto keys = wallet_.Keys();
  // Both attempts reached the wallet, so it is the equal key that prevents the double charge, not
  // a check on our side.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_TRUE(Stored(kWallet)->AlreadyProcessed);

  // A wallet that is not there fails the balance query, before anything could be booked: the unprocessed
  // records go as for any refusal, the paid one stays.
  Enter(kTokens, 1'000'000);
  wallet_.Stop();
  ASSERT_FALSE(Pay(kTokens));
  EXPECT_FALSE(Stored(kTokens));
  EXPECT_FALSE(Stored(kCash));
  EXPECT_TRUE(Stored(kWallet));
}

// Once the wallet has booked, a failed store write has to be undone by a reversal. If that works,
// the record goes; if it fails too, the record is what still leads to the money.
TEST_F(KastrelWalletPaymentsTest, AChargeThatCannotBeRecordedIsReversedOrKept) {
  struct Case {
    std::string name;
    // A pointer to member lets each case name the one flag it raises, which the loop sets before
    // the payment and clears after it.
    std::atomic<bool> FaultyPaymentsStore::*fault;
    bool reversalFails;
    std::string want;
  };
  // A failed slip reaches the caller as PAYMENT_FAILED, while the other two writes pass on the
  // store's own message. In the last case that message still wins over the wallet's refusal, which
  // is found in the reports.
  const std::vector<Case> cases = {
      {"slip", &FaultyPaymentsStore::failSlip, false, "PAYMENT_FAILED"},
      {"integration data", &FaultyPaymentsStore::failIntegrationData, false, "the store record is damaged"},
      {"processed mark", &FaultyPaymentsStore::failProcessed, false, "the store record is damaged"},
      {"processed mark, reversal refused", &FaultyPaymentsStore::failProcessed, true, "the store record is damaged"},
  };
  for (const auto& c : cases) {
    const std::string bill = "bill-" + c.name;
    Enter(kWallet, 8'000'000, bill);
    if (c.reversalFails) wallet_.SetCallReply("reverse", 500, wallet_.ErrorBody(1, "down for maintenance"));
    (*store_).*c.fault = true;
    // Clearing here makes the count of 1 below belong to this case alone.
    reports_.Clear();
    ExpectError(Pay(kWallet, kRfid, bill), c.want, c.name);
    (*store_).*c.fault = false;
    wallet_.ClearCallReply("reverse");

    const auto calls = Calls();
    // At least a balance query, a charge and a reversal. The log grows over the cases, so from
    // here on only its last entries are looked at.
    ASSERT_GE(calls.size(), 3u) << c.name;
    EXPECT_EQ(calls.back(), "reverse") << c.name;
    const auto keys = wallet_.Keys();
    const auto kept = Stored(kWallet, bill);
    if (!c.reversalFails) {
      // The charge took 8'000'000 and the reversal gave it back, so the next case starts from the
      // full balance again.
      EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000) << c.name;
      EXPECT_FALSE(kept) << c.name;
      EXPECT_EQ(keys.back().second, bill) << c.name;
      EXPECT_TRUE(keys.back().first.ends_with(":reverse")) << c.name;
      continue;
    }
    // The money stays taken: so does the record, with the charge to reverse later, and the failure is
    // reported.
    EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 12'000'000) << c.name;
    ASSERT_TRUE(kept) << c.name;
    ASSERT_NE(kept->GetKastrelCashlessTransactionData(), nullptr);
    // The integration data was stored even though the processed mark failed, so the kept record
    // gives the same transaction id, and the same key, to a later reversal.
    EXPECT_EQ(keys.back().first, kept->GetKastrelCashlessTransactionData()->TransactionId + ":reverse");
    EXPECT_EQ(reports_.CountContaining("down for maintenance"), 1u) << c.name;
  }
}

TEST_F(KastrelWalletPaymentsTest, AReversalGivesTheMoneyBackOnceAndASecondIsRefused) {
  Enter(kWallet, 8'000'000);
  ASSERT_TRUE(Pay(kWallet));
  // Read before the reversal, because the reversal replaces the transaction id in the record.
  const std::string charge = Stored(kWallet)->GetKastrelCashlessTransactionData()->TransactionId;

  auto reversed = payments().KastrelCashlessIntegrationReversal(As(kAna), "tab-1", kWallet);
  ASSERT_TRUE(reversed) << reversed.error().Message();
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
  EXPECT_EQ(wallet_.Keys().back(), std::make_pair(charge + ":reverse", std::string("tab-1")));
  auto stored = Stored(kWallet);
  ASSERT_TRUE(stored);
  // The record stays marked as processed after the money went back; what changes is the
  // transaction it names.
  EXPECT_TRUE(stored->AlreadyProcessed);
  const auto* data = stored->GetKastrelCashlessTransactionData();
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data->TransactionId, charge);
  EXPECT_EQ(data->ValueTypeCode, "CASH");
  EXPECT_EQ(data->Amount, 8'000'000);
  // The balance after the reversal is 12'000'000 + 8'000'000 = 20'000'000, and the last field is 1
  // where the charge had 0.
  EXPECT_EQ(*db_->GetMojeKarteSlipById(ctx_, stored->PaymentUuid),
            (DataStructures::MojeKarteSlip{stored->PaymentUuid, 8'000'000, 20'000'000, 1}));
  EXPECT_EQ(payments().GetPaymentStatus(ctx_).Status, -1);

  // The record now names the reversal: reversing it would move the money again.
  const auto calls = wallet_.Requests().size();
  ExpectError(payments().KastrelCashlessIntegrationReversal(As(kAna), "tab-1", kWallet), "KC NOT REVERSIBLE");
  // An equal count shows the refusal was decided from the record without asking the wallet.
  EXPECT_EQ(wallet_.Requests().size(), calls);
  EXPECT_EQ(Stored(kWallet), stored);
}

// What happens to the record depends on the bill. If the wallet refuses, an open bill keeps its
// record and an issued one loses it; once the wallet has accepted, the issued bill's record stays
// so that the reversal can still be written down.
TEST_F(KastrelWalletPaymentsTest, FailedReversalsOnOpenAndIssuedBills) {
  for (const char* uuid : {"issued-1", "issued-2"}) {
    DataStructures::IssuedBill issued;
    // The issued bill carries the same id that the process payments use as their BillUuid, which
    // is how a bill counts as issued here.
    issued.UUId = uuid;
    issued.Timestamp = now_;
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
  }
  struct Case {
    std::string name;
    std::string bill;
    bool charged;
    std::string reverseReply;  // empty: the wallet reverses
    bool slipFails;
    std::string want;
    bool kept;
  };
  // "500" just has to be non-empty: the loop sends status 500 whatever the text says.
  const std::vector<Case> cases = {
      {"open bill, wallet refuses", "tab-1", true, "500", false, "KC PAYMENT FAILED: x", true},
      {"issued bill, wallet refuses", "issued-1", true, "500", false, "KC PAYMENT FAILED: x", false},
      {"no transaction", "tab-2", false, "", false, "KC TRANSACTION MISSING", true},
      // Accepted by the wallet: the issued bill's record stays even though the slip could not be stored.
      {"issued bill, slip fails", "issued-2", true, "", true, "PAYMENT_FAILED", true},
  };
  for (const auto& c : cases) {
    Enter(kWallet, 3'000'000, c.bill);
    if (c.charged) {
      ASSERT_TRUE(Pay(kWallet, kRfid, c.bill)) << c.name;
    }
    if (!c.reverseReply.empty()) wallet_.SetCallReply("reverse", 500, wallet_.ErrorBody(1, "x"));
    // Raised after Pay, since a payment writes a slip too and would fail already there.
    store_->failSlip = c.slipFails;
    // Taken after the charge, so an equal record later means the failed reversal changed nothing
    // in it.
    const auto before = Stored(kWallet, c.bill);
    ExpectError(payments().KastrelCashlessIntegrationReversal(As(kAna), c.bill, kWallet), c.want, c.name);
    store_->failSlip = false;
    wallet_.ClearCallReply("reverse");
    EXPECT_EQ(Stored(kWallet, c.bill).has_value(), c.kept) << c.name;
    // Only the case with the failing slip gets in here. Its balance goes from 20'000'000 to
    // 17'000'000 with the charge and back with the first reversal; the retry must leave it there
    // and not reach 23'000'000.
    if (c.kept && c.reverseReply.empty() && c.charged) {
      // A retry sends the same key, which the wallet answers with the same reversal, and records it.
      ASSERT_TRUE(payments().KastrelCashlessIntegrationReversal(As(kAna), c.bill, kWallet)) << c.name;
      EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
    } else if (c.kept) {
      EXPECT_EQ(Stored(kWallet, c.bill), before) << c.name;
    }
    (void)db_->DeleteAllProcessPayments(ctx_, c.bill);
    // A refused reversal leaves 17'000'000 behind, so the balance is put back for the next case.
    wallet_.SetBalance(kRfid, "CASH", 20'000'000);
  }
}

TEST_F(KastrelWalletPaymentsTest, ARefundFundsTheWalletWithTheStoredTypesKey) {
  // Builds what a client would send. The forged key and value type in it must not show up at the
  // wallet.
  auto body = [](std::string paymentUuid, std::string bill, std::int64_t amount) {
    ProcessPaymentsFrontend p;
    p.ProcessPayments.PaymentUuid = std::move(paymentUuid);
    p.ProcessPayments.BillUuid = std::move(bill);
    p.ProcessPayments.Amount = amount;
    p.ProcessPayments.PaymentTypeId = kWallet;
    // What the body says of the payment type is not believed.
    p.PaymentType.Id = kWallet;
    EXPECT_TRUE(p.PaymentType.ApplyIntegrationConfig("kastrel_cashless", std::nullopt,
                                                     DataStructures::CashlessConfig{"forged-key", "FORGED"}));
    return p;
  };
  auto refund = [&](const ProcessPaymentsFrontend& p) {
    return payments().KastrelCashlessIntegrationRefund(As(kAna), kWallet, kRfid, p);
  };
  // The sign of the amount does not matter: -8'000'000 is funded as 8'000'000. With the two
  // refunds below that makes 20'000'000 + 8'000'000 + 1'000'000 + 1'000'000 = 30'000'000.
  ASSERT_TRUE(refund(body("pay-1", "b-1", -8'000'000)));
  ASSERT_TRUE(refund(body("", "b-2", 1'000'000)));
  ASSERT_TRUE(refund(body("", "", 1'000'000)));
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 30'000'000);
  EXPECT_EQ(wallet_.Balance(kRfid, "FORGED"), 0);
  for (const auto& r : wallet_.Requests()) EXPECT_EQ(r.DeviceKey, kKey);
  const auto keys = wallet_.Keys();
  ASSERT_EQ(keys.size(), 3u);
  // The key comes from the payment's UUID if there is one, otherwise from the bill and the type.
  // With neither, a 36-character key is used.
  EXPECT_EQ(keys[0], std::make_pair(std::string("pay-1:refund"), std::string("b-1")));
  EXPECT_EQ(keys[1], std::make_pair("b-2:" + kWallet.Hex() + ":refund", std::string("b-2")));
  EXPECT_EQ(keys[2].first.size(), 36u);
  EXPECT_EQ(keys[2].second, "");
  // A finished refund leaves status 3 with the type's id, unlike a payment, which returns to -1.
  EXPECT_EQ(payments().GetPaymentStatus(ctx_), (DataStructures::PaymentInProgress{3, kWallet.Hex()}));

  // A retry of a refund is the same booking.
  ASSERT_TRUE(refund(body("pay-1", "b-1", 8'000'000)));
  // The amount is positive this time, but the key is again "pay-1:refund", so the wallet books
  // nothing more.
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 30'000'000);

  struct Case {
    std::string name;
    platform::ObjectId employee;
    platform::ObjectId type;
    std::string rfid;
    std::string want;
  };
  // The type to refund to is the argument, since the body names kWallet in all these cases. An
  // unknown holder reads as a missing transaction, because the refund goes straight to funding
  // without a balance query.
  const std::vector<Case> cases = {
      {"122", kBor, kWallet, kRfid, "user does not have permissions to issue this bill"},
      {"110", kCene, kWallet, kRfid, "disabled-payment-types-on-bill"},
      {"unknown type", kAna, Id("0000000000000000000000ff"), kRfid, "not found"},
      {"another kind", kAna, kCash, kRfid, "cashless integration is disabled"},
      {"no rfid", kAna, kWallet, "", "KC RFID INVALID"},
      {"no settings", kAna, kBare, kRfid, "kastrel cashless config not found"},
      {"holder unknown", kAna, kWallet, "nobody", "KC TRANSACTION NOT FOUND"},
  };
  for (const auto& c : cases) {
    ExpectError(payments().KastrelCashlessIntegrationRefund(As(c.employee), c.type, c.rfid, body("p", "b", 1)),
                c.want, c.name);
    // A refused refund stays visible as status 4 whether the permission check, the settings or the
    // wallet turned it down.
    EXPECT_EQ(payments().GetPaymentStatus(ctx_).Status, 4) << c.name;
  }
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 30'000'000);
}

TEST_F(KastrelWalletPaymentsTest, TheWipeReversesWalletChargesAndPushesEachRemovedRecord) {
  // Charged, then plain cash, a wallet record never charged, and one charged and reversed already.
  Enter(kWallet, 8'000'000);
  ASSERT_TRUE(Pay(kWallet));
  Enter(kCash, 1'000'000);
  // This type has no settings, yet it must not hold up the wipe: nothing was charged on the
  // record, so there is nothing to reverse.
  Enter(kBare, 1'000'000);
  wallet_.SetBalance(kRfid, "TOKEN", 5'000'000);
  Enter(kTokens, 2'000'000);
  ASSERT_TRUE(Pay(kTokens));
  // The tokens go from 5'000'000 to 3'000'000 and back, and the record now names the reversal. The
  // wipe must not try to reverse that again.
  ASSERT_TRUE(payments().KastrelCashlessIntegrationReversal(As(kAna), "tab-1", kTokens));
  const auto before = wallet_.Requests().size();

  ASSERT_TRUE(payments().DeleteAllProcessPayments(As(kAna), "tab-1"));
  const auto requests = wallet_.Requests();
  // Of the four records, one still holds a charge, so the wipe sends exactly one request.
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().Call, "reverse");
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
  EXPECT_EQ(wallet_.Balance(kRfid, "TOKEN"), 5'000'000);
  // An error and an empty list both count as no records left.
  auto left = db_->GetProcessPaymentsByUuid(ctx_, "tab-1");
  EXPECT_TRUE(!left || left->empty());

  auto pushes = cloud_->Pushes();
  ASSERT_EQ(pushes.size(), 4u);
  std::vector<std::string> ids;
  for (const auto& m : pushes) {
    EXPECT_EQ(m.type(), 0);
    EXPECT_EQ(m.uuid(), "tab-1");
    // The removal message identifies the record by bill and payment type; the register and amount
    // given in Enter are not sent along.
    EXPECT_EQ(m.cash_register_id(), "000000000000000000000000");
    EXPECT_EQ(m.amount(), 0);
    ids.push_back(m.process_payment_id());
  }
  // Sorted before comparing, so the test does not depend on the order in which the background
  // pushes arrive.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{kWallet.Hex(), kTokens.Hex(), kCash.Hex(), kBare.Hex()}));

  // A bill without any process payments wipes fine and pushes nothing.
  ASSERT_TRUE(payments().DeleteAllProcessPayments(As(kAna), "no-payments"));
  // The recorder adds up over the test, so still four means nothing new was pushed.
  EXPECT_EQ(cloud_->Pushes().size(), 4u);
}

// Two charges cannot be reversed for different reasons, and a cash record has nothing to reverse.
// The wipe removes what it can, keeps the rest, and still returns an error.
TEST_F(KastrelWalletPaymentsTest, TheWipeKeepsTheChargesItCouldNotReverse) {
  wallet_.SetBalance(kRfid, "TOKEN", 5'000'000);
  Enter(kWallet, 8'000'000);
  ASSERT_TRUE(Pay(kWallet));
  Enter(kTokens, 2'000'000);
  ASSERT_TRUE(Pay(kTokens));
  Enter(kCash, 1'000'000);
  // The wallet's settings of one charged type are gone since: that charge cannot be reversed either.
  DataStructures::PaymentType tokensWithoutSettings;
  tokensWithoutSettings.Id = kTokens;
  tokensWithoutSettings.IntegrationType = "kastrel_cashless";
  // Storing a type under the same id takes the place of the one the charge was made with, so the
  // reversal finds no key to use.
  ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {tokensWithoutSettings}, kSet));
  wallet_.SetCallReply("reverse", 500, wallet_.ErrorBody(1, "reversals paused"));
  reports_.Clear();

  // The caller gets the wallet's refusal; the missing settings of the other type appear in the
  // reports.
  ExpectError(payments().DeleteAllProcessPayments(As(kAna), "tab-1"), "KC PAYMENT FAILED: reversals paused");
  EXPECT_TRUE(Stored(kWallet));
  EXPECT_TRUE(Stored(kTokens));
  EXPECT_FALSE(Stored(kCash));
  auto pushes = cloud_->Pushes();
  // A push goes out for the removed record alone, so the cloud is not told that the two kept
  // charges are gone.
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].process_payment_id(), kCash.Hex());
  EXPECT_EQ(reports_.CountContaining("cashless reversal on payment wipe failed for transaction"), 1u);
  EXPECT_EQ(reports_.CountContaining("cashless reversal on payment wipe: no config for payment type " +
                                     kTokens.Hex() + " on bill tab-1"),
            1u);
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 12'000'000);

  // Once the wallet takes reversals again, the next wipe clears the bill.
  wallet_.ClearCallReply("reverse");
  // This record is taken out by hand because its type still has no settings and would make the
  // next wipe fail again.
  ASSERT_TRUE(db_->DeleteProcessPayment(ctx_, kTokens, "tab-1"));
  ASSERT_TRUE(payments().DeleteAllProcessPayments(As(kAna), "tab-1"));
  EXPECT_FALSE(Stored(kWallet));
  EXPECT_EQ(wallet_.Balance(kRfid, "CASH"), 20'000'000);
}

}  // namespace
}  // namespace Logic::kastrel_cashless_payments_test
