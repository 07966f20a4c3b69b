/*
 * Checks GetZKI against fixed codes computed outside the program, and the link text against
 * expected endings. Both tests use times with differing offsets, because the code is signed in the
 * local zone while the link keeps the zone of the time it is given.
 */
#include "libs/CommonLib/Fiscalization/FiscalizationHr/fiscalization_hr.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/CommonLib/Fiscalization/test_keys.h"

namespace {

// The codes are written in the machine's zone; the tests stand a fixed zone in for it. The expected codes
// were computed with the openssl tool (SHA-1 signature) from the texts named beside each case.
const platform::Zone kLocal = *platform::Zone::Load("Europe/Ljubljana");

using Fiscalization::testing::kEcKeyPkcs8;
using Fiscalization::testing::kRsaKeyPkcs8;

// Dereferences the parse result unchecked, so the text must be a valid RFC 3339 time.
platform::Time At(const char* rfc3339) { return *platform::Time::Parse(rfc3339); }

// The rows cover a tie rounded down, a tie rounded up, a negative amount and a zone change that
// moves the bill to the next day.
TEST(FiscalizationHr, ZkiSignsTheBillTextWithSha1) {
  struct {
    const char* time;
    const char* invoice;
    std::int64_t amount;
    const char* zki;
  } cases[] = {
      // "1234567805.03.2024 14:07:0942PP1BL112.34"
      {"2024-03-05T13:07:09Z", "42", 12345000, "f8f81ecc88d298498e9c4eaf124ab8fa"},
      // "1234567801.08.2024 06:30:007PP1BL1-12.36"
      {"2024-07-31T23:30:00-05:00", "7", -12355000, "c4012f11bc0ef12a131ae368d52c87fc"},
      // "1234567805.03.2024 14:07:0943PP1BL112.36"
      {"2024-03-05T14:07:09+01:00", "43", 12355000, "b80f43f38feda6a1442fa1b4c563a737"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    // Passes kLocal explicitly, as the expected codes hold only for that zone.
    auto zki = FiscalizationHr::GetZKI(12345678, At(c.time), c.invoice, "PP1", "BL1", c.amount, kRsaKeyPkcs8, kLocal);
    ASSERT_TRUE(zki.has_value()) << zki.error().Message();
    EXPECT_EQ(*zki, c.zki);
  }
  // The bill values and the default zone don't matter here: the key is rejected before anything is
  // signed.
  auto ec = FiscalizationHr::GetZKI(1, At("2024-03-05T13:07:09Z"), "1", "P", "D", 0, kEcKeyPkcs8);
  ASSERT_FALSE(ec.has_value());
  EXPECT_EQ(ec.error().Message(), "wrong private key format");
  EXPECT_FALSE(FiscalizationHr::GetZKI(1, At("2024-03-05T13:07:09Z"), "1", "P", "D", 0, "").has_value());
}

// The first row stays at 20240731_2330, although the same minute is signed as 01.08.2024 06:30 in
// the test above. Its amount 12.3456 is no tie and rounds up to 1235; the other rows are ties that
// go to the even hundredth.
TEST(FiscalizationHr, LinkWritesTheBillTimeInItsOwnZoneAndHundredthsHalfEven) {
  const char* zki = "f8f81ecc88d298498e9c4eaf124ab8fa";
  struct {
    const char* time;
    std::int64_t amount;
    const char* tail;
  } cases[] = {
      {"2024-07-31T23:30:59-05:00", 12345600, "&datv=20240731_2330&izn=1235"},
      {"2024-03-05T09:05:00Z", 12345000, "&datv=20240305_0905&izn=1234"},
      {"2024-03-05T09:05:00+01:00", 12355000, "&datv=20240305_0905&izn=1236"},
      {"2024-03-05T09:05:00+01:00", -12345000, "&datv=20240305_0905&izn=-1234"},
      {"2024-03-05T09:05:00+01:00", -12355000, "&datv=20240305_0905&izn=-1236"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(FiscalizationHr::GetOfflineQRCodeData(zki, At(c.time), c.amount, "check.example"),
              std::string("https://check.example/rn?zki=") + zki + c.tail);
  }
}

}  // namespace
