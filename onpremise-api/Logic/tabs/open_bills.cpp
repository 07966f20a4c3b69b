// Opening bills: a new empty bill on a table (or without one), opening the table with its first bill.
#include <utility>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

Result<OpenedBill> Tabs::CreateBill(const Context& outer, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "CreateBill", kSpanType);
  const Context ctx = span.Ctx();
  // The nil id is checked as well, so a bill without a table needs edit rights too. That includes
  // the call from UpdateTableIdOnBillByUuid when it refills the group without a table.
  if (!permissions.canEdit(ctx, tableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);

  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());

  const bool withoutTable = tableId.IsZero();
  if (!withoutTable) {
    // The first bill on a closed table opens it and makes the acting employee its opener; on a
    // table already open this does nothing and gives nothing to push.
    auto opened = openTableForBills(ctx, tableId, usercontext::GetUserId(ctx));
    if (!opened) return Fail(opened.error());
    if (*opened) tabPushes.startTabPush(std::move(**opened), "updateTable");
  }

  // Allocated only after the table has been opened, so a request for an unknown table ends without
  // using up an order number.
  auto orderNumber = counters.allocateOrderNumber(ctx, *cashRegister);
  if (!orderNumber) return Fail(orderNumber.error());

  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  DataStructures::OrderBill bill;
  bill.UUId = std::move(*uuid);
  bill.TableId = tableId;
  bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  bill.NotIssued = true;
  bill.SourceType = "pos";
  bill.Timestamp = clock.now();
  bill.LastEditTimestamp = clock.now();
  bill.BillCreatedBy = cashRegister->Id;
  bill.BillCreatedByEmployee = usercontext::GetUserId(ctx);
  bill.OrderNumber = *orderNumber;
  // The order number doubles as the title of the bill's note. When it is empty the note stays
  // unset, instead of being a note with a blank title.
  if (!bill.OrderNumber.empty()) bill.BillNote = DataStructures::BillNote{bill.OrderNumber, ""};
  if (auto created = openBills.CreateBill(ctx, bill); !created) return Fail(created.error());

  // The task gets its own snapshot of the bill, whereas the database name and the cash register
  // are passed as pointers to locals that end with this call.
  journal.startJournalWriter(ctx, [this, opened = JournalBill(bill)](const Context& task, const platform::Time& at) {
    journal.createJournalEvent(task, opened, at, CommonLib::DataStructures::Journal::TableOpened,
                               CommonLib::DataStructures::JournalEmptyData{});
  }, {.database = &database, .cashRegister = &*cashRegister});
  tabPushes.startTabPush(bill, "updateTab");

  OpenedBill opened;
  // Without a table the list of open tables is left at its default, and just the bills are filled
  // in.
  if (!withoutTable) {
    auto tables = openBills.GetOpenTables(ctx);
    if (!tables) return Fail(tables.error());
    opened.Tables = std::move(*tables);
  }
  // Read after the new bill is stored, so that the answer can include it beside the bills already
  // on the table.
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  opened.Bills = std::move(*bills);
  return opened;
}

}  // namespace Logic
