#include "libs/CommonLib/DataStructures/journal.h"

#include <gtest/gtest.h>

#include "testing/support/values.h"

namespace CommonLib::DataStructures {
namespace {

TEST(JournalOptionData, GoldenTextEncodesExactlyAndDecodesBack) {
  const std::string golden = R"({"option_id":"65a1b2c3d4e5f60718293a4b","option_name":"Mleko \u0026 med"})";
  const JournalOptionData option{test_support::Id("65a1b2c3d4e5f60718293a4b"), "Mleko & med"};
  EXPECT_EQ(platform::json::Encode(option).value(), golden);
  auto back = platform::json::Decode<JournalOptionData>(golden);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_EQ(*back, option);
  EXPECT_EQ(platform::json::Encode(JournalOptionData{}).value(),
            R"({"option_id":"000000000000000000000000","option_name":""})");
}

}  // namespace
}  // namespace CommonLib::DataStructures
