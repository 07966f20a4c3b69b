/*
 * Checks how employee time events are stored, moved, deleted and listed, against a store that
 * holds two employees with records and a third id without one. Events go in through the public
 * store calls; the tests then compare what the readers return with the raw index, read straight
 * from its bucket. ReadRaw and PutRaw bypass the store, which lets a test see exact keys and plant
 * broken or dangling data. Much of the expected order follows from keys being compared as text, so
 * offsets and fractions in the sample times are chosen with care.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"
#include "testing/support/values.h"

namespace BoltDB::employee_time_test {
namespace {

using DataStructures::Employee;
using DataStructures::TimeEvent;
using test_support::At;
using test_support::Id;

// The three ids ascend in their last digit, and lists over several employees follow that order:
// Ana, Bor, then Ghost.
const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kBor = Id("0000000000000000000000e2");
const platform::ObjectId kGhost = Id("0000000000000000000000e9");  // events, but no employee record

// The offset written in `at` matters, as it becomes part of the index key.
TimeEvent Event(std::string uuid, std::string_view at, const platform::ObjectId& employee, std::uint64_t type = 2) {
  TimeEvent event;
  event.Uuid = std::move(uuid);
  event.Timestamp = At(at);
  event.EventType = type;
  event.EmployeeId = employee;
  return event;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> Uuids(const platform::List<TimeEvent>& events) {
  std::vector<std::string> uuids;
  for (const auto& event : events) uuids.push_back(event.Uuid);
  return uuids;
}

// Gives each test a set with Ana and Bor but no events, so neither has a bucket in the time index
// at the start.
class EmployeeTimeStoreTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    // The set must exist before employees can be written into it.
    SetUpSet();
    Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    Employee bor;
    bor.Id = kBor;
    bor.Name = "Bor";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor}, kSet));
  }

  // A failed ASSERT leaves only this helper; the calling test runs on.
  void Log(const TimeEvent& event) {
    auto logged = db_->LogEmployeeTimeEvent(ctx_, event);
    ASSERT_TRUE(logged) << logged.error().Message();
  }

  // The time index of `employee` as the file holds it: key -> uuid.
  Contents IndexOf(const platform::ObjectId& employee) {
    // A missing bucket reads as empty here, so this cannot tell an employee who never had events
    // from one whose events were deleted.
    return ReadRaw({kEmployeeTimeEventsIndexes, kTimestampIndex, employee.Hex()}).value_or(Contents{});
  }

  // uuids per employee of GetEmployeeTimesInTimeframe.
  std::vector<std::pair<std::string, std::vector<std::string>>> Frame(std::string_view start, std::string_view end,
                                                                      const platform::ObjectId& filter = {}) {
    // Left at its default, the filter lets every employee through.
    auto times = db_->GetEmployeeTimesInTimeframe(ctx_, kSet, At(start), At(end), filter);
    EXPECT_TRUE(times) << times.error().Message();
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    if (!times) return out;
    for (const auto& employee : *times) out.emplace_back(employee.Employee.Name, Uuids(employee.Events));
    return out;
  }

  using Listing = std::vector<std::pair<std::string, std::vector<std::string>>>;
};

TEST_F(EmployeeTimeStoreTest, FreshStoreAnswersEmptyListsAndNotFound) {
  auto sync = db_->GetEmployeeTimeEventsForSync(ctx_, platform::Time());
  ASSERT_TRUE(sync);
  EXPECT_TRUE(sync->empty());
  // Ana and Bor exist, yet are not listed with empty lists: they have no index bucket before their
  // first event.
  EXPECT_TRUE(Frame("2024-01-01T00:00:00Z", "2025-01-01T00:00:00Z").empty());

  // Earlier calls may have reported something; only the next read is to be counted.
  reports_.Clear();
  auto last = db_->GetLastEmployeeTimeEventByEmployeeId(ctx_, kAna);
  ASSERT_FALSE(last);
  EXPECT_TRUE(last.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 0u) << "no event yet is an ordinary state";

  auto synced = db_->GetEmployeeTimeEventLastSyncTime(ctx_);
  ASSERT_FALSE(synced);
  EXPECT_TRUE(synced.error().Is(InternalErrors::ErrNotFound));
}

TEST_F(EmployeeTimeStoreTest, RangesIncludeBothBoundsAndListEveryIndexedEmployee) {
  Log(Event("a-start", "2024-06-15T05:00:00+02:00", kAna));
  Log(Event("a-mid", "2024-06-15T20:00:00+02:00", kAna));
  Log(Event("a-end", "2024-06-16T05:00:00+02:00", kAna, 1));
  // Half a second past the end bound. Its key differs from that of a-end at '.' against '+', and
  // '.' sorts later, so the range leaves it out.
  Log(Event("a-after", "2024-06-16T05:00:00.5+02:00", kAna, 1));
  // Outside the range, but it gives Bor an index bucket, which is why Bor is expected below with
  // an empty list.
  Log(Event("b-before", "2024-06-14T12:00:00+02:00", kBor));
  Log(Event("g-in", "2024-06-15T21:00:00+02:00", kGhost));

  // Ghost has no record in the set: left out here, but its events still go to the cloud.
  EXPECT_EQ(Frame("2024-06-15T05:00:00+02:00", "2024-06-16T05:00:00+02:00"),
            (Listing{{"Ana", {"a-start", "a-mid", "a-end"}}, {"Bor", {}}}));
  EXPECT_EQ(Frame("2024-06-15T05:00:00+02:00", "2024-06-16T05:00:00+02:00", kBor), (Listing{{"Bor", {}}}));
  // An id without an index bucket yields no element at all, not one with an empty list.
  EXPECT_TRUE(Frame("2024-06-15T05:00:00+02:00", "2024-06-16T05:00:00+02:00", Id("0000000000000000000000f0")).empty());

  auto sync = db_->GetEmployeeTimeEventsForSync(ctx_, At("2024-06-15T20:00:00+02:00"));
  ASSERT_TRUE(sync);
  // Bucket by bucket: Ana's events first, then Ghost's, though g-in is earlier than a-end. Bor's
  // event lies before the start.
  EXPECT_EQ(Uuids(*sync), (std::vector<std::string>{"a-mid", "a-end", "a-after", "g-in"}))
      << "from equal to an event's key includes it; no upper bound";
}

TEST_F(EmployeeTimeStoreTest, NightShiftBeforeTheClosingClockBelongsToTheBusinessDayBefore) {
  // Closing at 05:00: the business day of the 15th runs to 05:00 of the 16th, so 02:00 of the 16th is in it.
  Log(Event("evening", "2024-06-15T20:00:00+02:00", kAna));
  Log(Event("night", "2024-06-16T02:00:00+02:00", kAna, 1));
  Log(Event("morning", "2024-06-16T05:00:00+02:00", kAna));
  // The end is inclusive, so it stops a nanosecond short of 05:00; with 05:00 itself, "morning"
  // would be in both days.
  EXPECT_EQ(Frame("2024-06-15T05:00:00+02:00", "2024-06-16T04:59:59.999999999+02:00"),
            (Listing{{"Ana", {"evening", "night"}}}));
  EXPECT_EQ(Frame("2024-06-16T05:00:00+02:00", "2024-06-17T04:59:59.999999999+02:00"),
            (Listing{{"Ana", {"morning"}}}));

  // An event exactly at the given time does not count as before it, so "morning" is passed over.
  auto before = db_->GetEmployeeTimeEventBefore(ctx_, kAna, At("2024-06-16T05:00:00+02:00"));
  ASSERT_TRUE(before) << before.error().Message();
  EXPECT_EQ(before->Uuid, "night");
  reports_.Clear();
  // This is the time of Ana's first entry, so nothing lies before it.
  auto none = db_->GetEmployeeTimeEventBefore(ctx_, kAna, At("2024-06-15T20:00:00+02:00"));
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(EmployeeTimeStoreTest, KeysCompareAsTextNotAsInstants) {
  // The same instant in two offsets, and with offset zero a shorter fraction sorting after a longer one.
  Log(Event("plus-two", "2024-10-27T02:30:00+02:00", kAna));  // 00:30 UTC
  Log(Event("plus-one", "2024-10-27T02:10:00+01:00", kAna));  // 01:10 UTC, yet its key sorts first
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-10-27T02:10:00+01:00", "plus-one"}, {"2024-10-27T02:30:00+02:00", "plus-two"}}));
  auto last = db_->GetLastEmployeeTimeEventByEmployeeId(ctx_, kAna);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Uuid, "plus-two");

  // After the common ".1" the keys go on with 'Z' and '2'. 'Z' sorts later, so "tenth" is last
  // although it is 20 milliseconds earlier.
  Log(Event("tenth", "2024-06-15T10:00:00.1Z", kBor));
  Log(Event("twelve-hundredths", "2024-06-15T10:00:00.12Z", kBor));
  last = db_->GetLastEmployeeTimeEventByEmployeeId(ctx_, kBor);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Uuid, "tenth");
}

TEST_F(EmployeeTimeStoreTest, TwoEventsOfOneKeyTextBothStayIndexed) {
  Log(Event("first", "2024-06-15T10:00:00Z", kAna));
  Log(Event("second", "2024-06-15T10:00:00Z", kAna, 3));
  // Same employee and same key text, so the entry stays where it is and is not stepped on past
  // "second".
  Log(Event("first", "2024-06-15T10:00:00Z", kAna));  // stored again: finds its own entry
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-06-15T10:00:00Z", "first"}, {"2024-06-15T10:00:00.001Z", "second"}}));
  // With offset zero the stepped key (a fraction) sorts before the whole second: text order, as ever.
  EXPECT_EQ(Frame("2024-06-15T00:00:00Z", "2024-06-16T00:00:00Z", kAna), (Listing{{"Ana", {"second", "first"}}}));
}

TEST_F(EmployeeTimeStoreTest, MovingAnEntryDeletesItsExactOldKey) {
  // Each case stores an event a millisecond past another of the same key text, then changes it;
  // afterwards the event has exactly one entry, where its employee and time now say.
  struct Case {
    std::string name;
    TimeEvent before;
    TimeEvent after;
  };
  const std::vector<Case> cases = {
      {"later time", Event("u0", "2024-06-15T10:00:00.123456789+02:00", kAna),
       Event("u0", "2024-06-15T10:00:00+02:00", kAna)},
      {"same instant, other offset", Event("u1", "2024-06-15T10:00:00+02:00", kAna),
       Event("u1", "2024-06-15T08:00:00Z", kAna)},
      {"other employee", Event("u2", "2024-06-15T10:00:00+02:00", kAna),
       Event("u2", "2024-06-15T10:00:00+02:00", kBor)},
  };
  // The cases share one store, so entries of earlier ones remain: u0 ends on 10:00:00+02:00 and
  // other-u1 has to step past it. The time a case moves to must still be free in its employee's
  // bucket, because the key expected below is the plain one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored first to occupy the plain key, which forces the event under test onto a stepped one.
    Log(Event("other-" + c.before.Uuid, std::string(c.before.Timestamp.Format()), kAna));
    Log(c.before);
    ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(ctx_, c.after));

    Contents entries;
    // Both employees are searched, so an entry left behind in the old bucket would show up as a
    // second one.
    for (const auto& id : {kAna, kBor}) {
      for (const auto& [key, uuid] : IndexOf(id)) {
        if (uuid == c.before.Uuid) entries[id.Hex() + " " + key] = uuid;
      }
    }
    EXPECT_EQ(entries, (Contents{{c.after.EmployeeId.Hex() + " " + timeKey(c.after.Timestamp), c.before.Uuid}}));
  }
}

TEST_F(EmployeeTimeStoreTest, AnEntryThatSteppedOverADeletedOneIsStillFound) {
  Log(Event("first", "2024-06-15T10:00:00Z", kAna));
  Log(Event("second", "2024-06-15T10:00:00Z", kAna));
  // Now 10:00:00Z is free while "second" is still at 10:00:00.001Z. A search that gave up at the
  // free key would not find it.
  ASSERT_TRUE(db_->DeleteEmployeeTimeEvent(ctx_, "first", kAna));
  // "second" still sits a millisecond on; moving it must delete that entry, not miss it.
  ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(ctx_, Event("second", "2024-06-15T11:00:00Z", kAna)));
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-06-15T11:00:00Z", "second"}}));
  // Stored again unchanged, it keeps its one entry.
  ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(ctx_, Event("second", "2024-06-15T11:00:00Z", kAna)));
  EXPECT_EQ(IndexOf(kAna).size(), 1u);
}

TEST_F(EmployeeTimeStoreTest, UpdateCreatesUnknownEventsAndKeepsTheEntryOfTheSameKey) {
  ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(ctx_, Event("new", "2024-06-15T10:00:00+02:00", kAna)));
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-06-15T10:00:00+02:00", "new"}}));
  // Only the type and the deleted mark change, so the record is replaced while the index entry
  // stays untouched.
  TimeEvent edited = Event("new", "2024-06-15T10:00:00+02:00", kAna, 3);
  edited.Deleted = true;
  ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(ctx_, edited));
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-06-15T10:00:00+02:00", "new"}}));
  auto stored = db_->GetEmployeeTimeEventByUuid(ctx_, "new");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, edited);
  EXPECT_TRUE(stored->Deleted) << "a deleted mark is stored and listed like any other event";
}

TEST_F(EmployeeTimeStoreTest, MergeMovesCloudTimesSkipsEmptyUuidsAndRollsBackOnABrokenRecord) {
  Log(Event("local", "2024-06-15T10:00:00.123456789+02:00", kAna));
  // The cloud sends the event back cut to whole seconds, and one without a uuid.
  ASSERT_TRUE(db_->CreateEmployeeTimeEvents(
      ctx_, {Event("local", "2024-06-15T10:00:00+02:00", kAna), Event("", "2024-06-15T11:00:00+02:00", kAna),
             Event("remote", "2024-06-15T12:00:00+02:00", kBor)}));
  // The entry with the fraction must be gone, not merely joined by the one in whole seconds.
  EXPECT_EQ(IndexOf(kAna), (Contents{{"2024-06-15T10:00:00+02:00", "local"}}));
  EXPECT_EQ(IndexOf(kBor), (Contents{{"2024-06-15T12:00:00+02:00", "remote"}}));

  // Storing an event under this uuid has to decode the old record first, which makes the second
  // event of the next call fail.
  PutRaw({kEmployeeTimeEvents}, "broken", "{not json");
  const auto anaBefore = IndexOf(kAna);
  auto merged = db_->CreateEmployeeTimeEvents(
      ctx_, {Event("local", "2024-06-15T13:00:00+02:00", kAna), Event("broken", "2024-06-15T14:00:00+02:00", kAna)});
  EXPECT_FALSE(merged);
  EXPECT_EQ(IndexOf(kAna), anaBefore) << "the first event's move is undone with the failing one";
  // The index was compared above; this shows that the record was rolled back too.
  auto local = db_->GetEmployeeTimeEventByUuid(ctx_, "local");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->Timestamp.Format(), "2024-06-15T10:00:00+02:00");
}

TEST_F(EmployeeTimeStoreTest, DeletesLeaveEmptyBucketsAndIgnoreUnknownUuids) {
  EXPECT_TRUE(db_->DeleteEmployeeTimeEvent(ctx_, "nobody", kAna));
  Log(Event("only", "2024-06-15T10:00:00Z", kAna));
  EXPECT_TRUE(db_->DeleteEmployeeTimeEvent(ctx_, "only", kAna));
  // Ana's emptied bucket remains and lists her without events; Bor never had one and is absent.
  EXPECT_EQ(Frame("2024-06-15T00:00:00Z", "2024-06-16T00:00:00Z"), (Listing{{"Ana", {}}}));
  auto last = db_->GetLastEmployeeTimeEventByEmployeeId(ctx_, kAna);
  ASSERT_FALSE(last);
  EXPECT_TRUE(last.error().Is(InternalErrors::ErrNotFound));
  auto gone = db_->GetEmployeeTimeEventByUuid(ctx_, "only");
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().Is(InternalErrors::ErrNotFound));
}

TEST_F(EmployeeTimeStoreTest, ReadersSkipEntriesWithoutRecords) {
  Log(Event("kept", "2024-06-15T10:00:00Z", kAna));
  // Planted past the store, this entry names a uuid that has no record.
  PutRaw({kEmployeeTimeEventsIndexes, kTimestampIndex, kAna.Hex()}, "2024-06-15T11:00:00Z", "missing");
  EXPECT_EQ(Frame("2024-06-15T00:00:00Z", "2024-06-16T00:00:00Z", kAna), (Listing{{"Ana", {"kept"}}}));
  // The backward walk starts at the 11:00 entry, finds no record for it and goes on to "kept".
  auto before = db_->GetEmployeeTimeEventBefore(ctx_, kAna, At("2024-06-15T12:00:00Z"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Uuid, "kept");
}

TEST_F(EmployeeTimeStoreTest, LastSyncTimeKeepsItsOffset) {
  ASSERT_TRUE(db_->UpdateEmployeeTimeEventLastSyncTime(ctx_, At("2024-06-15T10:00:00+02:00")));
  auto synced = db_->GetEmployeeTimeEventLastSyncTime(ctx_);
  ASSERT_TRUE(synced);
  // The time comes back as written, not turned into 08:00:00Z.
  EXPECT_EQ(synced->Format(), "2024-06-15T10:00:00+02:00");
}

}  // namespace
}  // namespace BoltDB::employee_time_test
