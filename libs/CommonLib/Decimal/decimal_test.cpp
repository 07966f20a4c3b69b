/*
 * Checks Parse through two tables, one of texts that must give an exact amount and one of texts
 * that must fail with a given kind and message. ParseInt is covered only through Parse, so the
 * messages show which piece of the text reached it.
 */
#include "libs/CommonLib/Decimal/decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace Decimal {
namespace {

// The rows cover cutting, signs, repeated points and both ends of the int64 range. "-0.5" and
// "-0.000001" matter because their integer part reads as 0 and the sign has to come from the text.
TEST(Decimal, ReadsTextIntoAmounts) {
  struct Case {
    std::string_view text;
    std::int64_t want;
  } cases[] = {
      {"12.345", 12345000},
      {"5", 5000000},
      {"1.", 1000000},
      {"1.2345678", 1234567},  // cut, not rounded
      {"1.9999999", 1999999},
      {"007.01", 7010000},
      {"1.2.3", 1000000},
      {"1.x.3", 1000000},
      {"+2.5", 2500000},
      {"0", 0},
      {"-1.5", -1500000},
      {"-0.5", -500000},
      {"-0.000001", -1},
      {"-12", -12000000},
      {"-1.2.3", -1000000},
      {"9223372036854.775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854.775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854", 9223372036854000000},
  };
  for (const auto& c : cases) {
    const auto got = Parse(c.text);
    // ASSERT stops the test here, since reading *got below needs a value. The error is only read
    // when the assertion fails, which is when there is one.
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(Decimal, BadTextsGiveZeroAndAReadingError) {
  struct Case {
    std::string_view text;
    // Refers to the shared ErrSyntax or ErrRange object that Is() is asked about.
    const platform::Error& kind;
    // The whole message, including the quoted piece: "1.5 " fails on its padded fraction "5 0000",
    // not on the full text.
    std::string_view message;
  } cases[] = {
      {".5", ErrSyntax, R"(strconv.ParseInt: parsing "": invalid syntax)"},
      {"", ErrSyntax, R"(strconv.ParseInt: parsing "": invalid syntax)"},
      {"abc", ErrSyntax, R"(strconv.ParseInt: parsing "abc": invalid syntax)"},
      {"-", ErrSyntax, R"(strconv.ParseInt: parsing "-": invalid syntax)"},
      {"-.5", ErrSyntax, R"(strconv.ParseInt: parsing "-": invalid syntax)"},
      {" 5", ErrSyntax, R"(strconv.ParseInt: parsing " 5": invalid syntax)"},
      {"1.ab", ErrSyntax, R"(strconv.ParseInt: parsing "ab0000": invalid syntax)"},
      {"1.-5", ErrSyntax, R"(strconv.ParseInt: parsing "-50000": invalid syntax)"},
      {"1.+5", ErrSyntax, R"(strconv.ParseInt: parsing "+50000": invalid syntax)"},
      {"1.5 ", ErrSyntax, R"(strconv.ParseInt: parsing "5 0000": invalid syntax)"},
      {"a\"b\n\xff", ErrSyntax, R"(strconv.ParseInt: parsing "a\"b\n\xff": invalid syntax)"},
      {"9223372036854775808", ErrRange, R"(strconv.ParseInt: parsing "9223372036854775808": value out of range)"},
      // Integer parts that fit an int64 but not the amount range.
      {"9223372036855", ErrRange, R"(strconv.ParseInt: parsing "9223372036855": value out of range)"},
      {"-9223372036855.1", ErrRange, R"(strconv.ParseInt: parsing "-9223372036855.1": value out of range)"},
      {"9223372036854775807", ErrRange, R"(strconv.ParseInt: parsing "9223372036854775807": value out of range)"},
      // The integer part fits, the fraction pushes the sum over an end.
      {"9223372036854.775808", ErrRange, R"(strconv.ParseInt: parsing "9223372036854.775808": value out of range)"},
      {"-9223372036854.775809", ErrRange, R"(strconv.ParseInt: parsing "-9223372036854.775809": value out of range)"},
  };
  for (const auto& c : cases) {
    const auto got = Parse(c.text);
    // The value is streamed only when the assertion fails, so *got is not read on an error result.
    ASSERT_FALSE(got.has_value()) << c.text << " gave " << *got;
    EXPECT_TRUE(got.error().Is(c.kind)) << c.text;
    EXPECT_EQ(got.error().Message(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace Decimal
