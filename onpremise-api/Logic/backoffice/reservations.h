// The lead-time filter of table reservations: a reservation shows from `lead` seconds before it starts
// until it ends, both bounds inclusive.
//
// Thread safety: a pure function.
#pragma once

#include <cstdint>

#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/delivery.h"

namespace Logic {

// The tables of `tables`, in their order, whose reservation starts no later than now + lead and ends no
// earlier than now; an empty list (never null) when none does.
platform::List<DataStructures::ResvoReservedTable> filterResvoReservedTablesByTime(
    const platform::List<DataStructures::ResvoReservedTable>& tables, const platform::Time& now,
    std::int64_t leadSeconds);

}  // namespace Logic
