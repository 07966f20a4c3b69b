/*
 * Checks the PIN time log through the store's public calls: entries are appended for an employee
 * and read back by PIN through the three readers. The fixture prepares a set with three employees,
 * two of whom share a PIN, and turns each answer into one line of text, so that found entries and
 * errors can be compared alike. One test walks through a working day and checks all three pointers
 * after each step; the other checks entry ids, the shared PIN and the two ways of finding nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB::time_log_test {
namespace {

using DataStructures::Employee;
using DataStructures::TimeLog;
using test_support::At;
using test_support::Id;

const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kTwin = Id("0000000000000000000000e2");  // shares Ana's PIN, later in the set

class TimeLogStoreTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // The base fixture and the set have to be ready first, since the employees are created inside
    // kSet.
    ConfigurationStoreTest::SetUp();
    SetUpSet();
    Employee ana;
    ana.Id = kAna;
    ana.AccessPIN = "1234";
    Employee twin;
    twin.Id = kTwin;
    twin.AccessPIN = "1234";
    // This employee never gets an entry, which makes "9999" a valid PIN with an empty log.
    Employee bor;
    bor.Id = Id("0000000000000000000000e3");
    bor.AccessPIN = "9999";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, twin, bor}, kSet));
  }

  void Append(const platform::ObjectId& employee, std::string type, std::string_view at) {
    TimeLog entry;
    entry.Id = Id("00000000000000000000dead");  // ignored: the store gives every entry a new id
    entry.EmployeeId = employee;
    entry.Timestamp = At(at);
    entry.LogType = std::move(type);
    auto stored = db_->CreateTimeLog(ctx_, kSet, entry);
    ASSERT_TRUE(stored) << stored.error().Message();
  }

  // The time of the entry a reader answers, "not found" or the error's text.
  using Reader = platform::Result<TimeLog> (DB::StaffTime::*)(const platform::Context&, const std::string&,
                                                               const std::string&);
  // The reader comes as a member pointer, so one helper serves all three calls. An entry reads
  // like "2024-06-15T10:00:00Z StartWork".
  std::string Read(Reader reader, const std::string& pin) {
    auto entry = (db_.get()->*reader)(ctx_, kSet, pin);
    if (!entry) return entry.error().Is(InternalErrors::ErrNotFound) ? "not found" : entry.error().Message();
    return entry->Timestamp.Format() + " " + entry->LogType;
  }
};

TEST_F(TimeLogStoreTest, PointersFollowTheNewestEntryOfTheirKind) {
  struct Step {
    std::string type;  // appended for Ana, when not empty
    std::string last, startWork, startLunch;
  };
  // The rows build on each other: nothing is reset between them, so each one states the answers
  // after all the appends up to and including its own.
  const Step steps[] = {
      {"", "not found", "not found", "not found"},
      {"StartWork", "10:00 StartWork", "10:00 StartWork", "not found"},
      {"StartLunchBreak", "11:00 StartLunchBreak", "10:00 StartWork", "11:00 StartLunchBreak"},
      {"EndLunchBreak", "12:00 EndLunchBreak", "10:00 StartWork", "11:00 StartLunchBreak"},
      {"startwork", "13:00 startwork", "10:00 StartWork", "11:00 StartLunchBreak"},  // letter case counts
      {"EndWork", "14:00 EndWork", "10:00 StartWork", "11:00 StartLunchBreak"},
      {"StartWork", "15:00 StartWork", "15:00 StartWork", "11:00 StartLunchBreak"},
  };
  // The first row appends nothing but still uses up an hour, so the first real entry is at 10:00,
  // as the table says.
  int hour = 9;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.type);
    if (!step.type.empty()) Append(kAna, step.type, "2024-06-15T" + std::to_string(hour) + ":00:00Z");
    // Expands the table's short form: "10:00 StartWork" becomes "2024-06-15T10:00:00Z StartWork",
    // the text Read gives.
    const auto expect = [](const std::string& want) {
      if (want == "not found") return want;
      const auto space = want.find(' ');
      return "2024-06-15T" + want.substr(0, space) + ":00Z" + want.substr(space);
    };
    EXPECT_EQ(Read(&DB::StaffTime::GetLastLogForEmployee, "1234"), expect(step.last));
    EXPECT_EQ(Read(&DB::StaffTime::GetStartWorkForEmployee, "1234"), expect(step.startWork));
    EXPECT_EQ(Read(&DB::StaffTime::GetStartLunchBreakForEmployee, "1234"), expect(step.startLunch));
    ++hour;
  }
}

TEST_F(TimeLogStoreTest, EntriesGetTheirOwnIdsAndTheFirstEmployeeOfAPinIsUsed) {
  Append(kAna, "StartWork", "2024-06-15T10:00:00Z");
  Append(kAna, "EndWork", "2024-06-15T10:00:00Z");  // the same second: a distinct id, and the last entry
  // This entry is later than both of kAna's, yet the reads by "1234" must not show it, because
  // that PIN resolves to kAna.
  Append(kTwin, "StartWork", "2024-06-15T11:00:00Z");
  EXPECT_EQ(Read(&DB::StaffTime::GetLastLogForEmployee, "1234"), "2024-06-15T10:00:00Z EndWork");
  auto entries = ReadRaw({kTimeLog, kAna.Hex()});
  ASSERT_TRUE(entries);
  // Two entries of the same second must not overwrite each other; the twin's entry lies in a
  // bucket of its own and is not counted.
  EXPECT_EQ(entries->size(), 2u);
  EXPECT_FALSE(entries->contains("00000000000000000000dead"));

  // The same answer by two routes: here the PIN is known but the employee has no bucket of
  // entries, while for "0000" the PIN look-up itself fails and its error is passed on.
  EXPECT_EQ(Read(&DB::StaffTime::GetLastLogForEmployee, "9999"), "not found");
  EXPECT_EQ(Read(&DB::StaffTime::GetLastLogForEmployee, "0000"), "not found") << "a PIN nobody has";
}

}  // namespace
}  // namespace BoltDB::time_log_test
