/*
 * Sends buyers and time events through the outbound converter and back through the inbound one,
 * comparing whole records. Fields that do not travel are checked on the message and then adjusted
 * in the expected record. Defaults are covered separately, since unset ids and times still produce
 * definite values.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/staff_buyers.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"
#include "testing/support/values.h"

namespace TarnoStructToGrpc::staff_buyers_test {
namespace {

using test_support::At;
using test_support::Id;

// The text form of an id that was never set.
constexpr std::string_view kZeroHex = "000000000000000000000000";

DataStructures::Buyer everyFieldSet() {
  DataStructures::Buyer b;
  b.Id = Id("65f0000000000000000000e1");
  b.Name = "Podjetje d.o.o.";
  b.Address = "Trg 2";
  b.Country = "SI";
  b.Type = 2;
  b.TaxNumber = "SI12345678";
  b.PredefinedDiscountId = Id("65f0000000000000000000e2");
  b.AdditionalInfo = "VIP";
  // This flag, the edited flag, the edit time and the deleted flag all hold the opposite of what
  // comes back, so a value carried over by mistake would show.
  b.SendToCloud = false;
  b.Edited = true;
  b.LastEditTimestamp = 1700000000123;
  b.Deleted = true;
  b.PaymentData = {"LJBASI2X", "SI56 0201 0001 2345 678", true};
  return b;
}

TEST(ConvertBuyer, RoundTripCarriesTheBuyerAndComesBackSynced) {
  const auto record = everyFieldSet();
  const auto m = ConvertBuyer(platform::Context(), record);
  EXPECT_EQ(m.last_edit_timestamp(), 0) << "not sent";
  EXPECT_FALSE(m.deleted()) << "not sent";
  auto back = TarnoGrpcToStruct::ConvertBuyer(platform::Context(), m);
  ASSERT_TRUE(back) << back.error().Message();

  // Expected result: the same buyer, but marked for sending and unedited, with the edit time and
  // deletion reset because the message never held them.
  auto want = record;
  want.SendToCloud = true;
  want.Edited = false;
  want.LastEditTimestamp = 0;
  want.Deleted = false;
  EXPECT_EQ(*back, want);
}

TEST(ConvertBuyer, NoDiscountAndNoPaymentDataStillTravel) {
  DataStructures::Buyer b;
  b.Id = Id("65f0000000000000000000e1");
  const auto m = ConvertBuyer(platform::Context(), b);
  EXPECT_EQ(m.predefined_discount_id(), kZeroHex);
  EXPECT_TRUE(m.has_payment_data()) << "payment data always present";
  auto back = TarnoGrpcToStruct::ConvertBuyer(platform::Context(), m);
  ASSERT_TRUE(back);
  // The 24 zeros must be read back as the zero id, not rejected as a bad one.
  EXPECT_TRUE(back->PredefinedDiscountId.IsZero());
}

TEST(ConvertEmployeeTimeEvent, RoundTripInSecondsBothWays) {
  DataStructures::TimeEvent e;
  e.Uuid = "4b0f3c1e-2a47-4e0c-9a57-1f2d3c4b5a69";
  e.Timestamp = At("2024-03-05T08:00:00Z");
  e.EventType = DataStructures::TimeEventLunchBreak;
  e.EmployeeId = Id("65f0000000000000000000e3");
  // Differs from the event time by 30 minutes and 15 seconds, so mixing up the two times or
  // cutting to whole minutes would fail.
  e.LastEditTimestamp = At("2024-03-05T08:30:15Z");
  e.Deleted = true;
  const auto m = ConvertEmployeeTimeEvent(e);
  EXPECT_EQ(m.timestamp(), At("2024-03-05T08:00:00Z").Unix());
  EXPECT_EQ(m.last_edit_timestamp(), At("2024-03-05T08:30:15Z").Unix()) << "seconds, not milliseconds";
  auto back = TarnoGrpcToStruct::ConvertEmployeeTimeEvent(platform::Context(), m);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, e);
}

// An unset time is the first instant of year 1, which is -62135596800 seconds from the Unix epoch;
// it is not turned into 0, which would mean 1970.
TEST(ConvertEmployeeTimeEvent, UnsetTimesKeepTheirInstant) {
  DataStructures::TimeEvent e;
  const auto m = ConvertEmployeeTimeEvent(e);
  EXPECT_EQ(m.timestamp(), -62135596800);
  EXPECT_EQ(m.last_edit_timestamp(), -62135596800);
  EXPECT_EQ(m.employee_id(), kZeroHex);
}

}  // namespace
}  // namespace TarnoStructToGrpc::staff_buyers_test
