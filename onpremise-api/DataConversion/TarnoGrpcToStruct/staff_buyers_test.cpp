/*
 * Checks the buyer, employee and time event conversions for required ids, the place where a list
 * stops, and how often a failure is reported. Bad input is mostly an id left empty, and the error
 * text tells which check failed. The list tests put the bad message between two good ones, so that
 * both the kept start and the untouched rest can be seen. Where reports matter, a ReportCollector
 * is created before the call and its count read afterwards.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::staff_buyers_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
const std::string kBuyer = "65f0000000000000000000d1";
const std::string kDiscount = "65f0000000000000000000d2";
const std::string kEmployee = "65f0000000000000000000d3";
const std::string kGroup = "65f0000000000000000000d4";

// Sets just the two required ids; passing an empty id gives a buyer that fails on its own id while
// the discount id stays valid.
msg::Buyer validBuyer(const std::string& id) {
  msg::Buyer b;
  b.set_id(id);
  b.set_predefined_discount_id(kDiscount);
  return b;
}

// The last case has two bad ids with different errors: the empty buyer id gives kInvalidId, the
// discount id ending in 'g' would give the hex error. Getting kInvalidId proves that the buyer id
// is checked first.
TEST(ConvertBuyer, BothIdsAreRequiredInOrderAndNotReported) {
  struct Case {
    std::string id, discount, wantError;
  } cases[] = {
      {"", kDiscount, std::string(kInvalidId)},
      {kBuyer, "", std::string(kInvalidId)},
      {kBuyer, "65f0000000000000000000dg", "encoding/hex: invalid byte: U+0067 'g'"},
      {"", "65f0000000000000000000dg", std::string(kInvalidId)},
  };
  for (const auto& c : cases) {
    msg::Buyer b;
    b.set_id(c.id);
    b.set_predefined_discount_id(c.discount);
    b.set_name("Kupec");
    // Created anew for each case, so a report from one case cannot count in the next.
    test_support::ReportCollector reports;
    auto got = ConvertBuyer(platform::Context(), b);
    ASSERT_FALSE(got) << c.id << "/" << c.discount;
    EXPECT_EQ(got.error().Message(), c.wantError);
    EXPECT_EQ(reports.Count(), 0u);
  }
}

TEST(ConvertBuyer, ABuyerFromTheCloudIsSynced) {
  auto b = validBuyer(kBuyer);
  b.set_last_edit_timestamp(1700000000123);
  b.set_deleted(true);
  auto got = ConvertBuyer(platform::Context(), b);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->SendToCloud);
  EXPECT_FALSE(got->Edited);
  EXPECT_EQ(got->LastEditTimestamp, 1700000000123) << "the raw integer, no unit conversion";
  EXPECT_TRUE(got->Deleted);
  EXPECT_EQ(got->PaymentData, DataStructures::BuyerPaymentData{}) << "absent payment data: empty";
}

TEST(ConvertBuyers, TheFirstFailureStopsTheList) {
  DataConversion::Repeated<msg::Buyer> buyers;
  *buyers.Add() = validBuyer(kBuyer);
  *buyers.Add() = validBuyer("");
  *buyers.Add() = validBuyer(kEmployee);
  auto got = ConvertBuyers(platform::Context(), buyers);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The list has its full size of 3 even though conversion stopped at the second message, so size
  // alone does not tell how many were converted; Err must be checked too.
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Id, Id(kBuyer));
  EXPECT_EQ(got.Value[2], DataStructures::Buyer{}) << "the third is not converted";
}

TEST(ConvertEmployees, TheFirstFailureStopsTheList) {
  DataConversion::Repeated<msg::Employee> employees;
  auto* good = employees.Add();
  good->set_id(kEmployee);
  // The group id is required as well, so a good employee needs both ids.
  good->mutable_employee_permission_group()->set_id(kGroup);
  employees.Add()->set_id(kEmployee);  // no permission group: its id is empty
  *employees.Add() = *good;
  auto got = ConvertEmployees(platform::Context(), employees);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Id, Id(kEmployee));
  EXPECT_EQ(got.Value[0].EmployeePermissionGroup.Id, Id(kGroup));
  // The third message is a copy of the good one, so a default record here can only mean that it
  // was never converted.
  EXPECT_EQ(got.Value[2], DataStructures::Employee{});
}

TEST(ConvertEmployeeTimeEvent, ABadEmployeeIsReportedOnceAlsoInAList) {
  msg::TimeEvent bad;
  bad.set_uuid("e1");
  {
    // The inner block ends this collector before the list part starts its own, keeping the two
    // counts apart.
    test_support::ReportCollector reports;
    auto got = ConvertEmployeeTimeEvent(platform::Context(), bad);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Message(), kInvalidId);
    EXPECT_EQ(reports.Count(), 1u);
  }
  DataConversion::Repeated<msg::TimeEvent> events;
  events.Add()->set_employee_id(kEmployee);
  *events.Add() = bad;
  events.Add()->set_employee_id(kEmployee);
  test_support::ReportCollector reports;
  auto list = ConvertEmployeeTimeEvents(platform::Context(), events);
  EXPECT_EQ(list.Err.Message(), kInvalidId);
  EXPECT_EQ(list.Value.size(), 3u);
  EXPECT_EQ(reports.Count(), 1u) << "the list adds no second report";
}

// The times are left unset and so read as 0, which must become the Unix epoch and not the empty
// time that IsZero() detects.
TEST(ConvertEmployeeTimeEvent, ZeroTimesAreTheEpochInTheLocalZone) {
  msg::TimeEvent m;
  m.set_employee_id(kEmployee);
  auto got = ConvertEmployeeTimeEvent(platform::Context(), m);
  ASSERT_TRUE(got);
  for (const auto& t : {got->Timestamp, got->LastEditTimestamp}) {
    EXPECT_EQ(t, platform::Time::Unix(0));
    EXPECT_FALSE(t.IsZero());
    EXPECT_EQ(t.Location(), platform::Zone::Local());
  }
}

}  // namespace
}  // namespace TarnoGrpcToStruct::staff_buyers_test
