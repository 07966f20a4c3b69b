// Reading issued bills for the front ends, within what the calling employee may view.
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

// The parent bill is loaded first because its employee decides the access check; a failed load or
// permission lookup ends the call before any reversal is read.
Result<platform::List<DataStructures::IssuedBill>> Controller::GetReversalBillByParentId(const Context& outer,
                                                                                       const std::string& parentUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetReversalBillByParentId", kSpanType);
  const Context& ctx = span.Ctx();
  auto parent = db->GetIssuedBillById(ctx, parentUuid);
  if (!parent) return Fail(parent.error());
  auto scope = canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  // A zero scope means no restriction; otherwise it is the one employee id whose bills the caller
  // may view.
  if (!scope->IsZero() && *scope != parent->Employee.Id) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  return db->GetReversalBillByParentId(ctx, parentUuid);
}

}  // namespace Logic
