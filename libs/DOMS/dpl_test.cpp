/*
 * Pins the frame format from both sides: a worked frame is encoded and decoded, malformed frames
 * are matched against exact error texts, and a message holding every byte value makes the round
 * trip. The worked message and frame are shared by several tests, which copy the frame before
 * altering it.
 */
#include "libs/DOMS/dpl.h"

#include <gtest/gtest.h>

#include "libs/DOMS/binary_testbytes.h"

namespace DOMS {
namespace {

using testbytes::hex;

const std::string workedMessage = hex("01 FF 15 00 03 01");
// After SOH and four zero octets, 3E 39 is the checksum E9 and 30 30 30 36 the length 6. The
// checksum is 01^FF^15^00^03^01, which runs FE, EB, EB, E8, E9.
const std::string workedFrame = hex("01 30 30 30 30 3E 39 30 30 30 36 02 30 31 3F 3F 31 35 30 30 30 33 30 31 03");

TEST(DPLFrame, EncodesTheWorkedExampleAndTheHeartbeat) {
  EXPECT_EQ(encodeDPLFrame(workedMessage), workedFrame);
  EXPECT_EQ(checksum(workedMessage), 0xE9);
  EXPECT_EQ(dplHeartbeatFrame(), std::string("\x01") + std::string(10, '0') + "\x02\x03");
  EXPECT_EQ(encodeDPLFrame({}), dplHeartbeatFrame());
}

TEST(DPLFrame, DecodesFramesAndReportsTheirChecksum) {
  auto worked = decodeDPLFrame(workedFrame);
  ASSERT_TRUE(worked) << worked.error().Message();
  EXPECT_EQ(worked->appMsg, workedMessage);
  EXPECT_FALSE(worked->isHeartbeat);
  EXPECT_EQ(worked->checksum, 0xE9);

  auto stray = decodeDPLFrame("abc" + workedFrame);
  ASSERT_TRUE(stray);
  EXPECT_EQ(stray->appMsg, workedMessage);

  std::string wrongSum = workedFrame;
  // Indexes 5 and 6 hold the two checksum nibbles.
  wrongSum[5] = '0';
  wrongSum[6] = '0';
  auto wrong = decodeDPLFrame(wrongSum);
  ASSERT_TRUE(wrong);  // the decoder reports the checksum; the transport decides
  EXPECT_EQ(wrong->appMsg, workedMessage);
  EXPECT_EQ(wrong->checksum, 0);

  // The second frame carries data octets but a length of zero, so it still counts as a heartbeat.
  // Its literal is split after \x02 because a hex escape would otherwise swallow the digits that
  // follow.
  for (const std::string& heartbeat : {dplHeartbeatFrame(), std::string("\x01") + std::string(10, '0') + "\x02" "1234\x03"}) {
    auto hb = decodeDPLFrame(heartbeat);
    ASSERT_TRUE(hb);
    EXPECT_TRUE(hb->isHeartbeat);
    EXPECT_TRUE(hb->appMsg.empty());
  }

  // Length 3 with 8 data octets: the first three bytes, the rest ignored.
  auto longer = decodeDPLFrame(std::string("\x01") + "000000" "0003" "\x02" "31323334" "\x03");
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->appMsg, "123");
}

TEST(DPLFrame, RefusesMalformedFrames) {
  // SOH and six valid header octets; the rows append the four length octets themselves.
  const std::string head = std::string("\x01") + "000000";
  struct Case {
    std::string frame;
    std::string want;
  } cases[] = {
      {"0000", "doms: DPL frame missing SOH"},
      {std::string("\x01") + "0000\x03", "doms: DPL frame too short or missing ETX"},
      {workedFrame.substr(0, workedFrame.size() - 1), "doms: DPL frame too short or missing ETX"},
      {std::string("\x01") + std::string(10, '0') + "\x03", "doms: DPL frame missing STX"},
      {std::string("\x01") + "A00000000" "0\x02\x03", "doms: invalid DPL header octet 0x41"},
      {head + "0003" "\x02" "3132" "\x03", "doms: DPL data too short: have 4 octets, need 6"},
      {head + "0001" "\x02" "3A" "\x03", "doms: invalid DPL octet 0x41"},
  };
  for (const auto& c : cases) {
    auto got = decodeDPLFrame(c.frame);
    ASSERT_FALSE(got) << c.want;
    EXPECT_EQ(got.error().Message(), c.want);
  }
}

TEST(DPLFrame, NibblesUseTheOctetsAboveTheDigits) {
  EXPECT_EQ(dplEncodeNibble(10), ':');
  EXPECT_EQ(dplEncodeNibble(15), '?');
  EXPECT_EQ(dplDecodeByte('?', '0').value(), 0xF0);
  EXPECT_EQ(dplDecodeNibble('/').error().Message(), "doms: invalid DPL octet 0x2F");
  std::string v;
  // The nibbles 1, A, 2, B become 0x31, 0x3A, 0x32, 0x3B.
  dplEncode16(v, 0x1A2B);
  EXPECT_EQ(v, "1:2;");
}

TEST(DPLFrame, EveryMessageSurvivesTheRoundTrip) {
  std::string all;
  // Includes 0x01, 0x02 and 0x03, which would break the framing if they were sent as they are.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const auto frame = encodeDPLFrame(all);
  EXPECT_EQ(frame.size(), 2 * all.size() + 13);
  // Skips SOH at the front and ETX at the end; index 11 is STX.
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
    if (i == 11) continue;
    EXPECT_GE(static_cast<unsigned char>(frame[i]), 0x30u) << i;
    EXPECT_LE(static_cast<unsigned char>(frame[i]), 0x3Fu) << i;
  }
  auto back = decodeDPLFrame(frame);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->appMsg, all);
  EXPECT_EQ(back->checksum, checksum(all));
}

}  // namespace
}  // namespace DOMS
