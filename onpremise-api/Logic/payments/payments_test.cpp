// Payments built alone from what it uses: the catalogue set's name, the installation, the register, the
// employees and the process payments are fakes, the clock is fixed, the cloud absent and the cloud's
// status offline. The peers it is built with (issuing, the journal, the tab pushes, the counters) and
// the store areas these paths never touch come from a root over an idle store file.
#include "onpremise-api/Logic/payments/payments.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/payments/payment_progress.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"
#include "onpremise-api/services/PaymentProvider/Cloud/cloud.h"
#include "onpremise-api/services/PaymentProvider/None/none.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/payments.h"
#include "testing/fake_store/schema.h"
#include "testing/support/values.h"

namespace Logic::payments_test {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::Employee;
using DataStructures::OnPremiseData;
using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::List;
using platform::ObjectId;
using platform::Result;
using test_support::At;
using test_support::Id;

const ObjectId kRegister = Id("5f00000000000000000000e1");
// Stands for the payment type in the split-payment tests and also in the wallet test, where its
// hex form is expected as the type of the payment in progress.
const ObjectId kCash = Id("5f0000000000000000000c01");
const ObjectId kWaiter = Id("5f00000000000000000000a0");
const ObjectId kTrainee = Id("5f00000000000000000000a1");  // may not issue bills
const ObjectId kStranger = Id("5f00000000000000000000d0");  // names no employee
constexpr const char* kBill = "bill-1";

using CatalogueSets = fake_store::SetInUse;

// The installation, the register of the set in use and its employees.
struct Installation : fake_store::UnfakedConfiguration {
  // Both answers are Results so that a case can put a failure in place of the data, as the "disk
  // gone" case does. SetUp replaces these empty defaults before a test body runs.
  Result<OnPremiseData> installation = OnPremiseData{};
  Result<CashRegisterWithBusinessUnit> cashRegister = CashRegisterWithBusinessUnit{};
  std::map<ObjectId, Employee> employees;

  Result<OnPremiseData> GetOnPremiseData(const Context&) override { return installation; }
  // A name other than "database_B" gets not-found, so code that asks under the wrong set name
  // fails here instead of being handed the register.
  Result<CashRegisterWithBusinessUnit> GetCashRegister(const Context&, const std::string& database) override {
    if (database != "database_B") return platform::Fail(InternalErrors::ErrNotFound);
    return cashRegister;
  }
  // A wrong set name and an unknown employee give the same ErrNotFound. The kStranger case rests
  // on the second: that id is never put into `employees`.
  Result<Employee> GetEmployeeById(const Context&, const std::string& database, const ObjectId& id) override {
    const auto found = employees.find(id);
    if (database != "database_B" || found == employees.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The bill's process payments as the front ends read them, and every change asked of them (each
// refused, so that a change made where none belongs shows in `changes` and fails).
struct Records : fake_store::UnfakedPayments {
  // May hold a failure as well as a list; the last step of the split-payment reading test uses
  // that.
  Result<List<ProcessPaymentsFrontend>> onBill = List<ProcessPaymentsFrontend>();
  std::vector<std::string> changes;

  // A wrong set or bill reads as an empty list here, not as an error. An empty answer therefore
  // doesn't show that the right bill was asked for; the one-record and "disk gone" steps do, since
  // their answers come back only for "database_B" and kBill.
  Result<List<ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(const Context&, const std::string& database,
                                                                   const std::string& billUuid) override {
    if (database != "database_B" || billUuid != kBill) return List<ProcessPaymentsFrontend>();
    return onBill;
  }
  // The name is noted before the base class refuses the call, so an attempted write shows in
  // `changes` even when the caller swallows the error. The three overrides below work the same
  // way.
  Result<void> CreateProcessPayment(const Context& ctx, const ProcessPayments& payment) override {
    changes.push_back("CreateProcessPayment");
    return UnfakedPayments::CreateProcessPayment(ctx, payment);
  }
  Result<ProcessPayments> AddToAmountProcessPayment(const Context& ctx, const ObjectId& typeId,
                                                    const std::string& billUuid, std::int64_t amount,
                                                    const std::optional<platform::Map<std::string>>& data) override {
    changes.push_back("AddToAmountProcessPayment");
    return UnfakedPayments::AddToAmountProcessPayment(ctx, typeId, billUuid, amount, data);
  }
  Result<void> DeleteProcessPayment(const Context& ctx, const ObjectId& typeId, const std::string& billUuid) override {
    changes.push_back("DeleteProcessPayment");
    return UnfakedPayments::DeleteProcessPayment(ctx, typeId, billUuid);
  }
  // Slips are watched along with the records, so a terminal payment that fails can be shown to
  // have stored none.
  Result<void> CreatePosSlip(const Context& ctx, const DataStructures::PosSlip& slip) override {
    changes.push_back("CreatePosSlip");
    return UnfakedPayments::CreatePosSlip(ctx, slip);
  }
};

// The two flags are set apart because a provider is chosen only when both hold; the first two rows
// of the provider table each clear one of them.
OnPremiseData installed(bool adopted, bool downloaded) {
  OnPremiseData data;
  data.Adopted = adopted;
  data.SuccessfulFirstDownload = downloaded;
  return data;
}

CashRegisterWithBusinessUnit registerWith(const std::string& provider, bool disabled = false) {
  CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.Disabled = disabled;
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration.Provider = provider;
  return cashRegister;
}

// Which provider is in use, by its kind; "" for none chosen yet.
std::string providerKind(const std::shared_ptr<PaymentProvider::PaymentProvider>& provider) {
  // An empty pointer must be told apart from an installed None provider: the first means that no
  // choice has succeeded, the second that "None" was chosen.
  if (!provider) return "";
  if (std::dynamic_pointer_cast<None::None>(provider)) return "none";
  if (std::dynamic_pointer_cast<Besteron::Besteron>(provider)) return "terminal";
  if (std::dynamic_pointer_cast<Cloud::CloudPaymentProvider>(provider)) return "cloud";
  // A kind not listed above gets a name of its own, so it fails the comparison instead of passing
  // for one of the expected kinds.
  return "other";
}

// Fixture for Payments over fakes that a test may change at any point: PaymentsUses holds
// references, so a register or record list replaced after build() is what the next call reads.
// Tests that need an untouched provider call build() again for a fresh object over the same fakes.
class PaymentsAlone : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // Must come first: the base class provides db_, which the root, the register settings and
    // build() use.
    ConfigurationStoreTest::SetUp();
    Collaborators with;
    with.db = db_;
    peers_ = std::make_unique<Root>(std::move(with));
    // Built over the fakes instead of being taken from the root like the other peers, because the
    // provider tests steer the register through installation_.
    registerSettings_ = std::make_unique<RegisterSettings>(catalogueSet_, sets_, installation_, *db_, *cloud_,
                                                           *printer_, status_, clock_);
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    // The starting point is an installation ready to sell on a register without a terminal; tests
    // overwrite only the part they are about.
    installation_.installation = installed(true, true);
    installation_.cashRegister = registerWith("None");
    employ(kWaiter, {});
    // A listed code takes a right away: the waiter's empty list restricts nothing, while this one
    // leads to ErrCantIssueBill.
    employ(kTrainee, {DataStructures::PermissionNoIssuing});
    // Comes last because build() dereferences registerSettings_ and peers_, which are null until
    // the steps above have run.
    payments_ = build();
  }

  // Each call gives a Payments with its own provider and its own payment in progress, while fakes
  // and peers stay shared. The designated initialisers have to follow the order of the fields in
  // PaymentsUses, so a field added there needs its place here too.
  std::unique_ptr<Payments> build() {
    return std::make_unique<Payments>(PaymentsUses{
        .schema = sets_,
        .configuration = installation_,
        .catalogue = *db_,
        .issuedBills = *db_,
        .paymentRecords = records_,
        .terminalsCloud = *cloud_,
        .status = status_,
        .clock = clock_,
        .catalogueSet = catalogueSet_,
        .registerSettings = *registerSettings_,
        .counters = peers_->Area<Counters>(),
        .journal = peers_->Area<Journal>(),
        .tabPushes = peers_->Area<TabPushes>(),
        .issuing = peers_->Area<Issuing>(),
    });
  }

  // The id is both the map key and the employee's own Id, so a lookup answers a consistent record.
  // Employing the same id again replaces the earlier permissions.
  void employ(const ObjectId& id, std::vector<std::int64_t> codes) {
    Employee employee;
    employee.Id = id;
    employee.EmployeePermissionGroup.Permissions = List<std::int64_t>(std::move(codes));
    installation_.employees[id] = employee;
  }

  // Puts the acting employee where the permission checks look for it. The terminal tests use a
  // bare background context instead, with no employee in it.
  Context as(const ObjectId& employee) const {
    return Context::Background().WithValue(usercontext::UserIdCtxKey, employee);
  }

  // Declaration order matters: members are destroyed in reverse, so payments_, declared last, goes
  // before the objects it refers to. sets_ must also stay above catalogueSet_, which is
  // initialised from it.
  Clock clock_;
  CatalogueSets sets_;
  Installation installation_;
  Records records_;
  std::shared_ptr<Seams::CloudLink> cloud_ = Seams::AbsentCloudLink();
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  MutexLock::SharedStatus status_;
  CatalogueSet catalogueSet_{sets_};
  std::unique_ptr<RegisterSettings> registerSettings_;
  std::unique_ptr<Root> peers_;
  std::unique_ptr<Payments> payments_;
};

// `chosen` tells whether the call succeeds, which is not the same as a provider being installed:
// an unadopted installation or a disabled register answers success and leaves the provider empty,
// hence true with "".
TEST_F(PaymentsAlone, TheProviderTextOfTheStoredRegisterChoosesTheCardTerminal) {
  const struct {
    const char* why;
    Result<OnPremiseData> installation;
    CashRegisterWithBusinessUnit cashRegister;
    bool chosen;
    std::string wantKind;
  } cases[] = {
      {"an installation not adopted yet keeps none", installed(false, true), registerWith("Besteron"), true, ""},
      {"nor one before its first download", installed(true, false), registerWith("Besteron"), true, ""},
      {"a disabled register keeps none", installed(true, true), registerWith("Besteron", true), true, ""},
      {"no terminal", installed(true, true), registerWith("None"), true, "none"},
      {"the terminal on the register's network", installed(true, true), registerWith("Besteron"), true, "terminal"},
      {"the terminal driven through the cloud", installed(true, true), registerWith("Tandrix"), true, "cloud"},
      {"a text is matched exactly", installed(true, true), registerWith("besteron"), false, ""},
      {"an installation that can't be read", platform::Fail(platform::Error::New("disk gone")), registerWith("None"),
       false, ""},
  };
  for (const auto& c : cases) {
    installation_.installation = c.installation;
    installation_.cashRegister = c.cashRegister;
    // A new object per row keeps an earlier choice from leaking. With a shared one, the refused
    // "besteron" row would still show "cloud" from the "Tandrix" row before it, not "".
    auto payments = build();
    auto chosen = payments->InitPaymentProvider(Context::Background());
    EXPECT_EQ(chosen.has_value(), c.chosen) << c.why;
    EXPECT_EQ(providerKind(payments->PoSIntegration()), c.wantKind) << c.why;
  }
}

TEST_F(PaymentsAlone, AnUnknownProviderIsRefusedByNameAndKeepsTheProviderInUse) {
  installation_.cashRegister = registerWith("Besteron");
  ASSERT_TRUE(payments_->InitPaymentProvider(Context::Background()));
  // Holding the pointer lets the later comparison prove that the very same object stays in use,
  // not merely another one of the same kind.
  const auto before = payments_->PoSIntegration();

  installation_.cashRegister = registerWith("Abacus");
  auto refused = payments_->InitPaymentProvider(Context::Background());
  ASSERT_FALSE(refused);
  // The wrapped error must still match the sentinel, since the start-up choice has to tell an
  // unknown text from other failures; the text check below covers what a reader of the report
  // sees.
  EXPECT_TRUE(refused.error().Is(ErrUnsupportedPosIntegrationProvider));
  EXPECT_EQ(refused.error().Message(), "unsupported pos integration provider - Abacus");
  EXPECT_EQ(payments_->PoSIntegration(), before);

  // At start-up the same text leaves the register selling without a terminal.
  auto fresh = build();
  // The stored register still says "Abacus". Where the plain choice fails and installs nothing,
  // the start-up choice succeeds and installs None, so "none" is expected next and not "".
  EXPECT_TRUE(fresh->InitPaymentProviderAtStartUp(Context::Background()));
  EXPECT_EQ(providerKind(fresh->PoSIntegration()), "none");
}

TEST_F(PaymentsAlone, TheCloudDrivenTerminalAsksTheCloudLinkItWasBuiltWith) {
  installation_.cashRegister = registerWith("Tandrix");
  ASSERT_TRUE(payments_->InitPaymentProvider(Context::Background()));
  // The absent link's "not available" reaches the front ends as the terminal's lost connection, where a
  // provider without a link would answer None's "not implemented".
  auto diagnosis = payments_->GetPosDiagnosis(Context::Background());
  ASSERT_FALSE(diagnosis);
  EXPECT_TRUE(diagnosis.error().Is(Seams::ErrNoConnection)) << diagnosis.error().Message();
}

TEST_F(PaymentsAlone, ACardPaymentBeforeAnyTerminalIsChosenFailsAndStoresNoSlip) {
  DataStructures::CardPaymentRequest request;
  request.Uuid = "t-1";
  // Money has six implied decimals, so this is 12.50.
  request.Amount = 12'500'000;
  // Any number but -1 is used as it stands; -1 would draw the slip's number from the counters,
  // which this test keeps out of play.
  request.BillNumber = 7;
  auto paid = payments_->SendPaymentToPos(Context::Background(), request);
  ASSERT_FALSE(paid);
  EXPECT_TRUE(paid.error().Is(None::ErrNotImplemented)) << paid.error().Message();
  // The missing provider acts as None, whose refusal counts as a judged answer, so the status
  // moves to failed. A failure before the terminal would have left it unchanged.
  EXPECT_EQ(payments_->GetPaymentInProgress().Status, PaymentStatusFailed);
  EXPECT_TRUE(records_.changes.empty());
}

TEST_F(PaymentsAlone, SplitPaymentsAreRefusedToWhoMayNotTakeThemAndNothingIsWritten) {
  const struct {
    const char* why;
    ObjectId acting;
    platform::Error want;
  } cases[] = {
      {"an employee who may not issue bills", kTrainee, InternalErrors::ErrCantIssueBill},
      {"an employee the catalogue set does not know", kStranger, InternalErrors::ErrNotFound},
  };
  for (const auto& c : cases) {
    // Cleared per case so that a write made for one employee is not blamed on the next.
    records_.changes.clear();
    auto added = payments_->CreateProcessPayment(as(c.acting), kBill, kCash, 5'000'000, std::nullopt);
    ASSERT_FALSE(added) << c.why;
    EXPECT_TRUE(added.error().Is(c.want)) << c.why << ": " << added.error().Message();
    // The arguments run the other way round from CreateProcessPayment: payment type first, then
    // the bill.
    auto removed = payments_->DeleteProcessPayment(as(c.acting), kCash, kBill);
    ASSERT_FALSE(removed) << c.why;
    EXPECT_TRUE(removed.error().Is(c.want)) << c.why << ": " << removed.error().Message();
    // The fake refuses writes too, so an error alone doesn't show that the permission check came
    // first; the empty list does.
    EXPECT_TRUE(records_.changes.empty()) << c.why;
  }
}

TEST_F(PaymentsAlone, ABillsSplitPaymentsReadAsAnArrayEvenWhenThereAreNone) {
  auto none = payments_->GetProcessPayments(as(kWaiter), kBill);
  ASSERT_TRUE(none) << none.error().Message();
  EXPECT_TRUE(none->empty());
  // Front ends expect an array, so no records must encode as "[]" and not as null.
  EXPECT_EQ(*platform::json::Encode(*none), "[]");

  ProcessPaymentsFrontend cash;
  cash.ProcessPayments.BillUuid = kBill;
  cash.ProcessPayments.PaymentTypeId = kCash;
  cash.ProcessPayments.Amount = 5'000'000;
  cash.PaymentType.Id = kCash;
  records_.onBill = List<ProcessPaymentsFrontend>{cash};
  auto one = payments_->GetProcessPayments(as(kWaiter), kBill);
  ASSERT_TRUE(one) << one.error().Message();
  // Stops the test before the element is read, as indexing an empty list would be undefined.
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].ProcessPayments.Amount, 5'000'000);

  // A failed read must come back with its own text and not be turned into an empty list, which
  // would look like a bill without payments.
  records_.onBill = platform::Fail(platform::Error::New("disk gone"));
  auto failed = payments_->GetProcessPayments(as(kWaiter), kBill);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Message(), "disk gone");
}

TEST_F(PaymentsAlone, AWalletPaymentWhileTheCloudIsUnreachableTouchesNothing) {
  status_.SetConnectedStatus(false);
  auto paid = payments_->KastrelCashlessIntegrationPayment(as(kWaiter), kBill, kCash, "rfid-7");
  ASSERT_FALSE(paid);
  EXPECT_TRUE(paid.error().Is(InternalErrors::ErrNoConnection)) << paid.error().Message();
  // The refusal still shows in the payment in progress, as failed and under the payment type's id;
  // what stays untouched is the store, checked through `changes`.
  const auto inProgress = payments_->GetPaymentInProgress();
  EXPECT_EQ(inProgress.Status, PaymentStatusFailed);
  EXPECT_EQ(inProgress.Type, kCash.Hex());
  EXPECT_TRUE(records_.changes.empty());
}

}  // namespace
}  // namespace Logic::payments_test
