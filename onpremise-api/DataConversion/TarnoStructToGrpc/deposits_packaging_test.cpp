/*
 * Checks the deposit and packaging converters by value. One deposit test sends a full record out
 * and back through the reverse converter and compares it with the input; the other sends an empty
 * record and pins what unset times and ids look like on the wire. The packaging test reads single
 * message fields instead, covering time units and nested records. The full deposit data comes from
 * one helper that builds numbered variants.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"
#include "testing/support/values.h"

namespace TarnoStructToGrpc {
namespace {

using test_support::At;
using test_support::Id;

// `n` shifts several amounts and both indexes so that versions differ: n = 0 gives start amount
// 100000000 and indexes 3 and 7, n = 2 gives 100000002, 5 and 9. A converter that mixed up the
// current data and the history, or the order of the history, would then fail the comparison.
DataStructures::DepositSpecificationData version(int n) {
  DataStructures::DepositSpecificationData d;
  d.StartAmount = 100000000 + n;
  d.StartAmountEntered = true;
  // Fractions such as .250 and .001 would be lost in a conversion through whole seconds, so they
  // make the round trip sensitive to precision.
  d.Expenses = {{"Kruh " + std::to_string(n), 2500000 + n, At("2024-03-05T09:15:30.250Z")},
                {"Mleko", 1200000, At("2024-03-05T10:00:00.001Z")}};
  d.FinalAmounts = {{Id("65f0000000000000000000f1"), "Gotovina", 350000000 + n, 349000000, At("2024-03-05T22:00:00.999Z")},
                    {Id("65f0000000000000000000f2"), "Kartica", 120000000, 120000000 + n, At("2024-03-05T22:00:01Z")}};
  d.ChangedIndex = 3 + n;
  d.FinalizationIndex = 7 + n;
  d.ModificationInfo = {At("2024-03-05T07:00:00.123Z"), Id("65f0000000000000000000f3"), At("2024-03-05T21:59:59.456Z"),
                        Id("65f0000000000000000000f4")};
  return d;
}

TEST(ConvertDepositSpecificationToGrpc, RoundTripKeepsEveryFieldInMilliseconds) {
  DataStructures::DepositSpecification s;
  s.Id = Id("65f0000000000000000000f5");
  s.BusinessUnitId = Id("65f0000000000000000000f6");
  s.Status = "closed";
  s.Data = version(0);
  s.DataHistory = {version(1), version(2)};
  s.ModificationInfo = {At("2024-03-05T06:00:00.010Z"), Id("65f0000000000000000000f7"), At("2024-03-05T23:00:00.020Z"),
                        Id("65f0000000000000000000f8")};

  const auto m = ConvertDepositSpecificationToGrpc(s);
  // Checked directly because the round trip alone would also pass if both directions agreed on
  // another fine enough unit, such as microseconds.
  EXPECT_EQ(m.created_at(), At("2024-03-05T06:00:00.010Z").UnixMilli());
  EXPECT_EQ(m.data().expenses(0).timestamp(), At("2024-03-05T09:15:30.250Z").UnixMilli());
  EXPECT_TRUE(m.data().expenses(0).uuid().empty()) << "an expense goes out without uuid";
  auto back = TarnoGrpcToStruct::ConvertDepositSpecification(platform::Context(), m);
  // Ends the test on a failed conversion, since the next line dereferences the result.
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, s);
}

TEST(ConvertDepositSpecificationToGrpc, UnsetTimesAndIdsGoOutAsTheyAre) {
  const auto m = ConvertDepositSpecificationToGrpc(DataStructures::DepositSpecification{});
  // An unset time goes out as this negative number and not as 0, which would mean the start of
  // 1970.
  constexpr std::int64_t kZeroMillis = -62135596800000;
  EXPECT_EQ(m.created_at(), kZeroMillis);
  EXPECT_EQ(m.last_edited_at(), kZeroMillis);
  EXPECT_EQ(m.data().created_at(), kZeroMillis);
  EXPECT_EQ(m.data().last_edited_at(), kZeroMillis);
  EXPECT_TRUE(m.has_data()) << "the data is always present";
  EXPECT_EQ(m.business_unit_id(), "000000000000000000000000");
  EXPECT_EQ(m.id(), "000000000000000000000000");
}

TEST(ConvertReturnablePackagingOnBillGrpc, TimesInSecondsAndMillisecondsAndNestedRecords) {
  DataStructures::ReturnablePackagingOnBill p;
  p.ReturnablePackaging = {{"item-1", Id("65f0000000000000000000f9"), "Zaboj", 200, 500000, 1000000}};
  DataStructures::PaymentTypeOnBill cash;
  cash.PaymentTypeID = Id("65f0000000000000000000fa");
  cash.Name = "Gotovina";
  cash.TotalPrice = 1000000;
  p.PaymentType = {cash};
  p.TotalPrice = 1000000;
  p.UUId = "pack-1";
  p.BillUUId = "bill-1";
  p.Type = "issued_returnable_packaging";
  p.Employee.Id = Id("65f0000000000000000000fb");
  p.Employee.Name = "Ana";
  p.Timestamp = At("2024-03-05T12:00:00.750Z");
  p.LastEditTimestamp = At("2024-03-05T12:00:05.125Z");
  p.SentToCloud = true;

  const auto m = ConvertReturnablePackagingOnBillGrpc(p);
  // The expected time has no fraction: 12:00:00.750 must be cut to 12:00:00, and rounding would
  // give 12:00:01.
  EXPECT_EQ(m.timestamp(), At("2024-03-05T12:00:00Z").Unix());
  EXPECT_EQ(m.last_edit_timestamp(), At("2024-03-05T12:00:05.125Z").UnixMilli());
  // The size is asserted first because the next lines read entry 0.
  ASSERT_EQ(m.returnable_packaging_item_size(), 1);
  EXPECT_EQ(m.returnable_packaging_item(0).returnable_packaging_id(), "65f0000000000000000000f9");
  EXPECT_EQ(m.returnable_packaging_item(0).quantity(), 200);
  ASSERT_EQ(m.payment_type_size(), 1);
  EXPECT_EQ(m.payment_type(0).payment_type_id(), "65f0000000000000000000fa");
  EXPECT_EQ(m.payment_type(0).total_price(), 1000000);
  EXPECT_EQ(m.employee().id(), "65f0000000000000000000fb");
  EXPECT_EQ(m.employee().name(), "Ana");
  EXPECT_EQ(m.total_price(), 1000000);
  EXPECT_EQ(m.uuid(), "pack-1");
  EXPECT_EQ(m.bill_uuid(), "bill-1");
  EXPECT_EQ(m.type(), "issued_returnable_packaging");
}

}  // namespace
}  // namespace TarnoStructToGrpc
