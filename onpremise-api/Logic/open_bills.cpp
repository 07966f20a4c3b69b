// Opening bills: a new empty bill on a table (or without one), opening the table with its first bill.
#include <utility>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

// Checks the permission, opens the table if needed, stores the bill, starts the journal and push
// work, then reads the answer back from the store. Each failed step returns at once, and steps
// already stored are not undone here.
Result<OpenedBill> Controller::CreateBill(const Context& outer, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "CreateBill", kSpanType);
  const Context ctx = span.Ctx();
  if (!canEdit(ctx, tableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);

  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = db->GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());

  const bool withoutTable = tableId.IsZero();
  // Not-found means the table has no open record yet; any other error ends the call. A zero table
  // id passes through here too but never gets a record.
  if (auto open = db->IsTableOpen(ctx, tableId); !open) {
    if (!open.error().Is(InternalErrors::ErrNotFound)) return Fail(open.error());
    if (!withoutTable) {
      auto rooms = db->GetTableData(ctx, database, tableId);
      if (!rooms) {
        if (rooms.error().Is(InternalErrors::ErrNotFound)) return Fail(InternalErrors::ErrTableNotFound);
        return Fail(rooms.error());
      }
      // A successful read may still hold no room or no table; without this check front() would be
      // called on an empty list.
      if (rooms->empty() || rooms->front().Tables.empty()) return Fail(InternalErrors::ErrTableNotFound);
      const auto& room = rooms->front();
      const auto& table = room.Tables.front();
      DataStructures::OpenTable record;
      record.TableId = tableId;
      record.RoomId = room.Id;
      record.RoomName = room.Name;
      record.TableName = table.Name;
      record.Timestamp = now();
      record.UserId = usercontext::GetUserId(ctx);
      record.Hidden = table.Hidden;
      if (auto created = db->CreateTable(ctx, record); !created) return Fail(created.error());
      // Pushed only once the record is stored; the move makes this its last use.
      startTabPush(std::move(record), "updateTable");
    }
  }

  auto orderNumber = allocateOrderNumber(ctx, *cashRegister);
  if (!orderNumber) return Fail(orderNumber.error());

  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  DataStructures::OrderBill bill;
  bill.UUId = std::move(*uuid);
  bill.TableId = tableId;
  // An explicitly empty list, since an unfilled one reaches the front ends as null.
  bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  bill.NotIssued = true;
  bill.SourceType = "pos";
  bill.Timestamp = now();
  bill.LastEditTimestamp = now();
  bill.BillCreatedBy = cashRegister->Id;
  bill.BillCreatedByEmployee = usercontext::GetUserId(ctx);
  bill.OrderNumber = *orderNumber;
  // With an order number "17" the note starts as "17" with an empty second part; without a number
  // the bill gets no note.
  if (!bill.OrderNumber.empty()) bill.BillNote = DataStructures::BillNote{bill.OrderNumber, ""};
  if (auto created = db->CreateBill(ctx, bill); !created) return Fail(created.error());

  // The task captures its own copy of the uuid, so it doesn't depend on the local bill.
  startJournalWriter(ctx, [this, uuid = bill.UUId](const Context& task, const platform::Time& at) {
    createJournalEvent(task, uuid, at, CommonLib::DataStructures::Journal::TableOpened,
                       CommonLib::DataStructures::JournalEmptyData{});
  });
  startTabPush(bill, "updateTab");

  OpenedBill opened;
  // A bill without a table changes no open table, so Tables stays unfilled in that case.
  if (!withoutTable) {
    auto tables = db->GetOpenTables(ctx);
    if (!tables) return Fail(tables.error());
    opened.Tables = std::move(*tables);
  }
  // Read after the store write, so the answer holds the new bill beside those already on the
  // table. A failure here returns an error although the bill is stored.
  auto bills = db->GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  opened.Bills = std::move(*bills);
  return opened;
}

}  // namespace Logic
