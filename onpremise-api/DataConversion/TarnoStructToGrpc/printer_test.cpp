/*
 * Checks the print request conversion with one filled request and one left at its defaults.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/printer.h"

#include <gtest/gtest.h>

namespace TarnoStructToGrpc {
namespace {

TEST(ConvertPrintRequest, CopiesEveryCarriedFieldAndLeavesTheBusinessUnitOut) {
  DataStructures::PrintRequest request;
  // Upper-case digits on input show that the message carries lower case.
  request.PrinterId = *platform::ObjectId::FromHex("5F3A9C1B2D4E6F708192A3B4");
  request.Type = 17;
  request.Uuid = "7d0c5a3e-1f0e-4c5b-9a41-2f8e1c7b9d10";
  // The length is explicit because the leading zero byte would otherwise end the literal: 2
  // control bytes + 7 letters = 9.
  request.Data = platform::Bytes(std::string("\x00\x01payload", 9));

  const auto msg = ConvertPrintRequest(platform::Context(), request);
  EXPECT_EQ(msg.printer_id(), "5f3a9c1b2d4e6f708192a3b4");
  EXPECT_EQ(msg.type(), 17);
  EXPECT_EQ(msg.uuid(), request.Uuid);
  EXPECT_EQ(msg.data(), request.Data.data);
  EXPECT_FALSE(msg.has_business_unit());

  const auto zero = ConvertPrintRequest(platform::Context(), DataStructures::PrintRequest{});
  EXPECT_EQ(zero.printer_id(), "000000000000000000000000");
}

}  // namespace
}  // namespace TarnoStructToGrpc
