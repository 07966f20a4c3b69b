// Table reservations: which tables show as reserved now, from the cloud or, while the cloud can't answer,
// from the last list it gave.
#include "onpremise-api/Logic/backoffice/reservations.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

using DataStructures::ResvoConfiguration;
using DataStructures::ResvoReservedTable;
using platform::Fail;
using platform::List;
using platform::Result;

List<ResvoReservedTable> filterResvoReservedTablesByTime(const List<ResvoReservedTable>& tables,
                                                         const platform::Time& now, std::int64_t leadSeconds) {
  // A lead time beyond what nanoseconds hold is as good as forever; clamping keeps the sum defined.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  const platform::Time horizon = now.Add(std::chrono::seconds(std::clamp(leadSeconds, -kLimit, kLimit)));
  List<ResvoReservedTable> shown = List<ResvoReservedTable>::Empty();
  for (const ResvoReservedTable& table : tables) {
    if (!table.DateFrom.After(horizon) && !table.DateTo.Before(now)) shown.push_back(table);
  }
  return shown;
}

Result<List<ResvoReservedTable>> Backoffice::GetResvoReservedTables(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetResvoReservedTables",
      [&](const platform::Context& ctx, const std::string& database) -> Result<List<ResvoReservedTable>> {
        auto config = configuration.GetResvoConfiguration(ctx, database);
        if (!config) return Fail(config.error());
        const std::int64_t lead = config->ShowReservedTablesBeforeDuration;
        auto fetched = backofficeCloud.GetResvoReservedTables(ctx);
        if (fetched) {
          auto shown = filterResvoReservedTablesByTime(*fetched, clock.now(), lead);
          // The cache only serves while the cloud can't answer; failing to refresh it
          // (the store reports that) must not hide the cloud's answer.
          (void)configuration.ReplaceResvoReservedTables(ctx, database, shown);
          return shown;
        }
        auto cached = configuration.GetResvoReservedTables(ctx, database);
        if (cached) return filterResvoReservedTablesByTime(*cached, clock.now(), lead);
        if (cached.error().Is(InternalErrors::ErrNotFound)) return Fail(fetched.error());
        return Fail(cached.error());
      });
}

Result<ResvoConfiguration> Backoffice::GetResvoConfiguration(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetResvoConfiguration",
                     [&](const platform::Context& ctx, const std::string& database) -> Result<ResvoConfiguration> {
                       auto config = configuration.GetResvoConfiguration(ctx, database);
                       if (!config && config.error().Is(InternalErrors::ErrNotFound)) return ResvoConfiguration{};
                       return config;
                     });
}

}  // namespace Logic
