#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// Only an employee who may change the table's bills replaces them.
Result<void> storeSplit(Logic::Root& c, const Context& ctx, const platform::ObjectId& tableId,
                        platform::List<DataStructures::OrderBill> bills) {
  if (!Logic::AreaOf<Logic::Permissions>(c).canEdit(ctx, tableId)) {
    return platform::Fail(InternalErrors::ErrNoPermissionEditTable);
  }
  return Logic::AreaOf<Logic::Tabs>(c).UpdateBillsAfterSplitting(ctx, std::move(bills), tableId);
}

Result<DataStructures::OrderBill> mergeBills(Logic::Tabs& c, const Context& ctx,
                                             const platform::ObjectId& tableId,
                                             platform::List<DataStructures::OrderBill> bills) {
  return c.MergeBillsToOne(ctx, std::move(bills), tableId);
}

}  // namespace

// Splitting a table's bills: a new empty bill to split into, a merge of bills, and the table's new set
// of bills stored in place of the old. All three hold the sync lock, even the two that store no bill.
RouteGroup ApiServer::splitBillsRoutes() {
  using L = Logic::Tabs;
  using Bills = Body<platform::List<DataStructures::OrderBill>>;
  auto locked = [this] { return HandlersChain{LockParallelExecution()}; };
  return {"/split_bills",
          {},
          {
              Route{http::verb::post, "/:table_id", locked(),
                    call(storeSplit, {500}, Id{"table_id"},
                         Bills{Payload::Spaces})},
              Route{http::verb::get, "/:table_id", locked(), call(&L::CreateBillWithoutSaving, {422}, Id{"table_id"})},
              Route{http::verb::post, "/:table_id/merge_bills", locked(),
                    call(mergeBills, {500}, Id{"table_id"}, Bills{Payload::Spaces})},
          }};
}

}  // namespace HTTP_API
