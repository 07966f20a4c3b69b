// Link built alone: over a fake of the installation and register records, a stand-in cloud that answers the
// register's status and counts what it is told to stop or start, the status object and the core pieces it
// calls built over the same fakes. The store areas and the areas that the status check never reaches
// (backoffice, issuing, payments, forecourt) come from an empty store file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/journals.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterStatus;
using platform::Context;
using platform::Result;

// One failure serves both fakes. Where the store fails, its message must come back to the caller.
// Where the cloud fails, it must not, because the stored flag answers instead.
const platform::Error kDiskGone = platform::Error::New("disk gone");

// The installation record and the register's stored status; what is stored again is kept.
struct Installation : fake_store::UnfakedConfiguration {
  DataStructures::OnPremiseData installation;
  // Either a status or a failure, so a case can also make the stored status unreadable.
  Result<CashRegisterStatus> local = CashRegisterStatus{};
  // Empty until something is stored, which tells "nothing stored" apart from "stored as enabled".
  std::optional<CashRegisterStatus> updated;
  Result<DataStructures::OnPremiseData> GetOnPremiseData(const Context&) override { return installation; }
  Result<CashRegisterStatus> GetCashRegisterStatus(const Context&) override { return local; }
  // Keeps the new status apart from local, so a store does not change what the next read returns.
  // Each case sets local itself.
  Result<void> UpdateCashRegisterStatus(const Context&, const CashRegisterStatus& status) override {
    updated = status;
    return {};
  }
};

// The cloud's view of the register, or its failure; it counts the stops and starts of syncing.
struct StatusCloud : Seams::AbsentCloud {
  // Fails until a case sets an answer.
  Result<CashRegisterStatus> remote = platform::Fail(kDiskGone);
  // Counts the questions about the register's status, so a case can prove that the cloud was left
  // alone.
  int calls = 0;
  int stops = 0;
  int intervalStops = 0;
  Result<CashRegisterStatus> GetCashRegisterStatus(const Context&) override {
    ++calls;
    return remote;
  }
  // Counted apart from the interval stops, because Link makes the two calls one after the other
  // and the test wants both.
  void DisableSyncing() override { ++stops; }
  void DisableIntervalSyncing() override { ++intervalStops; }
};

// Only the flag is set, since the flag alone decides every branch of the status check. The other
// fields keep their defaults.
CashRegisterStatus disabled(bool yes) {
  CashRegisterStatus status;
  status.Disabled = yes;
  return status;
}

// Builds a real Link whose store and cloud are the fakes above. The tests steer it through
// installation_, cloud_ and status_ and read the outcome back from the first two.
class LinkAlone : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    BoltDB::ConfigurationStoreTest::SetUp();
    // The settings and the journal come before the link, which is handed both of them when it is
    // built.
    registerSettings_ = std::make_unique<RegisterSettings>(catalogueSet_, sets_, installation_, *db_, cloud_,
                                                           *printer_, status_, clock_);
    journal_ = std::make_unique<Journal>(clock_, sets_, installation_, *db_, openBills_, journals_, cloud_);
    // This Root is given nothing but the database. It exists to lend the four areas that the
    // link's constructor asks for and the status check never enters.
    Collaborators spare;
    spare.db = db_;
    lender_ = std::make_unique<Root>(std::move(spare));
    // One StatusCloud fills all six cloud roles, so its counters see every stop, whichever role
    // the call came through.
    link_ = std::make_unique<Link>(LinkUses{.schema = sets_,
                                            .configuration = installation_,
                                            .openBills = openBills_,
                                            .paymentRecords = *db_,
                                            .cloudLinkState = cloud_,
                                            .catalogueRefresh = cloud_,
                                            .syncRoundCloud = cloud_,
                                            .frontEndNotices = cloud_,
                                            .deliveryCloud = cloud_,
                                            .packagingCloud = cloud_,
                                            .status = status_,
                                            .registrationConnector = connector_,
                                            .registrationJWT = token_,
                                            .clock = clock_,
                                            .syncLock = syncLock_,
                                            .schedulerRuns = schedulerRuns_,
                                            .registerSettings = *registerSettings_,
                                            .journal = *journal_,
                                            .backoffice = lender_->Area<Backoffice>(),
                                            .issuing = lender_->Area<Issuing>(),
                                            .payments = lender_->Area<Payments>(),
                                            .forecourt = lender_->Area<Forecourt>()});
  }
  // Takes things down against the order of building: the scheduler first, then the link, then the
  // Root that lent it its areas, and the base fixture with its database last.
  void TearDown() override {
    schedulerRuns_.closeScheduler();
    link_.reset();
    lender_.reset();
    BoltDB::ConfigurationStoreTest::TearDown();
  }

  fake_store::UnfakedSchema sets_;
  Installation installation_;
  fake_store::UnfakedOpenBills openBills_;
  fake_store::UnfakedJournals journals_;
  StatusCloud cloud_;
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  MutexLock::SharedStatus status_;
  // The address and the token below only fill their fields: the status check makes no call to the
  // registration service.
  const std::string connector_ = "http://127.0.0.1:9";
  const std::string token_ = "registration-secret";
  Clock clock_;
  SyncLock syncLock_;
  SchedulerRuns schedulerRuns_;
  // Built from sets_, so it has to stay declared after it; members are initialised in the order of
  // their declaration.
  CatalogueSet catalogueSet_{sets_};
  std::unique_ptr<RegisterSettings> registerSettings_;
  std::unique_ptr<Journal> journal_;
  std::unique_ptr<Root> lender_;
  std::unique_ptr<Link> link_;
};

// The register's disabled flag: the stored one unless the cloud can be asked, then the cloud's, stored,
// with syncing stopped when the cloud has just disabled the register.
TEST_F(LinkAlone, TheRegisterStatusIsTheCloudsWhileConnectedAndTheStoredOneOtherwise) {
  // Each row gives the state before the call, then the expected answer and side effects. In the
  // last row the store says enabled and the cloud says disabled, so the answer is true, after one
  // question, one store and one stop of each kind. The row with a disabled store and an enabled
  // cloud is not connected, so no row restarts syncing.
  const struct {
    const char* name;
    bool adopted;
    bool connected;
    Result<CashRegisterStatus> local;
    Result<CashRegisterStatus> remote;
    std::optional<bool> want;  // none: the store's failure
    bool asksCloud;
    bool stores;
    bool stopsSyncing;
  } cases[] = {
      {"before the first download", false, true, disabled(true), disabled(true), false, false, false, false},
      {"not connected", true, false, disabled(true), disabled(false), true, false, false, false},
      {"stored status unreadable", true, true, platform::Fail(kDiskGone), disabled(false), std::nullopt, false,
       false, false},
      {"cloud fails", true, true, disabled(true), platform::Fail(kDiskGone), true, true, false, false},
      {"cloud agrees", true, true, disabled(false), disabled(false), false, true, true, false},
      {"cloud disables the register", true, true, disabled(false), disabled(true), true, true, true, true},
  };
  // All rows share one link and one set of fakes, so each pass sets every input and clears what
  // the row before left behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    installation_.installation.Adopted = c.adopted;
    // Both flags move together. Link answers "enabled" without reading the stored status if either
    // is missing.
    installation_.installation.SuccessfulFirstDownload = c.adopted;
    installation_.local = c.local;
    installation_.updated.reset();
    cloud_.remote = c.remote;
    cloud_.calls = cloud_.stops = cloud_.intervalStops = 0;
    status_.SetConnectedStatus(c.connected);

    // The answer is the disabled flag: true means that the register is disabled.
    auto answer = link_->GetCashRegisterStatus(Context::Background());
    if (c.want) {
      ASSERT_TRUE(answer) << answer.error().Message();
      EXPECT_EQ(*answer, *c.want);
    } else {
      // An unreadable store is passed on as an error even while connected, since the stored status
      // is read before the cloud is asked.
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().Message(), "disk gone");
    }
    EXPECT_EQ(cloud_.calls, c.asksCloud ? 1 : 0);
    // The cloud's status is stored even when it agrees with the stored one.
    EXPECT_EQ(installation_.updated.has_value(), c.stores);
    if (c.stores) {
      // Reading c.remote is fine here, because the rows that expect a store all hold a status in
      // it and not a failure.
      EXPECT_EQ(installation_.updated->Disabled, c.remote->Disabled);
    }
    EXPECT_EQ(cloud_.stops, c.stopsSyncing ? 1 : 0);
    EXPECT_EQ(cloud_.intervalStops, c.stopsSyncing ? 1 : 0);
  }
}

}  // namespace
}  // namespace Logic
