#include "onpremise-api/Logic/backoffice/price_horizon.h"

#include <algorithm>

namespace Logic {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kHour = 60 * 60;

}  // namespace

void PriceHorizon::Add(const DataStructures::ValidConditions& conditions) {
  if (conditions.IsWholeDay) return;
  // validAt compares the time of day as an instant on 1970-01-01 UTC with the hours as stored: an hour
  // with a fraction starts its window a second later than its whole seconds, and a window ends in the
  // second after its end hour. Both seconds of each hour are taken, so neither reading can be missed.
  for (const platform::Time* hour : {&conditions.StartHour, &conditions.EndHour}) {
    for (std::int64_t second : {hour->Unix(), hour->Unix() + 1}) {
      if (second <= 0 || second >= kDay) continue;
      auto at = std::lower_bound(edges_.begin(), edges_.end(), second);
      if (at == edges_.end() || *at != second) edges_.insert(at, second);
    }
  }
}

platform::Time PriceHorizon::Until(const platform::Time& at, const platform::Zone& zone) const {
  const platform::CivilTime local = at.In(zone).Civil();
  const std::int64_t second = local.hour * kHour + local.minute * 60 + local.second;
  auto next = std::upper_bound(edges_.begin(), edges_.end(), second);
  const std::int64_t edge = next == edges_.end() ? kDay : *next;  // the next edge, else the next midnight
  const std::int64_t from = at.Unix();
  std::int64_t until = from + std::min(edge - second, kHour);
  // While the offset stays, the wall clock runs with the instant; where it changes, the clock jumps.
  const int offset = zone.OffsetAt(from);
  if (zone.OffsetAt(until) != offset) {
    std::int64_t same = from;  // the offset of `same` is the one at `at`, that of `until` is not
    while (until - same > 1) {
      const std::int64_t middle = same + (until - same) / 2;
      (zone.OffsetAt(middle) == offset ? same : until) = middle;
    }
  }
  return platform::Time::Unix(until, 0, at.Location());
}

}  // namespace Logic
