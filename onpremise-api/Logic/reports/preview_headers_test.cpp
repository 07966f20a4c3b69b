// The preview headers over a real store: the period line, the branch office and cash-register lines and
// the generated-by line, read in the register's zone that the request carries.
#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/Logic/root_fixture.h"

namespace Logic::preview_headers_test {
namespace {

const platform::ObjectId kAna = Id("65f0000000000000000000e1");
const platform::ObjectId kUnit = Id("65f0000000000000000000b1");

class PreviewHeadersTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ana.PrintName = "Ana N.";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
  }

  // A request of `employee` from a register in `zone`.
  platform::Context In(std::string_view zone, const platform::ObjectId& employee = kAna) const {
    return As(employee).WithValue(usercontext::CashRegisterTimezoneCtxKey, *platform::Zone::Load(zone));
  }
};

TEST_F(PreviewHeadersTest, ThePeriodLineShowsOneDateOrBothInTheRegistersZone) {
  struct Case {
    std::string zone;
    std::string start;
    std::string end;
    std::string want;
  } cases[] = {
      {"Europe/Ljubljana", "2024-05-10T00:00:00+02:00", "2024-05-11T00:00:00+02:00", "general.date: 10.05.2024"},
      {"Europe/Ljubljana", "2024-05-10T05:00:00+02:00", "2024-05-11T05:00:00+02:00",
       "general.date: general.from 10.05.2024 general.to 11.05.2024\n\n"},
      // The same instants on a register in UTC: the Ljubljana day spans two dates there.
      {"UTC", "2024-05-10T00:00:00+02:00", "2024-05-11T00:00:00+02:00",
       "general.date: general.from 09.05.2024 general.to 10.05.2024\n\n"},
      // The end is exclusive, to the nanosecond.
      {"UTC", "2024-05-10T00:00:00Z", "2024-05-11T00:00:00.000000001Z",
       "general.date: general.from 10.05.2024 general.to 11.05.2024\n\n"},
  };
  for (const auto& c : cases) {
    auto header = reports().GenerateReportHeader(In(c.zone), "Pri Lipi", "Client", "BL1", At(c.start), At(c.end),
                                                 kUnit, false);
    ASSERT_TRUE(header) << header.error().Message();
    EXPECT_EQ(header->TimeFrame, c.want) << c.zone << " " << c.start;
  }
}

TEST_F(PreviewHeadersTest, BranchOfficeRegisterAndAuthorLines) {
  const auto now = At("2024-06-15T12:00:00Z");
  auto forAll = reports().GenerateReportHeader(In("UTC"), "Pri Lipi", "Client d.o.o.", "BL1", now, now,
                                               platform::ObjectId(), false);
  ASSERT_TRUE(forAll) << forAll.error().Message();
  EXPECT_EQ(*forAll, (HTMLGenerator::ReportHeader{"headers.branch_office: headers.all_branch_offices",
                                                  "general.cash_register: headers.all_cash_registers",
                                                  "general.date: 15.06.2024", "Client d.o.o.",
                                                  "headers.generated_by: Ana"}));
  auto forOne = reports().GenerateReportHeader(In("UTC"), "Pri Lipi", "Client", "BL1", now, now, kUnit, true);
  ASSERT_TRUE(forOne);
  EXPECT_EQ(forOne->BusinessUnit, "headers.branch_office: Pri Lipi");
  EXPECT_EQ(forOne->CashRegister, "");

  // The caller is no employee of the store: the store's not-found fails every header.
  const auto stranger = Id("65f0000000000000000000ff");
  auto missing = reports().GenerateReportHeader(In("UTC", stranger), "Pri Lipi", "Client", "BL1", now, now, kUnit, true);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound)) << missing.error().Message();
  EXPECT_FALSE(reports().GenerateStockReportHeader(In("UTC", stranger), "Client", 0, kUnit, "Pri Lipi"));
  EXPECT_FALSE(reports().GenerateEmployeesTimeHeader(In("UTC", stranger), now, now, "Client"));
}

TEST_F(PreviewHeadersTest, StockAndStaffTimeHeaders) {
  // now_ is 12:00 UTC, 14:00 in Ljubljana.
  auto current = reports().GenerateStockReportHeader(In("Europe/Ljubljana"), "Client", 1, kUnit, "Pri Lipi");
  ASSERT_TRUE(current) << current.error().Message();
  EXPECT_EQ(*current, (HTMLGenerator::StockReportHeader{"headers.branch_office: Pri Lipi",
                                                        "general.date: 15.06.2024 14:00", "Client",
                                                        "headers.generated_by: Ana"}));
  auto onDay = reports().GenerateStockReportHeader(In("Europe/Ljubljana"), "Client", 0, platform::ObjectId(), "");
  ASSERT_TRUE(onDay);
  EXPECT_EQ(onDay->EndTime, "general.date: 15.06.2024");
  EXPECT_EQ(onDay->WarehouseName, "headers.branch_office: headers.all_branch_offices");

  // One calendar day from midnight to midnight still shows two dates here: the end is taken as it is.
  auto time = reports().GenerateEmployeesTimeHeader(In("UTC"), At("2024-05-10T00:00:00Z"), At("2024-05-11T00:00:00Z"),
                                                    "Client");
  ASSERT_TRUE(time);
  EXPECT_EQ(*time, (HTMLGenerator::EmployeesTime{"Client",
                                                 "general.date: general.from 10.05.2024 general.to 11.05.2024\n\n",
                                                 "headers.generated_by: Ana"}));
}

}  // namespace
}  // namespace Logic::preview_headers_test
