/*
 * Checks the note converters of both directions against each other, so that they agree on what an
 * empty note is and keep the rest unchanged.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_notes.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_notes.h"

namespace TarnoStructToGrpc {
namespace {

TEST(ConvertBillNote, AnEmptyNoteIsDroppedBothWays) {
  const platform::Context ctx;
  EXPECT_FALSE(ConvertBillNote(ctx, std::nullopt));
  EXPECT_FALSE(ConvertBillNote(ctx, DataStructures::BillNote{}));
  // A default message has two empty texts, and the reading side must treat it like a null pointer.
  TarnoEndpointAPI_gRPC::BillNote empty;
  EXPECT_FALSE(TarnoGrpcToStruct::ConvertBillNote(ctx, &empty));
  EXPECT_FALSE(TarnoGrpcToStruct::ConvertBillNote(ctx, nullptr));
}

TEST(ConvertBillNote, RoundTripKeepsEitherText) {
  const platform::Context ctx;
  // Leaving out each text in turn catches a converter that demands both.
  for (const auto& note : {DataStructures::BillNote{"Title", "Description"}, DataStructures::BillNote{"", "only"},
                           DataStructures::BillNote{"only", ""}}) {
    auto msg = ConvertBillNote(ctx, note);
    ASSERT_TRUE(msg);
    EXPECT_EQ(TarnoGrpcToStruct::ConvertBillNote(ctx, &*msg), note);
  }
}

}  // namespace
}  // namespace TarnoStructToGrpc
