// The frame of the statistics with the reports area built alone from what it uses: the catalogue set's
// name, the cash register, the employees and the report scans are fakes, the clock is fixed and the
// cloud, printer and message bundle absent. The areas it is built with (the back office, payments) come
// from a root over an idle store file: no statistic reaches them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/report_scans.h"
#include "testing/fake_store/schema.h"
#include "testing/fake_store/staff_time.h"
#include "testing/support/values.h"

namespace Logic::statistic_frame_test {
namespace {

using DataStructures::CashRegisterTurnover;
using DataStructures::Employee;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using test_support::At;
using test_support::Id;

const ObjectId kManager = Id("5f00000000000000000000b0");  // sees the history and every bill
const ObjectId kWaiter = Id("5f00000000000000000000a0");   // neither
const ObjectId kStranger = Id("5f00000000000000000000d0");  // names no employee

using CatalogueSets = fake_store::SetInUse;

// The register "K1" in UTC whose business day starts at 05:00, and the two employees of the set in use.
struct Register : fake_store::UnfakedConfiguration {
  // Filled by employ() in the fixture. An id missing here, such as kStranger, is how a test gets
  // an unknown employee.
  std::map<ObjectId, Employee> employees;
  Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const Context&,
                                                                        const std::string& database) override {
    // Only this set name is answered, so a statistic that passes on another name than the
    // catalogue set's fails with ErrNotFound.
    if (database != "database_B") return platform::Fail(InternalErrors::ErrNotFound);
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.CashRegisterId = "K1";
    cashRegister.Timezone = "UTC";
    // Only the time of day counts for the business day: the date here is in 2020, yet the day
    // expected below runs from 05:00 on 14 June to 05:00 on 15 June 2024.
    cashRegister.BusinessUnit.ClosingTime = At("2020-01-01T05:00:00Z");
    return cashRegister;
  }
  Result<Employee> GetEmployeeById(const Context&, const std::string& database, const ObjectId& id) override {
    const auto found = employees.find(id);
    // A wrong set name and an unknown id give the same error. The end() test also keeps the
    // dereference below valid.
    if (database != "database_B" || found == employees.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The tax-rate scan: what it was asked, and its answer.
struct Scans : fake_store::UnfakedReportScans {
  // Held by value, because the scan receives references that need not outlive the call.
  struct Asked {
    ObjectId employee;
    Time start;
    Time end;
    std::string cashRegister;
  };
  // One entry per call, in call order. Tests that count calls clear it first.
  std::vector<Asked> asked;
  // Starts as a successful scan, so a test that looks only at the arguments need not prepare an
  // answer.
  Result<DB::CashRegisterTurnoverScan> answer = DB::CashRegisterTurnoverScan{};

  // Records before answering, so a call that is set to fail is still counted. The answer is copied
  // out and serves later calls as well.
  Result<DB::CashRegisterTurnoverScan> GetCashRegisterTurnover(const Context&, const ObjectId& employee,
                                                               const Time& start, const Time& end,
                                                               const std::string& cashRegister) override {
    asked.push_back({employee, start, end, cashRegister});
    return answer;
  }
};

// Sets only TaxRateProcent, the key that sortCashRegisterTurnover orders by.
CashRegisterTurnover rate(std::int64_t percent) {
  CashRegisterTurnover row;
  row.TaxRateProcent = percent;
  return row;
}

class ReportsStatisticFrame : public BoltDB::ConfigurationStoreTest {
 protected:
  // The base runs first because db_, which the peers are built over, comes from it.
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    Collaborators with;
    with.db = db_;
    peers_ = std::make_unique<Root>(std::move(with));
    clock_.SetClockForTesting([] { return At("2024-06-15T03:00:00Z"); });  // before the day's closing
    // The two codes are separate rights: the first frees the period, the second lifts the employee
    // filter. The waiter below holds neither, so both limits apply.
    employ(kManager, {DataStructures::PermissionViewHistory, DataStructures::PermissionViewAllBills});
    employ(kWaiter, {});
    // The area works on the fixture's own objects and not on copies, which is why a test may still
    // change scans_.answer after this point.
    reports_ = std::make_unique<Reports>(ReportsUses{.schema = sets_,
                                                     .configuration = register_,
                                                     .openBills = openBills_,
                                                     .reportScans = scans_,
                                                     .staffTime = staffTime_,
                                                     .reportsCloud = *cloud_,
                                                     .packagingCloud = *cloud_,
                                                     .printer = *printer_,
                                                     .localization = *localization_,
                                                     .clock = clock_,
                                                     .catalogueSet = catalogueSet_,
                                                     .staff = staff_,
                                                     .permissions = permissions_,
                                                     .counters = peers_->Area<Counters>(),
                                                     .businessDay = businessDay_,
                                                     .reportPrintFrame = reportPrintFrame_,
                                                     .reportColumns = reportColumns_,
                                                     .backoffice = peers_->Area<Backoffice>(),
                                                     .payments = peers_->Area<Payments>()});
  }

  void employ(const ObjectId& id, std::vector<std::int64_t> codes) {
    Employee employee;
    employee.Id = id;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(codes));
    // Assigned through the key, so employing an id again replaces its permissions.
    register_.employees[id] = employee;
  }

  // The area learns who is acting only through this context value, so changing it is all a test
  // needs to switch from manager to waiter.
  Context as(const ObjectId& employee) const { return ctx_.WithValue(usercontext::UserIdCtxKey, employee); }

  // Declaration order matters from here on: members are built top to bottom and later initialisers
  // take earlier members. For example, permissions_ needs staff_, which needs catalogueSet_, which
  // needs sets_.
  Clock clock_;
  CatalogueSets sets_;
  Register register_;
  Scans scans_;
  fake_store::UnfakedOpenBills openBills_;
  fake_store::UnfakedStaffTime staffTime_;
  std::shared_ptr<Seams::CloudLink> cloud_ = Seams::AbsentCloudLink();
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  std::shared_ptr<Seams::Localization> localization_ = Seams::AbsentLocalization();
  CatalogueSet catalogueSet_{sets_};
  Staff staff_{catalogueSet_, register_};
  Permissions permissions_{staff_, openBills_, clock_};
  BusinessDay businessDay_{clock_};
  ReportPrintFrame reportPrintFrame_{sets_, register_, businessDay_, *printer_};
  ReportColumns reportColumns_{*localization_};
  std::unique_ptr<Root> peers_;
  // Declared last so that it is destroyed first, before the fakes and the peers' areas it was
  // built with.
  std::unique_ptr<Reports> reports_;
};

// The right to the history picks the period, the right to all bills picks the employee and the
// flag picks the register. Each is read from the arguments that reached the scan.
TEST_F(ReportsStatisticFrame, TheRightsAndTheFlagNarrowWhatTheScanIsAsked) {
  // The asked week ends before the current business day begins, so the waiter's period cannot be
  // mistaken for the asked one.
  const Time askedStart = At("2024-06-01T00:00:00Z");
  const Time askedEnd = At("2024-06-08T00:00:00Z");
  // The clock reads 03:00, before the 05:00 closing: the current business day began the day before.
  const Time dayStart = At("2024-06-14T05:00:00Z");
  const Time dayEnd = At("2024-06-15T05:00:00Z");
  const struct {
    const char* why;
    ObjectId acting;
    bool onlyThisRegister;
    Scans::Asked want;
  } cases[] = {
      {"the manager: the period asked, every employee, every register", kManager, false,
       {ObjectId(), askedStart, askedEnd, ""}},
      {"the manager, this register only", kManager, true, {ObjectId(), askedStart, askedEnd, "K1"}},
      {"a waiter: the current business day and only the waiter's bills", kWaiter, false,
       {kWaiter, dayStart, dayEnd, ""}},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so without this the count below would grow from case to case.
    scans_.asked.clear();
    auto got = reports_->GetCashRegisterTurnoverStatistic(as(c.acting), c.onlyThisRegister, askedStart, askedEnd);
    ASSERT_TRUE(got) << c.why << ": " << got.error().Message();
    // ASSERT rather than EXPECT, since front() on an empty vector is undefined.
    ASSERT_EQ(scans_.asked.size(), 1u) << c.why;
    const auto& asked = scans_.asked.front();
    EXPECT_EQ(asked.employee, c.want.employee) << c.why;
    EXPECT_EQ(asked.start, c.want.start) << c.why << ": " << asked.start.Format();
    EXPECT_EQ(asked.end, c.want.end) << c.why << ": " << asked.end.Format();
    EXPECT_EQ(asked.cashRegister, c.want.cashRegister) << c.why;
  }
}

TEST_F(ReportsStatisticFrame, TheScannedRatesComeOutInOrderWithTheConsumptionTaxFlag) {
  DB::CashRegisterTurnoverScan scan;
  // The rows are neither ascending nor descending, so the expected 0, 950, 2200 shows a real sort
  // and not a kept or reversed order.
  scan.Rows = platform::List<CashRegisterTurnover>({rate(2200), rate(0), rate(950)});
  scan.HasConsumptionTax = true;
  scans_.answer = scan;
  auto got = reports_->GetCashRegisterTurnoverStatistic(as(kManager), false, At("2024-06-01T00:00:00Z"),
                                                        At("2024-06-08T00:00:00Z"));
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_EQ(got->Rows.size(), 3u);
  EXPECT_EQ(got->Rows[0].TaxRateProcent, 0);
  EXPECT_EQ(got->Rows[1].TaxRateProcent, 950);
  EXPECT_EQ(got->Rows[2].TaxRateProcent, 2200);
  EXPECT_TRUE(got->HasConsumptionTax);
}

TEST_F(ReportsStatisticFrame, AFailedScanOrAnUnknownEmployeeFailsTheStatistic) {
  const platform::Error diskGone = platform::Error::New("disk gone");
  scans_.answer = platform::Fail(diskGone);
  auto failed = reports_->GetCashRegisterTurnoverStatistic(as(kManager), false, At("2024-06-01T00:00:00Z"),
                                                           At("2024-06-08T00:00:00Z"));
  ASSERT_FALSE(failed);
  // The scan's error must still be recognisable after it has passed through the statistic's body
  // and the catalogue frame, not just turn into some failure.
  EXPECT_TRUE(failed.error().Is(diskGone));

  // The failed call above was recorded too, so the list is emptied to let the last check speak of
  // the stranger alone.
  scans_.asked.clear();
  auto stranger = reports_->GetCashRegisterTurnoverStatistic(as(kStranger), false, At("2024-06-01T00:00:00Z"),
                                                             At("2024-06-08T00:00:00Z"));
  ASSERT_FALSE(stranger);
  // scans_.answer still holds the disk error, so ErrNotFound also shows that the failure came from
  // the employee lookup and not from the scan.
  EXPECT_TRUE(stranger.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(scans_.asked.empty()) << "no scan without an employee filter";
}

}  // namespace
}  // namespace Logic::statistic_frame_test
