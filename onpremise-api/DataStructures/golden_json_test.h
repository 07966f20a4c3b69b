// Test helper for the record tests: a record must encode to its golden JSON text byte for byte, and the
// text must decode back to an equal record that encodes to the same text again. The ids and times of
// the records are written with test_support::Id and test_support::At (testing/support/values.h).
//
// Thread safety: test code only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "libs/platform/json/codec.h"

namespace DataStructures::golden_json {

template <class T>
void ExpectGoldenJSON(const T& value, std::string_view golden) {
  const auto text = platform::json::Encode(value);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  EXPECT_EQ(*text, golden);
  const auto back = platform::json::Decode<T>(golden);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_TRUE(*back == value) << "decoding the golden text gives another record";
  EXPECT_EQ(platform::json::Encode(*back).value(), golden);
}

}  // namespace DataStructures::golden_json
