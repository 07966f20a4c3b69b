// The PIN time log with the back office built alone from what it uses: the catalogue set's name, the
// employees and the time log are fakes, the clock is fixed and the cloud absent. The areas it is built
// with (tabs) and the store areas the time log never touches come from a root over an idle store
// file: nothing here may reach them.
#include <gtest/gtest.h>

#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/deposit_specifications.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/report_scans.h"
#include "testing/fake_store/schema.h"
#include "testing/fake_store/staff_time.h"
#include "testing/support/values.h"

namespace Logic::time_log_test {
namespace {

using DataStructures::Employee;
using DataStructures::TimeLog;
using platform::Context;
using platform::Result;
using test_support::At;
using test_support::Id;

constexpr const char* kPin = "1234";
// The id the fake employee carries; the tests look for it in stored entries to see that LogTime
// takes the id from the employee it found by PIN.
const platform::ObjectId kAna = Id("5f00000000000000000000a1");

using CatalogueSets = fake_store::SetInUse;

// Ana, known by her PIN in the set in use.
struct Employees : fake_store::UnfakedConfiguration {
  Result<Employee> GetEmployeeFromPin(const Context&, const std::string& database, const std::string& pin) override {
    // The database is checked too: if LogTime asked in another set, the PIN would be unknown and
    // the steps expected to pass would fail.
    if (database != "database_B" || pin != kPin) return platform::Fail(InternalErrors::ErrNotFound);
    Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    return ana;
  }
};

// The time log of Ana's PIN as the store keeps it: every entry in order, and the pointers to the last
// entry and to the last start of work and of lunch.
struct TimeLogs : fake_store::UnfakedStaffTime {
  std::vector<TimeLog> entries;
  // While set, CreateTimeLog fails with this error and keeps nothing, as a store that could not
  // write.
  std::optional<platform::Error> writeFailure;

  Result<void> CreateTimeLog(const Context&, const std::string&, const TimeLog& entry) override {
    if (writeFailure) return platform::Fail(*writeFailure);
    entries.push_back(entry);
    return {};
  }
  Result<TimeLog> GetLastLogForEmployee(const Context&, const std::string&, const std::string& pin) override {
    // The empty type matches an entry of any type, so this is simply the newest one.
    return last(pin, "");
  }
  Result<TimeLog> GetStartWorkForEmployee(const Context&, const std::string&, const std::string& pin) override {
    return last(pin, "StartWork");
  }
  Result<TimeLog> GetStartLunchBreakForEmployee(const Context&, const std::string&, const std::string& pin) override {
    return last(pin, "StartLunchBreak");
  }

  // Walks from the newest entry back, so the first match is the latest of its type. With StartWork
  // at 06:00, EndWork at 06:30 and StartWork at 07:00, asking for "StartWork" gives 07:00. A PIN
  // other than kPin has no entries, and no match is ErrNotFound, which LogTime and GetTimeLogData
  // treat as a state of its own.
  Result<TimeLog> last(const std::string& pin, const std::string& type) const {
    if (pin == kPin) {
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (type.empty() || it->LogType == type) return *it;
      }
    }
    return platform::Fail(InternalErrors::ErrNotFound);
  }
};

// Builds a fresh back office for every test, with fakes for the parts the time log uses. Tests
// move time through now_ and look at timeLogs_ to see what was stored.
class BackofficeTimeLog : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // The base has to be set up first, as the root below is built over its db_.
    ConfigurationStoreTest::SetUp();
    Collaborators with;
    with.db = db_;
    // Made before the back office, which takes its business day, journal, tab pushes and tabs from
    // this root.
    peers_ = std::make_unique<Root>(std::move(with));
    // The lambda reads now_ at each call, so assigning now_ is enough to change the time LogTime
    // sees.
    clock_.SetClockForTesting([this] { return now_; });
    backoffice_ = std::make_unique<Backoffice>(BackofficeUses{
        .schema = sets_,
        .configuration = employees_,
        .catalogue = *db_,
        .openBills = openBills_,
        .issuedBills = *db_,
        .journals = *db_,
        .reportScans = reportScans_,
        .staffTime = timeLogs_,
        .depositSpecifications = depositSpecifications_,
        .tabPushesCloud = *cloud_,
        .buyersCloud = *cloud_,
        .backofficeCloud = *cloud_,
        .status = status_,
        .clock = clock_,
        .catalogueSet = catalogueSet_,
        .staff = staff_,
        .businessDay = peers_->Area<BusinessDay>(),
        .journal = peers_->Area<Journal>(),
        .tabPushes = peers_->Area<TabPushes>(),
        .tabs = peers_->Area<Tabs>()});
  }

  // Logs `type` with Ana's PIN at `at`.
  Result<DataStructures::EndWork> log(const char* at, const std::string& type) {
    // The time has to be set before the call, since LogTime takes the entry's timestamp from the
    // clock.
    now_ = At(at);
    return backoffice_->LogTime(ctx_, kPin, type);
  }

  platform::Time now_ = At("2024-06-15T08:00:00Z");
  Clock clock_;
  CatalogueSets sets_;
  Employees employees_;
  TimeLogs timeLogs_;
  fake_store::UnfakedOpenBills openBills_;
  fake_store::UnfakedReportScans reportScans_;
  fake_store::UnfakedDepositSpecifications depositSpecifications_;
  std::shared_ptr<Seams::CloudLink> cloud_ = Seams::AbsentCloudLink();
  MutexLock::SharedStatus status_;
  // Members are initialised in the order they are declared: sets_ must stand above catalogueSet_,
  // and both catalogueSet_ and employees_ above staff_.
  CatalogueSet catalogueSet_{sets_};
  Staff staff_{catalogueSet_, employees_};
  std::unique_ptr<Root> peers_;
  // Declared last, so it is destroyed first, while the fakes, the clock and the root it was built
  // with still exist.
  std::unique_ptr<Backoffice> backoffice_;
};

TEST_F(BackofficeTimeLog, EachStepFollowsOnlyFromTheStepBeforeAndARefusalStoresNothing) {
  const struct {
    const char* why;
    std::vector<std::string> before;  // accepted steps, in order
    std::string step;
    std::optional<platform::Error> want;  // nothing: accepted
  } cases[] = {
      {"a first start of work", {}, "StartWork", std::nullopt},
      {"no second start of work", {"StartWork"}, "StartWork", InternalErrors::ErrTimeLogWorkStarted},
      {"no lunch before work", {}, "StartLunchBreak", InternalErrors::ErrTimeLogNotAtWork},
      {"no second lunch", {"StartWork", "StartLunchBreak"}, "StartLunchBreak", InternalErrors::ErrTimeLogLunchStarted},
      {"a lunch ends only once started", {"StartWork"}, "EndLunchBreak", InternalErrors::ErrTimeLogLunchNotStarted},
      {"no end of work before its start", {}, "EndWork", InternalErrors::ErrTimeLogWorkNotStarted},
      {"no end of work during lunch", {"StartWork", "StartLunchBreak"}, "EndWork",
       InternalErrors::ErrTimeLogLunchNotEnded},
      {"work after lunch", {"StartWork", "StartLunchBreak", "EndLunchBreak"}, "StartLunchBreak", std::nullopt},
      {"a type the clock has no rule for", {"StartWork"}, "Coffee", std::nullopt},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so the log is emptied for each. With no entries the employee
    // counts as having ended work.
    timeLogs_.entries.clear();
    // The steps go through LogTime rather than straight into the fake, so a history the rules
    // would refuse stops the test here.
    for (const auto& step : c.before) ASSERT_TRUE(log("2024-06-15T08:00:00Z", step)) << c.why << ": " << step;
    // Counted after the preparation, so that the checks below see just the effect of the step
    // under test: no new entry on a refusal, exactly one when accepted.
    const std::size_t stored = timeLogs_.entries.size();

    auto got = log("2024-06-15T09:00:00Z", c.step);
    if (c.want) {
      ASSERT_FALSE(got) << c.why;
      EXPECT_TRUE(got.error().Is(*c.want)) << c.why << ": " << got.error().Message();
      EXPECT_EQ(timeLogs_.entries.size(), stored) << c.why;
    } else {
      ASSERT_TRUE(got) << c.why << ": " << got.error().Message();
      ASSERT_EQ(timeLogs_.entries.size(), stored + 1) << c.why;
      // A type without a rule, such as "Coffee", is also stored under the name it was sent with.
      EXPECT_EQ(timeLogs_.entries.back().LogType, c.step) << c.why;
      EXPECT_EQ(timeLogs_.entries.back().EmployeeId, kAna) << c.why;
    }
  }
}

// Two shifts on one day: the answer must pair the second arrival, 07:00, with the end at 15:00.
// Taking the first StartWork would give 06:00.
TEST_F(BackofficeTimeLog, TheEndOfWorkAnswersTheEmployeeTheLastArrivalAndNow) {
  ASSERT_TRUE(log("2024-06-15T06:00:00Z", "StartWork"));
  ASSERT_TRUE(log("2024-06-15T06:30:00Z", "EndWork"));
  ASSERT_TRUE(log("2024-06-15T07:00:00Z", "StartWork"));
  auto got = log("2024-06-15T15:00:00Z", "EndWork");
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Name, "Ana");
  EXPECT_EQ(got->ArrivalTime, At("2024-06-15T07:00:00Z"));
  EXPECT_EQ(got->EndTime, At("2024-06-15T15:00:00Z"));
  ASSERT_EQ(got->PaymentType.size(), 2u);
  // The payment rows are there for the screen, but nothing is counted into them.
  for (const auto& row : got->PaymentType) EXPECT_EQ(row.Counted, 0.0) << row.PaymentType;
}

TEST_F(BackofficeTimeLog, AnUnknownPinAndAFailedWriteAreRefusedWithTheirOwnErrors) {
  // The fake answers ErrNotFound for this PIN, and LogTime has to turn that into its own error
  // rather than pass it on.
  auto stranger = backoffice_->LogTime(ctx_, "9999", "StartWork");
  ASSERT_FALSE(stranger);
  EXPECT_TRUE(stranger.error().Is(InternalErrors::ErrTimeLogUnknownPin));

  // An error made just for this test: finding it in the answer shows that LogTime hands on the
  // store's error instead of replacing it.
  const platform::Error diskFull = platform::Error::New("disk full");
  timeLogs_.writeFailure = diskFull;
  // The step itself is allowed, a first StartWork on an empty log, so the write is what fails.
  auto failed = log("2024-06-15T08:00:00Z", "StartWork");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(diskFull));
  EXPECT_TRUE(timeLogs_.entries.empty());
}

TEST_F(BackofficeTimeLog, TheStatusShowsWorkAndLunchSinceTheirStart) {
  // Without any entry there is no start of work either; that is a valid answer with nothing in
  // progress, not an error.
  auto before = backoffice_->GetTimeLogData(ctx_, kPin);
  ASSERT_TRUE(before) << before.error().Message();
  EXPECT_FALSE(before->TimeLoggingInProgress);

  ASSERT_TRUE(log("2024-06-15T07:00:00Z", "StartWork"));
  ASSERT_TRUE(log("2024-06-15T11:00:00Z", "StartLunchBreak"));
  auto atLunch = backoffice_->GetTimeLogData(ctx_, kPin);
  ASSERT_TRUE(atLunch) << atLunch.error().Message();
  EXPECT_TRUE(atLunch->TimeLoggingInProgress);
  EXPECT_TRUE(atLunch->LunchInProgress);
  // Lunch does not replace the start of work: both times are reported, each taken from the last
  // entry of its own type.
  EXPECT_EQ(atLunch->StartTime, At("2024-06-15T07:00:00Z"));
  EXPECT_EQ(atLunch->StartLunchTime, At("2024-06-15T11:00:00Z"));
}

}  // namespace
}  // namespace Logic::time_log_test
