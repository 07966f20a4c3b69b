/*
 * Checks Format against each sign position and against a context that has no currency settings.
 */
#include "onpremise-api/foundation/Currencies/currencies.h"

#include <gtest/gtest.h>

#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Currencies {
namespace {

// Stores the settings under the key and as the type that Format looks up; with another type Format
// would find none.
platform::Context withCurrency(std::string sign, std::string position) {
  DataStructures::CurrencyConfig c;
  c.PrintString = std::move(sign);
  c.PrintTextPosition = std::move(position);
  return platform::Context().WithValue(usercontext::CurrencyConfigCtxKey, c);
}

// "Left" matches no position because case counts. The empty amount shows that the sign is still
// written on its own.
TEST(Currencies, FormatPlacesTheSignAsConfigured) {
  const struct {
    std::string position, amount, want;
  } cases[] = {
      {"right", "12.50", "12.50EUR"}, {"right", "-12.50", "-12.50EUR"}, {"left", "12.50", "EUR12.50"},
      {"left", "-12.50", "-EUR12.50"}, {"", "12.50", "12.50"},          {"Left", "12.50", "12.50"},
      {"left", "", "EUR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(withCurrency("EUR", c.position), c.amount), c.want) << c.position << " " << c.amount;
  }
}

TEST(Currencies, FormatWithoutCurrencySettingsLeavesTheAmount) {
  EXPECT_EQ(Format(platform::Context(), "-3.00"), "-3.00");
}

}  // namespace
}  // namespace Currencies
