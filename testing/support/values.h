// Values that tests write as text: object ids from their 24 hexadecimal digits and times from RFC 3339
// text. A text that is not one fails the running test and gives the zero value, instead of crashing the
// test binary.
//
// Thread safety: pure functions.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"

namespace test_support {

inline platform::ObjectId Id(std::string_view hex) {
  auto id = platform::ObjectId::FromHex(hex);
  if (!id) {
    ADD_FAILURE() << "not an object id: \"" << hex << "\": " << id.error().Message();
    return {};
  }
  return *id;
}

inline platform::Time At(std::string_view rfc3339) {
  auto time = platform::Time::Parse(rfc3339);
  if (!time) {
    ADD_FAILURE() << "not an RFC 3339 time: \"" << rfc3339 << "\": " << time.error().Message();
    return {};
  }
  return *time;
}

}  // namespace test_support
