/*
 * Exercises the issued-bill operations against a store on disk and checks both what they return
 * and what they leave in the buckets. Bills are built by small helpers, stored singly through
 * Create or as a batch through Merge, then changed, removed or queried. Many tests end in
 * ExpectIndexesMatchRecords, which closes the store, recounts the raw buckets and opens it again,
 * so a drift between records, index entries and counters shows even when the queries look right.
 * Tests that need a damaged or hand-written store also close it before they write to the buckets
 * directly. The last ones run random mixes and concurrent writers over the same rules.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <thread>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/issued_bills_index.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB::issued_bills_test {
namespace {

using DataStructures::IssuedBill;
using platform::Time;
using platform::Zone;

// A fixed offset of one hour, so the index keys end in "+01:00" whatever zone the machine runs in.
// The expected key texts below depend on it.
const Zone kLocal = Zone::Fixed(3600);

// A time in March 2024, so a test names just the day and the clock: at(5, 14, 7, 9) gives the key
// "2024-03-05T14:07:09+01:00".
Time at(int day, int hour, int minute = 0, int second = 0, int nanos = 0, Zone zone = kLocal) {
  return Time::Date(2024, 3, day, hour, minute, second, nanos, zone);
}

// The unit and register are in lower case on purpose: the group name must come out in upper case,
// "PP1-BL1-1" for the default number. SendToCloud is left unset, so a created bill counts as
// unsynced unless it goes through sent().
IssuedBill makeBill(const std::string& uuid, Time timestamp, std::int64_t number = 1) {
  IssuedBill bill;
  bill.UUId = uuid;
  bill.BillIdentifier = number;
  bill.BillBusinessUnitId = "pp1";
  bill.BillCashRegisterId = "bl1";
  bill.Timestamp = timestamp;
  return bill;
}

IssuedBill sent(IssuedBill bill) {
  bill.SendToCloud = true;
  return bill;
}

// Sets the flag and the parent together, since a parent entry is expected for a bill that has
// both.
IssuedBill reversalOf(IssuedBill bill, const std::string& parent) {
  bill.ReversalBill = true;
  bill.ParentId = parent;
  return bill;
}

// "prefix" + number (the operator+ of a literal and a temporary upsets g++ 12's -Wrestrict).
std::string numbered(std::string prefix, std::uint64_t n) { return prefix.append(std::to_string(n)); }

// Keeps the order of the list, so comparing its result checks the order of a query as well as its
// content.
std::vector<std::string> uuidsOf(const platform::List<IssuedBill>& bills) {
  std::vector<std::string> out;
  for (const auto& b : bills) out.push_back(b.UUId);
  return out;
}

// Adds to the configuration fixture the helpers that store bills and look into the buckets.
// Helpers that touch the file directly close db_ first and open it again, so db_ is usable after
// each of them.
class IssuedBillsTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }

  // A failed ASSERT leaves this helper but not the calling test, which goes on and may fail again
  // further down.
  void Create(const IssuedBill& bill) {
    auto r = db_->CreateIssuedBill(ctx_, bill);
    ASSERT_TRUE(r) << r.error().Message();
  }
  // Stores the bills as one batch. A uuid that is already stored is merged with its record instead
  // of written over, which is what sets this apart from Create.
  void Merge(std::initializer_list<IssuedBill> bills) {
    auto r = db_->CreateIssuedBills(ctx_, platform::List<IssuedBill>(bills));
    ASSERT_TRUE(r) << r.error().Message();
  }
  // A missing bill fails the test here and yields an empty one, so callers can read fields without
  // dereferencing a failed result.
  IssuedBill Stored(const std::string& uuid) {
    auto bill = db_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    return bill ? *bill : IssuedBill{};
  }
  // In the order total, reversals, unsynced; {4, 0, 4} means four bills, none a reversal, four
  // waiting to be sent.
  std::array<std::int64_t, 3> Counters() {
    return {*db_->GetIssuedBillsCount(ctx_), *db_->GetReversalBillsCount(ctx_), *db_->GetUnsyncedBillsCount(ctx_)};
  }
  // Key text to uuid, read raw, so that a test sees the stepped keys themselves and not just the
  // order they produce.
  Contents TimestampIndex() { return *ReadRaw({kIssuedBillsIndexes, kTimestampIndex}); }

  // Removes a bill's record behind the operations' back, leaving its index entries.
  void LoseRecord(const std::string& uuid) {
    ASSERT_TRUE(db_->Close());
    Write([&](platform::kv::Txn& tx) { return tx.GetBucket(kIssuedBills)->Delete(uuid); });
    Open();
  }

  // The counters against a recount of the buckets, and every index against the records: each bill has
  // exactly one timestamp entry and one identifier-group entry, every entry names a stored bill, every
  // unsynced entry an unsent bill, every parent entry a reversal of that parent.
  void ExpectIndexesMatchRecords() {
    // Read through db_ before it is closed, to be compared with the recount made from the file
    // below.
    const auto counters = Counters();
    ASSERT_TRUE(db_->Close());
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env);
    ASSERT_TRUE((*env)->View([&](platform::kv::Txn& tx) -> platform::Result<void> {
      std::map<std::string, IssuedBill> bills;
      EXPECT_TRUE(tx.GetBucket(kIssuedBills)->ForEach([&](std::string_view k, std::string_view v) {
        bills[std::string(k)] = *platform::json::Decode<IssuedBill>(v);
      }));
      auto indexes = *tx.GetBucket(kIssuedBillsIndexes);
      // A multiset, because a set would hide a duplicate: two timestamp entries for "c" give {a,
      // c, c} here, which differs from the stored {a, c}.
      std::multiset<std::string> timestamped;
      EXPECT_TRUE(indexes.GetBucket(kTimestampIndex)->ForEach([&](std::string_view, std::string_view v) {
        timestamped.insert(std::string(v));
      }));
      std::multiset<std::string> grouped;
      auto groups = *indexes.GetBucket(kBillIdentifier);
      EXPECT_TRUE(groups.ForEachBucket([&](std::string_view group) {
        // Removing the last bill of a group must drop the group's bucket too, so a group without a
        // first entry is a failure.
        EXPECT_TRUE(groups.GetBucket(group)->OpenCursor().First()) << "empty group " << group;
        EXPECT_TRUE(groups.GetBucket(group)->ForEach([&](std::string_view k, std::string_view) {
          grouped.insert(std::string(k));
          auto it = bills.find(std::string(k));
          // Ends just this callback when the record is missing, which keeps the next line from
          // reading through an end iterator.
          ASSERT_NE(it, bills.end()) << k;
          EXPECT_EQ(getBillGroupId(it->second.BillBusinessUnitId, it->second.BillCashRegisterId,
                                   it->second.BillIdentifier),
                    group);
        }));
      }));
      // Counted from the index and not from the records' SendToCloud, because a merged bill can be
      // unsent in its record and still have no unsynced entry.
      std::size_t unsynced = 0;
      EXPECT_TRUE(indexes.GetBucket(kUnsyncedIndex)->ForEach([&](std::string_view k, std::string_view) {
        ++unsynced;
        auto it = bills.find(std::string(k));
        ASSERT_NE(it, bills.end()) << k;
        EXPECT_FALSE(it->second.SendToCloud) << k;
      }));
      // Checked from entry to record but not back: a reversal may rightly have no entry, either
      // because a later reversal of the same parent replaced it or because it names no parent.
      EXPECT_TRUE(indexes.GetBucket(kReversalBillParent)->ForEach([&](std::string_view k, std::string_view v) {
        auto it = bills.find(std::string(v));
        ASSERT_NE(it, bills.end()) << v;
        EXPECT_TRUE(it->second.ReversalBill);
        EXPECT_EQ(it->second.ParentId, k);
      }));
      std::multiset<std::string> stored;
      std::int64_t reversals = 0;
      for (const auto& [uuid, bill] : bills) {
        stored.insert(uuid);
        reversals += bill.ReversalBill;
      }
      EXPECT_EQ(timestamped, stored);
      EXPECT_EQ(grouped, stored);
      EXPECT_EQ(counters[0], static_cast<std::int64_t>(bills.size()));
      EXPECT_EQ(counters[1], reversals);
      EXPECT_EQ(counters[2], static_cast<std::int64_t>(unsynced));
      return {};
    }));
    // Releases this test's own environment on the file before the store opens it again.
    env->reset();
    Open();
  }
};

// Four bills, three at one time: "a" takes the plain key, "b" finds it taken and moves to .001,
// "c" moves past both to .002. Keys are compared as bytes, and "+" sorts before ".", so the whole
// second comes first and the stepped keys keep the order of creation.
TEST_F(IssuedBillsTest, EqualTimestampsStepByAMillisecondAndReindexingFindsItsOwnEntry) {
  const Time t = at(5, 14, 7, 9);
  Create(makeBill("a", t));
  Create(makeBill("b", t));
  Create(makeBill("c", t));
  // 120000000 nanoseconds are written as ".12", without trailing zeros, and that still sorts after
  // ".002".
  Create(makeBill("d", at(5, 14, 7, 9, 120000000)));
  EXPECT_EQ(TimestampIndex(), (Contents{{"2024-03-05T14:07:09+01:00", "a"},
                                        {"2024-03-05T14:07:09.001+01:00", "b"},
                                        {"2024-03-05T14:07:09.002+01:00", "c"},
                                        {"2024-03-05T14:07:09.12+01:00", "d"}}));
  // The same bill again, its entry behind two others: found, nothing added, nothing counted twice.
  Create(makeBill("c", t));
  EXPECT_EQ(TimestampIndex().size(), 4u);
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{4, 0, 4}));
  ExpectIndexesMatchRecords();
}

// Storing a bill again has to find its existing entry even when the keys before it have become
// free.
TEST_F(IssuedBillsTest, RecreatingAfterARemovalLeftAGapKeepsOneEntry) {
  const Time t = at(5, 10);
  Create(sent(makeBill("a", t)));
  Create(sent(makeBill("b", t)));
  Create(sent(makeBill("c", t)));
  // The purge takes the first of the run and leaves a gap before the others' entries.
  ASSERT_EQ(*db_->DeleteSyncedBillsOlderThan(ctx_, at(6, 0), 1), 1);
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "a"));
  // With "a" purged, the plain key of t is free while the entry of "c" still sits at .002. Taking
  // the first free key without looking further would give "c" a second entry.
  Create(sent(makeBill("c", t)));
  // The same uuid at another time must still end up with one timestamp entry.
  Create(sent(makeBill("c", at(6, 10))));
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, CountersOfCreate) {
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{0, 0, 0}));
  Create(sent(makeBill("a", at(1, 9))));
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 0}));
  EXPECT_EQ(*ReadRaw({kIssuedBillsIndexes, kUnsyncedIndex}), Contents{});
  Create(reversalOf(makeBill("r", at(1, 10), 2), "a"));
  // A new, unsent reversal raises each of the three counters by one: {1, 0, 0} becomes {2, 1, 1}.
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{2, 1, 1}));
  // Written over as sent and no longer a reversal: both counters follow.
  Create(sent(makeBill("r", at(1, 10), 2)));
  // The total stays at 2 because the uuid was already stored; the reversal and unsynced counts
  // each go back from 1 to 0, and the parent entry of "a" goes with them.
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{2, 0, 0}));
  EXPECT_EQ(*ReadRaw({kIssuedBillsIndexes, kReversalBillParent}), Contents{});
  ExpectIndexesMatchRecords();
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(IssuedBillsTest, CounterStopsAtZeroAndReadsEightBytesBigEndian) {
  ASSERT_TRUE(db_->Close());
  Write([&](platform::kv::Txn& tx) -> platform::Result<void> {
    if (auto r = changeBillsMetaCounter(ctx_, tx, kCountKey, 2); !r) return r;
    return changeBillsMetaCounter(ctx_, tx, kReversalCountKey, 258);
  });
  // 258 is 1 * 256 + 2, so the last two of the eight bytes are 01 and 02. The length is given
  // because the literal starts with zero bytes, which would otherwise end the string at once.
  EXPECT_EQ(Read({kIssuedBillsMeta})->at("reversal_count"), std::string("\0\0\0\0\0\0\x01\x02", 8));
  // Lowering 2 by 5 must give 0; the counter is read back unsigned, so going below zero would turn
  // into a huge count.
  Write([&](platform::kv::Txn& tx) { return changeBillsMetaCounter(ctx_, tx, kCountKey, -5); });
  Open();
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{0, 258, 0}));
}

TEST_F(IssuedBillsTest, AFailedBatchLeavesNothing) {
  Merge({makeBill("kept", at(1, 8))});
  IssuedBill unkeyed = makeBill("", at(1, 9));
  // The first bill is fine and the second has no uuid to be stored under. Both share one
  // transaction, so the failure must take "new" back as well, with its entries and its count.
  EXPECT_FALSE(db_->CreateIssuedBills(ctx_, platform::List<IssuedBill>{makeBill("new", at(1, 9)), unkeyed}));
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "new"));
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 0}));
  ExpectIndexesMatchRecords();
}

IssuedBill fiscal(IssuedBill bill, std::string country, platform::Map<std::string> data, std::int64_t changeIndex) {
  bill.Fiscalization = DataStructures::FiscalizationData{std::move(country), std::move(data)};
  bill.ChangeIndex = changeIndex;
  return bill;
}

// Merges a received copy into a stored bill and checks which side wins. ChangeIndex decides for
// the plain fields: an equal or higher one is taken, a lower one is not. The fiscal codes and the
// confirmed flag follow rules of their own, shown by the cases.
TEST_F(IssuedBillsTest, MergeOfTheCloudsCopy) {
  struct Case {
    std::string name;
    IssuedBill stored, received;
    // Written as {} in the table, which makes a null map and so asks for no fiscal data at all, as
    // opposed to a map with empty codes.
    platform::Map<std::string> wantData;  // null: no fiscal data expected
    std::int64_t wantChangeIndex;
    std::int64_t wantCopyNumber;
    bool wantConfirmed;
  };
  auto copyNumber = [](IssuedBill b, std::int64_t n) {
    b.CopyNumber = n;
    return b;
  };
  auto confirmed = [](IssuedBill b) {
    b.FiscalizationConfirmed = true;
    return b;
  };
  const IssuedBill base = makeBill("m", at(2, 12));
  // In the first case revision 3 meets stored revision 5: the empty "jir" and the absent "zki" are
  // filled, "other" stays, and copy number 9 is refused. In the second both are at 4: copy number
  // 2 is taken, but codes already present stay. In the third 2 beats 1, so "eor" becomes "E2" and
  // "zoi", absent from the received copy, becomes empty. The country is compared as exact text,
  // which is why "SI" and "si" do not match.
  const std::vector<Case> cases = {
      {"hr codes fill a gap even from a lower revision, which changes nothing else",
       fiscal(base, "hr", {{"jir", ""}, {"other", "x"}}, 5),
       copyNumber(fiscal(base, "hr", {{"jir", "J"}, {"zki", "Z"}}, 3), 9),
       {{"jir", "J"}, {"zki", "Z"}, {"qr_code", ""}, {"other", "x"}}, 5, 0, false},
      {"si codes stay on an equal revision, the other fields are taken",
       fiscal(base, "si", {{"eor", "E"}, {"zoi", "Z"}, {"qr_code", "Q"}}, 4),
       copyNumber(fiscal(base, "si", {{"eor", "E2"}, {"zoi", "Z2"}, {"qr_code", "Q2"}}, 4), 2),
       {{"eor", "E"}, {"zoi", "Z"}, {"qr_code", "Q"}}, 4, 2, false},
      {"si codes of a higher revision replace the stored ones",
       fiscal(base, "si", {{"eor", "E"}, {"zoi", "Z"}}, 1), fiscal(base, "si", {{"eor", "E2"}}, 2),
       {{"eor", "E2"}, {"zoi", ""}, {"qr_code", ""}}, 2, 0, false},
      {"another country keeps its map", fiscal(base, "SI", {{"eor", ""}}, 1),
       fiscal(base, "si", {{"eor", "E"}}, 2), {{"eor", ""}}, 2, 0, false},
      {"no stored fiscal data takes none", base, fiscal(base, "si", {{"eor", "E"}}, 1), {}, 1, 0, false},
      {"a confirmation is never taken back", confirmed(base), copyNumber(base, 1), {}, 0, 1, true},
      {"a lower revision cannot confirm less but can confirm", fiscal(base, "hr", {}, 3),
       confirmed(fiscal(base, "hr", {}, 1)), {}, 3, 0, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    IssuedBill stored = c.stored, received = c.received;
    // A uuid of its own for each case, so the first Merge below stores a new bill and the second
    // one is the merge under test.
    stored.UUId = received.UUId = numbered("m", i);
    Merge({stored});
    Merge({received});
    const IssuedBill got = Stored(stored.UUId);
    // Missing fiscal data and fiscal data with an empty map are both accepted as "none".
    if (c.wantData.IsNull()) {
      EXPECT_TRUE(!got.Fiscalization || got.Fiscalization->Data.empty());
    } else {
      ASSERT_TRUE(got.Fiscalization);
      EXPECT_EQ(got.Fiscalization->Data, c.wantData);
      EXPECT_EQ(got.Fiscalization->Country, c.stored.Fiscalization->Country);
    }
    EXPECT_EQ(got.ChangeIndex, c.wantChangeIndex);
    EXPECT_EQ(got.CopyNumber, c.wantCopyNumber);
    EXPECT_EQ(got.FiscalizationConfirmed, c.wantConfirmed);
  }
}

// Both copies have ChangeIndex 0, so the received one is merged, yet notes, time, number and
// sending state remain those stored here, while the invoice note is taken over. Keeping the time
// and number also means that the bill's timestamp and group entries need not move.
TEST_F(IssuedBillsTest, MergeKeepsLocalFieldsAndMakesNoUnsyncedMark) {
  IssuedBill local = makeBill("x", at(3, 9), 7);
  local.Notes = "local";
  Create(local);
  IssuedBill received = sent(makeBill("x", at(4, 9), 8));
  received.Notes = "cloud";
  received.InvoiceNote = "invoice";
  Merge({received, sent(makeBill("y", at(3, 10)))});
  const IssuedBill got = Stored("x");
  EXPECT_EQ(got.Notes, "local");
  EXPECT_EQ(got.Timestamp, at(3, 9));
  EXPECT_EQ(got.BillIdentifier, 7);
  EXPECT_FALSE(got.SendToCloud);
  EXPECT_EQ(got.InvoiceNote, "invoice");
  IssuedBill unsent = makeBill("z", at(3, 11));
  Merge({unsent});
  // Three bills are stored but one is unsynced: "x", which was created here. "z" is unsent in its
  // record, but it came by a merge and gets no mark.
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{3, 0, 1}));
  ExpectIndexesMatchRecords();
}

// ChangeIndex goes up before each merge, so the received state counts as newer and its reversal
// fields are taken.
TEST_F(IssuedBillsTest, MergeThatTurnsABillIntoAReversalMovesItsEntriesAndCounters) {
  Merge({sent(makeBill("p1", at(1, 9))), sent(makeBill("p2", at(1, 10))), sent(makeBill("r", at(1, 11)))});
  IssuedBill r = reversalOf(sent(makeBill("r", at(1, 11))), "p1");
  r.ChangeIndex = 1;
  Merge({r});
  EXPECT_EQ(uuidsOf(*db_->GetReversalBillByParentId(ctx_, "p1")), std::vector<std::string>{"r"});
  // Changing the parent must remove the entry under "p1" as well as add one under "p2". The
  // reversal count stays at 1, because the bill was a reversal before and after.
  r.ParentId = "p2";
  r.ChangeIndex = 2;
  Merge({r});
  EXPECT_TRUE(db_->GetReversalBillByParentId(ctx_, "p1")->empty());
  EXPECT_EQ(uuidsOf(*db_->GetReversalBillByParentId(ctx_, "p2")), std::vector<std::string>{"r"});
  EXPECT_EQ(Counters()[1], 1);
  // ParentId still says "p2" here; clearing the flag alone has to remove the parent entry and
  // lower the count.
  r.ReversalBill = false;
  r.ChangeIndex = 3;
  Merge({r});
  EXPECT_EQ(Counters()[1], 0);
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, ReversalEntries) {
  Create(makeBill("p", at(1, 9)));
  EXPECT_TRUE(db_->GetReversalBillByParentId(ctx_, "p")->empty());
  Create(reversalOf(makeBill("r1", at(1, 10)), "p"));
  Create(reversalOf(makeBill("r2", at(1, 11)), "p"));
  // The second reversal takes over the one entry of "p". "r1" stays stored and counted, which is
  // why the count below is 3 with the orphan.
  EXPECT_EQ(uuidsOf(*db_->GetReversalBillByParentId(ctx_, "p")), std::vector<std::string>{"r2"});
  // A reversal naming no parent is kept all the same.
  Create(reversalOf(makeBill("orphan", at(1, 12)), ""));
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "orphan"));
  EXPECT_EQ(Counters()[1], 3);
  EXPECT_EQ(reports_.Count(), 0u);
}

// The origin is compared as a whole, so "order-" finds nothing although two origins begin with it.
TEST_F(IssuedBillsTest, BillsByTheirOriginFindEveryMatchAndNothingForAnEmptyOrigin) {
  EXPECT_TRUE(db_->GetIssuedBillsByOriginalUuid(ctx_, "order-1")->empty()) << "no bills stored yet";
  IssuedBill b = makeBill("b", at(1, 9)), a = makeBill("a", at(1, 10)), other = makeBill("c", at(1, 11));
  b.OriginalUUId = a.OriginalUUId = "order-1";
  other.OriginalUUId = "order-2";
  a.BillIdentifier = 42;
  Create(b);
  Create(a);
  Create(other);
  Create(makeBill("no-origin", at(1, 12)));
  auto found = db_->GetIssuedBillsByOriginalUuid(ctx_, "order-1");
  ASSERT_TRUE(found);
  // "b" was created first and has the earlier time, yet "a" comes first: the result follows the
  // uuids, not the time or the order of creation.
  EXPECT_EQ(uuidsOf(*found), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((*found)[0].BillIdentifier, 42) << "the whole bill is read for a match";
  EXPECT_TRUE(db_->GetIssuedBillsByOriginalUuid(ctx_, "")->empty()) << "a bill without origin matches nothing";
  EXPECT_TRUE(db_->GetIssuedBillsByOriginalUuid(ctx_, "order-")->empty());
}

// The group name holds no year, so number 15 of 2023 and number 15 of 2024 share one group and
// both come back.
TEST_F(IssuedBillsTest, IdentifierGroups) {
  Create(makeBill("u2", at(1, 9), 15));
  Create(makeBill("u1", Time::Date(2023, 3, 1, 9, 0, 0, 0, kLocal), 15));
  Create(makeBill("u3", at(1, 9), 16));
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-15")), (std::vector<std::string>{"u1", "u2"}));
  EXPECT_TRUE(db_->GetIssuedBillsByIdentifier(ctx_, "pp1-bl1-15")->empty());
  EXPECT_TRUE(db_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-99")->empty());
  // The first dash is the separator and the second is the minus sign of the number.
  EXPECT_EQ(getBillGroupId("pp1", "bl1", -3), "PP1-BL1--3");
  LoseRecord("u1");
  // The group entry of "u1" is still there without its record; the query leaves it out, returns
  // the rest and reports it once.
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-15")), std::vector<std::string>{"u2"});
  EXPECT_EQ(reports_.Count(), 1u);
}

// The range is decided by the text of the keys. "next" shares its time with "at" but is indexed at
// 12:00:00.001, so a range from t to t finds "at" alone.
TEST_F(IssuedBillsTest, RangeQueriesCompareKeyTextsAndIncludeBothEnds) {
  const Time t = at(5, 12);
  Create(makeBill("early", at(5, 11, 59, 59, 999000000)));
  Create(makeBill("at", t));
  Create(makeBill("next", t));  // indexed 1 ms later
  Create(makeBill("late", at(5, 12, 0, 1)));
  struct Case {
    std::string name;
    Time start, end;
    std::vector<std::string> want;
  };
  // Bill "early" has its key at 11:59:59.999, so an end at .998 stops one millisecond short of it.
  // In the last case the UTC bounds run from "T00:00:00Z" to "T23:00:00Z", and the local keys at
  // hours 11 and 12 lie between them as text.
  const std::vector<Case> cases = {
      {"one key", t, t, {"at"}},
      {"both ends included", at(5, 11, 59, 59, 999000000), at(5, 12, 0, 1), {"early", "at", "next", "late"}},
      {"end just before the start of a bill", at(5, 11), at(5, 11, 59, 59, 998000000), {}},
      {"empty when the end key is below the start", at(5, 13), at(5, 11), {}},
      // Bounds in UTC are other texts: "…T11:00:00Z" to "…T11:30:00Z" holds the instants of at, next and
      // late but none of their keys ("…T12:00:00+01:00", ...).
      {"UTC bounds compare texts, not instants", t.UTC(), at(5, 12, 30).UTC(), {}},
      {"UTC bounds around the local keys", at(5, 0, 0, 0, 0, Zone::UTC()), at(5, 23, 0, 0, 0, Zone::UTC()),
       {"early", "at", "next", "late"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = db_->GetIssuedBillsInRange(ctx_, c.start, c.end);
    ASSERT_TRUE(got);
    EXPECT_EQ(uuidsOf(*got), c.want);
  }
}

TEST_F(IssuedBillsTest, RangeSkipsAndReportsAnEntryWhoseBillIsGone) {
  Create(makeBill("a", at(5, 9)));
  Create(makeBill("b", at(5, 10)));
  Create(makeBill("c", at(5, 11)));
  LoseRecord("b");
  // Drops whatever was reported so far, so the count below belongs to the range query alone.
  reports_.Clear();
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsInRange(ctx_, at(5, 0), at(5, 23))), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(reports_.Count(), 1u);
  EXPECT_NE(reports_.Messages()[0].find("issued bill b"), std::string::npos);
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsSortedInRange(ctx_, {}, at(5, 0), at(5, 23))),
            (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(uuidsOf(*db_->GetUnsentIssuedBillsForFURS(ctx_, std::chrono::nanoseconds(-3))),
            (std::vector<std::string>{"a", "c"}));
  // The removals take the dangling entry with them; the unsynced bill c stays.
  ASSERT_TRUE(db_->DeleteAllFutureBills(ctx_, at(5, 10)));
  EXPECT_EQ(TimestampIndex(), (Contents{{"2024-03-05T09:00:00+01:00", "a"}, {"2024-03-05T11:00:00+01:00", "c"}}));
}

TEST_F(IssuedBillsTest, SortedRangeFiltersByEmployeeNewestFirst) {
  const auto anna = platform::ObjectId::New(), bor = platform::ObjectId::New();
  auto by = [](IssuedBill b, platform::ObjectId id) {
    b.Employee.Id = id;
    return b;
  };
  Create(by(makeBill("1", at(5, 9)), anna));
  Create(by(makeBill("2", at(5, 10)), bor));
  Create(by(makeBill("3", at(5, 11)), anna));
  // An empty employee id means no filter, so the bills of both employees come back.
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsSortedInRange(ctx_, {}, at(5, 0), at(5, 23))),
            (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsSortedInRange(ctx_, anna, at(5, 0), at(5, 23))),
            (std::vector<std::string>{"3", "1"}));
}

TEST_F(IssuedBillsTest, UnsentBillsForResendByAge) {
  // The ages are measured against the clock, so these bills need times relative to now rather than
  // the fixed dates used elsewhere.
  const Time now = Time::Now();
  Create(makeBill("old", now.Add(-std::chrono::minutes(5))));
  Create(makeBill("future", now.Add(std::chrono::hours(1))));
  Create(sent(makeBill("sent", now.Add(-std::chrono::minutes(5)))));
  // With 60 seconds the bound is a minute ago: "old" is five minutes past and qualifies, "future"
  // does not, and "sent" is old enough but no longer waiting.
  EXPECT_EQ(uuidsOf(*db_->GetUnsentIssuedBillsForFURS(ctx_, std::chrono::seconds(60))),
            std::vector<std::string>{"old"});
  // A negative age puts the bound 3 nanoseconds after now, so fresh bills are included, but one
  // dated an hour ahead still stays out.
  EXPECT_EQ(uuidsOf(*db_->GetUnsentIssuedBillsForFURS(ctx_, std::chrono::nanoseconds(-3))),
            std::vector<std::string>{"old"});
}

TEST_F(IssuedBillsTest, TaxSums) {
  // One product line. Without a consumption rate the consumption tax group stays unset, which is
  // different from a group with rate 0.
  auto line = [](platform::ObjectId vatId, std::int64_t rate, std::int64_t net, std::int64_t vat,
                 std::optional<std::int64_t> consumptionRate, std::int64_t consumption) {
    DataStructures::IssuedProduct p;
    p.VATGroup = {vatId, "", rate, vat};
    if (consumptionRate) p.ConsumptionTaxGroup = DataStructures::VATGroupWithTaxAmount{{}, "", *consumptionRate, consumption};
    p.TotalPriceWithoutVat = net;
    return p;
  };
  const auto vat22a = platform::ObjectId::New(), vat22b = platform::ObjectId::New();
  IssuedBill bill = makeBill("t", at(1, 9));
  // Two VAT groups share the rate 2200, and one of the three lines also has consumption tax. That
  // makes grouping by rate and grouping by VAT id give different sums.
  bill.Products = {line(vat22a, 2200, 10'000'000, 2'200'000, 500, 500'000), line(vat22b, 2200, 5'000'000, 1'100'000, {}, 0),
                   line(vat22a, 2200, 1'000'000, 220'000, {}, 0)};
  // The odd amounts of 99 would show in the expected totals if packaging lines were added in.
  bill.ReturnablePackagingItems = {line(vat22a, 2200, 99, 99, {}, 0)};
  Create(bill);

  auto byRate = [](platform::List<DataStructures::Tax> taxes) {
    std::map<std::pair<std::int64_t, std::int64_t>, DataStructures::Tax> out;
    // Keys each row by its two rates, with -1 for a row without consumption tax, so the checks do
    // not depend on the order of the rows.
    for (const auto& t : taxes) out[{t.TaxPercentage, t.HasConsumptionTax ? t.ConsumptionTaxPercentage : -1}] = t;
    return out;
  };
  auto consumption = byRate(*db_->GetConsumptionTax(ctx_, "t"));
  ASSERT_EQ(consumption.size(), 2u);
  // The third number is the sum of net, VAT and consumption tax: 10,000,000 + 2,200,000 + 500,000
  // = 12,700,000.
  const DataStructures::Tax withConsumption{2200, 10'000'000, 12'700'000, 2'200'000, true, 500, 500'000};
  // The two lines without consumption tax are added up although their VAT ids differ: net
  // 5,000,000 + 1,000,000, VAT 1,100,000 + 220,000, together 7,320,000.
  const DataStructures::Tax without{2200, 6'000'000, 7'320'000, 1'320'000, false, 0, 0};
  EXPECT_EQ((consumption[{2200, 500}]), withConsumption);
  EXPECT_EQ((consumption[{2200, -1}]), without);

  auto taxes = *db_->GetTax(ctx_, "t");
  ASSERT_EQ(taxes.size(), 2u);
  std::int64_t net = 0;
  for (const auto& t : taxes) net += t.Net;
  // 10,000,000 + 5,000,000 + 1,000,000: each product line is counted once and the packaging is
  // left out.
  EXPECT_EQ(net, 16'000'000);

  EXPECT_TRUE(db_->GetTax(ctx_, "missing").error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(IssuedBillsTest, ConfirmationsAndUpdates) {
  Create(makeBill("plain", at(1, 9)));
  Create(fiscal(makeBill("si", at(1, 10)), "si", {{"eor", "old"}, {"zoi", "Z"}}, 0));
  auto plain = db_->SetFiscalizationConfirmation(ctx_, "plain", {{"eor", "E"}});
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->FiscalizationConfirmed);
  // Codes sent for a bill without fiscal data are not stored; the bill is marked as confirmed and
  // no fiscal data is made up for it.
  EXPECT_FALSE(plain->Fiscalization);
  ASSERT_TRUE(db_->SetFiscalizationConfirmation(ctx_, "si", {{"eor", "new"}}));
  // "eor" is replaced by the new code, while "zoi", which the confirmation does not mention, keeps
  // its value.
  const platform::Map<std::string> wantCodes{{"eor", "new"}, {"zoi", "Z"}};
  EXPECT_EQ(Stored("si").Fiscalization->Data, wantCodes);

  ASSERT_TRUE(db_->UpdateCopyNumber(ctx_, "plain"));
  ASSERT_TRUE(db_->UpdateCopyNumber(ctx_, "plain"));
  EXPECT_EQ(Stored("plain").CopyNumber, 2);
  EXPECT_FALSE(Stored("plain").LastEditTimestamp.IsZero());
  ASSERT_TRUE(db_->SetSubsequentSendOnIssuedBill(ctx_, "plain"));
  EXPECT_TRUE(Stored("plain").SubsequentSubmit);
  DataStructures::BuyerOnBill buyer;
  buyer.Name = "Kupec";
  ASSERT_TRUE(db_->UpdateIssuedBillBuyer(ctx_, "si", buyer));
  EXPECT_EQ(Stored("si").Buyer->Name, "Kupec");
  // Neither the confirmation nor the change of buyer stamps an edit time, unlike the copy number
  // above, which does.
  EXPECT_TRUE(Stored("si").LastEditTimestamp.IsZero());
  ASSERT_TRUE(db_->UpdateIssuedBillInvoiceNote(ctx_, "si", "note", at(9, 9)));
  EXPECT_EQ(Stored("si").InvoiceNote, "note");
  EXPECT_EQ(Stored("si").LastEditTimestamp, at(9, 9));
  DataStructures::PaymentTypeOnBill cash;
  cash.Name = "Cash";
  ASSERT_TRUE(db_->UpdateIssuedBillPayments(ctx_, {cash}, "si"));
  EXPECT_EQ(Stored("si").PaymentTypes.size(), 1u);
  EXPECT_EQ(reports_.Count(), 0u);

  // Absent bills: not found, reported except for the invoice note.
  EXPECT_TRUE(db_->UpdateIssuedBillInvoiceNote(ctx_, "none", "n", at(1, 1)).error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_TRUE(db_->UpdateCopyNumber(ctx_, "none").error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(db_->SetSendToCloud(ctx_, "none").error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 2u);
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, SendToCloudLowersTheUnsyncedCountOnlyForCountedBills) {
  Create(makeBill("local", at(1, 9)));
  Merge({makeBill("cloud", at(1, 10))});  // unsent in its record, never marked unsynced here
  EXPECT_EQ(Counters()[2], 1);
  EXPECT_TRUE(db_->SetSendToCloud(ctx_, "cloud")->SendToCloud);
  // "cloud" had no unsynced entry, so marking it as sent leaves the count at 1; that one belongs
  // to "local".
  EXPECT_EQ(Counters()[2], 1);
  EXPECT_TRUE(db_->SetSendToCloud(ctx_, "local")->SendToCloud);
  EXPECT_TRUE(db_->SetSendToCloud(ctx_, "local")->SendToCloud);
  EXPECT_EQ(Counters()[2], 0);
  ExpectIndexesMatchRecords();
}

// One call sets the subsequent flag, the sending state and the codes, and each must follow its own
// argument.
TEST_F(IssuedBillsTest, ConfirmationMarksInOneWrite) {
  struct Case {
    std::string name;
    bool subsequent, sent, withCodes;
    std::int64_t unsyncedLeft;
  };
  const std::vector<Case> cases = {
      {"the call failed", true, false, false, 1},
      {"subsequent and sent", true, true, true, 0},
      {"sent", false, true, true, 0},
      {"sent, no codes", false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Create(fiscal(makeBill(c.name, at(1, 10)), "si", {{"eor", ""}, {"zoi", "Z"}}, 0));
    std::optional<platform::Map<std::string>> codes;
    if (c.withCodes) codes = platform::Map<std::string>{{"eor", "E"}};
    ASSERT_TRUE(db_->MarkIssuedBillConfirmation(ctx_, c.name, c.subsequent, c.sent, codes));
    auto bill = Stored(c.name);
    EXPECT_EQ(bill.SubsequentSubmit, c.subsequent);
    EXPECT_EQ(bill.SendToCloud, c.sent);
    // The confirmation follows from the codes and not from `sent`: the last case is sent without
    // codes and stays unconfirmed.
    EXPECT_EQ(bill.FiscalizationConfirmed, c.withCodes);
    EXPECT_EQ(bill.Fiscalization->Data["eor"], c.withCodes ? "E" : "");
    EXPECT_EQ(Counters()[2], c.unsyncedLeft);
    // The failed call leaves its bill unsynced. It is sent here so that the next case starts from
    // a count of 0 again.
    if (c.unsyncedLeft) {
      ASSERT_TRUE(db_->SetSendToCloud(ctx_, c.name));
    }
  }
  EXPECT_TRUE(db_->MarkIssuedBillConfirmation(ctx_, "none", false, true, std::nullopt)
                  .error()
                  .Is(InternalErrors::ErrNotFound));
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, DeleteAllFutureBills) {
  Create(sent(makeBill("past", at(1, 9), 1)));
  ASSERT_TRUE(db_->DeleteAllFutureBills(ctx_, at(2, 9)));
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 0}));
  Create(sent(makeBill("f1", at(3, 9), 2)));
  Create(sent(reversalOf(makeBill("f2", at(3, 10), 3), "past")));
  ASSERT_TRUE(db_->DeleteAllFutureBills(ctx_, at(2, 9)));
  // Of three bills the two after the cut-off are gone, and the reversal count falls from 1 to 0
  // with "f2".
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 0}));
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "f1"));
  EXPECT_TRUE(db_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-2")->empty());
  // The parent survives but its reversal does not, so the parent's entry must be removed along
  // with the reversal.
  EXPECT_TRUE(db_->GetReversalBillByParentId(ctx_, "past")->empty());
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, DeleteAllFutureBillsKeepsUnsyncedBillsListedAndCounted) {
  Create(makeBill("unsent", at(3, 9), 1));
  Create(reversalOf(makeBill("unsent-rev", at(3, 10), 2), "unsent"));
  Create(sent(makeBill("sent", at(3, 11), 3)));
  ASSERT_TRUE(db_->DeleteAllFutureBills(ctx_, at(2, 9)));
  // "sent" is removed, while the two unsent bills keep their records, entries and counts: two
  // bills, one reversal, two unsynced.
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{2, 1, 2}));
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "sent"));
  EXPECT_EQ(uuidsOf(*db_->GetUnsentIssuedBillsForFURS(ctx_, std::chrono::nanoseconds(-3))),
            (std::vector<std::string>{"unsent", "unsent-rev"}));
  EXPECT_EQ(uuidsOf(*db_->GetReversalBillByParentId(ctx_, "unsent")), std::vector<std::string>{"unsent-rev"});
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, RetentionPurge) {
  EXPECT_EQ(*db_->DeleteSyncedBillsOlderThan(ctx_, at(30, 0), 0), 0);
  platform::List<IssuedBill> old;
  // "s100" to "s129", one minute apart from 08:00 to 08:29, so the purge, which starts at the
  // oldest, takes them in the order of their names.
  for (int i = 0; i < 30; ++i) old.push_back(sent(makeBill(numbered("s", 100 + i), at(2, 8, i), i)));
  ASSERT_TRUE(db_->CreateIssuedBills(ctx_, old));
  Create(makeBill("unsynced", at(1, 8)));  // oldest of all, stays, and does not use up the limit
  Create(sent(makeBill("parent", at(3, 8), 100)));
  Create(sent(reversalOf(makeBill("rev", at(3, 9), 101), "parent")));
  Create(sent(makeBill("recent", at(20, 8), 102)));
  // The 25 oldest sent bills are "s100" to "s124", which makes "s125" the first to survive. The
  // older unsynced bill is passed over without counting.
  EXPECT_EQ(*db_->DeleteSyncedBillsOlderThan(ctx_, at(10, 0), 25), 25);
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "unsynced"));
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "s125"));
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, "s124"));
  // The remaining five of the series plus "parent" and "rev" make 7. "recent" lies after the
  // threshold and "unsynced" is not sent, so these two are what the counters show next.
  EXPECT_EQ(*db_->DeleteSyncedBillsOlderThan(ctx_, at(10, 0), 2500), 7);
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{2, 0, 1}));
  EXPECT_TRUE(db_->GetReversalBillByParentId(ctx_, "parent")->empty());
  ExpectIndexesMatchRecords();
}

// "r1" and "r2" reverse the same parent and the entry names "r2". Purging "r1" must compare the
// entry with its own uuid before removing it, or "r2" could no longer be found from its parent.
TEST_F(IssuedBillsTest, PurgeOfAReversalKeepsAParentEntryThatNamesAnother) {
  Create(sent(makeBill("p", at(15, 8))));
  Create(sent(reversalOf(makeBill("r1", at(1, 8)), "p")));
  Create(sent(reversalOf(makeBill("r2", at(15, 9)), "p")));
  EXPECT_EQ(*db_->DeleteSyncedBillsOlderThan(ctx_, at(10, 0), 10), 1);
  EXPECT_EQ(uuidsOf(*db_->GetReversalBillByParentId(ctx_, "p")), std::vector<std::string>{"r2"});
  EXPECT_EQ(Counters()[1], 1);
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, CountersEqualARecountAfterAnyMix) {
  // A fixed start value, so a failing sequence comes up again on the next run of the same build.
  std::uint64_t seed = 42;
  auto next = [&](std::uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Uses the upper bits, since the low bits of such a generator repeat with short periods.
    return (seed >> 33) % n;
  };
  // The first time is listed twice, which makes equal timestamps and so stepped keys more
  // frequent.
  const std::vector<Time> times = {at(1, 9), at(1, 9), at(2, 9, 0, 0, 1000000), at(3, 9), at(4, 9), at(5, 9)};
  auto randomBill = [&] {
    // Just 14 uuids and three numbers, so the steps often meet a stored bill and share groups
    // instead of adding new bills each time.
    IssuedBill b = makeBill(numbered("u", next(14)), times[next(times.size())], next(3));
    b.SendToCloud = next(2);
    // The parent is drawn from the same uuids, so it may be absent from the store or even be the
    // bill itself; the indexes must hold in those cases too.
    if (next(3) == 0) b = reversalOf(b, numbered("u", next(14)));
    b.ChangeIndex = next(4);
    b.FiscalizationConfirmed = next(2);
    return b;
  };
  for (int step = 0; step < 240; ++step) {
    const std::string uuid = numbered("u", next(14));
    switch (next(7)) {
      case 0:
      case 1: Create(randomBill()); break;
      case 2: Merge({randomBill(), randomBill()}); break;
      // The result is ignored here and in the next case because the drawn uuid may well not be
      // stored.
      case 3: (void)db_->SetSendToCloud(ctx_, uuid); break;
      case 4: (void)db_->SetFiscalizationConfirmation(ctx_, uuid, {{"eor", "E"}}); break;
      case 5: ASSERT_TRUE(db_->DeleteSyncedBillsOlderThan(ctx_, times[next(times.size())], 1 + next(3))); break;
      case 6:
        // Runs on one in four of these draws, as it can remove many bills at once and would
        // otherwise keep the store nearly empty.
        if (next(4) == 0) {
          ASSERT_TRUE(db_->DeleteAllFutureBills(ctx_, at(4, 9)));
        }
        break;
    }
    // Checks after steps 39, 79 and so on up to 239. The full recount reopens the store, so it is
    // not done after each step.
    if (step % 40 == 39) {
      SCOPED_TRACE(step);
      ExpectIndexesMatchRecords();
    }
  }
}

// All 100 bills have the same time, so the threads compete for the same run of stepped keys. Two
// writers that picked the same free key would leave fewer than 100 entries, and a lost counter
// update would show in the totals.
TEST_F(IssuedBillsTest, ConcurrentCreatesAreEachCountedOnce) {
  constexpr int kThreads = 4, kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto bill = makeBill(numbered(numbered("t", t) + "-", i), at(1, 9), i);
        EXPECT_TRUE(db_->CreateIssuedBill(ctx_, bill));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{kThreads * kEach, 0, kThreads * kEach}));
  EXPECT_EQ(TimestampIndex().size(), static_cast<std::size_t>(kThreads * kEach));
  ExpectIndexesMatchRecords();
}

TEST_F(IssuedBillsTest, NumberedCreateTakesTheNextNumberAndStoresTheBillInOneWrite) {
  // Uses up number 1, which shows that the bills below draw from the same counter: the first one
  // gets 2.
  ASSERT_EQ(*db_->NextCounterValue(ctx_, "2024", -1, "default"), 1);
  auto numberedBill = [&](const std::string& uuid) {
    // `uuid` is captured by copy because the returned function runs after the parameter it came
    // from is gone.
    return [&, uuid](std::int64_t number) -> platform::Result<IssuedBill> { return makeBill(uuid, at(1, 9), number); };
  };
  auto stored = db_->CreateNumberedIssuedBill(ctx_, "2024", -1, "default", numberedBill("a"));
  ASSERT_TRUE(stored) << stored.error().Message();
  EXPECT_EQ(stored->BillIdentifier, 2);
  EXPECT_EQ(Stored("a").BillIdentifier, 2);
  EXPECT_EQ(uuidsOf(*db_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-2")), std::vector<std::string>{"a"});
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 1}));

  // A bill that can't be completed leaves nothing behind and uses up no number, and its failure is the
  // completion's to report.
  const auto unsignable = platform::Error::New("no signature");
  // The number passed in would have been 3. The check at the end finds no gap, so it was given
  // back when the completion failed.
  auto refused = db_->CreateNumberedIssuedBill(ctx_, "2024", -1, "default",
                                               [&](std::int64_t) -> platform::Result<IssuedBill> {
                                                 return platform::Fail(unsignable);
                                               });
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(unsignable));
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_EQ(Counters(), (std::array<std::int64_t, 3>{1, 0, 1}));

  // Concurrent issues each get a number of their own, stored with their bill.
  constexpr int kThreads = 4, kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string uuid = numbered(numbered("t", t) + "-", i);
        EXPECT_TRUE(db_->CreateNumberedIssuedBill(ctx_, "2024", -1, "default", numberedBill(uuid)));
      }
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::int64_t> numbers;
  auto all = db_->GetIssuedBillsInRange(ctx_, at(1, 0), at(2, 0));
  ASSERT_TRUE(all);
  for (const auto& bill : *all) numbers.insert(bill.BillIdentifier);
  // 40 concurrent bills and "a" make 41 different numbers. With 2 as the lowest and 42 as the
  // highest they leave no gap, and the counter then gives 43.
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kThreads * kEach + 1));
  EXPECT_EQ(*numbers.begin(), 2);
  EXPECT_EQ(*numbers.rbegin(), kThreads * kEach + 2);
  EXPECT_EQ(*db_->NextCounterValue(ctx_, "2024", -1, "default"), kThreads * kEach + 3);
  ExpectIndexesMatchRecords();
}

}  // namespace
}  // namespace BoltDB::issued_bills_test
