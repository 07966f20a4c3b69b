/*
 * Checks the defaults, the access code built from them, and how rejection replies are decoded into
 * errors. The configuration tests mostly start from an empty Config, set the few fields of
 * interest and compare the completed result. The password test changes the process environment,
 * which withDefaults reads whenever no password is given, so it clears the variable before its
 * first check and again at the end.
 */
#include "libs/DOMS/config.h"

#include <gtest/gtest.h>

#include "libs/DOMS/transport.h"

namespace DOMS {
namespace {

using namespace std::chrono_literals;

TEST(WithDefaults, FillsEveryUnsetField) {
  const Config c = withDefaults(Config{});
  EXPECT_EQ(c.Protocol, "jpl");
  EXPECT_EQ(c.Port, 8888);
  EXPECT_EQ(c.PosID, "1");
  EXPECT_EQ(c.CountryCode, "0");
  EXPECT_EQ(c.PosVersionID.size(), 6u);
  EXPECT_EQ(c.FuellingDataInterval, 1s);
  EXPECT_EQ(c.HeartbeatInterval, 10s);
  EXPECT_EQ(c.ReceiveTimeout, 30s);
  EXPECT_EQ(c.RequestTimeout, 10s);
  EXPECT_EQ(c.DialTimeout, 10s);
  EXPECT_EQ(c.ReconnectBackoff, 1s);
  EXPECT_EQ(c.ReconnectMaxBackoff, 30s);
  EXPECT_EQ(c.DefaultDecimals, (Decimals{3, 2, 2}));
  ASSERT_TRUE(c.AccessCodeOptions);
  EXPECT_EQ(c.AccessCodeOptions->size(), 5u);
  EXPECT_TRUE(c.Logger);
  // PollInterval has no default and stays zero. Password is left out of these checks because its
  // value depends on the environment.
  EXPECT_EQ(c.PollInterval, 0s);
}

TEST(WithDefaults, ProtocolPortAndDecimalsRules) {
  struct Case {
    std::string protocol;
    int wantPort;
    std::size_t wantOptions;
  } cases[] = {{"binary", 5001, 4}, {"Binary", 8888, 5}, {"jpl ", 8888, 5}, {"", 8888, 5}};
  // "Binary" and "jpl " match neither constant and so get the JPL port and five options; the exact
  // "binary" gets four, without UNSO_PRISTA_1.
  for (const auto& k : cases) {
    Config in;
    in.Protocol = k.protocol;
    const Config c = withDefaults(in);
    EXPECT_EQ(c.Port, k.wantPort) << k.protocol;
    EXPECT_EQ(c.AccessCodeOptions->size(), k.wantOptions) << k.protocol;
  }
  Config partial;
  // One non-zero member is enough to keep the whole value, zeros included.
  partial.DefaultDecimals = Decimals{0, 0, 1};
  EXPECT_EQ(withDefaults(partial).DefaultDecimals, (Decimals{0, 0, 1}));
}

TEST(FpStatusUnsoTag, RoundsToWholeSecondsAtLeastOne) {
  struct Case {
    Duration in;
    std::string want;
  } cases[] = {{1s, "UNSO_FPSTA_3:MFDR=01"}, {1400ms, "UNSO_FPSTA_3:MFDR=01"}, {1500ms, "UNSO_FPSTA_3:MFDR=02"},
               {400ms, "UNSO_FPSTA_3:MFDR=01"}, {12s, "UNSO_FPSTA_3:MFDR=12"}, {-3s, "UNSO_FPSTA_3:MFDR=01"}};
  for (const auto& k : cases) EXPECT_EQ(fpStatusUnsoTag(k.in), k.want) << k.in.count();
}

TEST(BuildAccessCode, ByProtocolAndOptions) {
  // Applies the edit before the defaults, so each case sees defaults derived from its own protocol
  // and PosID.
  auto code = [](auto edit) {
    Config c;
    c.Password = "PW";
    edit(c);
    return buildAccessCode(withDefaults(c));
  };
  EXPECT_EQ(code([](Config&) {}), "PW,RI,UNSO_FPSTA_3:MFDR=01,UNSO_TRBUFSTA_3,UNSO_INSTSTA_1,UNSO_PRISTA_1");
  EXPECT_EQ(code([](Config& c) { c.Protocol = "binary"; }),
            "PW,RI,UNSO_FPSTA_3:MFDR=01,UNSO_TRBUFSTA_3,UNSO_INSTSTA_1,APPL_ID=1");
  // A present but empty list suppresses the default options, leaving the password alone.
  EXPECT_EQ(code([](Config& c) { c.AccessCodeOptions = std::vector<std::string>{}; }), "PW");
  EXPECT_EQ(code([](Config& c) {
              c.Protocol = "binary";
              c.PosID = "4";
              c.AccessCodeOptions = std::vector<std::string>{};
            }),
            "PW,APPL_ID=4");
  // The option already begins with APPL_ID, so the default PosID of 1 is not appended as a second
  // one.
  EXPECT_EQ(code([](Config& c) {
              c.Protocol = "binary";
              c.AccessCodeOptions = std::vector<std::string>{"APPL_ID=7"};
            }),
            "PW,APPL_ID=7");
  // A ready-made access code is returned untouched: no password, no options and no APPL_ID, even
  // for binary.
  EXPECT_EQ(code([](Config& c) {
              c.Protocol = "binary";
              c.AccessCode = "RAW";
            }),
            "RAW");
}

TEST(DefaultPassword, ComesFromTheSettingWhenSet) {
  ::unsetenv("FORECOURT_PASSWORD");
  EXPECT_EQ(withDefaults(Config{}).Password, "XJQ");
  ::setenv("FORECOURT_PASSWORD", "site-secret", 1);
  EXPECT_EQ(withDefaults(Config{}).Password, "site-secret");
  // A password in the settings wins although the variable is still set at this point.
  Config explicitOne;
  explicitOne.Password = "given";
  EXPECT_EQ(withDefaults(explicitOne).Password, "given");
  ::unsetenv("FORECOURT_PASSWORD");
}

// Covers known codes turned into names, an unlisted code (05H) shown as it came, a lower-case key
// that is still recognised, and a body that is not JSON, which leaves nothing after the prefix.
TEST(RejectError, TextAndDecoding) {
  struct Case {
    std::string body;
    std::string want;
  } cases[] = {
      {R"({"RejectCode":{"value":"03H"}})", "doms: request rejected: access_error"},
      {R"({"RejectCode":{"value":"02H"},"RejectInfo":"12","RejectInfoText":"bad field"})",
       "doms: request rejected: syntax_error info=12 bad field"},
      {R"({"rejectcode":{"value":"01H"}})", "doms: request rejected: unknown_MsgCode"},
      {R"({"RejectCode":{"value":"05H"},"RejectInfoText":"x"})", "doms: request rejected: 05H x"},
      {"not json", "doms: request rejected: "},
  };
  for (const auto& k : cases) {
    const RejectError r = rejectFromData(k.body);
    EXPECT_EQ(r.Error(), k.want) << k.body;
    EXPECT_EQ(r.ToError().Message(), k.want);
    // The converted error must still be recognisable as a rejection, not just carry the same text.
    EXPECT_TRUE(IsRejectError(r.ToError()));
  }
  EXPECT_EQ(rejectFromData(R"({"RejectedExtendedMsgCode":"0015H"})").RejectedID, "0015H");
  EXPECT_FALSE(IsRejectError(ErrNotConnected));
}

}  // namespace
}  // namespace DOMS
