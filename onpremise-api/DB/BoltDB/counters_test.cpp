/*
 * Checks the numbering counters: taking numbers, creating, incrementing and merging counters, and
 * what is left in the bucket afterwards. A counter is identified by type, key and year, while the
 * bucket is keyed by id, so a look-up walks the records in id order and the first match wins.
 * Several tests choose ids for that order. The stored value is the next number to hand out, which
 * is why a counter that has given 1, 2 and 3 holds 4.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::Counter;
using platform::ObjectId;

using test_support::Id;

// The type is written into the stored record as a number, and the raw JSON expected below spells
// out -1 for this one.
constexpr std::int64_t kInvoice = -1;
constexpr std::int64_t kOrderNumber = -3;

// No set is set up in these tests: the counters bucket is at the top level of the file, not inside
// a set.
class CountersTest : public ConfigurationStoreTest {};

TEST_F(CountersTest, NumbersByTypeKeyAndYear) {
  ASSERT_TRUE(db_->CreateCounters(ctx_, {Counter{Id("5f0000000000000000000009"), 57, kInvoice, "cloud", "2024"}}));
  const struct {
    std::string year;
    std::int64_t type;
    std::string key;
    // The steps run in order on one store, so each expected number depends on the rows before it.
    // The last row gives 3 because the calls in between went to other identities.
    std::int64_t want;
  } steps[] = {
      {"2024", kInvoice, "default", 1},      {"2024", kInvoice, "default", 2},  // made on first use
      {"2025", kInvoice, "default", 1},                                           // a new year starts again
      {"2024", kOrderNumber, "default", 1},                                       // types apart
      {"2024", kInvoice, "Default", 1},                                           // keys compare exactly
      {"2024", kInvoice, "cloud", 57},       {"2024", kInvoice, "cloud", 58},   // delivered by the cloud
      {"2024", kInvoice, "default", 3},
  };
  for (const auto& s : steps) {
    auto next = db_->NextCounterValue(ctx_, s.year, s.type, s.key);
    ASSERT_TRUE(next) << next.error().Message();
    EXPECT_EQ(*next, s.want) << s.year << " " << s.type << " " << s.key;
  }
  auto stored = db_->GetCounter(ctx_, "2024", kInvoice, "default");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Value, 4) << "the stored value is the next number to hand out";
  EXPECT_EQ(db_->GetCounter(ctx_, "2025", kInvoice, "default")->Value, 2) << "the old year's counter stays";
  // Five identities were used: "default", "Default" and "cloud" invoices of 2024, the 2025 invoice
  // and the 2024 order number.
  EXPECT_EQ(ReadRaw({kCounters})->size(), 5u);
  // Compares the whole record, so field names and their order in the stored JSON are fixed too.
  EXPECT_EQ(ReadRaw({kCounters})->at(stored->ID.Hex()),
            R"({"_id":")" + stored->ID.Hex() + R"(","value":4,"type":-1,"key":"default","year":"2024"})");
}

TEST_F(CountersTest, OfTwoCountersWithOneIdentityTheLowerIdIsAdvanced) {
  // The higher id is created first, so creation order and key order disagree; 10 can only come
  // from the record with the lower id.
  ASSERT_TRUE(db_->CreateCounter(ctx_, Counter{Id("5f0000000000000000000002"), 100, kInvoice, "default", "2024"}));
  ASSERT_TRUE(db_->CreateCounter(ctx_, Counter{Id("5f0000000000000000000001"), 10, kInvoice, "default", "2024"}));
  EXPECT_EQ(*db_->NextCounterValue(ctx_, "2024", kInvoice, "default"), 10);
  EXPECT_EQ(*db_->NextCounterValue(ctx_, "2024", kInvoice, "default"), 11);
  auto counters = ReadRaw({kCounters});
  // The duplicate keeps 100: only the record found first is advanced.
  EXPECT_NE(counters->at("5f0000000000000000000002").find(R"("value":100)"), std::string::npos);
}

TEST_F(CountersTest, ACounterIsWrittenBackUnderTheKeyItWasFoundUnder) {
  // A record whose own id differs from its key (written by hand or by an older version).
  PutRaw({kCounters}, "5f0000000000000000000001",
         R"({"_id":"5f00000000000000000000ff","value":7,"type":-2,"key":"01.02.2024","year":"2024"})");
  // Had the record been written back under its own id, the bucket would hold two records and the
  // one found first would still say 7, so the next call would give 7 again.
  EXPECT_EQ(*db_->NextCounterValue(ctx_, "2024", -2, "01.02.2024"), 7);
  auto counters = ReadRaw({kCounters});
  ASSERT_EQ(counters->size(), 1u);
  EXPECT_NE(counters->at("5f0000000000000000000001").find(R"("value":8)"), std::string::npos);
}

TEST_F(CountersTest, UndecodableCounterFailsEveryLookUpThatReachesIt) {
  ASSERT_TRUE(db_->CreateCounter(ctx_, Counter{Id("5f0000000000000000000002"), 5, kInvoice, "default", "2024"}));
  // This key sorts before the valid counter's, so the walk meets the broken record first and never
  // gets to the match.
  PutRaw({kCounters}, "5f0000000000000000000001", "{not json");
  auto next = db_->NextCounterValue(ctx_, "2024", kInvoice, "default");
  ASSERT_FALSE(next);
  // No counter has this identity. If the broken record were skipped, the look-up would end without
  // a match and a fresh counter would start at 1.
  EXPECT_FALSE(db_->NextCounterValue(ctx_, "2030", kOrderNumber, "other"));
  EXPECT_FALSE(db_->GetCounter(ctx_, "2024", kInvoice, "default"));
  EXPECT_EQ(ReadRaw({kCounters})->size(), 2u) << "no counter was made";
  // One report for each of the three failed calls.
  EXPECT_EQ(reports_.Count(), 3u);
}

TEST_F(CountersTest, IncrementAndLookUpOfAbsentCounters) {
  auto absent = db_->GetCounter(ctx_, "2024", kInvoice, "default");
  EXPECT_TRUE(!absent && IsNotFound(absent.error()));
  auto increment = db_->IncrementCounter(ctx_, Id("5f0000000000000000000001"));
  EXPECT_TRUE(!increment && IsNotFound(increment.error()));
  // Looking up or incrementing an absent counter does not make one; only taking a number does.
  EXPECT_EQ(ReadRaw({kCounters}), Contents{});

  ASSERT_TRUE(db_->CreateCounter(ctx_, Counter{Id("5f0000000000000000000001"), 5, kInvoice, "default", "2024"}));
  // Increment goes by the bucket key, not by type, key and year, and returns no number.
  ASSERT_TRUE(db_->IncrementCounter(ctx_, Id("5f0000000000000000000001")));
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", kInvoice, "default")->Value, 6);
}

// Many threads taking numbers at once from two counters: every number is handed out exactly once.
TEST_F(CountersTest, ConcurrentCallersNeverShareANumber) {
  constexpr int kThreads = 16, kEach = 40;
  std::mutex mu;
  std::vector<std::int64_t> invoices, orders;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Even threads draw invoices and odd ones order numbers, eight threads for each counter.
      const bool invoice = t % 2 == 0;
      for (int i = 0; i < kEach; ++i) {
        // The number is taken outside the lock, so the calls really overlap; the mutex guards only
        // the two vectors.
        auto next = db_->NextCounterValue(ctx_, "2024", invoice ? kInvoice : kOrderNumber, "default");
        // A failure here ends only this thread's loop; the count after the join then falls short
        // as well.
        ASSERT_TRUE(next) << next.error().Message();
        std::lock_guard lock(mu);
        (invoice ? invoices : orders).push_back(*next);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (auto* numbers : {&invoices, &orders}) {
    std::sort(numbers->begin(), numbers->end());
    // 16 / 2 threads with 40 draws each make 320 numbers per counter.
    ASSERT_EQ(numbers->size(), std::size_t{kThreads / 2 * kEach});
    // Sorted, they must be exactly 1 to 320. A number given twice or left out would shift the rest
    // and break the match at that index.
    for (std::size_t i = 0; i < numbers->size(); ++i) ASSERT_EQ((*numbers)[i], std::int64_t(i + 1));
  }
  EXPECT_EQ(ReadRaw({kCounters})->size(), 2u) << "each counter was made once";
}

// A pulled counter meets the stored one of its identity: the higher value holds, no second counter of
// that identity appears, and one that failed midway leaves nothing changed.
TEST_F(CountersTest, PulledCountersRaiseTheStoredOneOfTheirIdentityNeverLowerIt) {
  ASSERT_TRUE(db_->CreateCounters(ctx_, {Counter{Id("5f0000000000000000000001"), 30, kInvoice, "default", "2026"},
                                         Counter{Id("5f0000000000000000000002"), 9, kOrderNumber, "default", "2026"}}));
  // The pulled counters carry other ids than the stored ones, so they can meet only by identity.
  // The invoice stays at 30 against 12, the order number rises from 9 to 70, and 2027 has no
  // stored counter and is added with 5.
  ASSERT_TRUE(db_->MergeCounters(ctx_, {Counter{Id("6f0000000000000000000001"), 12, kInvoice, "default", "2026"},
                                        Counter{Id("6f0000000000000000000002"), 70, kOrderNumber, "default", "2026"},
                                        Counter{Id("6f0000000000000000000003"), 5, kInvoice, "default", "2027"}}));
  const struct {
    std::string year;
    std::int64_t type;
    std::int64_t want;
  } cases[] = {{"2026", kInvoice, 30}, {"2026", kOrderNumber, 70}, {"2027", kInvoice, 5}};
  for (const auto& c : cases) {
    auto next = db_->NextCounterValue(ctx_, c.year, c.type, "default");
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, c.want) << c.year << " " << c.type;
  }
  auto stored = ReadRaw({kCounters});
  ASSERT_TRUE(stored);
  // Two stored counters plus the one for 2027; the other two pulled ids were not added as records.
  EXPECT_EQ(stored->size(), 3u);
}

}  // namespace
}  // namespace BoltDB
