// The lead-time filter of reserved tables, and the reserved tables from the cloud or its cache when the
// cache was never made (a set without its bucket).
#include "onpremise-api/Logic/backoffice/reservations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

using DataStructures::ResvoReservedTable;

// The color is the same for all, as the filter reads nothing but the two dates. The table id
// doubles as the description of the case, so a failed comparison names the reservation that was
// wrongly shown or hidden.
ResvoReservedTable Reserved(std::string table, std::string from, std::string to) {
  return {.TableId = std::move(table), .Color = "#f00", .DateFrom = At(from), .DateTo = At(to)};
}

std::vector<std::string> TableIds(const platform::List<ResvoReservedTable>& tables) {
  std::vector<std::string> ids;
  for (const auto& t : tables) ids.push_back(t.TableId);
  return ids;
}

TEST(ReservationFilterTest, ShowsFromTheLeadTimeBeforeTheStartUntilTheEndBothInclusive) {
  const platform::List<ResvoReservedTable> tables{
      Reserved("starts within the lead", "2024-06-15T18:30:00Z", "2024-06-15T20:00:00Z"),
      Reserved("starts at the horizon", "2024-06-15T19:00:00Z", "2024-06-15T20:00:00Z"),
      Reserved("starts after the horizon", "2024-06-15T19:01:00Z", "2024-06-15T20:00:00Z"),
      Reserved("ends now", "2024-06-15T16:00:00Z", "2024-06-15T18:00:00Z"),
      Reserved("ended", "2024-06-15T16:00:00Z", "2024-06-15T17:59:00Z"),
      Reserved("in progress", "2024-06-15T17:00:00Z", "2024-06-15T19:00:00Z"),
  };
  // With a lead of 3600 seconds the horizon is 19:00: a start at 19:00 shows and one at 19:01 does
  // not. An end at 18:00 is not before now and shows, one at 17:59 is.
  const auto now = At("2024-06-15T18:00:00Z");
  EXPECT_EQ(TableIds(filterResvoReservedTablesByTime(tables, now, 3600)),
            (std::vector<std::string>{"starts within the lead", "starts at the horizon", "ends now", "in progress"}));
  // Without a lead the horizon is now itself, so the starts at 18:30 and 19:00 drop out as well.
  EXPECT_EQ(TableIds(filterResvoReservedTablesByTime(tables, now, 0)),
            (std::vector<std::string>{"ends now", "in progress"}));
  // No overflow for a lead time beyond any date.
  EXPECT_EQ(filterResvoReservedTablesByTime(tables, now, INT64_MAX).size(), 5u);
  // The filter builds its result from List::Empty(), so even a default-constructed input gives a
  // list that is empty but not null.
  auto none = filterResvoReservedTablesByTime(platform::List<ResvoReservedTable>(), now, 3600);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.IsNull());
}

class UnreachableCloudTest : public RootTest {};

TEST_F(UnreachableCloudTest, WithoutACacheTheCloudsErrorIsAnswered) {
  // The configuration has to exist: GetResvoReservedTables reads it first and would return that
  // error before asking the cloud.
  ASSERT_TRUE(db_->CreateResvoConfiguration(ctx_, {.Active = true, .ShowReservedTablesBeforeDuration = 60}, kSet));
  ASSERT_TRUE(db_->Close());
  // Takes away the bucket of the cached tables while the store is closed; the root below is built
  // once it is open again.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kSet)->DeleteBucket("resvo_reserved_tables"); });
  Open();
  Collaborators with;
  with.db = db_;
  Root root(std::move(with));

  auto tables = root.Area<Backoffice>().GetResvoReservedTables(ctx_);
  ASSERT_FALSE(tables);
  // The cache read ends in ErrNotFound, which says nothing about why there are no tables, so the
  // cloud's error is the one returned.
  EXPECT_EQ(tables.error().Message(), "cloud link: GetResvoReservedTables: not available");
}

}  // namespace
}  // namespace Logic
