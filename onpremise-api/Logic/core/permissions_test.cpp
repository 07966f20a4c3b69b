// Permissions built alone: over fakes of the three store areas it reads through (the catalogue set's
// name, the employees, the open tables and bills) and a fixed clock, without a controller or a store file.
#include "onpremise-api/Logic/core/permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"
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

struct CatalogueSets : fake_store::UnfakedSchema {
  Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const Context&) override {
    DataStructures::CurrentDatabaseConfig config;
    config.CurrentlyUsedDatabase = "database_B";
    config.BackupDatabase = "database_A";
    return config;
  }
};

// The employees of the set in use; a read naming another set finds nobody.
struct Employees : fake_store::UnfakedConfiguration {
  std::map<ObjectId, Employee> stored;
  Result<Employee> GetEmployeeById(const Context&, const std::string& database, const ObjectId& id) override {
    const auto found = stored.find(id);
    if (database != "database_B" || found == stored.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The one open table, when there is one, or the failure its read gives.
struct Tables : fake_store::UnfakedOpenBills {
  Result<OpenTable> table = platform::Fail(InternalErrors::ErrNotFound);
  Result<OpenTable> GetStoredOpenTableById(const Context&, const ObjectId& id) override {
    if (id != kTable) return platform::Fail(InternalErrors::ErrNotFound);
    return table;
  }
};

class PermissionsAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    store(kBoss, {DataStructures::PermissionEditAllTables, DataStructures::PermissionViewAllBills});
    store(kWaiter, {DataStructures::PermissionAddDiscount});
    store(kOther, {});
  }

  void store(const ObjectId& id, std::vector<std::int64_t> codes) {
    Employee employee;
    employee.Id = id;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(codes));
    employees_.stored[id] = employee;
  }

  Context as(const ObjectId& employee) const {
    return Context::Background().WithValue(usercontext::UserIdCtxKey, employee);
  }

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
  EXPECT_TRUE(unknown.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(permissions_.canAddDiscount(as(kWaiter)));
  EXPECT_FALSE(permissions_.canAddDiscount(as(kBoss)));
}

TEST_F(PermissionsAlone, ACheckThatReadsWhatItShouldNotFailsAsUnfaked) {
  // canDeleteBill reads the bill, which these fakes do not answer: the check refuses rather than allow
  // on a read it could not make.
  EXPECT_FALSE(permissions_.canDeleteBill(as(kBoss), "b1"));
  auto bill = tables_.GetBillById(Context::Background(), "b1");
  ASSERT_FALSE(bill);
  EXPECT_EQ(bill.error().Message(), "fake store: GetBillById: not faked");
}

}  // namespace
}  // namespace Logic
