/*
 * Finds the open bill behind an issued bill through two local reads, with the cloud as fallback.
 * The caller's scope comes first, then the issued bill, whose original id leads to the archived
 * copy. Not-found from either read moves on to the cloud, while another store error ends the call.
 */
#include "onpremise-api/Logic/core/archived_bills.h"

#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/issued_bills_cloud.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

Result<DataStructures::OrderBill> ArchivedBills::GetArchivedBillByUuid(const Context& outer,
                                                                       const std::string& issuedBillUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetArchivedBillByUuid", kSpanType);
  const Context& ctx = span.Ctx();
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  auto issued = issuedBills.GetIssuedBillById(ctx, issuedBillUuid);
  if (!issued && !issued.error().Is(InternalErrors::ErrNotFound)) return Fail(issued.error());
  // An issued bill without an original id has no key for the archive, so it takes the cloud path
  // like an unknown one.
  if (issued && !issued->OriginalUUId.empty()) {
    auto archived = openBills.GetArchivedBillByUuid(ctx, issued->OriginalUUId);
    if (!archived && !archived.error().Is(InternalErrors::ErrNotFound)) return Fail(archived.error());
    // Tested before `archived` is looked at, so another employee's stored bill is refused even
    // when its archived copy is gone and the cloud would be asked next.
    if (!visibleTo(*scope, *issued)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
    if (archived) return std::move(archived->OrderBill);
  }
  // The archived copy is purged with time; the cloud keeps it longer.
  if (!status.GetConnectedStatus()) return Fail(InternalErrors::ErrNoConnection);
  // The cloud is asked by the issued bill's id, not by the original id used for the archive.
  return cloud.GetBillByUUID(ctx, issuedBillUuid);
}

}  // namespace Logic
