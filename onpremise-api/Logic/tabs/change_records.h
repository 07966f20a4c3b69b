// Change records of printed lines: what a bill keeps in DeletedOrderProducts so that the next change
// ticket tells the kitchen how much less (or, for increases, the next order ticket how much more) it
// has to make. One record per printed line, found by the line's uuid.
//
// Thread safety: pure functions over values.
#pragma once

#include <cstdint>
#include <string>

#include "onpremise-api/DataStructures/open_bill.h"

namespace Logic {

// How the option entries of a new record carry their prices.
enum class OptionPrices { Zero, AsOnLine, Negated };

// A new record for `line` with `quantity` as its net change and the line's quantity as the original.
DataStructures::DeletedOrderProduct changeRecordOf(const DataStructures::OrderProducts& line, std::int64_t quantity,
                                                   OptionPrices prices);

// The record of the line's uuid in `records`; null when there is none.
DataStructures::DeletedOrderProduct* findChangeRecord(platform::List<DataStructures::DeletedOrderProduct>& records,
                                                      const std::string& lineUuid);

// Records the whole cancellation of a printed line that leaves the bill: an existing record becomes
// minus its own original quantity (its price kept; its course refreshed when `refreshCourse`), else a
// new record of minus the line's quantity is appended.
void recordCancellation(platform::List<DataStructures::DeletedOrderProduct>& records,
                        const DataStructures::OrderProducts& line, OptionPrices prices, bool refreshCourse);

}  // namespace Logic
