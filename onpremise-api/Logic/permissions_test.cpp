/*
 * Checks who may edit tables and ordered lines, delete bills and use the code-based rights. The
 * first test drives the time rule alone, with a pinned clock. The others share a fixture that
 * seeds employees, tables and bills, with ages counted back from now_, and put each question as a
 * chosen employee through As(). Their rows depend on that seed: ids that were never stored serve
 * as closed tables and unknown employees, so a change to the seed can change what a row proves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"

namespace Logic {
namespace {

using DataStructures::Employee;
using DataStructures::OpenTable;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::TimeLimitedPermission;
using platform::ObjectId;
using platform::Time;

// Both times are cut to whole seconds before they are compared, and the limited type allows when 0
// <= elapsed < limit. With the clock at 1'700'000'000, a reference of 1'699'999'401 gives 599 and
// passes a limit of 600, while 1'699'999'400 gives 600 and fails.
TEST(TimeLimitedPermission, WholeSecondsStrictLimitAndNoFuture) {
  // The rule reads the clock alone: the checks are built over store areas that answer nothing.
  fake_store::UnfakedSchema schema;
  fake_store::UnfakedConfiguration configuration;
  fake_store::UnfakedOpenBills openBills;
  Clock clock;
  CatalogueSet catalogueSet(schema);
  Staff staff(catalogueSet, configuration);
  Permissions permissions(staff, openBills, clock);
  // The 0.2 s fraction feeds two rows. A reference at .9 of the same second is later by the exact
  // time, yet elapsed is 0, so a limit of 1 allows. One at .9 of the second before is 0.3 s old,
  // yet elapsed is 1, so the same limit refuses.
  const Time now = Time::Unix(1'700'000'000, 200'000'000);
  // The lambda refers to now instead of copying it, so now has to outlive the checks below.
  clock.SetClockForTesting([&] { return now; });
  const struct {
    Time reference;
    std::string type;
    std::int64_t limit;
    bool want;
    const char* why;
  } cases[] = {
      {Time::Unix(1'699'999'000), "disabled", 1'000'000, false, "disabled never allows"},
      {Time::Unix(1'700'003'600), "enabled", 0, true, "enabled allows whatever the time and limit"},
      {Time::Unix(1'699'999'401), "enabled_for_limited_time", 600, true, "599 s of 600"},
      {Time::Unix(1'699'999'400), "enabled_for_limited_time", 600, false, "exactly the limit has expired"},
      {Time::Unix(1'700'000'000), "enabled_for_limited_time", 0, false, "a limit of 0 never allows"},
      {Time::Unix(1'700'000'000), "enabled_for_limited_time", -5, false, "a negative limit never allows"},
      {Time::Unix(1'700'000'001), "enabled_for_limited_time", 3600, false, "a reference in the future refuses"},
      {Time::Unix(1'700'000'000, 900'000'000), "enabled_for_limited_time", 1, true,
       "later by 0.7 s but in the same whole second: not in the future"},
      {Time::Unix(1'699'999'999, 900'000'000), "enabled_for_limited_time", 1, false,
       "0.3 s apart but one whole second apart"},
      {Time::Unix(1'699'999'990), "", 60, true, "any other type is the limited case"},
      {Time::Unix(1'699'999'990), "Enabled", 5, false, "types compare exactly"},
      {Time(), "enabled_for_limited_time", std::numeric_limits<std::int64_t>::max(), true,
       "the zero time is far back but within the largest limit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissions.checkTimeLimitedPermission(c.reference, c.type, c.limit), c.want) << c.why;
  }
}

class PermissionsTest : public RootTest {
 protected:
  const ObjectId boss = Id("5f00000000000000000000b0");
  const ObjectId waiter = Id("5f00000000000000000000a0");
  const ObjectId restricted = Id("5f00000000000000000000c0");
  const ObjectId stranger = Id("5f00000000000000000000d0");  // names no stored employee
  const ObjectId nobody;                                     // a request without an employee

  const ObjectId waitersTable = Id("6a0000000000000000000001");
  const ObjectId bossesTable = Id("6a0000000000000000000002");
  const ObjectId ownerlessTable = Id("6a0000000000000000000003");
  // Never passed to CreateTable, so a lookup finds nothing; this is how the tests express a table
  // that is not open.
  const ObjectId closedTable = Id("6a0000000000000000000004");

  void SetUp() override {
    // Runs first because the seeding below writes through db_ and ctx_. An ASSERT that fails in
    // SetUp makes GoogleTest skip the test body, so no test runs on a half-filled store.
    RootTest::SetUp();
    const TimeLimitedPermission enabled{"enabled", 0};
    const TimeLimitedPermission tenMinutes{"enabled_for_limited_time", 600};
    // The 3600 has to be ignored: a line printed 300 s ago would pass an hour's limit, but the
    // type refuses it.
    const TimeLimitedPermission disabled{"disabled", 3600};
    ASSERT_TRUE(db_->CreateEmployees(ctx_,
                                     {employee(boss, {102, 103, 104, 105}, enabled), employee(waiter, {}, tenMinutes),
                                      employee(restricted, {100, 209}, disabled)},
                                     kSet));

    ASSERT_TRUE(db_->CreateTable(ctx_, table(waitersTable, waiter)));
    ASSERT_TRUE(db_->CreateTable(ctx_, table(bossesTable, boss)));
    ASSERT_TRUE(db_->CreateTable(ctx_, table(ownerlessTable, ObjectId())));

    // Opened five minutes ago: one line printed then, one unprinted line from an hour ago.
    ASSERT_TRUE(db_->CreateBill(ctx_, bill("recent", minutesAgo(5),
                                           {line("recent-printed", true, minutesAgo(5)),
                                            line("recent-unprinted", false, minutesAgo(60))})));
    // Opened an hour ago with a line printed then.
    ASSERT_TRUE(db_->CreateBill(ctx_, bill("old", minutesAgo(60), {line("old-printed", true, minutesAgo(60))})));
    // Opened a day ago, nothing printed.
    ASSERT_TRUE(db_->CreateBill(ctx_, bill("unprinted", minutesAgo(24 * 60),
                                           {line("unprinted-line", false, minutesAgo(24 * 60))})));
  }

  Time minutesAgo(int minutes) const { return now_.Add(std::chrono::minutes(-minutes)); }

  // Puts the same right into EditOrderedProducts and DeleteOrder, so one value per employee
  // governs both the line-editing rows and the bill-deleting rows.
  static Employee employee(const ObjectId& id, platform::List<std::int64_t> codes, const TimeLimitedPermission& rights) {
    Employee e;
    e.Id = id;
    e.Name = id.Hex();
    e.EmployeePermissionGroup.Permissions = std::move(codes);
    e.EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts = rights;
    e.EmployeePermissionGroup.TimeLimitedPermissions.DeleteOrder = rights;
    return e;
  }
  static OpenTable table(const ObjectId& id, const ObjectId& openedBy) {
    OpenTable t;
    t.TableId = id;
    t.UserId = openedBy;
    return t;
  }
  static OrderProducts line(std::string uuid, bool printed, Time added) {
    OrderProducts l;
    l.ProductUUId = std::move(uuid);
    l.Quantity = 100;
    l.Printed = printed;
    l.Timestamp = added;
    return l;
  }
  static OrderBill bill(std::string uuid, Time opened, platform::List<OrderProducts> lines) {
    OrderBill b;
    b.UUId = std::move(uuid);
    b.Timestamp = opened;
    b.Products = std::move(lines);
    return b;
  }
};

// The table decides first: when it is not found the answer is yes, even for nobody and stranger.
// For an open table the employee must be readable, and then an own table, an ownerless table or
// code 102 allows.
TEST_F(PermissionsTest, CanEditTable) {
  const struct {
    ObjectId employee;
    ObjectId table;
    bool want;
    const char* why;
  } cases[] = {
      {waiter, waitersTable, true, "the employee's own table"},
      {waiter, bossesTable, false, "another employee's table"},
      {waiter, ownerlessTable, true, "a table opened without an employee is anyone's"},
      {waiter, closedTable, true, "a table that is not open"},
      {boss, waitersTable, true, "code 102 edits every table"},
      {restricted, bossesTable, false, "other codes do not"},
      {nobody, closedTable, true, "a table that is not open, even without an employee"},
      {stranger, closedTable, true, "a table that is not open, even for an unknown employee"},
      {nobody, ownerlessTable, false, "an open table needs an employee who can be read"},
      {stranger, ownerlessTable, false, "an open table needs an employee who can be read"},
  };
  // In the row of nobody with ownerlessTable both ids are empty, so comparing opener and employee
  // alone would find them equal. The row expects a refusal all the same.
  for (const auto& c : cases) EXPECT_EQ(piece<Permissions>().canEdit(As(c.employee), c.table), c.want) << c.why;
}

// Unlike canEdit, the employee is read first, so nobody is refused even for a missing bill. After
// that a missing bill or line allows, and so does an unprinted line of 3600 s. A printed line
// falls to the time rule: for waiter 300 s of 600 passes and 3600 s does not.
TEST_F(PermissionsTest, CanEditPrintedItems) {
  const struct {
    ObjectId employee;
    std::string bill, line;
    bool want;
    const char* why;
  } cases[] = {
      {waiter, "recent", "recent-printed", true, "printed five minutes ago, ten allowed"},
      {waiter, "old", "old-printed", false, "printed an hour ago, ten minutes allowed"},
      {waiter, "recent", "recent-unprinted", true, "an unprinted line, however old"},
      {restricted, "recent", "recent-printed", false, "the right is disabled"},
      {restricted, "recent", "recent-unprinted", true, "an unprinted line, whatever the right says"},
      {boss, "old", "old-printed", true, "the right is enabled without limit"},
      {waiter, "missing", "old-printed", true, "a bill that does not exist"},
      {waiter, "old", "missing", true, "a line that does not exist"},
      {nobody, "missing", "missing", false, "the employee is read first"},
      {stranger, "recent", "recent-unprinted", false, "an unknown employee"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(piece<Permissions>().canEditPrintedItems(As(c.employee), c.bill, c.line), c.want) << c.why;
  }
}

// A missing bill refuses here, where canEditPrintedItems allows it. Without a printed line the
// time right plays no part: "unprinted" is 86,400 s old and may still be deleted. One printed line
// brings the time rule in, even next to an unprinted one, as in "recent".
TEST_F(PermissionsTest, CanDeleteBill) {
  const struct {
    ObjectId employee;
    std::string bill;
    bool want;
    const char* why;
  } cases[] = {
      {waiter, "recent", true, "opened five minutes ago, ten allowed"},
      {waiter, "old", false, "printed lines and opened an hour ago"},
      {waiter, "unprinted", true, "nothing printed, though the time is over"},
      {restricted, "unprinted", true, "nothing printed, though the right is disabled"},
      {restricted, "recent", false, "printed lines and the right disabled"},
      {boss, "old", true, "the right is enabled without limit"},
      {waiter, "missing", false, "a bill that does not exist"},
      {nobody, "unprinted", false, "a request without an employee"},
  };
  for (const auto& c : cases) EXPECT_EQ(piece<Permissions>().canDeleteBill(As(c.employee), c.bill), c.want) << c.why;
}

// waiter holds no codes and still sees all categories, while restricted holds two and does not, so
// this check is no plain grant by code like the discount and history ones.
TEST_F(PermissionsTest, CodeChecks) {
  const struct {
    ObjectId employee;
    bool addDiscount, viewHistory, viewAllCategories;
    // An empty id, as for boss, is a successful answer that names no employee; waiter and
    // restricted get their own id back. The optional keeps the empty id apart from the error.
    std::optional<ObjectId> billsFilter;  // none: the store's not-found
  } cases[] = {
      {boss, true, true, true, ObjectId()},
      {waiter, false, false, true, waiter},
      {restricted, false, false, false, restricted},
      {stranger, false, false, false, std::nullopt},
      {nobody, false, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto ctx = As(c.employee);
    SCOPED_TRACE(c.employee.Hex());
    EXPECT_EQ(piece<Permissions>().canAddDiscount(ctx), c.addDiscount);
    EXPECT_EQ(piece<Permissions>().canViewHistory(ctx), c.viewHistory);
    EXPECT_EQ(piece<Permissions>().canViewAllCategories(ctx), c.viewAllCategories);
    auto filter = piece<Permissions>().canViewAllBills(ctx);
    if (c.billsFilter) {
      ASSERT_TRUE(filter) << filter.error().Message();
      EXPECT_EQ(*filter, *c.billsFilter);
    } else {
      ASSERT_FALSE(filter);
      EXPECT_TRUE(filter.error().Is(InternalErrors::ErrNotFound));
    }
  }
}

TEST_F(PermissionsTest, StoreFailuresRefuse) {
  ASSERT_TRUE(db_->Close());
  const auto ctx = As(boss);
  // The same table is allowed even to nobody while the store answers not-found. canEdit therefore
  // has to tell that error from others, or an outage would make each table look closed and open to
  // editing.
  EXPECT_FALSE(piece<Permissions>().canEdit(ctx, closedTable)) << "a failing read is no not-found";
  EXPECT_FALSE(piece<Permissions>().canEditPrintedItems(ctx, "missing", "missing"));
  EXPECT_FALSE(piece<Permissions>().canDeleteBill(ctx, "unprinted"));
  EXPECT_FALSE(piece<Permissions>().canAddDiscount(ctx));
  EXPECT_FALSE(piece<Permissions>().canViewHistory(ctx));
  EXPECT_FALSE(piece<Permissions>().canViewAllCategories(ctx));
  auto filter = piece<Permissions>().canViewAllBills(ctx);
  ASSERT_FALSE(filter);
  // Lets a caller tell a failed read from an unknown employee, for whom CodeChecks expects
  // ErrNotFound.
  EXPECT_FALSE(filter.error().Is(InternalErrors::ErrNotFound));
}

}  // namespace
}  // namespace Logic
