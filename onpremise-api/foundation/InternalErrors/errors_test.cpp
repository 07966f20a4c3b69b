#include "onpremise-api/foundation/InternalErrors/errors.h"

#include <gtest/gtest.h>

namespace InternalErrors {
namespace {

TEST(InternalErrors, NotFoundIsRecognisedByIdentityEvenWhenWrapped) {
  EXPECT_EQ(ErrNotFound.Message(), "not found");
  const auto lookalike = platform::Error::New("not found");
  EXPECT_FALSE(lookalike.Is(ErrNotFound));
  EXPECT_TRUE(platform::Error::Wrap(ErrNotFound, "GetBillById").Is(ErrNotFound));
}

TEST(InternalErrors, ErrorsSharingATextStayApart) {
  // The table-edit refusals read the same to the user but callers tell them apart by identity.
  EXPECT_EQ(ErrCantEditTable.Message(), ErrNoPermissionEditTable.Message());
  EXPECT_FALSE(ErrCantEditTable.Is(ErrNoPermissionEditTable));
  EXPECT_FALSE(ErrNoPermissionEditTable.Is(ErrCantEditTable));
}

}  // namespace
}  // namespace InternalErrors
