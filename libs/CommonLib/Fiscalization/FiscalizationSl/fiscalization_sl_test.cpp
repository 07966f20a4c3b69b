#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/CommonLib/Fiscalization/test_keys.h"

namespace {

// The codes are written in the machine's zone; the tests stand a fixed zone in for it. The expected codes were
// computed with the openssl tool from the texts named beside each case.
const platform::Zone kLocal = *platform::Zone::Load("Europe/Ljubljana");

using Fiscalization::testing::kEcKeyPkcs8;
using Fiscalization::testing::kRsaKeyPkcs8;

platform::Time At(const char* rfc3339) { return *platform::Time::Parse(rfc3339); }

struct ZoiCase {
  const char* name;
  const char* time;
  const char* invoice;
  std::int64_t amount;
  const char* zoi;
};

TEST(FiscalizationSl, ZoiSignsTheBillTextInTheLocalZone) {
  const ZoiCase cases[] = {
      // "1234567805.03.2024 14:07:0942PP1BL112.34": UTC time shown in local winter time, 12.345 to even.
      {"half to even down", "2024-03-05T13:07:09Z", "42", 12345000, "d0c1568eaf447aeed908608fdf167d4d"},
      // "1234567801.08.2024 06:30:007PP1BL1-12.36": another zone converted, day rolls over, minus kept.
      {"other zone, negative", "2024-07-31T23:30:00-05:00", "7", -12355000, "442573c8cbe50e347a7439cada14b24c"},
      // "1234567805.03.2024 14:07:0943PP1BL112.36": 12.355 to even goes up.
      {"half to even up", "2024-03-05T14:07:09+01:00", "43", 12355000, "fc8240ce894f76abd28b768c9f3526aa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto zoi = FiscalizationSl::GetZOI(12345678, At(c.time), c.invoice, "PP1", "BL1", c.amount, kRsaKeyPkcs8, kLocal);
    ASSERT_TRUE(zoi.has_value()) << zoi.error().Message();
    EXPECT_EQ(*zoi, c.zoi);
    // Deterministic: the same bill signs to the same code.
    EXPECT_EQ(*FiscalizationSl::GetZOI(12345678, At(c.time), c.invoice, "PP1", "BL1", c.amount, kRsaKeyPkcs8, kLocal),
              *zoi);
  }
}

TEST(FiscalizationSl, KeyErrorsFailWithoutRevealingTheKey) {
  const platform::Time t = At("2024-03-05T13:07:09Z");
  auto ec = FiscalizationSl::GetZOI(1, t, "1", "P", "D", 0, kEcKeyPkcs8);
  ASSERT_FALSE(ec.has_value());
  EXPECT_EQ(ec.error().Message(), "wrong private key format");

  auto empty = FiscalizationSl::GetZOI(1, t, "1", "P", "D", 0, "");
  ASSERT_FALSE(empty.has_value());
  EXPECT_FALSE(empty.error().Message().empty());
  EXPECT_NE(empty.error().Message(), "wrong private key format");

  auto notBase64 = FiscalizationSl::GetZOI(1, t, "1", "P", "D", 0, "MIIE*AB");
  ASSERT_FALSE(notBase64.has_value());
  EXPECT_NE(notBase64.error().Message().find("illegal base64"), std::string::npos);

  // A truncated key parses to nothing; its bytes must not come back in the error.
  const std::string truncated = std::string(kRsaKeyPkcs8).substr(0, 400);
  auto broken = FiscalizationSl::GetZOI(1, t, "1", "P", "D", 0, truncated);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().Message().find(truncated.substr(0, 40)), std::string::npos);
}

TEST(FiscalizationSl, QrNumberPadsTheCodeAndEndsWithTheCheckDigit) {
  struct {
    const char* zoi;
    const char* time;
    const char* qr;
  } cases[] = {
      {"d0c1568eaf447aeed908608fdf167d4d", "2024-03-05T13:07:09Z",
       "277483292008827378574634689404092185933123456782403051407098"},
      // A small code keeps its leading zeros, and they count as 0 in the check digit.
      {"000000000000000000000000000000ff", "2024-03-05T13:07:09Z",
       "000000000000000000000000000000000000255123456782403051407093"},
      // The largest code fills all 39 digits; the time is shown in the machine's zone.
      {"ffffffffffffffffffffffffffffffff", "2024-07-31T23:30:00-05:00",
       "340282366920938463463374607431768211455123456782408010630005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoi);
    auto qr = FiscalizationSl::GetQRCodeData(c.zoi, 12345678, At(c.time), kLocal);
    ASSERT_TRUE(qr.has_value()) << qr.error().Message();
    EXPECT_EQ(*qr, c.qr);
    EXPECT_EQ(qr->size(), 60u);
  }
  EXPECT_FALSE(FiscalizationSl::GetQRCodeData("xyz", 12345678, At("2024-03-05T13:07:09Z")).has_value());
  EXPECT_FALSE(FiscalizationSl::GetQRCodeData(std::string(33, 'f'), 1, At("2024-03-05T13:07:09Z")).has_value());
}

}  // namespace
