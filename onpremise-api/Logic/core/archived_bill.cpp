// The open bill behind an issued bill, read for the bill's history and for reopening it on a table.
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

bool Core::visibleTo(const platform::ObjectId& scope, const DataStructures::IssuedBill& bill) {
  return scope.IsZero() || scope == bill.Employee.Id;
}

Result<DataStructures::OrderBill> Core::GetArchivedBillByUuid(const Context& outer, const std::string& issuedBillUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetArchivedBillByUuid", kSpanType);
  const Context& ctx = span.Ctx();
  auto scope = canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  auto issued = db->GetIssuedBillById(ctx, issuedBillUuid);
  if (!issued && !issued.error().Is(InternalErrors::ErrNotFound)) return Fail(issued.error());
  if (issued && !issued->OriginalUUId.empty()) {
    auto archived = db->GetArchivedBillByUuid(ctx, issued->OriginalUUId);
    if (!archived && !archived.error().Is(InternalErrors::ErrNotFound)) return Fail(archived.error());
    if (!visibleTo(*scope, *issued)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
    if (archived) return std::move(archived->OrderBill);
  }
  // The archived copy is purged with time; the cloud keeps it longer.
  if (!mutexLock->GetConnectedStatus()) return Fail(InternalErrors::ErrNoConnection);
  return grpc->GetBillByUUID(ctx, issuedBillUuid);
}

}  // namespace Logic
