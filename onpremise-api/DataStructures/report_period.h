// The period that a printed report covers.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <string>

#include "libs/platform/json/codec.h"

namespace DataStructures {

// The period of a report as printed: both dates written day.month.year. No keys of its own.
struct TimePeriod {
  std::string StartTime;
  std::string EndTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimePeriod;
    return Fields(Field<&T::StartTime>("StartTime", NoTag), Field<&T::EndTime>("EndTime", NoTag));
  }
  friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
};

}  // namespace DataStructures
