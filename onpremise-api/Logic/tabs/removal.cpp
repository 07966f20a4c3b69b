// Lines and bills leaving an open bill: the removal of a whole bill (deleting, closing, issuing and the
// clean-ups all end here), the deletion of one line, of the unprinted lines, and the deleted-line list.
#include <set>
#include <utility>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/change_records.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using edits::EditRules;
using edits::runEdit;

}  // namespace

// Removes a bill known by its uuid: reads it, checks the rights unless told not to, looks up the
// employee and hands everything to closeReadOpenBill. The first failure returns before anything
// has been written. The remove type ends up on the archived bill and tells deleting, closing and
// clean-up apart.
Result<void> Tabs::deleteOpenTabBillWithRemoveType(const Context& outer, const std::string& billUUID,
                                                         const platform::ObjectId& employeeId,
                                                         bool skipPermissionCheck, bool skipJournalEvent,
                                                         std::string_view removeType) {
  auto span = platform::tracing::StartSpan(outer, "DeleteOpenTabBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto bill = openBills.GetBillById(ctx, billUUID);
  if (!bill) return Fail(bill.error());
  if (!skipPermissionCheck) {
    // The table is asked first, so someone who may do neither gets the table refusal.
    if (!permissions.canEdit(ctx, bill->TableId)) return Fail(InternalErrors::ErrCantEditTable);
    if (!permissions.canDeleteBill(ctx, billUUID)) return Fail(InternalErrors::ErrCantDeleteBill);
  }
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  std::optional<DataStructures::Employee> employee;
  // A zero id means that no employee stands behind the removal. The optional then stays empty,
  // which also selects the closing without a kitchen ticket below.
  if (!employeeId.IsZero()) {
    auto read = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, employeeId);
    if (!read) return Fail(read.error());
    employee = std::move(*read);
  }
  return closeReadOpenBill(ctx, std::move(*bill), config->CurrentlyUsedDatabase, std::move(employee),
                           skipJournalEvent, removeType);
}

// For callers that already hold the bill and the database name. No rights are checked here, and
// with no employee the bill takes the single store operation and prints no cancellation.
Result<void> Tabs::deleteOpenTabBillWithRemoveType(const Context& outer, const DataStructures::OrderBill& bill,
                                                   const std::string& database, bool skipJournalEvent,
                                                   std::string_view removeType) {
  auto span = platform::tracing::StartSpan(outer, "DeleteOpenTabBill", kSpanType);
  return closeReadOpenBill(span.Ctx(), bill, database, std::nullopt, skipJournalEvent, removeType);
}

// The common end of every removal. With an employee the bill is archived, the cancellation ticket
// printed and the bill deleted in separate steps; without one the store does it all in one
// operation. Both paths then journal, push, and settle what becomes of the table: it stays open
// while another bill is on it, otherwise it is closed, and without a table a new bill is opened.
Result<void> Tabs::closeReadOpenBill(const Context& ctx, DataStructures::OrderBill bill, const std::string& database,
                                     std::optional<DataStructures::Employee> employee, bool skipJournalEvent,
                                     std::string_view removeType) {
  // Set before the copy into the archive, so the archived bill, the journalled one and the pushed
  // one carry the same type.
  bill.Type = std::string(removeType);
  DataStructures::DeletedOrderBill archived;
  // A copy from before the cancellations are recorded, so the archive holds the deleted-line list
  // as it was and not the entries added below for the ticket.
  archived.OrderBill = bill;
  archived.DeletedTimestamp = clock.now();
  archived.Type = std::string(removeType);
  const bool withEmployee = employee.has_value();
  if (withEmployee) archived.Employee = std::move(*employee);
  DataStructures::OrderBill& working = bill;
  // Whether a bill is left on the bill's table once it is gone.
  Result<bool> remaining = false;
  // The archive comes before anything is taken away: if it cannot be written, the method returns
  // with the bill still open.
  if (withEmployee) {
    // The kitchen's ticket prints between the archive and the delete, so these stay apart.
    if (auto stored = openBills.CreateArchivedBill(ctx, archived); !stored) return Fail(stored.error());
    // The cloud hears of the archive only once it is on disk (an issue closes its bill inside its write).
    tabPushes.startArchivedBillPush(archived);
    // Only printed lines need a cancellation, since an unprinted one has not been sent to the
    // kitchen. A bill with one printed and one unprinted line gets one entry.
    for (const auto& line : working.Products) {
      if (line.Printed) recordCancellation(working.DeletedOrderProducts, line, OptionPrices::Negated, false);
    }
    // The ticket is a courtesy to the kitchen: the bill goes whether or not it printed.
    if (working.SourceType != "external_api") {
      (void)PrintChangesOnPrintedItems(ctx, database, working);
    }
    if (auto deleted = openBills.DeleteOpenTabBill(ctx, working.UUId); !deleted) return Fail(deleted.error());
  } else {
    // Archive, delete and the look at the table in one store operation.
    remaining = openBills.CloseOpenBill(ctx, archived);
    if (!remaining) return Fail(remaining.error());
    tabPushes.startArchivedBillPush(archived);
  }
  // The task gets the whole bill in its capture, because the bill is no longer among the open ones
  // and could not be read there by its uuid.
  if (!skipJournalEvent) {
    journal.startJournalWriter(
        ctx,
        [this, removed = working](const Context& task, const platform::Time& at) {
          journal.createJournalEventWithOrderBillPassedIn(task, removed.UUId, at, rec::Journal::OrderDeleted,
                                                          rec::JournalEmptyData{}, removed);
        },
        {.database = &database});
  }
  // This goes out for the bill itself, whether or not others remain. A table that closes with it
  // gets its own push further down.
  tabPushes.startTabPush(working, "deleteTab");

  // Only whether a bill is left counts: the read stops at the first one found.
  if (withEmployee) remaining = openBills.HasBillsOnTable(ctx, working.TableId);
  if (!remaining) return Fail(remaining.error());
  if (*remaining) return {};
  // Bills with a zero table id belong to no table, so there is none to close. The result of
  // CreateBill is dropped on purpose: the old bill is already gone, and failing now would report a
  // finished removal as failed.
  if (working.TableId.IsZero()) {
    // The register always keeps a bill without a table to ring up on.
    (void)CreateBill(ctx, platform::ObjectId());
    return {};
  }
  // The last bill has left, so the table closes with it. The store goes first, so a push or a
  // journal entry never tells of a table that could not be deleted.
  if (auto closed = openBills.DeleteTable(ctx, working.TableId); !closed) return Fail(closed.error());
  tabPushes.startTabPush(TableIdText{working.TableId.Hex()}, "deleteTable");
  // Written even when skipJournalEvent is set, as that flag only covers the event for the deleted
  // bill.
  journal.startJournalWriter(
      ctx,
      [this, tableId = working.TableId, uuid = working.UUId](const Context& task, const platform::Time& at) {
        tabJournal.createJournalTableClosed(task, tableId, uuid, at);
      },
      {.database = &database});
  return {};
}

// Differs from CloseOpenTabBill only in the remove type. Both run the same removal with the same
// checks.
Result<void> Tabs::DeleteOpenTabBill(const Context& ctx, const std::string& billUUID,
                                           const platform::ObjectId& employeeId, bool skipPermissionCheck,
                                           bool skipJournalEvent) {
  return deleteOpenTabBillWithRemoveType(ctx, billUUID, employeeId, skipPermissionCheck, skipJournalEvent,
                                         kRemovedByEmployee);
}

Result<void> Tabs::CloseOpenTabBill(const Context& outer, const std::string& uuid,
                                          const platform::ObjectId& employeeId, bool skipPermissionCheck,
                                          bool skipJournalEvent) {
  auto span = platform::tracing::StartSpan(outer, "CloseOpenTabBill", kSpanType);
  return deleteOpenTabBillWithRemoveType(span.Ctx(), uuid, employeeId, skipPermissionCheck, skipJournalEvent,
                                         kClosedByEmployee);
}

// Takes one line off a bill. Employee and line are read first, then the deletion is recorded,
// journalled and carried out, and last a printed line is noted as cancelled for the kitchen. The
// employee must be found: unlike the removal of a bill, a zero id is looked up here like any
// other, and a failed lookup stops before the first write.
Result<OrderBill> Tabs::DeleteItemFromBill(const Context& outer, const std::string& billUUID,
                                            const std::string& productUUID, const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "DeleteItemFromBill", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    auto employee = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, employeeId);
    if (!employee) return Fail(employee.error());
    // Must be read while the line is still on the bill, as both the deletion record and the
    // journal reference are filled from it.
    auto line = openBills.GetItemOnBillByUuid(ctx, billUUID, productUUID);
    if (!line) return Fail(line.error());
    DataStructures::DeletedProduct deleted;
    deleted.BillUuid = billUUID;
    deleted.Employee = std::move(*employee);
    // The record is answered to any caller (GET /bills/deleted/...): who removed the line, never their PIN.
    deleted.Employee.AccessPIN.clear();
    deleted.Product = *line;
    deleted.DeletedTime = clock.now();
    deleted.CourseMenu = line->CourseMenu;
    if (auto stored = openBills.CreateDeletedProducts(ctx, deleted); !stored) return Fail(stored.error());
    // The deletion is journalled once it is recorded, before the line leaves the bill.
    journal.startJournalWriter(
        ctx,
        [this, bill = JournalBill(before),
         reference = rec::JournalProductData{line->ProductUUId, line->Product.Id, line->Product.Name}](
            const Context& task, const platform::Time& at) {
          journal.createJournalEvent(task, bill, at, rec::Journal::ProductDeleted, reference);
        },
        {.database = &config->CurrentlyUsedDatabase});
    auto after = openBills.DeleteItemFromBill(ctx, billUUID, productUUID);
    if (!after) return Fail(after.error());
    // The cancellation is taken from the bill as it was before, because the line is missing from
    // the one the store returned. A line that was never printed leaves no entry.
    for (const auto& old : before.Products) {
      if (old.ProductUUId != productUUID) continue;
      if (old.Printed) recordCancellation(after->DeletedOrderProducts, old, OptionPrices::Zero, true);
      break;
    }
    return after;
  };
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUUID, productUUID, change, {});
}

// Runs the whole clean-up as one edit of the bill. The line check is off because no single line is
// named, and each deletion inside goes through DeleteItemFromBill with its own record and journal
// event.
Result<OrderBill> Tabs::DeleteUnprintedItems(const Context& outer, const std::string& billUuid,
                                              const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "DeleteUnprintedItems", kSpanType);
  EditRules rules;
  rules.lineCheck = false;
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "",
                 [&](const Context& ctx, const OrderBill& bill) { return deleteUnprintedLines(ctx, bill, employeeId); },
                 {});
}

// Clears the unprinted lines from every bill of a table and removes the bills left without lines.
// The right to edit is checked once for the whole table. The bills are handled one after another,
// so a failure keeps what was done to the earlier ones.
Result<void> Tabs::DeleteUnprintedItemsFromTable(const Context& outer, const platform::ObjectId& tableId,
                                                       const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "DeleteUnprintedItemsFromTable", kSpanType);
  const Context& ctx = span.Ctx();
  if (!permissions.canEdit(ctx, tableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  for (const auto& bill : *bills) {
    auto updated = deleteUnprintedLines(ctx, bill, employeeId);
    if (!updated) return Fail(updated.error());
    // No edit surrounds this loop, so the price and the push are taken care of here, also for a
    // bill that had nothing to delete.
    auto priced = billPricing.CalculateBillPrice(ctx, std::move(*updated));
    if (!priced) return Fail(priced.error());
    tabPushes.startTabPush(*priced, "updateTab");
    // A bill that was empty from the start is caught here too. The removal skips the rights check,
    // as the table was checked above, but is journalled. When the last bill goes, the table closes
    // with it.
    if (priced->Products.empty()) {
      auto removed = deleteOpenTabBillWithRemoveType(ctx, priced->UUId, employeeId, true, false, kRemovedByEmployee);
      if (!removed) return Fail(removed.error());
    }
  }
  return {};
}

// Walks the lines of the bill it was given, which the deletions do not alter, and keeps the bill
// returned by the latest one. With lines A printed, B and C unprinted, the result is the bill
// after C's deletion. If all are printed it is a plain copy of the input.
Result<OrderBill> Tabs::deleteUnprintedLines(const Context& ctx, const OrderBill& bill,
                                                   const platform::ObjectId& employeeId) {
  OrderBill updated = bill;
  for (const auto& line : bill.Products) {
    if (line.Printed) continue;
    auto after = DeleteItemFromBill(ctx, bill.UUId, line.ProductUUId, employeeId);
    if (!after) return Fail(after.error());
    updated = std::move(*after);
  }
  return updated;
}

Result<platform::List<DataStructures::DeletedProduct>> Tabs::GetDeletedProductsByBillUuid(
    const Context& outer, const std::string& billUUid) {
  auto span = platform::tracing::StartSpan(outer, "GetDeletedProductsByBillUuid", kSpanType);
  auto products = openBills.GetDeletedProductsByBillUUid(span.Ctx(), billUUid);
  if (!products) return Fail(products.error());
  // Answers with a filled list that has no entries, so a null list from the store is not passed
  // on.
  if (products->empty()) return platform::List<DataStructures::DeletedProduct>::Empty();
  // Records stored before the PIN was cleared at the removal still hold it.
  for (auto& deleted : *products) deleted.Employee.AccessPIN.clear();
  return products;
}

// Clears away what refers to tables no longer in the floor plan, in two passes: first the bills,
// then the open tables still left. The first failure ends the run, and what was removed until then
// stays removed.
platform::Result<void> Tabs::DeleteOrphanedBillsAndTables(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "DeleteOrphanedBillsAndTables",
      [&](const platform::Context& ctx, const std::string& database) -> platform::Result<void> {
        auto premises = configuration.GetWorkPremises(ctx, database);
        if (!premises) return platform::Fail(premises.error());
        // An empty floor plan is more likely a catalogue not yet complete than a venue without tables.
        if (premises->empty()) return {};
        std::set<platform::ObjectId> tables;
        for (const auto& room : *premises) {
          for (const auto& table : room.Tables) tables.insert(table.Id);
        }
        // A zero id is not an orphan, since it marks the bill without a table. With tables A and B
        // in the plan, a bill on C is orphaned and one on A is not.
        auto orphaned = [&](const platform::ObjectId& tableId) {
          return tableId != platform::ObjectId() && !tables.contains(tableId);
        };

        auto bills = openBills.GetAllOpenBills(ctx);
        if (!bills) return platform::Fail(bills.error());
        for (const auto& bill : *bills) {
          if (!orphaned(bill.TableId)) continue;
          // The zero employee id makes the removal take the single store operation without a
          // kitchen ticket. Rights are skipped because no employee is acting, while the journal
          // event is still written.
          auto removed = deleteOpenTabBillWithRemoveType(ctx, bill.UUId, platform::ObjectId(), true, false,
                                                         kRemovedBySystem);
          if (!removed) return removed;
        }

        // Read only after the bills are gone, because removing the last bill of a table closes
        // that table as well. What remains for this pass are orphaned tables that had no open
        // bill.
        auto openTables = openBills.GetOpenTables(ctx);
        if (!openTables) return platform::Fail(openTables.error());
        for (const auto& table : *openTables) {
          if (!orphaned(table.TableId)) continue;
          if (auto deleted = openBills.DeleteTable(ctx, table.TableId); !deleted) return deleted;
          tabPushes.startTabPush(TableIdText{table.TableId.Hex()}, "deleteTable");
        }
        return {};
      });
}

}  // namespace Logic
