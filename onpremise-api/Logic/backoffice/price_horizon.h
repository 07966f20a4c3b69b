// PriceHorizon: how long the answers of a set of valid conditions (DataStructures::ValidConditions::validAt)
// stay as they are, so that a listing priced from them may be kept and answered again until then.
//
// validAt reads its instant as a wall clock in the zone: the date, and the time of day in whole seconds
// compared with the windows' start and end hours. Its answer can change only when the date changes, when
// the time of day reaches a second at which a window starts or ends, or when the zone's offset changes
// (the wall clock jumps). The horizon is the first of those after the instant; it may come earlier than a
// real change (a window that does not apply that day, an hour whose date is not the epoch's), never later.
// It is also never more than an hour away: within an hour a zone changes its offset at most once, which
// is what finding the change by its offsets relies on.
//
// Thread safety: Add before sharing; Until may then be called from any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace Logic {

class PriceHorizon {
 public:
  // Takes the seconds of the day at which `conditions` may start or stop holding.
  void Add(const DataStructures::ValidConditions& conditions);

  // The end of the span that begins at `at` in which every added condition answers validAt in `zone`
  // as it does at `at`; always after `at`.
  platform::Time Until(const platform::Time& at, const platform::Zone& zone) const;

 private:
  std::vector<std::int64_t> edges_;  // seconds of the day, sorted, each once
};

}  // namespace Logic
