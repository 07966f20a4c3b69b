/*
 * Drives one store through its setters with a counting clock and a counting callback, then checks
 * what the snapshots show. Each change advances both counters by one while snapshots advance
 * neither, so the expected time and callback count follow from the number of setter calls.
 */
#include "libs/DOMS/state.h"

#include <gtest/gtest.h>

namespace DOMS {
namespace {

FpStatus pump(std::string id, std::string state = "02H") {
  FpStatus s;
  s.FpID = std::move(id);
  s.MainState = std::move(state);
  return s;
}

TEST(StateStore, SnapshotsAreSortedDeepCopiesStampedByTheClock) {
  int ticks = 0;
  int changes = 0;
  // The callback needs the store before it exists, so it goes through a pointer that must be set
  // before the first change.
  stateStore* self = nullptr;
  stateStore store([&] { return platform::Time::Unix(1700000000 + ++ticks, 0); },
                   [&] {
                     ++changes;
                     // Runs outside the lock: reading the cache from the callback must not block.
                     (void)self->snapshot();
                   });
  self = &store;
  State empty = store.snapshot();
  EXPECT_FALSE(empty.Connected);
  EXPECT_TRUE(empty.Pumps.empty() && empty.Grades.empty() && empty.Transactions.empty());
  EXPECT_EQ(empty.Prices, PriceSet{});
  EXPECT_TRUE(empty.UpdatedAt.IsZero());

  store.setPumps({pump("10"), pump("02"), pump("1")});
  store.setPumps({pump("02", "09H")});  // pumps missing from the list keep their status
  TransactionBufferEntry entry;
  entry.FpID = "02";
  entry.TransSeqNo = "5";
  store.setTransactions("02", {entry});
  store.setPrices(PriceSet{"01", "", {"01"}, {"01", "02"}, {{"1599", "1499"}}, "u"});
  // Two setPumps calls, one setTransactions and one setPrices make four, however many pumps a call
  // carries.
  EXPECT_EQ(changes, 4);

  State s = store.snapshot();
  ASSERT_EQ(s.Pumps.size(), 3u);
  EXPECT_EQ(s.Pumps[0].FpID, "02");
  EXPECT_EQ(s.Pumps[0].MainState, "09H");
  EXPECT_EQ(s.Pumps[1].FpID, "1");
  EXPECT_EQ(s.Pumps[2].FpID, "10");
  // The fourth change stamped 1700000000 + 4.
  EXPECT_EQ(s.UpdatedAt.Unix(), 1700000004);

  // Edits at each depth of the copy, down to a single price, must not reach the store.
  s.Pumps[0].MainState = "changed";
  s.Transactions["02"].clear();
  s.Prices.Prices[0][0] = "0";
  State again = store.snapshot();
  EXPECT_EQ(again.Pumps[0].MainState, "09H");
  EXPECT_EQ(again.Transactions["02"].size(), 1u);
  EXPECT_EQ(again.Prices.Prices[0][0], "1599");

  store.setTransactions("02", {});
  EXPECT_TRUE(store.snapshot().Transactions["02"].empty());
  store.setConnected(true, Decimals{3, 2, 2}, FcInfo{});
  store.setDisconnected();
  State after = store.snapshot();
  EXPECT_FALSE(after.Connected);
  EXPECT_EQ(after.Decimals, (Decimals{3, 2, 2}));  // the last values stay
  EXPECT_EQ(after.Pumps.size(), 3u);
}

}  // namespace
}  // namespace DOMS
