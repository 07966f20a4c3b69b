// The merge of the cloud's open bills and tables into the store, in four phases: received tables, received
// bills, tables left without a bill, bills left without a table. The caller holds the business logic's
// sync lock for the whole merge, so no local edit interleaves with it.
//
// Times are compared as instants and strictly: on equal last edits the local version stays. A failure
// touches one bill or table only, except the failures returned below; a failing table of the first phase
// does not keep the bills from being merged, and the first error is returned once all phases ran.
#include <algorithm>
#include <set>
#include <utility>

#include "onpremise-api/foundation/BillLogic/bill_logic.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using DataStructures::OpenTable;
using DataStructures::OrderBill;
using platform::Context;
using platform::Result;

bool isNotFound(const platform::Error& err) { return err.Is(InternalErrors::ErrNotFound); }

// Keeps the first of the errors it is given.
struct FirstError {
  platform::Error err;
  void Keep(const platform::Error& e) {
    if (err.Empty()) err = e;
  }
  Result<void> ToResult() const {
    if (err.Empty()) return {};
    return platform::Fail(err);
  }
};

}  // namespace

Result<void> CloudLink::JoinOpenTabsAndTablesLocalGrpc(const Context& ctx, const platform::List<OrderBill>& bills,
                                                        const platform::List<OpenTable>& tables) {
  FirstError failed;

  // Phase 1: a received table replaces the local one only when it was edited later.
  for (const auto& received : tables) {
    auto local = db_->GetOpenTableById(ctx, received.TableId);
    if (!local && !isNotFound(local.error())) {
      failed.Keep(local.error());
      continue;
    }
    if (local && !local->LastEditTimestamp.Before(received.LastEditTimestamp)) continue;
    if (auto written = db_->UpdateTable(ctx, received); !written) failed.Keep(written.error());
  }

  // Phase 2: the received bills, one by one.
  for (const auto& received : bills) {
    // Issued here: the open bill is over, whichever version is newer.
    if (db_->GetIssuedBillById(ctx, received.UUId)) {
      (void)db_->DeleteOpenTabBill(ctx, received.UUId);
      continue;
    }
    auto archived = db_->GetArchivedBillByUuid(ctx, received.UUId);
    if (!archived && !isNotFound(archived.error())) continue;
    if (archived && archived->DeletedTimestamp.After(received.LastEditTimestamp)) {
      (void)db_->DeleteOpenTabBill(ctx, received.UUId);
      continue;
    }
    auto local = db_->GetBillById(ctx, received.UUId);
    if (!local && !isNotFound(local.error())) continue;

    if (!local || local->LastEditTimestamp.Before(received.LastEditTimestamp)) {
      OrderBill merged = received;
      if (local) {
        merged.Products = BillLogic::GetJoinedProducts(local->Products, merged.Products, received.LastEditTimestamp);
      }
      merged.Products = withoutRemovedLines(ctx, std::move(merged.Products));
      merged = BillLogic::CalculateBillPrice(std::move(merged));
      if (local) {
        if (merged.InvoiceNote.empty()) merged.InvoiceNote = local->InvoiceNote;
        if (merged.OrderNumber.empty()) merged.OrderNumber = local->OrderNumber;
      }
      (void)db_->UpdateBill(ctx, merged);
      continue;
    }

    // The local bill is as new or newer: it keeps its own fields and its order number, and takes in the
    // received lines and a note it lacks. A removed-line lookup that fails keeps the line here as in the
    // other branch: a line lost is worse than a removed line shown again until the next pass.
    OrderBill merged = std::move(*local);
    merged.Products = withoutRemovedLines(
        ctx, BillLogic::GetJoinedProducts(merged.Products, received.Products, received.LastEditTimestamp));
    if (merged.InvoiceNote.empty()) merged.InvoiceNote = received.InvoiceNote;
    merged = BillLogic::CalculateBillPrice(std::move(merged));
    (void)db_->UpdateBill(ctx, merged);
  }

  // Phases 3 and 4 work on one reading of the tables and bills. Without a complete reading of both they
  // would take a bill or table that could not be read for one that is not there (deleting every open
  // table, or replacing every table of the bills), so they wait for the next pass.
  auto openTables = db_->GetOpenTables(ctx);
  if (!openTables) failed.Keep(openTables.error());
  auto openBills = db_->GetAllOpenBills(ctx);
  if (!openBills) failed.Keep(openBills.error());
  if (!openTables || !openBills) return failed.ToResult();

  // Phase 3: tables that hold no bill.
  std::set<platform::ObjectId> billTables;
  for (const auto& bill : *openBills) billTables.insert(bill.TableId);
  std::set<platform::ObjectId> openTableIds;
  for (const auto& table : *openTables) {
    openTableIds.insert(table.TableId);
    if (!billTables.contains(table.TableId)) (void)db_->DeleteTable(ctx, table.TableId);
  }

  // Phase 4: bills on a table that is not open here get one, named as the catalogue names it.
  auto config = db_->GetDatabaseConfig(ctx);
  if (!config) {
    failed.Keep(config.error());
    return failed.ToResult();
  }
  for (const auto& bill : *openBills) {
    if (bill.TableId.IsZero() || openTableIds.contains(bill.TableId)) continue;
    auto rooms = db_->GetTableData(ctx, config->CurrentlyUsedDatabase, bill.TableId);
    if (!rooms || rooms->empty() || (*rooms)[0].Tables.empty()) continue;
    const auto& room = (*rooms)[0];
    OpenTable table;
    table.TableId = bill.TableId;
    table.RoomId = room.Id;
    table.RoomName = room.Name;
    table.TableName = room.Tables[0].Name;
    table.Hidden = room.Tables[0].Hidden;
    table.Timestamp = platform::Time::Now();
    table.UserId = usercontext::GetUserId(ctx);
    if (!db_->CreateTable(ctx, table)) continue;
    // The business logic pushes it as it pushes its own tables: when, and whether at all, is its rule.
    if (auto hooks = hooks_.load(); hooks && hooks->pushOpenedTable) hooks->pushOpenedTable(table);
  }
  return failed.ToResult();
}

}  // namespace gRPCLogic
