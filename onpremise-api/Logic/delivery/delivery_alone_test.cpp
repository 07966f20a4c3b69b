// Delivery built alone: over fakes of the store areas its order operations read (the catalogue set's name,
// the delivery-platform configuration, the stored delivery orders), a stand-in cloud that records what it
// is sent, and the core pieces it calls built over the same fakes. The store areas and the areas that these
// operations never reach (tabs, issuing, reports) come from an empty store file.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/journals.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"

namespace Logic {
namespace {

using DataStructures::WoltConfig;
using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Result;

using CatalogueSets = fake_store::SetInUse;

// The platform's configuration of the set in use, when one is stored.
struct Settings : fake_store::UnfakedConfiguration {
  // Empty at the start of each test, because gtest builds a new fixture for every TEST_F.
  std::optional<WoltConfig> stored;
  Result<WoltConfig> GetWoltConfiguration(const Context&, const std::string& database) override {
    // The name has to equal the one `sets_` gives as the set in use. A look-up under any other
    // name fails even when a configuration is stored, so a successful read also shows that the
    // right set was asked.
    if (!stored || database != "database_B") return platform::Fail(InternalErrors::ErrNotFound);
    // Hands out a copy, so blanking fields in the answer cannot reach `stored`.
    return *stored;
  }
};

// The stored delivery orders by their platform id.
struct Orders : fake_store::UnfakedOpenBills {
  std::map<std::string, WoltOrderBill> stored;
  Result<WoltOrderBill> GetWoltOrderBillByWoltId(const Context&, const std::string& woltId) override {
    // `find` keeps a miss from inserting an empty order, which `operator[]` would do and a later
    // look-up would then return as stored.
    const auto found = stored.find(woltId);
    if (found == stored.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The cloud as far as a rejection goes: it keeps what it was sent and answers the order back.
struct RejectingCloud : Seams::AbsentCloud {
  std::vector<DataStructures::WoltRejectOrder> rejected;
  Result<WoltOrderBill> RejectWoltOrder(const Context&, const DataStructures::WoltRejectOrder& reject) override {
    rejected.push_back(reject);
    // Only the id is filled in, so this answer differs from the stored order, which also has a
    // Uuid.
    WoltOrderBill answer;
    answer.WoltId = reject.WoltId;
    return answer;
  }
};

// Wires one Delivery to the fakes for each test. The fakes stay reachable as members, so a test
// can change what is stored, or read what was sent, after Delivery is built.
class DeliveryAlone : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // Runs first because the objects below bind to `*db_`, which the base class provides.
    BoltDB::ConfigurationStoreTest::SetUp();
    WoltOrderBill order;
    order.Uuid = "order-uuid";
    order.WoltId = "wolt-1";
    // The one stored order; any id other than "wolt-1" is a miss.
    orders_.stored[order.WoltId] = order;

    registerSettings_ =
        std::make_unique<RegisterSettings>(catalogueSet_, sets_, settings_, *db_, cloud_, *printer_, status_, clock_);
    counters_ = std::make_unique<Counters>(settings_, *db_, clock_);
    journal_ = std::make_unique<Journal>(clock_, sets_, settings_, *db_, orders_, journals_, cloud_);
    // The root gets nothing but the store, which is enough to construct the three areas borrowed
    // from it below. `db_` is copied in, not moved, since the fixture goes on using it.
    Collaborators spare;
    spare.db = db_;
    lender_ = std::make_unique<Root>(std::move(spare));
    // DeliveryUses holds references, so everything named here must outlive `delivery_`. The one
    // `cloud_` object fills both cloud roles.
    delivery_ = std::make_unique<Delivery>(DeliveryUses{.schema = sets_,
                                                        .configuration = settings_,
                                                        .catalogue = *db_,
                                                        .openBills = orders_,
                                                        .issuedBills = *db_,
                                                        .paymentRecords = *db_,
                                                        .deliveryCloud = cloud_,
                                                        .packagingCloud = cloud_,
                                                        .printer = *printer_,
                                                        .localization = *localization_,
                                                        .clock = clock_,
                                                        .schedulerRuns = schedulerRuns_,
                                                        .catalogueSet = catalogueSet_,
                                                        .staff = staff_,
                                                        .registerSettings = *registerSettings_,
                                                        .counters = *counters_,
                                                        .businessDay = businessDay_,
                                                        .journal = *journal_,
                                                        .tabs = lender_->Area<Tabs>(),
                                                        .issuing = lender_->Area<Issuing>(),
                                                        .reports = lender_->Area<Reports>()});
  }
  // Undoes SetUp in reverse: the scheduler closes while Delivery still exists, Delivery goes
  // before the root whose Tabs, Issuing and Reports it refers to, and the store's own teardown
  // comes last.
  void TearDown() override {
    schedulerRuns_.closeScheduler();
    delivery_.reset();
    lender_.reset();
    BoltDB::ConfigurationStoreTest::TearDown();
  }

  CatalogueSets sets_;
  Settings settings_;
  Orders orders_;
  fake_store::UnfakedJournals journals_;
  RejectingCloud cloud_;
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  std::shared_ptr<Seams::Localization> localization_ = Seams::AbsentLocalization();
  MutexLock::SharedStatus status_;
  Clock clock_;
  SchedulerRuns schedulerRuns_;
  // Members initialise in declaration order, so this must stay below `sets_`, and `staff_` below
  // both this and `settings_`.
  CatalogueSet catalogueSet_{sets_};
  Staff staff_{catalogueSet_, settings_};
  BusinessDay businessDay_{clock_};
  // Held by pointer because they need `*db_` and so can only be built inside SetUp.
  std::unique_ptr<RegisterSettings> registerSettings_;
  std::unique_ptr<Counters> counters_;
  std::unique_ptr<Journal> journal_;
  std::unique_ptr<Root> lender_;
  std::unique_ptr<Delivery> delivery_;
};

// Each row gives a reason, the caller's code and the code the cloud must receive. "missing-items"
// with "OTHER" must send "ITEMS_UNAVAILABLE", so a known reason overrides the caller's code, while
// the unknown "kitchen-on-fire" passes "CUSTOM_CODE" through.
TEST_F(DeliveryAlone, ARejectionSendsThePlatformsCodeForTheStoredOrder) {
  const struct {
    std::string reason;
    std::string code;
    std::string wantCode;
  } cases[] = {
      {"closing-soon", "", "VENUE_CLOSING_SOON"},
      {"missing-items", "OTHER", "ITEMS_UNAVAILABLE"},
      {"too-busy", "", "GENERIC"},
      {"other", "", "GENERIC"},
      {"kitchen-on-fire", "CUSTOM_CODE", "CUSTOM_CODE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // All rows share one cloud; without this the second row would find two rejections and fail the
    // count below.
    cloud_.rejected.clear();
    auto answer = delivery_->RejectWoltOrder(Context::Background(), "wolt-1", c.reason, c.code);
    ASSERT_TRUE(answer) << answer.error().Message();
    EXPECT_EQ(answer->WoltId, "wolt-1");
    // Asserted rather than expected, because indexing an empty vector below would be undefined.
    ASSERT_EQ(cloud_.rejected.size(), 1u);
    EXPECT_EQ(cloud_.rejected[0].WoltId, "wolt-1");
    // The reason travels unchanged even where the code is translated.
    EXPECT_EQ(cloud_.rejected[0].Reason, c.reason);
    EXPECT_EQ(cloud_.rejected[0].Code, c.wantCode);
  }
}

TEST_F(DeliveryAlone, AnOrderThatIsNotStoredIsNeitherRejectedNorSent) {
  cloud_.rejected.clear();
  auto answer = delivery_->RejectWoltOrder(Context::Background(), "wolt-unknown", "too-busy", "");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().Is(InternalErrors::ErrNotFound)) << answer.error().Message();
  // Nothing recorded means the store look-up comes before the cloud call and its failure ends the
  // operation.
  EXPECT_TRUE(cloud_.rejected.empty());
}

TEST_F(DeliveryAlone, TheConfigurationIsAnsweredWithoutThePlatformCredentials) {
  // Nothing is stored yet, so the fake's ErrNotFound has to come through to the caller.
  auto none = delivery_->GetWoltConfiguration(Context::Background());
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(InternalErrors::ErrNotFound)) << none.error().Message();

  WoltConfig stored;
  stored.WoltAuthKey = "auth-secret";
  stored.WoltApiKey = "api-secret";
  stored.WoltVenueId = "venue-7";
  stored.WoltEnabled = true;
  // Delivery refers to `settings_` itself, so the next call sees this without rebuilding anything.
  settings_.stored = stored;
  auto answer = delivery_->GetWoltConfiguration(Context::Background());
  ASSERT_TRUE(answer) << answer.error().Message();
  EXPECT_EQ(answer->WoltAuthKey, "");
  EXPECT_EQ(answer->WoltApiKey, "");
  // The remaining fields must survive, which an answer blanked as a whole would fail.
  EXPECT_EQ(answer->WoltVenueId, "venue-7");
  EXPECT_TRUE(answer->WoltEnabled);
  // The store keeps them for the cloud link.
  EXPECT_EQ(settings_.stored->WoltAuthKey, "auth-secret");
  EXPECT_EQ(settings_.stored->WoltApiKey, "api-secret");
}

}  // namespace
}  // namespace Logic
