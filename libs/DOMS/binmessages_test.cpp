/*
 * Checks requests in the direction of the pump controller: `encodeBinaryRequest` turns a name, a
 * sub-code text and a JSON body into bytes, which are compared as hexadecimal text. One table
 * holds bodies that can be encoded, with absent values written as zeros, and another holds values
 * that must be refused with the exact error wording. The last two tests cover the helpers that
 * read the sub-code text and the body.
 */
#include "libs/DOMS/binmessages.h"

#include <gtest/gtest.h>

#include "libs/DOMS/binary_testbytes.h"

namespace DOMS {
namespace {

using testbytes::hex;
using testbytes::toHex;

// In each expected text the first five bytes are the head and the rest is the data part. A money
// limit of "5000" becomes 00 50 00, three bytes of packed digits. The price set names two groups
// but gives prices for one, so the second row is nine zero bytes, followed by seven for the date.
TEST(EncodeBinaryRequest, WritesTheHeadAndDataPartOfEachRequest) {
  struct Case {
    std::string name, subCode, body, want;
  } cases[] = {
      {"FpStatus_req", "03H", R"({"FpId":"01"})", "01 FF 15 00 03 01"},
      {"FcStatus_req", "02H", "{}", "01 FF 06 00 02 00"},
      {"FcStatus_req", "00H", "{}", "01 FF 06 00 00"},
      {"FcPriceSetStatus_req", "00H", "{}", "01 FF 08 00 00"},
      {"open_Fp_req", "00H", R"({"FpId":"02","PosId":"1","FpOperationModeNo":0})", "01 FF 22 00 00 02 01 00"},
      {"FcParameterSet_req", "00H", R"({"GroupId":4,"ParamId":1,"Index":0})", "01 FF 0B 00 00 04 01 00"},
      {"authorize_Fp_req", "01H",
       R"({"FpId":"03","PosId":"1","PresetType":"02H","MoneyPresetLimit":"5000","VolumePresetLimit":"0"})",
       "01 FF 24 00 01 03 01 02 00 50 00"},
      {"authorize_Fp_req", "01H", R"({"FpId":"03","PosId":"1","PresetType":"01H","VolumePresetLimit":"25"})",
       "01 FF 24 00 01 03 01 01 00 00 25"},
      {"authorize_Fp_req", "01H", R"({"FpId":"03","PosId":"1","PresetType":"07H"})", "01 FF 24 00 01 03 01 07 00 00 00"},
      {"authorize_Fp_req", "00H",
       R"({"FpId":"03","PosId":"1","PresetType":"02H","MoneyPresetLimit":"5000","VolumePresetLimit":"0"})",
       "01 FF 24 00 00 03 01"},
      {"clear_FpSupTrans_req", "04H", R"({"FpId":"01","PosId":"1","TransSeqNo":"0123","Vol_e":"1234","Money_e":"5678"})",
       "01 FF 31 00 04 01 01 01 23 00 00 00 12 34 00 00 00 56 78 00"},
      {"clear_FpSupTrans_req", "04H",
       R"({"FpId":"01","PosId":"1","TransSeqNo":"0123","Vol_e":"1234","Money_e":"5678","PaymentParameters":{"ReferenceNo":[65,66]}})",
       "01 FF 31 00 04 01 01 01 23 00 00 00 12 34 00 00 00 56 78 01 01 02 41 42"},
      {"clear_FpSupTrans_req", "04H", R"({"FpId":"01","PosId":"1","PaymentParameters":{"ReferenceNo":[]}})",
       "01 FF 31 00 04 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"FpSupTrans_req", "00H",
       R"({"FpId":"01","PosId":"1","TransSeqNo":"12","TransParId":["65","66","64","51","73","74","63","71","72"]})",
       "01 FF 2E 00 00 01 00 12 01 09 65 66 64 51 73 74 63 71 72"},
      {"unlock_FpSupTrans_req", "00H", R"({"FpId":"01","PosId":"1","TransSeqNo":"7"})", "01 FF 30 00 00 01 01 00 07"},
      {"FpStatus_req", "03H", "{}", "01 FF 15 00 03 00"},
      {"FpStatus_req", "03H", "null", "01 FF 15 00 03 00"},
      {"FpStatus_req", "03H", R"({"FpId":5})", "01 FF 15 00 03 05"},
      {"FcPriceSet_req", "03H", R"({"PriceSetType":"00H"})", "01 FF 0D 00 03 00"},
      {"clear_FpError_req", "00H", R"({"FpId":"02","FpErrorCode":"15"})", "01 FF 2C 00 00 02 15"},
      {"clear_TgError_req", "00H", R"({"TgId":"01","TgErrorCode":"03"})", "01 FF 44 00 00 01 03"},
      {"FcLogon_req", "00H", R"({"FcAccessCode":"AB","CountryCode":"0","PosVersionId":""})", "01 FF 01 00 00 02 41 42 00 00 00"},
      {"change_FcPriceSet_req", "03H",
       R"({"UserId":"u","FcPriceSetId":"01","FcPriceGroupId":["01","02"],"FcGradeId":["01","02","03"],
           "FcPriceGroups":[["1599","1699","1799"]],"PriceSetActivationDateAndTime":"00000000000000"})",
       "01 FF 0C 00 03 01 75 01 02 03 01 02 01 02 03 00 15 99 00 16 99 00 17 99 00 00 00 00 00 00 00 00 00 "
       "00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    auto got = encodeBinaryRequest(c.name, c.subCode, c.body);
    ASSERT_TRUE(got) << c.name << ": " << got.error().Message();
    EXPECT_EQ(got->apc, 1);
    // The body is printed as well, since several cases share a request name and differ only there.
    EXPECT_EQ(toHex(got->appMsg), c.want) << c.name << " " << c.body;
  }
}

TEST(EncodeBinaryRequest, LogonTextIsCutToItsLengthByte) {
  // 300 characters is more than a one-byte length can announce, whose limit is 255.
  const std::string code(300, 'k');
  auto got = encodeBinaryRequest("FcLogon_req", "00H", R"({"FcAccessCode":")" + code + R"(","CountryCode":"0"})");
  ASSERT_TRUE(got);
  // Head, length byte, the 255 characters kept, two bytes of country code, and the length byte of
  // the empty version text: 264 in all.
  ASSERT_EQ(got->appMsg.size(), 5u + 1 + 255 + 2 + 1);
  // The cast matters where `char` is signed, as the byte would otherwise compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(got->appMsg[5]), 255u);
  EXPECT_EQ(got->appMsg.substr(6, 255), code.substr(0, 255));
}

TEST(EncodeBinaryRequest, RefusesNamesOutsideTheTable) {
  auto got = encodeBinaryRequest("heartbeat", "00H", "{}");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "doms: message not supported by the binary transport: heartbeat");
  // The error must still be recognisable as the shared constant after the name has been appended,
  // so callers can test for it without parsing text.
  EXPECT_TRUE(got.error().Is(errBinaryUnsupportedMessage));
}

// A value its field would carry as something else (another pump, a smaller amount) is refused before
// anything is written.
TEST(EncodeBinaryRequest, RefusesValuesItsFieldsCannotCarryExactly) {
  // The detail names the request, the key, the value as received and what the field accepts. Keys
  // inside arrays carry their index, such as TransParId[1]. The empty id shows as two blanks in a
  // row, and the number 1.5 in the JSON library's own notation, 1.5E0.
  struct Case {
    std::string name, body, wantDetail;
  } cases[] = {
      {"FpStatus_req", R"({"FpId":"A"})", "FpStatus_req FpId A (an id of 1 or 2 digits)"},
      {"FpStatus_req", R"({"FpId":"101"})", "FpStatus_req FpId 101 (an id of 1 or 2 digits)"},
      {"FpStatus_req", R"({"FpId":""})", "FpStatus_req FpId  (an id of 1 or 2 digits)"},
      {"FpStatus_req", R"({"FpId":1.5})", "FpStatus_req FpId 1.5E0 (an id of 1 or 2 digits)"},
      {"FpStatus_req", R"({"FpId":true})", "FpStatus_req FpId true (an id of 1 or 2 digits)"},
      {"open_Fp_req", R"({"FpId":"01","PosId":"-1"})", "open_Fp_req PosId -1 (an id of 1 or 2 digits)"},
      {"clear_FpSupTrans_req", R"({"FpId":"01","PosId":"1","TransSeqNo":"12345"})",
       "clear_FpSupTrans_req TransSeqNo 12345 (at most 4 digits)"},
      {"clear_FpSupTrans_req", R"({"FpId":"01","PosId":"1","TransSeqNo":"1","Money_e":"12.50"})",
       "clear_FpSupTrans_req Money_e 12.50 (at most 10 digits)"},
      {"clear_FpSupTrans_req", R"({"FpId":"01","PosId":"1","TransSeqNo":"1","Vol_e":"12345678901"})",
       "clear_FpSupTrans_req Vol_e 12345678901 (at most 10 digits)"},
      {"authorize_Fp_req", R"({"FpId":"01","PosId":"1","PresetType":"02H","MoneyPresetLimit":"1000000"})",
       "authorize_Fp_req MoneyPresetLimit 1000000 (at most 6 digits)"},
      {"FpSupTrans_req", R"({"FpId":"01","PosId":"1","TransSeqNo":"1","TransParId":["65","6A"]})",
       "FpSupTrans_req TransParId[1] 6A (an id of 1 or 2 digits)"},
      {"change_FcPriceSet_req", R"({"FcPriceSetId":"01","FcPriceGroupId":["01"],"FcGradeId":["01"],"FcPriceGroups":[["1.599"]]})",
       "change_FcPriceSet_req FcPriceGroups[0][0] 1.599 (at most 6 digits)"},
  };
  for (const auto& c : cases) {
    // The authorize request gets sub-code 1 because with 0 its data part holds just the two ids,
    // and the limit under test would have no field to overflow.
    auto got = encodeBinaryRequest(c.name, c.name == "authorize_Fp_req" ? "01H" : "00H", c.body);
    ASSERT_FALSE(got) << c.body;
    EXPECT_TRUE(got.error().Is(errBinaryFieldValue));
    EXPECT_EQ(got.error().Message(), "doms: value does not fit its binary field: " + c.wantDetail);
  }
}

TEST(SubcByte, ReadsTheLeadingHexNumber) {
  struct Case {
    std::string text;
    // An `int`, so that a failed comparison prints a number; an eight-bit value would be printed
    // as a character.
    int want;
  } cases[] = {{"03H", 3}, {"0AH", 10}, {"3", 3}, {"", 0}, {"100H", 0}, {"ffH", 255}, {"xH", 0}, {"1G", 1}};
  // Reading stops at the first character that is not a hexadecimal digit, so "1G" is 1 and "xH" is
  // 0. "100H" is 256, whose low eight bits are 0.
  for (const auto& c : cases) EXPECT_EQ(subcByte(c.text), c.want) << c.text;
}

// Empty text, null, an array and malformed text all end up as an empty object and not as an error,
// so encoding goes on as if no key had been given.
TEST(ToMap, OnlyAnObjectGivesKeys) {
  EXPECT_TRUE(toMap("").empty());
  EXPECT_TRUE(toMap("null").empty());
  EXPECT_TRUE(toMap("[1]").empty());
  EXPECT_TRUE(toMap("{bad").empty());
  EXPECT_EQ(toMap(R"({"a":1})").size(), 1u);
}

}  // namespace
}  // namespace DOMS
