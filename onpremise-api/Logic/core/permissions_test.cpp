// Permissions built alone: over fakes of the three store areas it reads through (the catalogue set's
// name, the employees, the open tables and bills) and a fixed clock, without a root or a store file.
#include "onpremise-api/Logic/core/permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"
#include "testing/support/values.h"

namespace Logic {
namespace {

using DataStructures::Employee;
using DataStructures::OpenTable;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using test_support::At;
using test_support::Id;

const ObjectId kBoss = Id("5f00000000000000000000b0");
const ObjectId kWaiter = Id("5f00000000000000000000a0");
const ObjectId kOther = Id("5f00000000000000000000c0");
const ObjectId kStranger = Id("5f00000000000000000000d0");  // names no employee
const ObjectId kTable = Id("5f00000000000000000000f1");

using CatalogueSets = fake_store::SetInUse;

// The employees of the set in use; a read naming another set finds nobody.
struct Employees : fake_store::UnfakedConfiguration {
  std::map<ObjectId, Employee> stored;
  Result<Employee> GetEmployeeById(const Context&, const std::string& database, const ObjectId& id) override {
    const auto found = stored.find(id);
    // A read under any other set name looks the same as an unknown employee, so a check that
    // passed on the wrong name would fail the tests that expect a known one.
    if (database != "database_B" || found == stored.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The one open table, when there is one, or the failure its read gives.
struct Tables : fake_store::UnfakedOpenBills {
  // Starts as not-found, so a test that sets nothing runs against a table that is not open.
  Result<OpenTable> table = platform::Fail(InternalErrors::ErrNotFound);
  Result<OpenTable> GetStoredOpenTableById(const Context&, const ObjectId& id) override {
    // Any other id finds nothing, whatever `table` holds, so a check that asked for the wrong
    // table would see it as not open.
    if (id != kTable) return platform::Fail(InternalErrors::ErrNotFound);
    return table;
  }
};

// Three employees are stored with different rights, and each test picks who acts through the
// context. The boss may edit every table and see every bill but holds no discount right, the
// waiter holds only the discount right, and kOther holds none.
class PermissionsAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Noon is the fixed now against which the line times in the tests are measured.
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    store(kBoss, {DataStructures::PermissionEditAllTables, DataStructures::PermissionViewAllBills});
    store(kWaiter, {DataStructures::PermissionAddDiscount});
    // Stored with no codes on purpose: a refusal for kOther comes from a missing right, while one
    // for kStranger comes from a failed read.
    store(kOther, {});
  }

  // Fills in only the plain codes. The time-limited rights keep their defaults, and a test that
  // needs them sets them on a copy.
  void store(const ObjectId& id, std::vector<std::int64_t> codes) {
    Employee employee;
    employee.Id = id;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(codes));
    employees_.stored[id] = employee;
  }

  // Only the context names who acts, so one Permissions object serves every case.
  Context as(const ObjectId& employee) const {
    return Context::Background().WithValue(usercontext::UserIdCtxKey, employee);
  }

  // The order of these members matters: they are built from top to bottom, and the later ones are
  // handed the earlier ones. Permissions keeps references to the staff, the tables and the clock,
  // so what a test changes in tables_ after construction is seen by the next check.
  Clock clock_;
  CatalogueSets sets_;
  Employees employees_;
  Tables tables_;
  CatalogueSet catalogueSet_{sets_};
  Staff staff_{catalogueSet_, employees_};
  Permissions permissions_{staff_, tables_, clock_};
};

TEST_F(PermissionsAlone, TableEditsFollowWhoOpenedTheTableAndTheRightToEditEveryTable) {
  auto openedBy = [](const ObjectId& user) -> Result<OpenTable> {
    OpenTable table;
    table.TableId = kTable;
    table.UserId = user;
    return table;
  };
  // The rows are chosen so that one cause explains each answer. The boss may edit every table, so
  // the refusal on "disk gone" can only come from the table read. The stranger meets a table
  // opened by nobody, which any known employee may edit, so that refusal can only come from the
  // employee read.
  const struct {
    const char* why;
    Result<OpenTable> table;
    ObjectId acting;
    bool want;
  } cases[] = {
      {"a table that is not open holds nobody's bills", platform::Fail(InternalErrors::ErrNotFound), kOther, true},
      {"a table read that fails otherwise refuses", platform::Fail("disk gone"), kBoss, false},
      {"the waiter's own table", openedBy(kWaiter), kWaiter, true},
      {"a table opened by nobody belongs to everyone", openedBy(ObjectId()), kOther, true},
      {"another's table", openedBy(kWaiter), kOther, false},
      {"another's table, with the right to edit every table", openedBy(kWaiter), kBoss, true},
      {"an employee the catalogue set does not know", openedBy(ObjectId()), kStranger, false},
  };
  for (const auto& c : cases) {
    tables_.table = c.table;
    EXPECT_EQ(permissions_.canEdit(as(c.acting), kTable), c.want) << c.why;
  }
}

TEST_F(PermissionsAlone, TheBillFilterIsNilOnlyForStaffWhoSeeEveryBill) {
  EXPECT_EQ(*permissions_.canViewAllBills(as(kBoss)), ObjectId());
  EXPECT_EQ(*permissions_.canViewAllBills(as(kWaiter)), kWaiter);
  auto unknown = permissions_.canViewAllBills(as(kStranger));
  ASSERT_FALSE(unknown);
  // The store's error must come through as it is, since a nil id here would mean that the stranger
  // sees every bill.
  EXPECT_TRUE(unknown.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(permissions_.canAddDiscount(as(kWaiter)));
  // The boss's wide rights over tables and bills do not imply the discount right; each code is
  // tested on its own.
  EXPECT_FALSE(permissions_.canAddDiscount(as(kBoss)));
}

TEST_F(PermissionsAlone, ACheckThatReadsWhatItShouldNotFailsAsUnfaked) {
  // canDeleteBill reads the bill, which these fakes do not answer: the check refuses rather than allow
  // on a read it could not make.
  EXPECT_FALSE(permissions_.canDeleteBill(as(kBoss), "b1"));
  // Asks the fake directly to show that the refusal above rests on an unfaked read and not on a
  // bill that was merely not found.
  auto bill = tables_.GetBillById(Context::Background(), "b1");
  ASSERT_FALSE(bill);
  EXPECT_EQ(bill.error().Message(), "fake store: GetBillById: not faked");
}

// An edit that has read the acting employee and the bill once gets the answers the reading checks give,
// and the table check asks for the employee only when the table is open.
TEST_F(PermissionsAlone, ChecksOverWhatWasReadOnceJudgeAsTheReadingChecks) {
  // Works on a copy of the stored waiter, so no case changes what employees_ holds for the next
  // one.
  auto waiterWith = [&](std::string type, std::int64_t limit) -> Result<Employee> {
    Employee waiter = employees_.stored[kWaiter];
    waiter.EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts.Type = std::move(type);
    waiter.EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts.TimeLimit = limit;
    return waiter;
  };
  // Builds a bill with the single line "l1". Only the line gets a time, because the rule never
  // looks at the bill's own.
  auto billWith = [](bool printed, const char* at) -> Result<DataStructures::OrderBill> {
    DataStructures::OrderBill bill;
    bill.UUId = "b1";
    DataStructures::OrderProducts line;
    line.ProductUUId = "l1";
    line.Printed = printed;
    line.Timestamp = At(at);
    bill.Products = {line};
    return bill;
  };
  // With now at 12:00:00 and a limit of 600 seconds, a line from 11:55:00 is 300 seconds old and
  // passes, while one from 11:45:00 is 900 seconds old and does not. The "enabled" row has a limit
  // of 0 and a line months old, which shows that neither is looked at. In the first row the line
  // is unprinted, so only the failed employee read can refuse.
  const struct {
    const char* why;
    Result<Employee> employee;
    Result<DataStructures::OrderBill> bill;
    std::string line;
    bool want;
  } cases[] = {
      {"an employee that could not be read refuses", platform::Fail(InternalErrors::ErrNotFound),
       billWith(false, "2024-06-15T11:00:00Z"), "l1", false},
      {"a bill that is gone has nothing to protect", waiterWith("disabled", 0),
       platform::Fail(InternalErrors::ErrNotFound), "l1", true},
      {"a bill read that fails otherwise refuses", waiterWith("enabled", 0), platform::Fail("disk gone"), "l1", false},
      {"a line the bill lacks (a new item names none)", waiterWith("disabled", 0),
       billWith(true, "2024-06-15T11:00:00Z"), "", true},
      {"an unprinted line", waiterWith("disabled", 0), billWith(false, "2024-06-15T11:00:00Z"), "l1", true},
      {"a printed line without the right", waiterWith("disabled", 0), billWith(true, "2024-06-15T11:59:00Z"), "l1",
       false},
      {"a printed line with the right always", waiterWith("enabled", 0), billWith(true, "2024-01-01T00:00:00Z"), "l1",
       true},
      {"a printed line within the time limit", waiterWith("time_limited", 600), billWith(true, "2024-06-15T11:55:00Z"),
       "l1", true},
      {"a printed line past the time limit", waiterWith("time_limited", 600), billWith(true, "2024-06-15T11:45:00Z"),
       "l1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissions_.canEditPrintedItems(as(kWaiter), c.employee, c.bill, c.line), c.want) << c.why;
  }
  // The waiter named by the context does hold the right, so this refusal proves that the overload
  // judges the record it is given and does not read the employee again.
  EXPECT_FALSE(permissions_.canAddDiscount(as(kWaiter), platform::Fail(InternalErrors::ErrNotFound)));
  EXPECT_TRUE(permissions_.canAddDiscount(as(kWaiter), employees_.stored[kWaiter]));

  int asked = 0;
  // Kept in a named variable because `acting` returns a reference to it.
  const Result<Employee> other = employees_.stored[kOther];
  auto acting = [&]() -> const Result<Employee>& {
    ++asked;
    return other;
  };
  tables_.table = platform::Fail(InternalErrors::ErrNotFound);
  EXPECT_TRUE(permissions_.canEdit(as(kOther), kTable, acting));
  // The table is not open, so the answer was reached without asking for the employee.
  EXPECT_EQ(asked, 0);
  OpenTable held;
  held.TableId = kTable;
  held.UserId = kWaiter;
  tables_.table = held;
  EXPECT_FALSE(permissions_.canEdit(as(kOther), kTable, acting));
  // One call in total: the open table made the check ask, and the rule used that single answer for
  // both the right and the owner.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace Logic
