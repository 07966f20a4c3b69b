// The walk of a period's bills for folds made above the store (ReportScans::VisitIssuedBills).
#include <utility>

#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/issued_bills_range.h"
#include "onpremise-api/DB/BoltDB/report_scan.h"

namespace BoltDB {

platform::Result<void> BoltDB::VisitIssuedBills(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                                const platform::Time& startTime, const platform::Time& endTime,
                                                const std::function<void(DataStructures::IssuedBill&&)>& visit) {
  constexpr std::string_view kOperation = "VisitIssuedBills";
  const billFilter filter{employeeId, ""};
  missingBills missing;
  auto walked = view(
      ctx, kOperation,
      [&](platform::kv::Txn& tx) {
        return walkIssuedBillsInRange(tx, startTime, endTime, missing, [&](DataStructures::IssuedBill&& bill) {
          if (filter.Takes(bill)) visit(std::move(bill));
        });
      },
      Reports::None);
  missing.Report(ctx, kOperation);
  return walked;
}

}  // namespace BoltDB
