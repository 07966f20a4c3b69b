// The reservation routes through the real server over a real store, the cloud played by a double whose
// answer the test sets, and the root's clock fixed.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/support/values.h"

namespace HTTP_API {
namespace {

using DataStructures::ResvoReservedTable;
using test_support::At;

// Answers the reserved tables it is given, or fails as an unreachable cloud.
class ReservationsCloud : public Seams::AbsentCloud {
 public:
  // Counts the call before deciding the answer, so a request that ends in UNAVAILABLE is counted
  // too. The lock covers the counter and the answer together, since the test can change the answer
  // while the server is running.
  platform::Result<platform::List<ResvoReservedTable>> GetResvoReservedTables(const platform::Context&) override {
    std::lock_guard lock(mu_);
    ++calls_;
    // No value means the cloud cannot be reached. An empty list is different: it is a successful
    // answer that nothing is reserved.
    if (!tables_) return platform::Fail(Tarno_gRPC::CodeError(grpc::StatusCode::UNAVAILABLE));
    return *tables_;
  }
  void Answer(std::optional<platform::List<ResvoReservedTable>> tables) {
    std::lock_guard lock(mu_);
    tables_ = std::move(tables);
  }
  int Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  std::mutex mu_;
  // Unset until Answer is called, so a test that sets nothing starts with the cloud unreachable.
  std::optional<platform::List<ResvoReservedTable>> tables_;
  int calls_ = 0;
};

ResvoReservedTable Reserved(std::string table, std::string from, std::string to) {
  return {.TableId = std::move(table), .Color = "#f00", .DateFrom = At(from), .DateTo = At(to)};
}

class ResvoRoutesTest : public ServiceTest {
 protected:
  // Members are initialised before the constructor body, so the double exists here, and it is in
  // place before SetUp runs.
  ResvoRoutesTest() { cloud_ = reservations_; }

  void SetUp() override {
    ServiceTest::SetUp();
    // The clock reads now_ afresh on every call instead of copying it, so SetNow moves the time of
    // a server already started.
    logic_->Area<Logic::Clock>().SetClockForTesting([this] {
      std::lock_guard lock(clockMutex_);
      return now_;
    });
  }

  void SetNow(std::string_view at) {
    std::lock_guard lock(clockMutex_);
    now_ = At(at);
  }

  Reply get(std::string path) { return Get(port_, std::string(kAPIPath) + path); }

  std::shared_ptr<ReservationsCloud> reservations_ = std::make_shared<ReservationsCloud>();
  std::mutex clockMutex_;
  platform::Time now_ = At("2024-06-15T18:00:00Z");
};

// The two routes treat a missing configuration differently: the setting falls back to its
// defaults, while the tables answer 500.
TEST_F(ResvoRoutesTest, WithoutAConfigurationTheSettingIsOffAndTheTablesFail) {
  CurrentSet();
  Start();
  auto config = get("/configs/resvo");
  EXPECT_EQ(config.status, 200u);
  EXPECT_EQ(config.body, R"({"active":false,"show_reserved_tables_before_duration":0})");
  auto tables = get("/resvo/reserved_tables");
  EXPECT_EQ(tables.status, 500u);
  EXPECT_EQ(tables.body, R"({"error":"not found"})");
  // The request fails on the missing configuration before the cloud is asked.
  EXPECT_EQ(reservations_->Calls(), 0);
}

TEST_F(ResvoRoutesTest, TheCloudsTablesWithinTheLeadTimeAreShownAndCachedForWhenItIsGone) {
  const auto set = CurrentSet();
  ASSERT_TRUE(store_->CreateResvoConfiguration(ctx_, {.Active = true, .ShowReservedTablesBeforeDuration = 3600}, set));
  // With now at 18:00 and a lead of 3600 seconds the horizon is 19:00. Both bounds are inclusive:
  // a start at 19:00 and an end at 18:00 are kept, while a start at 19:01 and an end at 17:59 are
  // dropped.
  reservations_->Answer(platform::List<ResvoReservedTable>{
      Reserved("within the lead", "2024-06-15T18:30:00Z", "2024-06-15T20:00:00Z"),
      Reserved("at the horizon", "2024-06-15T19:00:00Z", "2024-06-15T20:00:00Z"),
      Reserved("beyond the horizon", "2024-06-15T19:01:00Z", "2024-06-15T20:00:00Z"),
      Reserved("ending now", "2024-06-15T16:00:00Z", "2024-06-15T18:00:00Z"),
      Reserved("ended", "2024-06-15T16:00:00Z", "2024-06-15T17:59:00Z"),
  });
  Start();
  EXPECT_EQ(get("/configs/resvo").body, R"({"active":true,"show_reserved_tables_before_duration":3600})");

  auto shown = get("/resvo/reserved_tables");
  EXPECT_EQ(shown.status, 200u);
  EXPECT_EQ(shown.body,
            R"([{"table_id":"within the lead","color":"#f00","date_from":"2024-06-15T18:30:00Z","date_to":"2024-06-15T20:00:00Z"},)"
            R"({"table_id":"at the horizon","color":"#f00","date_from":"2024-06-15T19:00:00Z","date_to":"2024-06-15T20:00:00Z"},)"
            R"({"table_id":"ending now","color":"#f00","date_from":"2024-06-15T16:00:00Z","date_to":"2024-06-15T18:00:00Z"}])");
  // The cache holds the three tables left after filtering, not the five the cloud sent.
  auto cached = store_->GetResvoReservedTables(ctx_, set);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->size(), 3u);

  // The cloud is gone: the cache as filtered at the fetch, filtered again now. What ended since is gone,
  // and what lay beyond the horizon then does not come back though its start is now within the lead.
  reservations_->Answer(std::nullopt);
  // The horizon is now 19:30, so the 19:01 start would pass, but it was never cached. The table
  // that ended at 18:00 drops out.
  SetNow("2024-06-15T18:30:00Z");
  shown = get("/resvo/reserved_tables");
  EXPECT_EQ(shown.status, 200u);
  // The body is compared as exact text, so order counts: the cached tables come back in a
  // different order from the cloud's.
  EXPECT_EQ(shown.body,
            R"([{"table_id":"at the horizon","color":"#f00","date_from":"2024-06-15T19:00:00Z","date_to":"2024-06-15T20:00:00Z"},)"
            R"({"table_id":"within the lead","color":"#f00","date_from":"2024-06-15T18:30:00Z","date_to":"2024-06-15T20:00:00Z"}])");

  // Both remaining tables ended at 20:00, which leaves an empty list with status 200, not an
  // error.
  SetNow("2024-06-15T21:00:00Z");
  shown = get("/resvo/reserved_tables");
  EXPECT_EQ(shown.status, 200u);
  EXPECT_EQ(shown.body, "[]");
  // Every request asked the cloud first, including the two it failed; the cache is a fallback and
  // does not spare a call.
  EXPECT_EQ(reservations_->Calls(), 3);
}

TEST_F(ResvoRoutesTest, NothingReservedIsAnEmptyListFromTheCloudAndFromTheCache) {
  const auto set = CurrentSet();
  // A stored configuration is needed even here, as without one the route answers 500. Being
  // inactive does not make it fail.
  ASSERT_TRUE(store_->CreateResvoConfiguration(ctx_, {.Active = false, .ShowReservedTablesBeforeDuration = 0}, set));
  Start();
  // Unreachable with nothing cached yet.
  EXPECT_EQ(get("/resvo/reserved_tables").body, "[]");
  reservations_->Answer(platform::List<ResvoReservedTable>::Empty());
  EXPECT_EQ(get("/resvo/reserved_tables").body, "[]");
}

}  // namespace
}  // namespace HTTP_API
