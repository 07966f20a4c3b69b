/*
 * Feeds whole application messages, written as hexadecimal text, through `decodeAppMessage` and
 * compares the name, the sub-code and the JSON body that come out. The first test covers complete
 * messages, the next the multi-message, and the rest the three ways of ending early: a head that
 * cannot be named, a required field cut short, and a list or optional tail that simply stops.
 * Together they fix the border between failing and reading what is there, so moving a field from
 * one group to the other should show up here.
 */
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "libs/DOMS/binary_testbytes.h"

#include "libs/DOMS/binmessages.h"

namespace DOMS {
namespace {

using testbytes::hex;

// Parsing throws on malformed text, so a mistyped expected body fails its test instead of
// comparing as something empty.
boost::json::value json(std::string_view text) { return boost::json::parse(text); }

// Bodies compare as JSON values: key order carries no meaning.
TEST(DecodeAppMessage, TurnsEachReplyIntoItsJSONBody) {
  // The first two cases differ only in the top bit of the code (15 00 and 15 80) and must give the
  // same reply. Several others come in pairs as well: grade totals with and without the money
  // column, a reject with and without its data, and a pump error whose six-character text is whole
  // or cut short.
  struct Case {
    std::string msg;
    std::string wantName, wantSubCode, wantData;
  } cases[] = {
      {"01 00 15 00 00 01 01 02 00 00", "FpStatus_resp", "00H",
       R"({"FpId":"01","FpLockId":"00","FpMainState":{"value":"02H"},"FpSubStates":{"value":0},"SmId":"01"})"},
      {"01 00 15 80 00 01 01 02 00 00", "FpStatus_resp", "00H",
       R"({"FpId":"01","FpLockId":"00","FpMainState":{"value":"02H"},"FpSubStates":{"value":0},"SmId":"01"})"},
      {"01 00 15 00 03 01 01 09 04 00 02 01 05 05 00 00 01 23 45", "FpStatus_resp", "03H",
       R"({"FpId":"01","FpLockId":"00","FpMainState":{"value":"09H"},"FpSubStates":{"value":4},"SmId":"01",
           "FcGradeId":"02","FpSupplStatusPars":{"FcGradeId":"02","FuellingDataVol_e":"12345"}})"},
      {"01 00 15 00 03 01 01 09 04 00 02 03 05 02 01 00 06 02 00 50 18 01 07", "FpStatus_resp", "03H",
       R"({"FpId":"01","FpLockId":"00","FpMainState":{"value":"09H"},"FpSubStates":{"value":4},"SmId":"01",
           "FcGradeId":"02","FpSupplStatusPars":{"FcGradeId":"02","FuellingDataVol_e":"100",
           "FuellingDataMon_e":"50","CurrentFlowRate":"7"}})"},
      {"01 80", "RejectMessage_resp", "00H", R"({"RejectCode":{"value":"00H"},"RejectedExtendedMsgCode":"0000H"})"},
      {"01 80 00 00 15 00 00 02 12", "RejectMessage_resp", "00H",
       R"({"RejectCode":{"value":"02H"},"RejectedExtendedMsgCode":"0015H","RejectInfo":"12H"})"},
      {"01 00 06 00 00 05 00", "FcStatus_resp", "00H", R"({"FcStatus1Flags":{"value":5},"FcStatus2Flags":{"value":0}})"},
      {"01 00 06 00 02 81 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 "
       "07 01 09 08 06 45 55 52 83 02 02",
       "FcStatus_resp", "02H",
       R"({"FcStatus1Flags":{"value":129},"FcStatus2Flags":{"value":32},"FcStatusPars":{"FcCurrencySettings":
           {"CurrencyCode":"EUR","DecimalPositionInPrice":3,"DecimalPositionInVol":2,"DecimalPositionInMoney":2}}})"},
      {"01 00 01 00 00 03 86 02 00 00 00 01 00 05 00 00 00 12 34 20 24 01 31", "FcLogon_resp", "00H",
       R"({"CountryCode":"386","FcHwType":2,"FcHwVersionNo":"100","FcSwType":5,"FcSwVersionNo":"1234","FcSwDate":"20240131"})"},
      {"01 00 16 00 03 01 00", "FpSupTransBufStatus_resp", "03H", R"({"FpId":"01","TransInSupBuffer":[]})"},
      {"01 00 16 00 03 01 01 00 12 01 05 02 00 00 00 12 34 00 00 00 05 67 03", "FpSupTransBufStatus_resp", "03H",
       R"({"FpId":"01","TransInSupBuffer":[{"TransSeqNo":"12","SmId":"01","TransLockId":"05",
           "TransInfoMask":{"value":2},"MoneyDue_e":"1234","Vol_e":"567","FcGradeId":"03"}]})"},
      {"01 00 11 00 01 02 00 00 00 00 01 00 00 00 00 00 02 00 01 01 03 00 00 00 00 00 09 00 00 00 00 00 08",
       "FpGradeTotals_resp", "01H",
       R"({"FpId":"02","FpGrandVolTotal":"100","FpGrandMoneyTotal":"200","FpGradeOptions":[
           {"FpGradeOptionNo":1,"FcGradeId":"03","FpGradeVolTotal":"9","FpGradeMoneyTotal":"8"}]})"},
      {"01 00 11 00 00 02 00 00 00 00 01 00 00 00 00 00 02 00 01 01 03 00 00 00 00 00 09", "FpGradeTotals_resp", "00H",
       R"({"FpId":"02","FpGrandVolTotal":"100","FpGrandMoneyTotal":"200","FpGradeOptions":[
           {"FpGradeOptionNo":1,"FcGradeId":"03","FpGradeVolTotal":"9"}]})"},
      {"01 00 2E 00 00 01 00 07 0B 42 01 51 02 63 00 07 64 00 15 99 65 00 00 00 20 00 66 00 00 00 31 98 "
       "71 01 72 00 73 20 24 01 31 74 12 30 45 88 02 82 03",
       "FpSupTrans_resp", "00H",
       R"({"FpId":"01","TransSeqNo":"7","TransPars":{"SmId":"01","FcGradeId":"02","TransSeqNo":"7","Price_e":"1599",
           "Vol_e":"2000","Money_e":"3198","TransTerminationStatus":{"value":1},"TransErrorCode":{"value":"00"},
           "FinishDate":"20240131","FinishTime":"123045","TransDecimals":{"DecimalPositionInQuantity":2,
           "DecimalPositionInMoney":2,"DecimalPositionInPrice":3}}})"},
      {"01 00 0D 00 03 01 75 01 02 02 01 02 01 02 00 15 99 00 16 99 00 14 99 00 15 00 20 24 01 31 12 00 00",
       "FcPriceSet_resp", "03H",
       R"({"UserId":"u","FcPriceSetId":"01","FcPriceGroupId":["01","02"],"FcGradeId":["01","02"],
           "FcPriceGroups":[["1599","1699"],["1499","1500"]],"FcPriceSetDateAndTime":"20240131120000"})"},
      {"01 00 2B 00 00 01 05 20 24 01 31 12 00 00 02 45 30 31 20 20 20", "FpErrorMsg_resp", "00H",
       R"({"FpId":"01","FpErrorCode":{"value":"05"},"FpErrorDateAndTime":"20240131120000","PumpProtocolId":"02",
           "PumpErrorCode":"E01   "})"},
      {"01 00 2B 00 00 01 05 20 24 01 31 12 00 00 02 45", "FpErrorMsg_resp", "00H",
       R"({"FpId":"01","FpErrorCode":{"value":"05"},"FpErrorDateAndTime":"20240131120000","PumpProtocolId":"02",
           "PumpErrorCode":""})"},
      {"01 00 43 00 00 01 03 20 24 01 31 12 00 00", "TgErrorMsg_resp", "00H",
       R"({"TgId":"01","TgErrorCode":{"value":"03"},"TgErrorDateAndTime":"20240131120000"})"},
      {"01 00 0B 00 00 04 01 02 01 44 69 65 73 65 6C 20 20 20 20 20 20 02 39 35",
       "FcParameterSet_resp", "00H", R"({"GroupId":4,"ParamId":1,"Grades":[{"FcGradeId":"01","FcGradeName":"Diesel"}]})"},
      {"01 00 19 00 01 01 00 00 00 12 34 00 00 00 56 78", "FpFuellingData_resp", "01H",
       R"({"FpId":"01","Vol_e":"1234","Money_e":"5678"})"},
      {"01 00 08 00 00 03 20 24 01 31 12 00 00", "FcPriceSetStatus_resp", "00H",
       R"({"FcPriceSetId":"03","FcPriceSetDateAndTime":"20240131120000"})"},
      {"01 00 0C 00 03 04", "change_FcPriceSet_resp", "03H", R"({"FcPriceSetId":"04"})"},
      {"01 00 31 00 04 02", "clear_FpSupTrans_resp", "04H", R"({"FpId":"02"})"},
      {"01 00 22 00 00 02", "open_Fp_resp", "00H", R"({"FpId":"02"})"},
  };
  for (const auto& c : cases) {
    auto got = decodeAppMessage(hex(c.msg));
    // The error text is streamed only when the assertion fails, which is when `got` holds an error
    // to read.
    ASSERT_TRUE(got) << c.msg << ": " << got.error().Message();
    EXPECT_EQ(got->Name, c.wantName) << c.msg;
    EXPECT_EQ(got->SubCode, c.wantSubCode) << c.msg;
    // The decoder marks each message as solicited and gives it no correlation id, whatever its
    // name.
    EXPECT_EQ(got->Solicited, std::optional<bool>(true));
    EXPECT_TRUE(got->CorrelationID.empty());
    EXPECT_EQ(json(got->Data.text), json(c.wantData)) << c.msg << "\n got " << got->Data.text;
  }
}

// The second entry announces 3 bytes, 02 01 02, which end before the required lock id. It is
// dropped, and its length byte still leads to the entry for pump 03.
TEST(DecodeAppMessage, MultiMessagesCarryTheirEntriesAndDropTheBrokenOnes) {
  // Three announced, entries: pump 01, one cut short (no lock id), pump 03.
  const auto three = hex("01 FE 00 00 15 00 00 03 05 01 01 02 00 00 03 02 01 02 05 03 01 02 00 00");
  auto got = decodeAppMessage(three);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Name, "MultiMessage_resp");
  // Declared by value because the parsed document is a temporary that is gone after this
  // statement.
  const auto msgs = json(got->Data.text).at("messages").as_array();
  // Two of three: the dropped entry leaves no placeholder, so positions in the array do not match
  // positions in the message.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].at("name"), "FpStatus_resp");
  EXPECT_EQ(msgs[0].at("subCode"), "00H");
  EXPECT_EQ(msgs[0].at("data").at("FpId"), "01");
  // Pump 03 in second place shows that decoding went on past the broken entry.
  EXPECT_EQ(msgs[1].at("data").at("FpId"), "03");

  // Announcing three but holding one.
  auto short1 = decodeAppMessage(hex("01 FE 00 00 15 00 00 03 05 01 01 02 00 00"));
  // The list ends where the second length byte would be, and the one entry already read is kept
  // without an error.
  ASSERT_TRUE(short1);
  EXPECT_EQ(json(short1->Data.text).at("messages").as_array().size(), 1u);
}

// Each case stops at a different check, in the order the decoder makes them: total length,
// extended head length, message form, code lookup, and last the data part. The final one carries
// parameter id 99, whose width is unknown, and shows how the cause is put behind the reply name.
TEST(DecodeAppMessage, RefusesWhatItCannotName) {
  struct Case {
    std::string msg, want;
  } cases[] = {
      {"01", "doms: binary message too short"},
      {"01 00 15", "doms: extended response too short"},
      {"01 05", "doms: unexpected binary message code 0x05"},
      {"01 00 99 00 00", "doms: unknown response extended code 0x0099"},
      {"01 00 2E 00 00 01 00 07 01 99 00", "doms: decode FpSupTrans_resp: doms: unhandled TransParId 99 in binary decode"},
  };
  for (const auto& c : cases) {
    auto got = decodeAppMessage(hex(c.msg));
    ASSERT_FALSE(got) << c.msg;
    EXPECT_EQ(got.error().Message(), c.want);
  }
}

// An id, count, money, volume or price cut short must never read as zero: a missing amount of "0" would
// settle a transaction for nothing.
TEST(DecodeAppMessage, FailsWhenARequiredFieldIsCutShort) {
  // Each head is complete and its code is in the table, so the failure has to come from the data
  // part. In the buffer case the money field holds 00 00 00 12, four of its five bytes, and must
  // not be read as 12.
  const char* cases[] = {
      "01 00 15 00 00",                                     // pump status without its pump id
      "01 00 15 00 00 01 01 02 00",                         // ... without its lock id
      "01 00 15 00 03 01 01 02 00 00",                      // sub-code 3 without the grade
      "01 00 16 00 03 01",                                  // buffer without its count
      "01 00 16 00 03 01 01 00 12 01 05 02 00 00 00 12",    // buffer entry with its money cut short
      "01 00 2E 00 00 01 00 07 01 66 00 00 31",             // collected money cut short
      "01 00 2E 00 00 01 00 07 01 64 00",                   // collected price cut short
      "01 00 19 00 01 01 00 00 00 12 34",                   // fuelling data without its money
      "01 00 11 00 01 02 00 00 00 01 00 00",                // meter totals cut short
      "01 00 0D 00 03 01 75 01 01 01 01 01 00 15",          // price set with its price cut short
      "01 00 22 00 00",                                     // command reply without its pump id
      "01 FE 00 00 15 00 00",                               // multi-message without its count
  };
  for (const char* c : cases) {
    auto got = decodeAppMessage(hex(c));
    // The body is streamed only if decoding succeeded against expectation, so it is there to read.
    ASSERT_FALSE(got) << c << " gave " << got->Data.text;
    // A search and not an equality, because the read error stands behind a prefix naming the
    // reply, which differs from case to case.
    EXPECT_NE(got.error().Message().find("doms: binary read past end"), std::string::npos) << got.error().Message();
  }
}

// The counterpart of the test above: here the shortfall falls on a list entry or an optional
// field, and the message must still decode.
TEST(DecodeAppMessage, ListsEndAtTheFirstShortEntryAndOptionalTailsMayBeAbsent) {
  // A status parameter list announcing two and holding one broken entry keeps the flags.
  auto status = decodeAppMessage(hex("01 00 06 00 02 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 08"));
  ASSERT_TRUE(status) << status.error().Message();
  // The lone byte 08 is an id without its length, so no parameter is read and the FcStatusPars key
  // is absent, not empty.
  EXPECT_EQ(json(status->Data.text), json(R"({"FcStatus1Flags":{"value":1},"FcStatus2Flags":{"value":0}})"));

  // A grade-name entry cut short ends the list.
  auto grades = decodeAppMessage(hex("01 00 0B 00 00 04 01 02 01 44 69 65 73 65 6C 20 20 20 20 20 20 02 39"));
  // The second entry has its id 02 but only one of the 12 name characters, so the id is discarded
  // with it.
  ASSERT_TRUE(grades);
  EXPECT_EQ(json(grades->Data.text).at("Grades").as_array().size(), 1u);

  // A collected transaction whose parameter list stops before its announced count.
  auto trans = decodeAppMessage(hex("01 00 2E 00 00 01 00 07 03 51 02"));
  // Three parameters are announced and one, 51 02, is there. The end falls between entries, where
  // an id would start, so it closes the list; inside an amount it would have failed the message.
  ASSERT_TRUE(trans);
  EXPECT_EQ(json(trans->Data.text).at("TransPars"), json(R"({"FcGradeId":"02"})"));

  // A logon reply with nothing after the hardware type reads the rest as empty.
  auto logon = decodeAppMessage(hex("01 00 01 00 00 03 86 02 00"));
  ASSERT_TRUE(logon);
  // The software version is two fields past the cut and still has its key, holding an empty text.
  EXPECT_EQ(json(logon->Data.text).at("FcSwVersionNo"), "");
}

}  // namespace
}  // namespace DOMS
