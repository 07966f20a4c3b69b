#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/Logic/controller_fixture.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::Filter;
using DataStructures::IssuedBill;
using platform::ObjectId;

// The search's days on a fixed clock (12:00 UTC on 15 June 2024, business days from midnight UTC).
class IssuedBillQueriesSearchTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    DataStructures::Employee clerk;
    clerk.Id = kClerk;
    clerk.EmployeePermissionGroup.Permissions = {100};
    DataStructures::Employee manager;
    manager.Id = kManager;
    manager.EmployeePermissionGroup.Permissions = {100, Core::PermissionViewAllBills,
                                                   Core::PermissionViewHistory};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{clerk, manager}, kSet));
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    for (const auto& [uuid, at] : std::vector<std::pair<std::string, std::string>>{
             {"today", "2024-06-15T08:00:00Z"}, {"last-month", "2024-05-15T08:00:00Z"},
             {"ninety-days", "2024-03-17T08:00:00Z"}}) {
      IssuedBill bill;
      bill.UUId = uuid;
      bill.Employee.Id = kClerk;
      bill.Timestamp = At(at);
      ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    }
  }

  static Filter Days(const char* start, const char* end) {
    Filter filter;
    filter.Timestamp.Start = At(start);
    filter.Timestamp.End = At(end);
    return filter;
  }

  static std::vector<std::string> Uuids(const platform::List<IssuedBill>& bills) {
    std::vector<std::string> out;
    for (const auto& bill : bills) out.push_back(bill.UUId);
    return out;
  }

  const ObjectId kClerk = Id("0000000000000000000000e1");
  const ObjectId kManager = Id("0000000000000000000000e2");
};

TEST_F(IssuedBillQueriesSearchTest, DaysAreTheCallersOnlyWithTheHistoryRight) {
  const Filter lastMonth = Days("2024-05-15T10:00:00Z", "2024-05-15T10:00:00Z");
  auto clerks = issuing().GetIssuedBillsByFilter(As(kClerk), lastMonth);
  ASSERT_TRUE(clerks) << clerks.error().Message();
  EXPECT_EQ(Uuids(*clerks), std::vector<std::string>{"today"});
  auto managers = issuing().GetIssuedBillsByFilter(As(kManager), lastMonth);
  ASSERT_TRUE(managers) << managers.error().Message();
  EXPECT_EQ(Uuids(*managers), std::vector<std::string>{"last-month"});
}

TEST_F(IssuedBillQueriesSearchTest, RetentionRefusesAStartMoreThanNinetyDaysBack) {
  auto ninety = issuing().GetIssuedBillsByFilter(As(kManager), Days("2024-03-17T00:00:00Z", "2024-06-15T00:00:00Z"));
  ASSERT_TRUE(ninety) << ninety.error().Message();
  EXPECT_EQ(Uuids(*ninety), (std::vector<std::string>{"today", "last-month", "ninety-days"}));
  auto older = issuing().GetIssuedBillsByFilter(As(kManager), Days("2024-03-16T23:00:00Z", "2024-06-15T00:00:00Z"));
  ASSERT_FALSE(older);
  EXPECT_TRUE(older.error().Is(InternalErrors::ErrIssuedBillsRetention));
  // Without the history right the days asked for are ignored, the old ones included.
  EXPECT_TRUE(issuing().GetIssuedBillsByFilter(As(kClerk), Days("2023-01-01T00:00:00Z", "2023-01-01T00:00:00Z")));
}

TEST(IssuedBillQueriesFilter, TotalsMatchTheirTwoDecimalText) {
  const struct {
    std::int64_t total;
    const char* text;
    bool want;
  } cases[] = {
      {3000000, "3", true},   {13500000, "3", true},    {-300000, "3", true},     {2500000, "2,5", true},
      {12500000, "2,5", true}, {32550000, "2,5", true}, {25000000, "2,5", false}, {2005000, "2.00", true},
      {-300000, "-0,30", true}, {300000, "-0,30", false}, {1234000000, "1234.00", true}, {100, "", true},
  };
  for (const auto& c : cases) {
    IssuedBill bill;
    bill.TotalPrice = c.total;
    Filter filter;
    filter.TotalPrice = c.text;
    EXPECT_EQ(Issuing::applyFilter({bill}, filter).size(), c.want ? 1u : 0u) << c.total << " vs " << c.text;
  }
}

}  // namespace
}  // namespace Logic
