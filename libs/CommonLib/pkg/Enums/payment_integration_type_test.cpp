/*
 * Checks that ToGrpc and FromGrpc agree over the four listed kind texts and numbers, and that an
 * unlisted text gives 0 and an unlisted number gives the empty text.
 */
#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"

#include <gtest/gtest.h>

namespace CommonLib::Enums::PaymentTypeIntegrationProviders {
namespace {

TEST(PaymentTypeIntegrationProviders, MapsKindTextsToTheCloudEnumAndBack) {
  struct Case {
    std::string text;
    int number;
  } exact[] = {{"", 0}, {"pos", 1}, {"moje_karte", 2}, {"kastrel_cashless", 3}};
  for (const auto& c : exact) {
    EXPECT_EQ(ToGrpc(c.text), c.number) << c.text;
    EXPECT_EQ(FromGrpc(c.number), c.text) << c.number;
  }
  // 0 is also the number of the empty text, so a near miss such as "POS" reads as no kind.
  for (const char* other : {"POS", " pos", "pos ", "Moje_Karte", "hobex"}) EXPECT_EQ(ToGrpc(other), 0) << other;
  for (int other : {4, -1, 1000}) EXPECT_EQ(FromGrpc(other), "") << other;
}

}  // namespace
}  // namespace CommonLib::Enums::PaymentTypeIntegrationProviders
