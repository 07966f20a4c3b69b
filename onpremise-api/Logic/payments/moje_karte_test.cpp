// The card scheme's client against a loopback fake of the scheme: request shape, credential, amounts,
// result codes, and every way the scheme can fail to answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/fake_card_scheme/fake_card_scheme.h"

namespace Logic::moje_karte_test {
namespace {

using namespace std::chrono_literals;

// The fixture's fake scheme is built with this user and password, and Config() hands the same pair
// to the client, so the two must stay in step. The password is also the text the failure test
// searches for in error messages.
constexpr char kUser[] = "till-7";
constexpr char kPassword[] = "s3cr3t-pass";
constexpr char kCard[] = "6001234500001111";

class MojeKarteClientTest : public RootTest {
 protected:
  // Settings for the fixture's own fake unless a URL is given. The result is an optional because
  // the client calls take one, with std::nullopt meaning no settings. The ids 41 and 7 reappear in
  // the expected request bodies and reply headers, so change them together.
  std::optional<DataStructures::MyCardsConfig> Config(std::string url = "") const {
    DataStructures::MyCardsConfig config;
    config.URL = url.empty() ? scheme_.Url() : url;
    config.Username = kUser;
    config.Password = kPassword;
    config.MerchantId = 41;
    config.DeviceId = 7;
    return config;
  }

  // GoogleTest builds a new fixture for each test, so the recorded requests, balances and modes
  // never carry over from one test to the next.
  fake_card_scheme::Scheme scheme_{kUser, kPassword};
};

TEST_F(MojeKarteClientTest, BalanceQuerySendsTheSchemeRequestAndDecodesTheReply) {
  scheme_.SetBalance(kCard, 25.5);
  // A base address with a trailing "/" loses exactly that one.
  for (const std::string& url : {scheme_.Url(), scheme_.Url() + "/"}) {
    auto balance = payments().GetMojeKarteBalance(ctx_, kCard, Config(url));
    ASSERT_TRUE(balance) << balance.error().Message();
    EXPECT_EQ(balance->Result.Payment.ResultCode, 0);
    EXPECT_DOUBLE_EQ(balance->Result.Payment.AmountAvailable, 25.5);
    EXPECT_EQ(balance->Result.Payment.DateAvailable, "2024-06-15T12:00:00");
    EXPECT_EQ(balance->Result.Header.MerchantID, 41);
  }
  auto requests = scheme_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.Path, "/APIPayment/Info");
    EXPECT_EQ(r.ContentType, "application/json");
    // The body is compared as text, so key order, the absence of spaces and numbers written
    // without quotes are all part of what is pinned here.
    EXPECT_EQ(r.Body, R"({"request":{"header":{"merchantID":41,"deviceID":7,"id":1},"payment":{"ccNo":")" +
                          std::string(kCard) + R"("}}})");
  }

  // A card the scheme does not know is still an answered call: the Result holds a reply, and only
  // its code (-12) tells of the refusal.
  auto unknown = payments().GetMojeKarteBalance(ctx_, "no-such-card", Config());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->Result.Payment.ResultCode, kMojeKarteInvalidCard);
}

TEST_F(MojeKarteClientTest, CredentialIsStandardBase64OfUserColonPassword) {
  struct Case {
    std::string user, password, header;
  };
  // The expected headers are written out rather than computed, so the client's encoder is not
  // checked against itself. The joined texts are 18, 5 and 1 bytes long, which covers no padding,
  // one "=" and two.
  const Case cases[] = {
      {"till-7", "s3cr3t-pass", "Basic dGlsbC03OnMzY3IzdC1wYXNz"},
      {"user", "", "Basic dXNlcjo="},  // an empty password still sends the user name and the colon
      {"", "", "Basic Og=="},
  };
  for (const auto& c : cases) {
    // Each case needs a fake with its own credential, so the fixture's scheme_ is not used, and
    // exactly one request is expected per fake.
    fake_card_scheme::Scheme scheme(c.user, c.password);
    scheme.SetBalance(kCard, 1);
    DataStructures::MyCardsConfig config;
    config.URL = scheme.Url();
    config.Username = c.user;
    config.Password = c.password;
    auto balance = payments().GetMojeKarteBalance(ctx_, kCard, config);
    ASSERT_TRUE(balance) << c.user << ": " << balance.error().Message();
    ASSERT_EQ(scheme.Requests().size(), 1u);
    EXPECT_EQ(scheme.Requests()[0].Authorization, c.header);
  }
}

TEST_F(MojeKarteClientTest, PaymentCapturesTheAmountAndReversalNegatesIt) {
  scheme_.SetBalance(kCard, 25.0);
  // Money has 6 implied decimals, so 10'000'000 is 10.00; the capture then takes the balance from
  // 25.0 to 15.0.
  auto amount = MojeKarteAmount(10'000'000);
  ASSERT_TRUE(amount);
  auto paid = payments().SendPaymentToMojeKarte(ctx_, kCard, Config(), *amount, "ref-pay");
  ASSERT_TRUE(paid) << paid.error().Message();
  EXPECT_EQ(paid->Result.Payment.ResultCode, 0);
  EXPECT_NE(paid->Result.Payment.RefID, 0);
  EXPECT_EQ(paid->Result.Header.DeviceID, 7);
  EXPECT_EQ(scheme_.Balance(kCard), 15.0);

  // The caller passes a reversal as a positive amount and the client turns the sign: 4.25 goes out
  // as a capture of -4.25, which raises the balance from 15.0 to 19.25. These values are exact in
  // binary, so plain equality is enough.
  auto reversed = payments().SendReversalToMojeKarte(ctx_, kCard, Config(), 4.25, "ref-back");
  ASSERT_TRUE(reversed) << reversed.error().Message();
  EXPECT_EQ(reversed->Result.Payment.ResultCode, 0);
  EXPECT_EQ(scheme_.Balance(kCard), 19.25);

  auto requests = scheme_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Path, "/APIPayment/Capture");
  EXPECT_EQ(requests[0].Body,
            R"({"request":{"header":{"merchantID":41,"deviceID":7,"id":1},"payment":{"ccNo":")" +
                std::string(kCard) + R"(","pin":"","amount":10,"refId":"ref-pay"}}})");
  EXPECT_DOUBLE_EQ(requests[1].Amount, -4.25);
  EXPECT_EQ(requests[1].RefId, "ref-back");
  // The pin travels as an empty string; the field must be present, not left out.
  EXPECT_TRUE(requests[1].HasPin);
  EXPECT_EQ(requests[1].Pin, "");
}

// A refusal is a successful Result, so callers must look at ResultCode as well before they treat
// the money as moved.
TEST_F(MojeKarteClientTest, RefusedCapturesComeBackAsRepliesWithTheirCode) {
  scheme_.SetBalance(kCard, 5.0);
  auto tooMuch = payments().SendPaymentToMojeKarte(ctx_, kCard, Config(), 5.01, "r1");
  ASSERT_TRUE(tooMuch);
  EXPECT_EQ(tooMuch->Result.Payment.ResultCode, kMojeKarteInsufficientFunds);
  auto unknown = payments().SendPaymentToMojeKarte(ctx_, "other", Config(), 1, "r2");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->Result.Payment.ResultCode, kMojeKarteInvalidCard);
  // A code outside the named constants must reach the caller unchanged, and for a reversal just as
  // for a payment.
  scheme_.ForceCaptureCode(-99);
  auto other = payments().SendReversalToMojeKarte(ctx_, kCard, Config(), 1, "r3");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Result.Payment.ResultCode, -99);
  // Equal balance is enough for the scheme, and nothing moved on the refusals.
  scheme_.ForceCaptureCode(std::nullopt);
  auto exact = payments().SendPaymentToMojeKarte(ctx_, kCard, Config(), 5.0, "r4");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->Result.Payment.ResultCode, 0);
  // Zero also proves the refusals booked nothing: had the refused reversal of 1 counted, 1.0 would
  // be left.
  EXPECT_EQ(scheme_.Balance(kCard), 0.0);
}

TEST_F(MojeKarteClientTest, FailuresOfTheSchemeAreErrorsWithoutTheCredential) {
  scheme_.SetBalance(kCard, 5.0);
  // Takes the balance query's result type; captures are asserted directly. ASSERT_FALSE leaves
  // only this lambda, so the test goes on after a failure here.
  auto check = [&](const platform::Result<DataStructures::MojeKarteInfoResponse>& r) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message().find(kPassword), std::string::npos) << r.error().Message();
  };

  // No settings: nothing is sent.
  auto noConfig = payments().GetMojeKarteBalance(ctx_, kCard, std::nullopt);
  check(noConfig);
  EXPECT_TRUE(noConfig.error().Is(InternalErrors::ErrMyCardsConfigNotFound));
  EXPECT_EQ(noConfig.error().Message(), "my cards config not found");
  auto noConfigPay = payments().SendPaymentToMojeKarte(ctx_, kCard, std::nullopt, 1, "r");
  ASSERT_FALSE(noConfigPay);
  EXPECT_TRUE(noConfigPay.error().Is(InternalErrors::ErrMyCardsConfigNotFound));
  auto noConfigBack = payments().SendReversalToMojeKarte(ctx_, kCard, std::nullopt, 1, "r");
  ASSERT_FALSE(noConfigBack);
  EXPECT_TRUE(noConfigBack.error().Is(InternalErrors::ErrMyCardsConfigNotFound));
  // Must come before the first configured call, since it shows that missing settings stop all
  // three operations before any request.
  EXPECT_TRUE(scheme_.Requests().empty());

  // A wrong credential (401) and a 500 are both "http request failed".
  auto wrong = Config();
  wrong->Password = "not-it";
  auto refused = payments().GetMojeKarteBalance(ctx_, kCard, wrong);
  check(refused);
  EXPECT_EQ(refused.error().Message(), "http request failed");
  scheme_.SetMode(fake_card_scheme::Mode::Status500);
  auto failed = payments().SendPaymentToMojeKarte(ctx_, kCard, Config(), 1, "r");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(InternalErrors::ErrHttpRequestFailed));

  // A 200 that is not JSON is a decode error, not a reply.
  scheme_.SetMode(fake_card_scheme::Mode::NotJson);
  auto notJson = payments().GetMojeKarteBalance(ctx_, kCard, Config());
  check(notJson);
  EXPECT_FALSE(notJson.error().Is(InternalErrors::ErrHttpRequestFailed));

  // A scheme that does not answer in time: the caller's deadline ends the call.
  scheme_.SetMode(fake_card_scheme::Mode::Hang);
  auto [shortCtx, cancel] = ctx_.WithTimeout(300ms);
  const auto start = std::chrono::steady_clock::now();
  auto late = payments().GetMojeKarteBalance(shortCtx, kCard, Config());
  // Called only once the query has returned; cancelling earlier would end it by cancellation
  // instead of by the deadline.
  cancel();
  check(late);
  // The bound is far above the 300ms deadline to tolerate a slow machine, yet still catches a call
  // that ignores it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

  // Nobody listening.
  scheme_.Stop();
  auto gone = payments().SendReversalToMojeKarte(ctx_, kCard, Config(), 1, "r");
  ASSERT_FALSE(gone);
  // ErrHttpRequestFailed stands for an answer with a bad status; a failed connection has to stay
  // distinguishable from it.
  EXPECT_FALSE(gone.error().Is(InternalErrors::ErrHttpRequestFailed));
}

TEST(MojeKarteAmounts, MoneyToSchemeNumberRoundsHalfToEvenOnTwoDecimals) {
  struct Case {
    std::int64_t amount;
    double want;
  };
  // 12'345'000 is 12.345, an exact tie, and goes to the even 12.34, while 12'355'000 goes up to
  // 12.36. A hundred units above the tie, 12'345'100 gives 12.35.
  const Case cases[] = {
      {12'345'678, 12.35}, {12'345'000, 12.34}, {12'345'100, 12.35}, {12'355'000, 12.36},
      {-12'345'000, -12.34}, {0, 0.0},         {10'000'000, 10.0},
  };
  for (const auto& c : cases) {
    auto got = MojeKarteAmount(c.amount);
    ASSERT_TRUE(got) << c.amount;
    EXPECT_EQ(*got, c.want) << c.amount;
  }
}

TEST(MojeKarteAmounts, SchemeNumberToMoneyRoundsInsteadOfCutting) {
  struct Case {
    double value;
    std::int64_t want;
  };
  const Case cases[] = {{12.34, 12'340'000}, {0.29, 290'000}, {25.0, 25'000'000}, {-4.35, -4'350'000}, {0, 0}};
  for (const auto& c : cases) {
    auto got = MoneyFromMojeKarte(c.value);
    ASSERT_TRUE(got) << c.value;
    EXPECT_EQ(*got, c.want) << c.value;
  }
  // NaN, an infinity and a value too large for int64 must be refused before the conversion,
  // because casting such a double to an integer is undefined in C++.
  EXPECT_FALSE(MoneyFromMojeKarte(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(MoneyFromMojeKarte(1e300));
  EXPECT_FALSE(MoneyFromMojeKarte(-std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace Logic::moje_karte_test
