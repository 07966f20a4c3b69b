/*
 * Pins the exact bytes and texts that the field codecs produce, mainly through tables of an input
 * and its expected result. The writer cases compare whole buffers, while the reader test walks a
 * single buffer from front to back, so each of its expectations depends on the reads before it.
 * The JSON cases fix what unsuitable types turn into.
 */
#include "libs/DOMS/binfields.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "libs/DOMS/binary_testbytes.h"

namespace DOMS {
namespace {

using testbytes::hex;

// Besides plain numbers, the cases cover a cut ("12345" loses its 1), dropped punctuation ("12.50"
// counts as 1250) and texts without digits, which give zeros.
TEST(BinWriter, PacksBCDCuttingAtTheFrontAndFillingWithZeros) {
  struct Case {
    std::string dec;
    std::size_t nbytes;
    std::string want;
  } cases[] = {
      {"1234", 2, "12 34"}, {"7", 1, "07"},          {"12345", 2, "23 45"}, {"", 2, "00 00"},
      {"12.50", 3, "00 12 50"}, {"-5", 1, "05"},     {"A", 1, "00"},        {"1", 1, "01"},
  };
  for (const auto& c : cases) {
    binWriter w;
    w.putBCD(c.dec, c.nbytes);
    EXPECT_EQ(w.bytes(), hex(c.want)) << c.dec;
  }
}

TEST(BinWriter, WritesDatesAndLengthPrefixedTexts) {
  struct Case {
    std::string ts;
    std::string want;
  } cases[] = {
      {"2024-01-31 12:30:45", "20 24 01 31 12 30 45"},
      {"", "00 00 00 00 00 00 00"},
      {"00000000000000", "00 00 00 00 00 00 00"},
      {"123", "00 00 00 00 00 01 23"},
      {"2024013112304599", "20 24 01 31 12 30 45"},
  };
  for (const auto& c : cases) {
    binWriter w;
    w.putDateAndTime(c.ts);
    EXPECT_EQ(w.bytes(), hex(c.want)) << c.ts;
  }

  // 300 characters exceed what the length byte can say, so the result is that byte plus 255
  // characters, 256 in all.
  binWriter w;
  w.putString(std::string(300, 'x'));
  ASSERT_EQ(w.bytes().size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(w.bytes()[0]), 255u);
  binWriter empty;
  empty.putString("");
  EXPECT_EQ(empty.bytes(), std::string(1, '\0'));
}

TEST(BinReader, ReadsEachFieldTypeAndConsumesNothingOnAShortRead) {
  const std::string bytes = hex("34 12 00 12 50 00 00 1A 03 41 42 43 20 20");
  // The reader borrows the bytes, so they sit in a named string that outlives it.
  binReader r(bytes);
  EXPECT_EQ(r.getBIN16().value(), 0x1234);
  EXPECT_EQ(r.getDEC(3).value(), "1250");
  EXPECT_EQ(r.getDEC(2).value(), "0");
  // The byte is 1A: its low nibble, 10, becomes 0x30 + 10, which is ":".
  EXPECT_EQ(r.getBCD(1).value(), "1:");
  EXPECT_EQ(r.getString().value(), "ABC");
  EXPECT_EQ(r.remaining(), 2u);

  // Two bytes are left at this point; the refused read must leave both for the getASCII call
  // below.
  auto past = r.getN(5);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().Message(), "doms: binary read past end (want 5, have 2)");
  EXPECT_EQ(r.remaining(), 2u);
  EXPECT_EQ(r.getASCII(2).value(), "  ");  // kept as sent
  EXPECT_EQ(r.getByte().error().Message(), "doms: binary read past end");
  EXPECT_EQ(r.getDEC(1).error().Message(), "doms: binary read past end (want 1, have 0)");
}

TEST(BinFields, TextHelpers) {
  EXPECT_EQ(onlyDigits("a1-2.3 é4"), "1234");
  EXPECT_EQ(trimLeadingZeros("000"), "0");
  EXPECT_EQ(trimLeadingZeros("0120"), "120");
  EXPECT_EQ(bcdString(hex("12 AB")), "12:;");
  EXPECT_EQ(hexCode(3), "03H");
  EXPECT_EQ(hexCode(171), "ABH");
  EXPECT_EQ(hexCode16(21), "0015H");
}

TEST(BinFields, ReadsGenericJSONValues) {
  const auto m = boost::json::parse(R"({"n":5,"f":2.9,"neg":-2.9,"t":true,"s":"AB-12","nul":null,
    "list":["01",2,null],"matrix":[["1","2"],"x",[3]],"ints":[65,"7",1.5]})").as_object();
  struct Case {
    std::string key;
    std::string wantString;
    std::int64_t wantInt;
  } cases[] = {
      {"n", "5", 5}, {"f", "2", 2}, {"neg", "-2", -2}, {"t", "", 0},
      {"s", "AB-12", 12}, {"nul", "", 0}, {"missing", "", 0}, {"list", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asString(m, c.key), c.wantString) << c.key;
    EXPECT_EQ(asInt(m, c.key), c.wantInt) << c.key;
  }
  EXPECT_EQ(asStringSlice(m, "list"), (std::vector<std::string>{"01", "2", ""}));
  EXPECT_TRUE(asStringSlice(m, "s").empty());
  // The text "x" in the middle must yield an empty row, not vanish, or [3] would move up.
  EXPECT_EQ(asStringMatrix(m, "matrix"), (std::vector<std::vector<std::string>>{{"1", "2"}, {}, {"3"}}));
  EXPECT_EQ(asIntSlice(m, "ints"), (std::vector<std::int64_t>{65, 7, 1}));
}

}  // namespace
}  // namespace DOMS
