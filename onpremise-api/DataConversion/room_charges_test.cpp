/*
 * Checks the room-charge converters from both ends: single charges with extreme signed numbers,
 * then a whole request, first without charges and then with two. The second charge is left almost
 * empty to show what default values look like in the message.
 */
#include "onpremise-api/DataConversion/room_charges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace DataConversion {
namespace {

TEST(ConvertCharge, SignedValuesGoIntoTheUnsignedFieldsBitForBit) {
  // -100 must arrive as 2^64 - 100, which is the largest unsigned value minus 99. The smallest
  // signed value keeps only its top bit and arrives as 2^63.
  struct Case {
    std::int64_t value;
    std::uint64_t want;
  } cases[] = {
      {0, 0},
      {100, 100},
      {-100, std::numeric_limits<std::uint64_t>::max() - 99},
      {std::numeric_limits<std::int64_t>::min(), std::uint64_t{1} << 63},
  };
  for (const auto& c : cases) {
    DataStructures::Charge charge;
    // The same value goes into all three numeric fields, so a cast that differs in one of them is
    // caught.
    charge.PriceSingle = c.value;
    charge.Quantity = c.value;
    charge.TaxRate = c.value;
    const auto m = ConvertCharge(platform::Context(), charge);
    EXPECT_EQ(m.pricesingle(), c.want) << c.value;
    EXPECT_EQ(m.quantity(), c.want) << c.value;
    EXPECT_EQ(m.taxrate(), c.want) << c.value;
  }
}

TEST(ConvertChargeRequest, CopiesTheRequestAndEachCharge) {
  DataStructures::ChargeRequest request;
  request.RoomName = "Soba 101";
  request.CustomerId = "65f000000000000000000e01";
  request.AccountId = "ACC-9";
  {
    const auto m = ConvertChargeRequest(platform::Context(), request);
    EXPECT_EQ(m.roomname(), "Soba 101");
    EXPECT_EQ(m.customerid(), "65f000000000000000000e01");
    EXPECT_EQ(m.accountid(), "ACC-9");
    EXPECT_EQ(m.charges_size(), 0) << "no charges: an empty list";
  }
  DataStructures::Charge first;
  first.Text = "Kava";
  // The 999 ms must vanish: the message is expected to carry 1709629200, not the next second.
  first.ServiceDateTime = platform::Time::Unix(1709629200, 999000000);
  first.PriceSingle = 2500000;
  first.Quantity = 200;
  first.Currency = "EUR";
  first.TaxRate = 950;
  // Filled by position: cash register, business premise, invoice id, as the checks below expect.
  first.AdditionalData = {"Blagajna 1", "PP1", "PP1-B1-17"};
  DataStructures::Charge second;
  second.Text = "Voda";
  // The request from the block above is reused, so only the charges differ between the two
  // conversions.
  request.Charges = {first, second};
  const auto m = ConvertChargeRequest(platform::Context(), request);
  ASSERT_EQ(m.charges_size(), 2);
  const auto& c = m.charges(0);
  EXPECT_EQ(c.text(), "Kava");
  EXPECT_EQ(c.servicedatetime(), 1709629200);
  EXPECT_EQ(c.pricesingle(), 2500000u);
  EXPECT_EQ(c.quantity(), 200u);
  EXPECT_EQ(c.currency(), "EUR");
  EXPECT_EQ(c.taxrate(), 950u);
  EXPECT_EQ(c.additionaldata().cashregister(), "Blagajna 1");
  EXPECT_EQ(c.additionaldata().businesspremise(), "PP1");
  EXPECT_EQ(c.additionaldata().invoiceid(), "PP1-B1-17");
  EXPECT_EQ(m.charges(1).text(), "Voda");
  EXPECT_TRUE(m.charges(1).has_additionaldata()) << "the extra data is always present";
  EXPECT_EQ(m.charges(1).servicedatetime(), -62135596800) << "a time never set keeps its instant";
}

}  // namespace
}  // namespace DataConversion
