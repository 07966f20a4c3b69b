// The most-sold statistic: every employee's sales of the period, ranked by the store's scan.
#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/Logic/reports/statistic_frame.h"

namespace Logic {

platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> Reports::GetMostSoldProductsByEmployee(
    const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime) {
  // Covers every employee: the all-bills right does not narrow it, and the scan gives the order.
  return runStatistic(ctx, "GetMostSoldProductsByEmployee", startTime, endTime, [&](const StatisticInputs& in) {
    return reportScans.GetMostSoldProductByEmployee(in.Ctx, in.Database, in.Start, in.End);
  });
}

}  // namespace Logic
