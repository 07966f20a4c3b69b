/*
 * Checks that errors match by identity through copies and wraps, and that Result holds either a
 * value or an error.
 */
#include "libs/platform/errors/error.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Error, NamedErrorsCompareByIdentityNotText) {
  const Error a = Error::New("not found");
  const Error b = Error::New("not found");
  EXPECT_TRUE(a.Is(a));
  EXPECT_FALSE(a.Is(b));
  EXPECT_EQ(a.Message(), b.Message());
  EXPECT_NE(a, b);
  // A copy shares the node of its source, so the two compare equal.
  Error copy = a;
  EXPECT_EQ(copy, a);
}

TEST(Error, WrappedErrorKeepsIdentityOfItsCauses) {
  const Error root = Error::New("not found");
  const Error mid = Error::Wrap(root, "reading bill");
  const Error top = Error::Wrap(mid, "issuing");
  EXPECT_EQ(top.Message(), "issuing: reading bill: not found");
  EXPECT_TRUE(top.Is(root));
  EXPECT_TRUE(top.Is(mid));
  // Identity runs from wrapper to cause, never back.
  EXPECT_FALSE(root.Is(top));
  EXPECT_EQ(top.Cause(), mid);
}

TEST(Error, ResultCarriesValueOrError) {
  auto half = [](int v) -> Result<int> {
    // 4 gives 2, while 3 leaves a remainder of 1 and takes the failing side.
    if (v % 2 != 0) return Fail("odd");
    return v / 2;
  };
  ASSERT_TRUE(half(4).has_value());
  EXPECT_EQ(*half(4), 2);
  ASSERT_FALSE(half(3).has_value());
  EXPECT_EQ(half(3).error().Message(), "odd");
  Result<void> ok{};
  EXPECT_TRUE(ok.has_value());
}

}  // namespace
}  // namespace platform
