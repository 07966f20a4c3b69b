/*
 * Feeds literal JSON bodies to the reply readers and compares the records they return field by
 * field. Most tests walk a table of cases or check a few bodies in turn, and where an entry is
 * missing or empty they pin which value stands in for it. Broken bodies, values of the wrong kind
 * and oversized decimals must come back as errors, not as half-filled records. The last two tests
 * leave the readers and pin the frame text, the dial address and which reply names answer a
 * request.
 */
#include "libs/DOMS/parse.h"

#include <gtest/gtest.h>

#include "libs/DOMS/jpl.h"

namespace DOMS {
namespace {

// State codes are matched exactly although keys are not: "0aH" stays its own name, while
// "fpmainstate" still fills MainState. The enum map sent along with a state does not name it
// either, so "1FH" stays "1FH" and does not become "Idle". Sub-state value 33 is 32 + 1, two set
// bits, and yields both LockedByPos and InError.
TEST(ParseFpStatus, MainStatesSubStatesAndFuelling) {
  struct Case {
    std::string body;
    std::string wantState;
    std::string wantName;
    bool wantLocked, wantInErrorFlag, wantFuelling;
    std::string wantGrade;
  } cases[] = {
      {R"({"FpId":"01","FpMainState":{"value":"0AH"}})", "0AH", "Fuelling_paused", false, false, false, ""},
      {R"({"FpId":"01","FpMainState":{"value":"0aH"}})", "0aH", "0aH", false, false, false, ""},
      {R"({"FpId":"01","FpMainState":{"value":"1FH","enum":{"Idle":"1FH"}}})", "1FH", "1FH", false, false, false, ""},
      {R"({"fpid":"01","fpmainstate":{"value":"02H"},"FpSubStates":{"value":33}})", "02H", "Idle", true, true, false, ""},
      {R"({"FpId":"01","FpMainState":{"value":"09H"},"FcGradeId":"","FpSupplStatusPars":{"FcGradeId":"03","FuellingDataVol_e":"120","FuellingDataMon_e":"300"}})",
       "09H", "Fuelling", false, false, true, "03"},
  };
  for (const auto& k : cases) {
    auto s = parseFpStatus(k.body);
    // The text after << is evaluated only when the check fails, so error() is not asked of a good
    // result. ASSERT also leaves the test here, before s is dereferenced below.
    ASSERT_TRUE(s) << k.body << ": " << s.error().Message();
    EXPECT_EQ(s->FpID, "01");
    EXPECT_EQ(s->MainState, k.wantState);
    EXPECT_EQ(s->MainStateName, k.wantName);
    EXPECT_EQ(s->SubStates.LockedByPos, k.wantLocked);
    EXPECT_EQ(s->SubStates.InError, k.wantInErrorFlag);
    EXPECT_EQ(s->Fuelling.has_value(), k.wantFuelling) << k.body;
    // In the last row the outer FcGradeId is present but empty, so "03" from FpSupplStatusPars
    // takes its place.
    EXPECT_EQ(s->GradeID, k.wantGrade);
    if (s->Fuelling) {
      EXPECT_EQ(s->Fuelling->GradeID, "03");
      EXPECT_EQ(s->Fuelling->VolumeRaw, "120");
    }
  }
}

// One wrong kind fails the whole body: a number where text belongs, or the text "3" where a number
// belongs. Neither is converted or skipped.
TEST(ParseReplies, WrongKindsAndBrokenBodiesFail) {
  EXPECT_FALSE(parseFpStatus(R"({"FpId":1})"));
  EXPECT_FALSE(parseFpStatus("{"));
  EXPECT_FALSE(parseFcStatus(R"({"FcStatusPars":{"FcCurrencySettings":{"DecimalPositionInPrice":"3"}}})"));
  EXPECT_TRUE(parseFpStatus(""));  // an absent body reads as an empty one
}

// An empty text counts like a missing key: the first entry's empty MoneyDue_e gives way to
// MoneyDue, and its absent Vol_e to Vol. The entries name no pump themselves, so they take "02"
// from the body.
TEST(ParseTransBuffer, EntriesFallbacksAndErrorBit) {
  auto e = parseTransBuffer(
      R"({"FpId":"02","TransInSupBuffer":[{"TransSeqNo":"7","MoneyDue_e":"","MoneyDue":"1234","Vol":"50","TransInfoMask":{"value":3}},{"TransSeqNo":"8","MoneyDue_e":"9","Vol_e":"1","TransInfoMask":{"value":1}}]})");
  ASSERT_TRUE(e);
  ASSERT_EQ(e->size(), 2u);
  EXPECT_EQ((*e)[0].FpID, "02");
  EXPECT_EQ((*e)[0].MoneyDueRaw, "1234");
  EXPECT_EQ((*e)[0].VolumeRaw, "50");
  // Mask 3 is 2 + 1 and mask 1 lacks the 2, so the error flag hangs on the bit worth 2.
  EXPECT_TRUE((*e)[0].IsError);
  EXPECT_EQ((*e)[1].MoneyDueRaw, "9");
  EXPECT_FALSE((*e)[1].IsError);
  auto empty = parseTransBuffer(R"({"FpId":"03","TransInSupBuffer":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // With no entry to ask, the pump number has to come from the body itself.
  EXPECT_EQ(transBufFpID(R"({"FpId":"03","TransInSupBuffer":[]})", *empty), "03");
  EXPECT_EQ(transBufFpID(R"({})", {}), "");
}

TEST(ParseCollected, DecimalsFallBackToTheClients) {
  const Decimals client{3, 2, 2};
  auto c = parseCollected(
      R"({"FpId":"01","TransSeqNo":"5","TransPars":{"Vol_e":"100","Money_e":"250","Price_e":"1599","TransSeqNo":"9","TransTerminationStatus":{"value":1},"TransErrorCode":{"value":"04"}}})",
      client);
  ASSERT_TRUE(c);
  // Both levels carry a TransSeqNo; the outer "5" wins over the "9" inside TransPars.
  EXPECT_EQ(c->TransSeqNo, "5");
  EXPECT_EQ(c->Decimals, client);
  EXPECT_TRUE(c->IsError);
  EXPECT_EQ(c->ErrorCode, "04");
  auto own = parseCollected(
      R"({"TransPars":{"TransDecimals":{"DecimalPositionInQuantity":3,"DecimalPositionInMoney":1,"DecimalPositionInPrice":2}}})",
      client);
  ASSERT_TRUE(own);
  // Decimals lists price, volume, money, while the body gives quantity 3, money 1, price 2. Three
  // different numbers make a swapped pair show up.
  EXPECT_EQ(own->Decimals, (Decimals{2, 3, 1}));
}

TEST(ParseFcStatus, FlagsAndDecimals) {
  auto s = parseFcStatus(
      R"({"FcStatus1Flags":{"value":129},"FcStatus2Flags":{"value":32},"FcStatusPars":{"FcCurrencySettings":{"CurrencyCode":"978","DecimalPositionInPrice":3,"DecimalPositionInVol":2,"DecimalPositionInMoney":2}}})");
  ASSERT_TRUE(s);
  // Flag bytes 129 (128 + 1) and 32 go in; InstallationDataReceived and FallbackMode must stay
  // false.
  EXPECT_EQ(s->Flags, (FcStatusFlags{true, false, false, true, true}));
  EXPECT_EQ(s->Decimals, (Decimals{3, 2, 2}));
  EXPECT_EQ(s->CurrencyCode, "978");
}

// Decimals beyond what a 64-bit raw value can carry are refused where the reply reports them, so that no
// amount is ever scaled by them.
TEST(ParseDecimals, BeyondEighteenPlacesTheReplyIsRefused) {
  // The numbers are spliced in as text without quotes, so even 9223372036854775807 reaches the
  // reader digit for digit as a JSON integer.
  auto fcStatus = [](const std::string& price, const std::string& vol, const std::string& money) {
    return parseFcStatus(R"({"FcStatusPars":{"FcCurrencySettings":{"DecimalPositionInPrice":)" + price +
                         R"(,"DecimalPositionInVol":)" + vol + R"(,"DecimalPositionInMoney":)" + money + "}}}");
  };
  auto collected = [](const std::string& price, const std::string& vol, const std::string& money) {
    return parseCollected(R"({"TransPars":{"Vol_e":"1","TransDecimals":{"DecimalPositionInPrice":)" + price +
                              R"(,"DecimalPositionInQuantity":)" + vol + R"(,"DecimalPositionInMoney":)" + money +
                              "}}}",
                          Decimals{3, 2, 2});
  };
  struct Case {
    std::string price, vol, money;
    // The two replies name the volume key differently, InVol and InQuantity, and the error quotes
    // the key as the reply has it; hence two expected texts.
    std::string fcStatusErr, collectedErr;  // empty: accepted
  } cases[] = {
      {"18", "18", "18", "", ""},
      {"19", "2", "2", "doms: DecimalPositionInPrice 19 beyond 18 decimals",
       "doms: DecimalPositionInPrice 19 beyond 18 decimals"},
      {"3", "1000000000000", "2", "doms: DecimalPositionInVol 1000000000000 beyond 18 decimals",
       "doms: DecimalPositionInQuantity 1000000000000 beyond 18 decimals"},
      {"3", "2", "9223372036854775807", "doms: DecimalPositionInMoney 9223372036854775807 beyond 18 decimals",
       "doms: DecimalPositionInMoney 9223372036854775807 beyond 18 decimals"},
  };
  for (const auto& c : cases) {
    const auto s = fcStatus(c.price, c.vol, c.money);
    const auto t = collected(c.price, c.vol, c.money);
    if (c.fcStatusErr.empty()) {
      ASSERT_TRUE(s) << s.error().Message();
      ASSERT_TRUE(t) << t.error().Message();
      // The fallback {3, 2, 2} would show here if the reply's own decimals were ignored.
      EXPECT_EQ(t->Decimals, (Decimals{18, 18, 18}));
      // Raw "1" at 18 places is 17 zeros after the point and then the 1.
      EXPECT_EQ(t->Decimals.FormatVolume(t->VolumeRaw), "0.000000000000000001");
      continue;
    }
    ASSERT_FALSE(s) << c.vol;
    EXPECT_EQ(s.error().Message(), c.fcStatusErr);
    ASSERT_FALSE(t) << c.vol;
    EXPECT_EQ(t.error().Message(), c.collectedErr);
  }
}

// The enum map runs from name to code and is read backwards: "05" finds "Lost". With an empty map
// the code serves as its own name.
TEST(ParseErrors, CodeNameFromTheEnumMap) {
  auto named = parseFpError(R"({"FpId":"01","FpErrorCode":{"value":"05","enum":{"Lost":"05"}}})");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->CodeName, "Lost");
  auto bare = parseTgError(R"({"TgId":"01","TgErrorCode":{"value":"05","enum":{}},"TgErrorMsgTxt":"low"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->CodeName, "05");
  EXPECT_EQ(bare->MessageText, "low");
}

TEST(JPLFrames, EnvelopeAndFrameText) {
  EXPECT_EQ(encodeJPLFrame("FpStatus_req", "03H", "c7", R"({"FpId":"01"})").value(),
            "\x02{\"name\":\"FpStatus_req\",\"subCode\":\"03H\",\"correlationId\":\"c7\",\"data\":{\"FpId\":\"01\"}}\x03");
  // An empty correlation id leaves its key out altogether, and null data is sent as an empty
  // object.
  EXPECT_EQ(encodeJPLFrame("heartbeat", "00H", "", "null").value(),
            "\x02{\"name\":\"heartbeat\",\"subCode\":\"00H\",\"data\":{}}\x03");
  EXPECT_FALSE(encodeJPLFrame("x", "00H", "", "{bad"));
  struct Case {
    std::string frame, want;
  } cases[] = {{"junk\x02{\"a\":1} ", "{\"a\":1}"}, {"  {\"a\":1}\n", "{\"a\":1}"}, {"\x02  ", ""}, {"", ""}};
  // Text before the 0x02 byte is dropped and blanks around the JSON are trimmed; a frame without
  // 0x02 is read from its start.
  for (const auto& k : cases) EXPECT_EQ(jplFrameText(k.frame), k.want);
  // An IPv6 address needs brackets, or its own colons would run into the one before the port.
  EXPECT_EQ(dialAddress("::1", 8888), "[::1]:8888");
  EXPECT_EQ(dialAddress("10.0.0.2", 8888), "10.0.0.2:8888");
}

// A MultiMessage_resp answers FpStatus_req but not FcStatus_req, and a reject answers a request
// whose name it does not repeat.
TEST(AnswersRequest, OwnReplyRejectOrStatusMulti) {
  struct Case {
    std::string req, reply;
    bool want;
  } cases[] = {{"FpStatus_req", "FpStatus_resp", true},   {"FpStatus_req", "MultiMessage_resp", true},
               {"open_Fp_req", "RejectMessage_resp", true}, {"open_Fp_req", "close_Fp_resp", false},
               {"FcStatus_req", "FpStatus_resp", false},    {"FcStatus_req", "MultiMessage_resp", false}};
  for (const auto& k : cases) EXPECT_EQ(answersRequest(k.req, k.reply), k.want) << k.req << " " << k.reply;
}

}  // namespace
}  // namespace DOMS
