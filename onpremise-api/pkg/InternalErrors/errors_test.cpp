/*
 * Pins the rule that an error is matched by identity: equal text alone does not match, and
 * wrapping keeps the match.
 */
#include "onpremise-api/pkg/InternalErrors/errors.h"

#include <gtest/gtest.h>

namespace InternalErrors {
namespace {

TEST(InternalErrors, NotFoundIsRecognisedByIdentityEvenWhenWrapped) {
  EXPECT_EQ(ErrNotFound.Message(), "not found");
  const auto lookalike = platform::Error::New("not found");
  EXPECT_FALSE(lookalike.Is(ErrNotFound));
  EXPECT_TRUE(platform::Error::Wrap(ErrNotFound, "GetBillById").Is(ErrNotFound));
}

}  // namespace
}  // namespace InternalErrors
