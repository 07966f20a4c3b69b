// The walk of a period's bills for folds made above the store (ReportScans::VisitIssuedBills and
// VisitIssuedBillsBackward).
#include <utility>

#include "onpremise-api/DB/BoltDB/issued_bills_range.h"
#include "onpremise-api/DB/BoltDB/report_scan.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"

namespace BoltDB {

// Both public walks end here. The visitor runs inside the read transaction, bill by bill, so it
// has already seen some bills if the walk fails later.
platform::Result<void> ReportScansStore::visitIssuedBills(
    const platform::Context& ctx, std::string_view operation, const platform::ObjectId& employeeId,
    const platform::Time& startTime, const platform::Time& endTime, bool backward,
    const std::function<void(std::size_t)>* reserve, const std::function<void(DataStructures::IssuedBill&&)>& visit) {
  // The empty register lets bills of every register through, leaving the employee as the only
  // filter.
  const billFilter filter{employeeId, ""};
  missingBills missing;
  auto walked = view(
      ctx, operation,
      [&](platform::kv::Txn& tx) {
        // Runs before the first bill and in the same transaction as the walk. The size is taken
        // from the period alone, without regard to the employee filter.
        if (reserve != nullptr) (*reserve)(storedSizeInRange(tx, startTime, endTime));
        return walkIssuedBillsInRange(
            tx, startTime, endTime, missing,
            [&](DataStructures::IssuedBill&& bill) {
              // An accepted bill is handed over for the visitor to keep; a rejected one is dropped
              // here.
              if (filter.Takes(bill)) visit(std::move(bill));
            },
            backward ? walkOrder::Backward : walkOrder::Forward);
      },
      Reports::None);
  // Entries without a bill are reported even if the walk failed, while the failure itself goes
  // back in the result.
  missing.Report(ctx, operation);
  return walked;
}

platform::Result<void> ReportScansStore::VisitIssuedBills(
    const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
    const platform::Time& endTime, const std::function<void(DataStructures::IssuedBill&&)>& visit) {
  return visitIssuedBills(ctx, "VisitIssuedBills", employeeId, startTime, endTime, false, nullptr, visit);
}

platform::Result<void> ReportScansStore::VisitIssuedBillsBackward(
    const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
    const platform::Time& endTime, const std::function<void(std::size_t)>& reserve,
    const std::function<void(DataStructures::IssuedBill&&)>& visit) {
  // The address of a reference is not null, so reserve is called on every backward walk and must
  // hold a callable.
  return visitIssuedBills(ctx, "VisitIssuedBillsBackward", employeeId, startTime, endTime, true, &reserve, visit);
}

}  // namespace BoltDB
