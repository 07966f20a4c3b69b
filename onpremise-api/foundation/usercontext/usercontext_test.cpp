/*
 * Checks how a request's caller and cash register travel in a platform context. A test builds a
 * context through SetContextValues, WithValue or WithPayload, then reads it back through the
 * getters or directly by key. The fallbacks are pinned as well: a missing or wrongly typed user id
 * reads as the zero id, and a time zone that cannot be used reads as the local one. Copying onto
 * another context is checked for what it leaves behind as much as for what it carries.
 */
#include "onpremise-api/foundation/usercontext/usercontext.h"

#include <gtest/gtest.h>

#include "testing/support/values.h"

namespace usercontext {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;

const platform::ObjectId kUser = test_support::Id("65a1b2c3d4e5f60718293a4b");
const platform::ObjectId kRegister = test_support::Id("0123456789abcdef01234567");

CashRegisterWithBusinessUnit registerIn(std::string zone) {
  CashRegisterWithBusinessUnit r;
  r.Id = kRegister;
  r.Language = "en";
  r.Timezone = std::move(zone);
  r.CurrencyConfig.PrintString = "EUR";
  r.CurrencyConfig.PrintTextPosition = "right";
  return r;
}

TEST(UserContext, SetContextValuesCarriesTheCallerAndTheRegister) {
  const platform::Context ctx = SetContextValues(platform::Context(), kUser, registerIn("Europe/Ljubljana"));
  EXPECT_EQ(GetUserId(ctx), kUser);
  // ValueAs gives a null pointer when the key is absent, so the test stops here rather than
  // dereferencing it on the next line.
  ASSERT_NE(ctx.ValueAs<platform::ObjectId>(CashRegisterIdCtxKey), nullptr);
  EXPECT_EQ(*ctx.ValueAs<platform::ObjectId>(CashRegisterIdCtxKey), kRegister);
  EXPECT_EQ(GetLocaleCode(ctx), "en");
  ASSERT_NE(ctx.ValueAs<DataStructures::CurrencyConfig>(CurrencyConfigCtxKey), nullptr);
  EXPECT_EQ(ctx.ValueAs<DataStructures::CurrencyConfig>(CurrencyConfigCtxKey)->PrintString, "EUR");
  EXPECT_EQ(GetCashRegisterTimezone(ctx).Name(), "Europe/Ljubljana");
}

TEST(UserContext, UnknownOrEmptyZoneFallsBackToTheLocalZone) {
  // The three names are no zone at all, a well-formed name that does not exist, and a path that
  // climbs out of a directory. Each must end in the local zone, not in an error.
  for (std::string zone : {"", "Mars/Olympus_Mons", "../../etc/passwd"}) {
    const platform::Context ctx = SetContextValues(platform::Context(), kUser, registerIn(zone));
    EXPECT_EQ(GetCashRegisterTimezone(ctx), platform::Zone::Local()) << zone;
  }
}

TEST(UserContext, BareContextReadsAsDefaults) {
  const platform::Context ctx = platform::Context().WithValue(EndpointKey, std::string("/x"));
  EXPECT_TRUE(GetUserId(ctx).IsZero());
  EXPECT_EQ(GetCashRegisterTimezone(ctx), platform::Zone::Local());
  EXPECT_EQ(GetLocaleCode(ctx), "");
  // A value of the wrong type under the key reads as absent.
  EXPECT_TRUE(GetUserId(platform::Context().WithValue(UserIdCtxKey, std::string("x"))).IsZero());
}

TEST(UserContext, CopyOntoBackgroundCarriesOnlyUserAndLocale) {
  auto [request, cancel] = SetContextValues(platform::Context(), kUser, registerIn("Europe/Ljubljana"))
                               .WithValue(EndpointKey, std::string("/api/onpremise/v1/wolt"))
                               .WithTimeout(std::chrono::hours(1));
  const platform::Context copied = CopyContextToNewContext(request, platform::Context::Background());
  // The request is cancelled before the copy is looked at. A copy still tied to it would now
  // report Done and show the one-hour deadline.
  cancel();
  EXPECT_FALSE(copied.Done());
  EXPECT_FALSE(copied.Deadline().has_value());
  EXPECT_EQ(GetUserId(copied), kUser);
  EXPECT_EQ(GetLocaleCode(copied), "en");
  EXPECT_EQ(copied.Value(CashRegisterIdCtxKey), nullptr);
  EXPECT_EQ(copied.Value(CurrencyConfigCtxKey), nullptr);
  EXPECT_EQ(copied.Value(CashRegisterTimezoneCtxKey), nullptr);
  EXPECT_EQ(copied.Value(EndpointKey), nullptr);
  // Without a user in the old context the copy carries the zero id.
  EXPECT_TRUE(GetUserId(CopyContextToNewContext(platform::Context(), platform::Context())).IsZero());
}

}  // namespace
}  // namespace usercontext

namespace usercontext {
namespace {

TEST(UserContext, WithPayloadStoresTheBodyAsIndentedText) {
  DataStructures::CurrencyConfig body;
  body.PrintString = "EUR";
  const platform::Context ctx = WithPayload(platform::Context(), body, "\t");
  const auto* payload = ctx.ValueAs<std::string>(PayloadKey);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->front(), '{');
  // With a tab as the indent, a top-level key stands after a line break and one tab. Searching for
  // that piece leaves the other fields and their order open.
  EXPECT_NE(payload->find("\n\t\"print_string\": \"EUR\""), std::string::npos) << *payload;
}

}  // namespace
}  // namespace usercontext
