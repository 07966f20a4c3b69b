/*
 * Checks how logged work, lunch and end-of-work events become working time per business day, and
 * which events an employee may log next. The fixture stores an employee and sets up a register
 * whose closing clock, 05:00, separates one business day from the next. The report tests set now_,
 * write events straight to the store through Log, and then ask for a report over a period. The
 * last test goes through the back office instead, where the time of an event comes from now_.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/platform/time/duration.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

using DataStructures::TimeEvent;

const platform::ObjectId kAna = Id("0000000000000000000000e1");

// An event of the report's input: its time and type.
struct Logged {
  std::string_view at;
  // 2 starts work, 3 starts a lunch break and 1 ends work. DayText prints the numbers without
  // separators, so [2321] reads work, lunch, work, end.
  std::uint64_t type;
};

// A day as text: its label, the types of its events, work, lunch and total.
std::string DayText(const DataStructures::EmployeeTimeForDay& day) {
  std::string types;
  for (const auto& event : day.Events) types += std::to_string(event.EventType);
  // A day without a date is shown as "zero"; the report returns one such day for an employee with
  // no time in the period.
  const std::string label = day.Date.IsZero() ? "zero" : day.Date.Format();
  return label + " [" + types + "] work=" + platform::FormatDuration(day.Duration.Work) +
         " lunch=" + platform::FormatDuration(day.Duration.Lunch) + " total=" + platform::FormatDuration(day.Duration.Total);
}

class WorkingTimeReportTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ana.AccessPIN = "1234";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
    cashRegister_.Timezone = "Europe/Ljubljana";
    // Only the clock reading counts, taken as written: the expected days start at 05:00 local time
    // in summer and in winter, whereas this instant converted to Ljubljana time would be 06:00.
    cashRegister_.BusinessUnit.ClosingTime = At("2024-01-01T05:00:00Z");
  }

  // Numbers the events in the order they are logged, so the second call in a test stores
  // "event-2". A failed ASSERT here leaves only this helper, and the test goes on.
  void Log(std::string_view at, std::uint64_t type, const platform::ObjectId& employee = kAna) {
    TimeEvent event;
    event.Uuid = "event-" + std::to_string(++logged_);
    event.Timestamp = At(at);
    event.EventType = type;
    event.EmployeeId = employee;
    ASSERT_TRUE(db_->LogEmployeeTimeEvent(ctx_, event));
  }

  // Handed to the report as an argument and never stored by this fixture; the closure test relies
  // on that.
  DataStructures::CashRegisterWithBusinessUnit cashRegister_;
  int logged_ = 0;
};

// Each case compares the days as text, then the employee's totals over the period.
TEST_F(WorkingTimeReportTest, DaysOfTheReport) {
  struct Case {
    std::string name;
    std::string now;
    std::vector<Logged> events;  // stored before the report; those before `start` only carry state
    std::string start, end;
    std::vector<std::string> days;
    std::string total;  // work, lunch, total of the employee
  };
  // Where work runs across 05:00, the report inserts an end at that moment and a new start for the
  // next day. A shift from 20:00 to 08:00 thus gives 9h and 3h, and both days read [21]. When the
  // clocks go forward, the day from 05:00+01:00 to 05:00+02:00 lasts 23h. It reads [221]: an
  // inserted start for the work carried in, the stored start at 20:00 and an inserted end.
  const std::vector<Case> cases = {
      {"a night shift splits at the closing clock",
       "2024-06-20T12:00:00+02:00",
       {{"2024-06-15T20:00:00+02:00", 2}, {"2024-06-16T08:00:00+02:00", 1}},
       "2024-06-15T05:00:00+02:00",
       "2024-06-17T05:00:00+02:00",
       {"2024-06-15T05:00:00+02:00 [21] work=9h0m0s lunch=0s total=9h0m0s",
        "2024-06-16T05:00:00+02:00 [21] work=3h0m0s lunch=0s total=3h0m0s"},
       "12h0m0s 0s 12h0m0s"},
      {"a lunch break counts as lunch, not work",
       "2024-06-20T12:00:00+02:00",
       {{"2024-06-15T10:00:00+02:00", 2},
        {"2024-06-15T12:00:00+02:00", 3},
        {"2024-06-15T12:30:00+02:00", 2},
        {"2024-06-15T18:00:00+02:00", 1}},
       "2024-06-15T05:00:00+02:00",
       "2024-06-16T05:00:00+02:00",
       {"2024-06-15T05:00:00+02:00 [2321] work=7h30m0s lunch=30m0s total=8h0m0s"},
       "7h30m0s 30m0s 8h0m0s"},
      {"work carried into the period runs from its first day start",
       "2024-06-20T12:00:00+02:00",
       {{"2024-06-14T20:00:00+02:00", 2}, {"2024-06-16T09:00:00+02:00", 1}},
       "2024-06-15T05:00:00+02:00",
       "2024-06-17T05:00:00+02:00",
       {"2024-06-15T05:00:00+02:00 [21] work=24h0m0s lunch=0s total=24h0m0s",
        "2024-06-16T05:00:00+02:00 [21] work=4h0m0s lunch=0s total=4h0m0s"},
       "28h0m0s 0s 28h0m0s"},
      {"an ended day carries nothing",
       "2024-06-20T12:00:00+02:00",
       {{"2024-06-14T08:00:00+02:00", 2}, {"2024-06-14T16:00:00+02:00", 1}},
       "2024-06-15T05:00:00+02:00",
       "2024-06-16T05:00:00+02:00",
       {"zero [] work=0s lunch=0s total=0s"},
       "0s 0s 0s"},
      {"still at work: the open period ends now",
       "2024-06-16T02:00:00+02:00",
       {{"2024-06-15T20:00:00+02:00", 2}},
       "2024-06-15T05:00:00+02:00",
       "2024-06-16T05:00:00+02:00",
       {"2024-06-15T05:00:00+02:00 [21] work=6h0m0s lunch=0s total=6h0m0s"},
       "6h0m0s 0s 6h0m0s"},
      {"the night the clocks go forward has 8 hours, its business day 23",
       "2024-04-05T12:00:00+02:00",
       {{"2024-03-29T20:00:00+01:00", 2},
        {"2024-03-30T20:00:00+01:00", 2},
        {"2024-03-31T08:00:00+02:00", 3},
        {"2024-03-31T08:30:00+02:00", 1}},
       "2024-03-30T05:00:00+01:00",
       "2024-04-01T05:00:00+02:00",
       {"2024-03-30T05:00:00+01:00 [221] work=23h0m0s lunch=0s total=23h0m0s",
        "2024-03-31T05:00:00+02:00 [231] work=3h0m0s lunch=30m0s total=3h30m0s"},
       "26h0m0s 30m0s 26h30m0s"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An employee of its own per case, so that no case sees another's events.
    DataStructures::Employee employee;
    employee.Id = platform::ObjectId::New();
    employee.Name = "Ana";
    employee.AccessPIN = std::to_string(++n);
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {employee}, kSet));
    // Matters where work is still open: started at 20:00 with now at 02:00, it counts 6h.
    now_ = At(c.now);
    for (const auto& event : c.events) Log(event.at, event.type, employee.Id);
    // Asks for this case's employee alone; those of earlier cases are still stored, and the size
    // check below expects one entry.
    auto report = reports().GetTimeEventsPerDay(ctx_, At(c.start), At(c.end), employee.Id, cashRegister_);
    ASSERT_TRUE(report) << report.error().Message();
    ASSERT_EQ(report->size(), 1u);
    const auto& ana = report->front();
    std::vector<std::string> days;
    for (const auto& day : ana.Days) days.push_back(DayText(day));
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(platform::FormatDuration(ana.Total.Work) + " " + platform::FormatDuration(ana.Total.Lunch) + " " +
                  platform::FormatDuration(ana.Total.Total),
              c.total);
    EXPECT_EQ(ana.Employee.Name, "Ana");
    EXPECT_EQ(ana.Employee.AccessPIN, "") << "a PIN never reaches a report";
  }
}

TEST_F(WorkingTimeReportTest, InsertedEventsAtTheDayStartOfANightShift) {
  now_ = At("2024-06-20T12:00:00+02:00");
  Log("2024-06-15T20:00:00+02:00", 2);
  Log("2024-06-16T08:00:00+02:00", 1);
  // The zero id picks out no employee, and the one entry expected is that of the employee who has
  // events.
  auto report = reports().GetTimeEventsPerDay(ctx_, At("2024-06-15T05:00:00+02:00"),
                                                 At("2024-06-17T05:00:00+02:00"), platform::ObjectId(), cashRegister_);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->size(), 1u);
  const auto& days = report->front().Days;
  ASSERT_EQ(days.size(), 2u);
  const auto& second = days[1].Events;
  ASSERT_EQ(second.size(), 2u);
  // The split makes two events at the same instant: an end that closes the first day and a start
  // that opens the second.
  EXPECT_EQ(second[0].Timestamp.Format(), "2024-06-16T05:00:00+02:00");
  EXPECT_EQ(second[0].EventType, DataStructures::TimeEventWork);
  EXPECT_EQ(second[0].EmployeeId, kAna);
  EXPECT_EQ(second[0].Uuid.size(), 24u) << "a new object id";
  EXPECT_EQ(days[0].Events[1].Timestamp.Format(), "2024-06-16T05:00:00+02:00");
  EXPECT_EQ(days[0].Events[1].EventType, DataStructures::TimeEventEndWork);
  // Stored events keep their own uuid, which tells them from inserted ones.
  EXPECT_EQ(second[1].Uuid, "event-2") << "the stored end of work";
}

TEST_F(WorkingTimeReportTest, BusinessDayOfATime) {
  const auto zone = platform::Zone::Load("Europe/Ljubljana");
  ASSERT_TRUE(zone);
  struct Case {
    std::string_view at, dayStart;
  } cases[] = {
      {"2024-06-16T05:00:00+02:00", "2024-06-16T05:00:00+02:00"},  // the closing clock starts its day
      {"2024-06-16T04:59:00+02:00", "2024-06-15T05:00:00+02:00"},  // a minute earlier: the day before
      {"2024-06-16T04:59:59+02:00", "2024-06-15T05:00:00+02:00"},  // seconds do not count
      {"2024-06-16T02:00:00Z", "2024-06-15T05:00:00+02:00"},       // read in the register's zone
      {"2024-03-31T04:00:00+02:00", "2024-03-30T05:00:00+01:00"},  // across the change of offset
  };
  // {5, 0} is the closing clock. 02:00Z in June is 04:00 in Ljubljana, before 05:00, so it belongs
  // to the day before. On 31 March, 04:00+02:00 goes back to 05:00+01:00 on the 30th, only 22
  // hours earlier.
  for (const auto& c : cases) {
    EXPECT_EQ(Reports::getDayFromTimestamp(At(c.at), {5, 0}, *zone).Format(), c.dayStart) << c.at;
  }
}

TEST_F(WorkingTimeReportTest, EndOfWorkIsStoredWhenTheClosureCheckFails) {
  // No cash register is stored, so the look-up of tables to close fails: reported, and staff may leave.
  const auto ana = As(kAna);
  ASSERT_TRUE(backoffice().LogEmployeeTimeEvent(ana, DataStructures::TimeEventWork));
  // Drops what the start of work may have reported, so that the count below belongs to the end of
  // work.
  reports_.Clear();
  now_ = now_.Add(std::chrono::hours(8));
  auto status = backoffice().LogEmployeeTimeEvent(ana, DataStructures::TimeEventEndWork);
  ASSERT_TRUE(status) << status.error().Message();
  EXPECT_EQ(status->LastEvent.EventType, DataStructures::TimeEventEndWork);
  EXPECT_EQ(status->LastEvent.Timestamp, now_);
  // After the end of work only a new start is on offer, which is why the lunch break below is
  // refused.
  EXPECT_EQ(status->AvailableEvents, (platform::List<std::uint64_t>{DataStructures::TimeEventWork}));
  EXPECT_GE(reports_.Count(), 1u) << "the failed look-up is reported";

  auto refused = backoffice().LogEmployeeTimeEvent(ana, DataStructures::TimeEventLunchBreak);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(InternalErrors::ErrNotAllowedEvent));
}

}  // namespace
}  // namespace Logic
