// Moving open bills to another table, and opening an issued bill's open bill again after a reversal.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;

// A removal after a restore first waits for the restoring request to release the sync lock.
constexpr auto kEmptyBillRemovalTask = std::chrono::seconds(90);

}  // namespace

// Only answers the question and changes nothing. The acting employee needs edit rights on the
// target table and also on the table each bill is on now, so one bill on a forbidden table refuses
// the whole request.
bool Tabs::canMoveBills(const Context& outer, const DataStructures::MoveTablesRequest& moveTables,
                              const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "canMoveBills", kSpanType);
  const Context ctx = span.Ctx();
  if (!permissions.canEdit(ctx, tableId)) return false;
  for (const auto& uuid : moveTables.Bills) {
    auto bill = openBills.GetBillById(ctx, uuid);
    if (!bill) {
      // A bill that is no longer stored does not block the answer, but any other read error does,
      // because rights that could not be established count as missing. The move itself is
      // stricter: UpdateTableIdOnBillByUuid fails on a bill it cannot find.
      if (bill.error().Is(InternalErrors::ErrNotFound)) continue;
      return false;
    }
    if (!permissions.canEdit(ctx, bill->TableId)) return false;
  }
  return true;
}

Result<void> Tabs::UpdateTableIdOnBillByUuid(const Context& outer,
                                                   const DataStructures::MoveTablesRequest& moveTables,
                                                   const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "UpdateTableIdOnBillByUuid", kSpanType);
  const Context ctx = span.Ctx();
  // Leaving before the target table is opened matters: otherwise an empty request would create an
  // open-table record with no bills on it.
  if (moveTables.Bills.empty()) return {};
  auto opened = openTableForBills(ctx, tableId, usercontext::GetUserId(ctx));
  if (!opened) return Fail(opened.error());
  // The inner optional is set only when the target table was newly opened; a table that was
  // already open needs no push at this point.
  if (*opened) tabPushes.startTabPush(std::move(**opened), "updateTable");

  platform::List<DataStructures::JournalOrderMovedRequest> moved;
  // Every table a bill left, in the order first left, with the old uuid of the last bill that left it.
  std::vector<std::pair<ObjectId, std::string>> left;
  for (const auto& uuid : moveTables.Bills) {
    // The moved bill continues under a new uuid, which leaves the old one free to identify the
    // archived copy of the bill as it stood on its former table.
    auto newUuid = platform::NewUUID();
    if (!newUuid) return Fail(newUuid.error());
    // Must be read before the move: the journal entry, the "deleteTab" push and the archived copy
    // all need the bill with its old uuid and old table.
    auto before = openBills.GetBillById(ctx, uuid);
    if (!before) return Fail(before.error());
    auto after = openBills.UpdateTableIdOnBillByUuid(ctx, uuid, *newUuid, tableId);
    if (!after) return Fail(after.error());
    auto& [movedBill, oldTable] = *after;
    moved.push_back({*before, movedBill});
    // Keeps one entry per table and refreshes its uuid. If bills a and c leave table T1 and b
    // leaves T2, in the order a, b, c, the list ends as (T1, c), (T2, b).
    auto seen = std::find_if(left.begin(), left.end(), [&](const auto& entry) { return entry.first == oldTable; });
    if (seen == left.end()) {
      left.emplace_back(oldTable, uuid);
    } else {
      seen->second = uuid;
    }
    if (auto deleted = openBills.DeleteOpenTabBill(ctx, uuid); !deleted) return Fail(deleted.error());
    tabPushes.startTabPush(*before, "deleteTab");
    tabPushes.startTabPush(movedBill, "updateTab");

    DataStructures::DeletedOrderBill archived;
    archived.OrderBill = *before;
    archived.DeletedTimestamp = clock.now();
    // The type tells this archived copy, a by-product of the move, from a bill that an employee
    // removed, which is marked with kRemovedByEmployee.
    archived.Type = std::string(kRemovedBySystem);
    if (auto stored = openBills.CreateArchivedBill(ctx, archived); !stored) return Fail(stored.error());
    tabPushes.startArchivedBillPush(std::move(archived));
  }
  // One journal task covers the whole batch. It works on its own copy of the before and after
  // pairs, since the local list ends with this call.
  journal.startJournalWriter(ctx, [this, moved](const Context& task, const platform::Time& at) {
    tabJournal.createJournalOrderMovedFromTable(task, at, moved);
  });

  // The tables left behind are examined only after all bills have moved. Inside the loop above, a
  // table losing two bills would still look occupied after the first one.
  for (const auto& [oldTable, lastUuid] : left) {
    auto remaining = openBills.GetBillsForTableById(ctx, oldTable);
    if (!remaining) return Fail(remaining.error());
    if (oldTable.IsZero()) {
      // The register always keeps a bill without a table to ring up on; that group is never closed.
      if (remaining->empty()) {
        if (auto created = CreateBill(ctx, ObjectId()); !created) return Fail(created.error());
      }
      continue;
    }
    if (remaining->empty()) {
      // The uuid passed along is the old one of the last bill that left; closeTable uses it for
      // nothing but the journal event.
      if (auto closed = closeTable(ctx, oldTable, lastUuid); !closed) return closed;
      continue;
    }
    // Read from the store again, so the push carries the record as it stands after the moves.
    auto table = openBills.GetOpenTableById(ctx, oldTable);
    if (!table) return Fail(table.error());
    tabPushes.startTabPush(std::move(*table), "updateTable");
  }
  return {};
}

Result<void> Tabs::UpdateTableIdOnBillByUuidReversal(const Context& outer,
                                                           const DataStructures::MoveTablesReversal&,
                                                           const ObjectId& tableId, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "UpdateTableIdOnBillByUuidReversal", kSpanType);
  const Context ctx = span.Ctx();
  // The issued bill serves purely as a precondition: it must exist, but its content is not used.
  // What is restored comes from the archived bill with the same uuid.
  if (auto issued = issuedBills.GetIssuedBillById(ctx, billUuid); !issued) return Fail(issued.error());
  auto archived = archivedBills.GetArchivedBillByUuid(ctx, billUuid);
  if (!archived) return Fail(archived.error());
  auto opened = openTableForBills(ctx, tableId, usercontext::GetUserId(ctx));
  if (!opened) return Fail(opened.error());
  if (*opened) tabPushes.startTabPush(std::move(**opened), "updateTable");
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());

  // Starts from a full copy of the archived bill and replaces just the fields set below. Lines,
  // notes, order number and the employee who created the bill are carried over from the archive.
  OrderBill restored = *archived;
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  // A fresh uuid keeps the reopened bill apart from the archived and issued bills, which are both
  // found under the old one.
  restored.UUId = std::move(*uuid);
  restored.TableId = tableId;
  restored.NotIssued = true;
  restored.Timestamp = clock.now();
  restored.LastEditTimestamp = clock.now();
  restored.BillCreatedBy = cashRegister->Id;
  if (auto created = openBills.CreateBill(ctx, restored); !created) return Fail(created.error());
  journal.startJournalWriter(ctx, [this, moved = DataStructures::JournalOrderMovedRequest{*archived, restored}](
                              const Context& task, const platform::Time& at) {
    tabJournal.createJournalOrderMovedTableEvents(task, at, moved);
  });
  tabPushes.startTabPush(restored, "updateTab");

  // The store's bills, not the floor's view of them: an employee who may not see another's table would
  // see every bill there without lines, and each would be taken for empty.
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  // Taken from the request's context here and handed to the tasks as a value, so the removal is
  // attributed to the employee who asked for the reversal.
  const ObjectId employeeId = usercontext::GetUserId(ctx);
  for (const auto& bill : *bills) {
    if (!bill.Products.empty()) continue;
    // Refused (reported): the empty bill stays on its table, where staff can remove it.
    (void)platform::RunInBackground(ctx, "remove empty bill", kEmptyBillRemovalTask,
                              [this, uuid = bill.UUId, employeeId](const Context& task) {
                                // The lock is taken inside each task, so the removals wait for one
                                // another as well. The result of the removal is dropped on
                                // purpose, which lets control reach the Unlock below when the
                                // removal returns an error.
                                syncLock.Lock();
                                (void)deleteOpenTabBillWithRemoveType(task, uuid, employeeId, true, false,
                                                                      kRemovedByEmployee);
                                syncLock.Unlock();
                              });
  }
  return {};
}

}  // namespace Logic
