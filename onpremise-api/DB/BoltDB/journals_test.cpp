/*
 * Runs the same store tests against two journals, one for cash registers and one for gas stations,
 * through typed tests. Each journal is described by a struct of static members that forwards to
 * the matching store calls, so a test body names neither journal and goes through TypeParam
 * instead. Events go in through Create, come back from Get in key order with at most a hundred
 * records looked at, and leave through Delete or Quarantine. The key is the event's timestamp
 * text, a dash and its UUID, so the tests choose both values with care. Tests tied to one journal
 * follow at the end, on fixtures derived from the shared one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using CommonLib::DataStructures::GasStationJournalEvent;
using CommonLib::DataStructures::JournalEvent;
using test_support::At;

// What the tests need of one journal: its operations and buckets, and an event of it.
struct CashRegisterJournal {
  using Event = JournalEvent;
  static constexpr std::string_view kBucket = kCashRegisterJournalEvents;
  static constexpr std::string_view kQuarantine = kCashRegisterJournalEventsQuarantine;
  // The time and the UUID are parameters because together they form the database key. The action
  // has to be a known code, since a record with an unknown one is listed as unreadable when it is
  // read back.
  static Event Make(std::string uuid, const platform::Time& at) {
    Event e;
    e.UUID = std::move(uuid);
    e.Action = std::string(CommonLib::DataStructures::Journal::OrderOrdered);
    e.Timestamp = at;
    return e;
  }
  static auto Create(BoltDB& db, const platform::Context& ctx, const Event& e) {
    return db.CreateCashRegisterJournalEvent(ctx, e);
  }
  static auto Get(BoltDB& db, const platform::Context& ctx) { return db.GetJournalEvents(ctx); }
  static auto Delete(BoltDB& db, const platform::Context& ctx, const platform::List<Event>& events) {
    return db.DeleteJournalEvents(ctx, events);
  }
  static auto Quarantine(BoltDB& db, const platform::Context& ctx, const std::vector<std::string>& keys) {
    return db.QuarantineJournalEvents(ctx, keys);
  }
};

// Has the same member names and signatures as CashRegisterJournal, which is what lets one test
// body compile for both. A member that a typed test uses has to exist in both structs.
struct GasStationJournal {
  using Event = GasStationJournalEvent;
  static constexpr std::string_view kBucket = kGasStationJournalEvents;
  static constexpr std::string_view kQuarantine = kGasStationJournalEventsQuarantine;
  static Event Make(std::string uuid, const platform::Time& at) {
    Event e;
    e.UUID = std::move(uuid);
    e.Type = std::string(CommonLib::DataStructures::GasStationJournal::GasStationOpened);
    e.Data = CommonLib::DataStructures::JournalEmptyData{};
    e.Timestamp = at;
    e.FuelPumpId = "2";
    return e;
  }
  static auto Create(BoltDB& db, const platform::Context& ctx, const Event& e) {
    return db.CreateGasStationJournalEvent(ctx, e);
  }
  static auto Get(BoltDB& db, const platform::Context& ctx) { return db.GetGasStationJournalEvents(ctx); }
  static auto Delete(BoltDB& db, const platform::Context& ctx, const platform::List<Event>& events) {
    return db.DeleteGasStationJournalEvents(ctx, events);
  }
  static auto Quarantine(BoltDB& db, const platform::Context& ctx, const std::vector<std::string>& keys) {
    return db.QuarantineGasStationJournalEvents(ctx, keys);
  }
};

// The base fixture supplies db_, ctx_ and reports_. Because the base class depends on the template
// parameter in typed tests, their bodies must reach these through this->, or the names are not
// found.
template <class Journal>
class JournalStoreTest : public ConfigurationStoreTest {
 protected:
  using Event = typename Journal::Event;

  // `count` events one second apart from 10:00 in offset +02:00, created in reverse order.
  std::vector<Event> CreateEvents(int count) {
    std::vector<Event> events;
    for (int i = 0; i < count; ++i) {
      // The UUIDs are fresh, so the order of the keys rests on the timestamps alone. With a count
      // of 150 the last event falls at 10:02:29.
      events.push_back(Journal::Make(*platform::NewUUID(), At("2025-06-01T10:00:00+02:00").Add(std::chrono::seconds(i))));
    }
    // Storing from last to first makes insertion order the opposite of key order, so a read that
    // matches the returned vector proves sorting by key. EXPECT is used because ASSERT cannot
    // return from a function that has a result.
    for (auto it = events.rbegin(); it != events.rend(); ++it) EXPECT_TRUE(Journal::Create(*db_, ctx_, *it));
    return events;
  }

  static std::vector<std::string> KeysOf(const platform::List<Event>& events) {
    std::vector<std::string> keys;
    for (const auto& e : events) keys.push_back(e.GetDatabaseKey());
    return keys;
  }
};

using Journals = ::testing::Types<CashRegisterJournal, GasStationJournal>;
TYPED_TEST_SUITE(JournalStoreTest, Journals);

// Covers the state before any journal bucket exists: reading gives two empty lists and deleting
// succeeds, neither being an error. The first create must then make its own bucket.
TYPED_TEST(JournalStoreTest, AStoreNeverRefreshedReadsEmptyAndKeepsItsFirstEvents) {
  // The fixture's store has only the first-run buckets: no catalogue set, no journal bucket.
  auto none = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(none) << none.error().Message();
  EXPECT_TRUE(none->Events.empty());
  EXPECT_TRUE(none->Unreadable.empty());
  EXPECT_TRUE(TypeParam::Delete(*this->db_, this->ctx_, {TypeParam::Make("u1", At("2025-06-01T10:00:00Z"))}));

  const auto event = TypeParam::Make("u1", At("2025-06-01T10:00:00.5+05:30"));
  ASSERT_TRUE(TypeParam::Create(*this->db_, this->ctx_, event));
  auto read = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Events.size(), 1u);
  EXPECT_EQ(read->Events[0], event);
  auto raw = this->ReadRaw({TypeParam::kBucket});
  ASSERT_TRUE(raw);
  // The key keeps the fraction and the offset just as the event has them. It is not converted to
  // UTC, where the same moment would read 04:30:00.5.
  EXPECT_EQ(raw->begin()->first, "2025-06-01T10:00:00.5+05:30-u1");
  // The schema set-up that the first refresh runs leaves the bucket as it is.
  this->SetUpSet();
  EXPECT_EQ(TypeParam::Get(*this->db_, this->ctx_)->Events.size(), 1u);
  EXPECT_EQ(this->reports_.Count(), 0u);
}

// There is no cursor between reads: the second Get sees events 100 to 149 because the first
// hundred were deleted in between. Without that Delete it would return the same hundred again.
TYPED_TEST(JournalStoreTest, ReadsTheFirstHundredInKeyOrderThenTheRest) {
  const auto events = this->CreateEvents(150);
  auto first = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->Events.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(first->Events[i], events[i]) << i;
  ASSERT_TRUE(TypeParam::Delete(*this->db_, this->ctx_, first->Events));
  auto rest = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(rest);
  ASSERT_EQ(rest->Events.size(), 50u);
  EXPECT_EQ(rest->Events[0], events[100]);
  EXPECT_EQ(rest->Events[49], events[149]);
}

TYPED_TEST(JournalStoreTest, AReadWalksNoFurtherThanItsHundredRecords) {
  const auto events = this->CreateEvents(100);
  // A broken record past the hundredth is never looked at.
  this->PutRaw({TypeParam::kBucket}, "2025-06-01T23:59:59+02:00-broken", "{");
  // The stored events end at 10:01:39, so the broken key at 23:59:59 sorts as record 101. Had the
  // read gone one record further, Unreadable would hold one entry.
  auto read = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Events.size(), 100u);
  EXPECT_TRUE(read->Unreadable.empty());
}

TYPED_TEST(JournalStoreTest, DeleteRebuildsKeysAndForgivesAbsentOnes) {
  const auto events = this->CreateEvents(3);
  // Read back, the events carry their own offsets, whatever the machine's zone is.
  auto read = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(read);
  platform::List<typename TypeParam::Event> some{read->Events[0], read->Events[2],
                                                 TypeParam::Make("never-stored", At("2025-06-01T11:00:00Z"))};
  // Delete receives events, not keys, and has to arrive at the stored key from each event's time
  // and UUID. The event that was never stored must not stop the other two from going, which leaves
  // the middle one.
  ASSERT_TRUE(TypeParam::Delete(*this->db_, this->ctx_, some));
  auto left = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_EQ(left->Events.size(), 1u);
  EXPECT_EQ(left->Events[0], events[1]);
  // A pass that overlapped this one deletes the same events again.
  EXPECT_TRUE(TypeParam::Delete(*this->db_, this->ctx_, some));
  EXPECT_EQ(this->reports_.Count(), 0u);
}

TYPED_TEST(JournalStoreTest, AnEmptyDeleteOpensNoTransaction) {
  ASSERT_TRUE(this->db_->Close());
  // Every transaction fails on a closed store; the empty deletes and quarantines open none.
  EXPECT_TRUE(TypeParam::Delete(*this->db_, this->ctx_, {}));
  EXPECT_TRUE(TypeParam::Quarantine(*this->db_, this->ctx_, {}));
  EXPECT_FALSE(TypeParam::Delete(*this->db_, this->ctx_, {TypeParam::Make("u1", At("2025-06-01T10:00:00Z"))}));
  // The single report comes from the non-empty delete just above. The two empty calls before it
  // succeeded and reported nothing.
  EXPECT_EQ(this->reports_.Count(), 1u);
  this->Open();
}

TYPED_TEST(JournalStoreTest, TheSameTimeAndUuidShareOneKeyAndTheLaterCreateWins) {
  auto event = TypeParam::Make("u1", At("2025-06-01T10:00:00Z"));
  ASSERT_TRUE(TypeParam::Create(*this->db_, this->ctx_, event));
  // The employee name is not part of the key, so the second create lands on the same record and
  // replaces it instead of adding another.
  event.EmployeeName = "second";
  ASSERT_TRUE(TypeParam::Create(*this->db_, this->ctx_, event));
  auto read = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_EQ(read->Events.size(), 1u);
  EXPECT_EQ(read->Events[0].EmployeeName, "second");
}

TYPED_TEST(JournalStoreTest, UnreadableRecordsAreNamedAndQuarantinedWithTheirText) {
  const auto events = this->CreateEvents(2);
  // In byte order a dot sorts after a plus sign, so this key falls between the events at 10:00:00
  // and 10:00:01. The reader therefore has to carry on past the broken record to return the second
  // good one.
  const std::string brokenKey = "2025-06-01T10:00:00.5+02:00-broken";
  // This is valid JSON whose timestamp does not parse. The bad value is expected to show up in the
  // error text.
  const std::string brokenText = R"({"uuid":"broken","timestamp":"yesterday"})";
  this->PutRaw({TypeParam::kBucket}, brokenKey, brokenText);

  auto read = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_TRUE(read) << read.error().Message();
  ASSERT_EQ(read->Events.size(), 2u);
  ASSERT_EQ(read->Unreadable.size(), 1u);
  EXPECT_EQ(read->Unreadable[0].Key, brokenKey);
  EXPECT_NE(read->Unreadable[0].Err.Message().find("yesterday"), std::string::npos)
      << read->Unreadable[0].Err.Message();

  // One good record goes along with it; a key already gone is skipped.
  const std::vector<std::string> keys{brokenKey, events[1].GetDatabaseKey(), "2025-01-01T00:00:00Z-gone", brokenKey};
  auto moved = TypeParam::Quarantine(*this->db_, this->ctx_, keys);
  ASSERT_TRUE(moved) << moved.error().Message();
  // Four keys go in and two come out: the absent key and the repeated one are left out of the
  // answer, so it names just what was really moved.
  EXPECT_EQ(*moved, (std::vector<std::string>{brokenKey, events[1].GetDatabaseKey()}));
  // Repeating the call finds nothing left to move, and that is a success with an empty list.
  auto again = TypeParam::Quarantine(*this->db_, this->ctx_, keys);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());

  auto quarantined = this->ReadRaw({TypeParam::kQuarantine});
  ASSERT_TRUE(quarantined);
  EXPECT_EQ(quarantined->size(), 2u);
  // The record is moved as raw text, without being decoded and written again, so even text that
  // cannot be read survives unchanged.
  EXPECT_EQ(quarantined->at(brokenKey), brokenText);
  auto left = TypeParam::Get(*this->db_, this->ctx_);
  ASSERT_EQ(left->Events.size(), 1u);
  EXPECT_EQ(left->Events[0], events[0]);
  EXPECT_TRUE(left->Unreadable.empty());
  EXPECT_EQ(this->reports_.Count(), 0u);
}

// Fixing the journal type makes this an ordinary class, so TEST_F bodies can use the fixture's
// members without this->.
class CashRegisterJournalStoreTest : public JournalStoreTest<CashRegisterJournal> {};

TEST_F(CashRegisterJournalStoreTest, AnActionThatIsNoCodeIsNamedWithTheReadersError) {
  CreateEvents(1);
  PutRaw({kCashRegisterJournalEvents}, "2025-06-01T09:00:00+02:00-x",
         R"({"uuid":"x","action":"table_reserved","data":{},"timestamp":"2025-06-01T09:00:00+02:00"})");
  auto read = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Events.size(), 1u);
  ASSERT_EQ(read->Unreadable.size(), 1u);
  // The timestamp and the rest of the record are well formed, so the action is the one reason for
  // the failure, and the good event beside it is still returned.
  EXPECT_EQ(read->Unreadable[0].Err.Message(), "unknown action: table_reserved");
}

TEST_F(CashRegisterJournalStoreTest, AGroupIsStoredWholeOrNotAtAll) {
  // Nothing written and no transaction for an empty group, even on a closed store.
  ASSERT_TRUE(db_->Close());
  EXPECT_TRUE(db_->CreateCashRegisterJournalEvents(ctx_, {}));
  Open();

  const auto first = CashRegisterJournal::Make("g1", At("2025-06-01T10:00:01+02:00"));
  const auto second = CashRegisterJournal::Make("g2", At("2025-06-01T10:00:00+02:00"));
  // The group is passed with the later time first, and the read below returns the 10:00:00 event
  // ahead of the 10:00:01 one: the order within a group does not matter.
  ASSERT_TRUE(db_->CreateCashRegisterJournalEvents(ctx_, {first, second}));
  auto read = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Events, (platform::List<JournalEvent>{second, first}));

  // A key longer than the store takes fails the group; the error names it and its companions stay out.
  const auto third = CashRegisterJournal::Make("g3", At("2025-06-01T10:00:02+02:00"));
  const auto tooLong = CashRegisterJournal::Make(std::string(600, 'x'), At("2025-06-01T10:00:03+02:00"));
  // The good event stands before the bad one, so it has been handled by the time the write fails.
  // The count of two afterwards shows that the failure undid it.
  auto failed = db_->CreateCashRegisterJournalEvents(ctx_, {third, tooLong});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().Message().find("event " + tooLong.GetDatabaseKey()), std::string::npos)
      << failed.error().Message();
  EXPECT_EQ(db_->GetJournalEvents(ctx_)->Events.size(), 2u);
  EXPECT_EQ(reports_.Count(), 1u);
}

class GasStationJournalStoreTest : public JournalStoreTest<GasStationJournal> {};

TEST_F(GasStationJournalStoreTest, ATypeThatIsNoCodeStillReads) {
  auto event = GasStationJournal::Make("g1", At("2025-06-01T10:00:00Z"));
  event.Type = "nozzle_lifted";
  // Unlike an unknown action in the cash register journal, an unknown type does not make the
  // record unreadable. The equality below shows that the type text and the raw data both come back
  // as stored.
  event.Data = platform::Map<platform::RawJSON>{{"nozzle", platform::RawJSON("2")}};
  ASSERT_TRUE(db_->CreateGasStationJournalEvent(ctx_, event));
  auto read = db_->GetGasStationJournalEvents(ctx_);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->Events.size(), 1u);
  EXPECT_EQ(read->Events[0], event);
  EXPECT_TRUE(read->Unreadable.empty());
}

}  // namespace
}  // namespace BoltDB
