// Test support for the converters: distinct, readable ids and a request context with breadcrumbs.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <fmt/format.h>

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/ids/object_id.h"

namespace DataConversion::testing {

// The id whose 24 hex digits end in the decimal digits of n ("000000000000000000000042" for 42).
inline std::string Hex(int n) { return fmt::format("{:024d}", n); }
inline platform::ObjectId Id(int n) { return *platform::ObjectId::FromHex(Hex(n)); }

inline platform::Context RequestContext() {
  return platform::Context().WithValue("endpoint", std::string("/api/onpremise/v1/test")).WithValue(
      "payload", std::string("{}"));
}

}  // namespace DataConversion::testing
