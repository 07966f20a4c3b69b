// The frame every statistic of the reports area runs (span, catalogue set, cash register, period after the
// history rule; reports.h): included only by the area's units.
#pragma once

#include <utility>

#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {

template <class Body>
auto Reports::runStatistic(const platform::Context& outer, std::string_view operation, const platform::Time& startTime,
                           const platform::Time& endTime, Body body)
    -> decltype(body(std::declval<StatisticInputs&>())) {
  return catalogueSet.inCatalogue(outer, operation,
                     [&](const platform::Context& ctx,
                         const std::string& database) -> decltype(body(std::declval<StatisticInputs&>())) {
                       auto cashRegister = cashRegisterIn(ctx, database);
                       if (!cashRegister) return platform::Fail(cashRegister.error());
                       auto [start, end] = reportPeriod(ctx, *cashRegister, startTime, endTime);
                       StatisticInputs in{ctx, database, *cashRegister, start, end};
                       return body(in);
                     });
}

}  // namespace Logic
