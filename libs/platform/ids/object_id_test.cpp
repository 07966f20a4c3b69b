/*
 * Checks ObjectId's text form, error messages and uniqueness, and the layout of the text that
 * NewUUID returns.
 */
#include "libs/platform/ids/object_id.h"

#include <gtest/gtest.h>

#include <set>

#include "libs/platform/ids/uuid.h"

namespace platform {
namespace {

TEST(ObjectId, HexRoundTripAndZero) {
  EXPECT_EQ(ObjectId().Hex(), "000000000000000000000000");
  EXPECT_TRUE(ObjectId().IsZero());
  // Upper-case digits are accepted, but the text written back is lower-case.
  auto id = ObjectId::FromHex("5F3A9C1B2D4E6F708192A3B4");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->Hex(), "5f3a9c1b2d4e6f708192a3b4");
  EXPECT_FALSE(id->IsZero());
}

TEST(ObjectId, BadTextsGiveTheirExactMessages) {
  // The first three texts have 0, 23 and 25 characters and fail on length alone; the others have
  // 24 and fail on one character. In the last one the literal is split after \x01, as the 4 would
  // otherwise be read as part of the escape.
  struct Case {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {"", "the provided hex string is not a valid ObjectID"},
      {"5f3a9c1b2d4e6f708192a3b", "the provided hex string is not a valid ObjectID"},
      {"5f3a9c1b2d4e6f708192a3b4a", "the provided hex string is not a valid ObjectID"},
      {"5f3a9c1b2d4e6f708192a3bg", "encoding/hex: invalid byte: U+0067 'g'"},
      {"zf3a9c1b2d4e6f708192a3b4", "encoding/hex: invalid byte: U+007A 'z'"},
      {"5f3a9c1b2d4e6f708192a3 4", "encoding/hex: invalid byte: U+0020 ' '"},
      {std::string_view("5f3a9c1b2d4e6f708192a3\x01" "4", 24), "encoding/hex: invalid byte: U+0001"},
  };
  for (const auto& c : cases) {
    auto id = ObjectId::FromHex(c.text);
    ASSERT_FALSE(id.has_value()) << c.text;
    EXPECT_EQ(id.error().Message(), c.message) << c.text;
  }
  EXPECT_TRUE(ObjectId::FromHex("12").error().Is(ErrInvalidObjectIdHex));
}

TEST(ObjectId, NewIdsAreUniqueAndCarryTheirTime) {
  std::set<ObjectId> seen;
  // The loop takes far fewer ids than the 24-bit counter has values, so no two should be equal.
  for (int i = 0; i < 10000; ++i) seen.insert(ObjectId::New());
  EXPECT_EQ(seen.size(), 10000u);
  const auto id = ObjectId::New();
  EXPECT_GT(id.TimestampSeconds(), 1700000000u);
  EXPECT_EQ(ObjectId::FromHex(id.Hex()).value(), id);
}

TEST(UUID, VersionFourLowerCaseText) {
  auto a = NewUUID();
  auto b = NewUUID();
  // Asserted first because the following lines dereference both results.
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_NE(*a, *b);
  ASSERT_EQ(a->size(), 36u);
  EXPECT_EQ((*a)[8], '-');
  // The version digit follows the groups of 8 and 4 digits and their two hyphens.
  EXPECT_EQ((*a)[14], '4');
  for (char c : *a) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') << *a;
}

}  // namespace
}  // namespace platform
