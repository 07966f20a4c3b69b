// The order action and its relatives: sending a table's new lines to the kitchen and bar (with the
// change tickets, the printed marks and the repricing), reprinting a bill's tickets, and declining to
// print. Also the packaging reads the change tickets price with.
#include <algorithm>
#include <utility>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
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

}  // namespace

// Orders every bill of the table in turn, and what comes back is the priced bill whose uuid is
// billId. If that bill is not among the table's, or is passed over in the loop, the caller gets a
// default OrderBill and no error. A failure returns at once, so the bills handled before it stay
// marked and pushed while the later ones are untouched.
Result<OrderBill> Tabs::PrintBill(const Context& outer, const std::string& billId, bool printOnDecrement,
                                        const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "PrintBill", kSpanType);
  const Context& ctx = span.Ctx();
  if (!permissions.canEdit(ctx, tableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  const std::string& database = config->CurrentlyUsedDatabase;
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  // The bill given is mostly one of the table's, just read; another is read for its own table.
  auto given = std::find_if(bills->begin(), bills->end(), [&](const OrderBill& bill) { return bill.UUId == billId; });
  // The bill to journal is settled here, in the capture, so the task holds its own copy and does
  // not depend on the local list. The writer is started before the first ticket, so the order
  // event does not wait for the printing to succeed.
  journal.startJournalWriter(
      ctx,
      [this, ordered = given != bills->end() ? JournalBill(*given) : journal.readJournalBill(ctx, billId)](
          const Context& task, const platform::Time& at) {
        journal.createJournalEvent(task, ordered, at, rec::Journal::OrderOrdered, rec::JournalEmptyData{});
      },
      {.database = &database});

  OrderBill result;
  for (const auto& bill : *bills) {
    // With printOnDecrement the other bills of the table are left alone. SumQtyBillItem orders
    // this way when a step down has emptied its bill.
    if (printOnDecrement && bill.UUId != billId) continue;
    // Bills from the external API get no ticket, no mark and no push here, and if the bill asked
    // for is one of them the result stays empty.
    if (bill.SourceType == "external_api") continue;
    // Taken from the bill as read before the marking. Lines with Printed true and false give true;
    // if all are printed it stays false and no number slip follows.
    bool hasNewLines = false;
    for (const auto& line : bill.Products) hasNewLines = hasNewLines || !line.Printed;
    // The tickets go out before the lines are marked, so a failed ticket leaves them to order again.
    if (auto printed = PrintMidOrderOnPrinter(ctx, database, bill, true); !printed) return Fail(printed.error());
    // From here on the bill the store returns is the one worked on, and each step passes its own
    // result to the next: changes ticket, joined lines, price. The loop's bill still shows the
    // lines as they were before.
    auto marked = openBills.PrintBill(ctx, bill.UUId);
    if (!marked) return Fail(marked.error());
    auto changed = PrintChangesOnPrintedItems(ctx, database, std::move(*marked));
    if (!changed) return Fail(changed.error());
    auto joined = JoinSameOrderBillProducts(ctx, changed->Products);
    if (!joined) return Fail(joined.error());
    changed->Products = std::move(*joined);
    auto priced = billPricing.CalculateBillPrice(ctx, std::move(*changed));
    if (!priced) return Fail(priced.error());
    if (priced->UUId == billId) {
      result = *priced;
      // Only the bill asked for gets a number slip, and only if it had a line not yet printed, so
      // ordering again with nothing new does not print the slip a second time.
      if (hasNewLines) {
        printOrderNumberSlipIfConfigured(ctx, priced->OrderNumber, kPrintOnOrder);
      }
    }
    tabPushes.startTabPush(*priced, "updateTab");
  }
  return result;
}

// Prints the tickets of one bill once more. The last argument is false where PrintBill passes
// true, and nothing is marked, repriced or pushed, so the open bill stays as it was. The journal
// entry is started only after the print succeeded, and the table id is not used.
Result<void> Tabs::PrintBillAgain(const Context& outer, const platform::ObjectId&, const std::string& billId) {
  auto span = platform::tracing::StartSpan(outer, "PrintBillAgain", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto bill = openBills.GetBillById(ctx, billId);
  if (!bill) return Fail(bill.error());
  auto printed = PrintMidOrderOnPrinter(ctx, config->CurrentlyUsedDatabase, *bill, false);
  if (!printed) return printed;
  journal.startJournalWriter(
      ctx,
      [this, reprinted = JournalBill(*bill)](const Context& task, const platform::Time& at) {
        tabJournal.createJournalOrderReprinted(task, reprinted, at);
      },
      {.database = &config->CurrentlyUsedDatabase});
  return {};
}

// The store settles the declined print and returns the bill, which is pushed just as it came back:
// no ticket is printed and nothing is repriced here.
Result<OrderBill> Tabs::PrintDeclinedBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "PrintDeclinedBill", kSpanType);
  auto bill = openBills.PrintDeclinedBill(span.Ctx(), billUuid);
  if (!bill) return Fail(bill.error());
  tabPushes.startTabPush(*bill, "updateTab");
  return bill;
}

// Every error goes back to the caller, not-found included; only the report to Sentry is held back
// for that one. A caller that can do without packaging must therefore test for ErrNotFound itself,
// and UpdateReturnablePackagingItemsOnBill, which cannot, fails with it.
Result<platform::List<DataStructures::ReturnablePackagingType>> Tabs::GetReturnablePackagingTypes(
    const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetReturnablePackagingTypes", [this](const Context& ctx, const std::string& database)
                                                             -> Result<platform::List<DataStructures::ReturnablePackagingType>> {
    auto types = paymentRecords.GetReturnablePackagingTypes(ctx, database);
    // A unit without packaging set up is a common case, not a fault worth a report.
    if (!types && !types.error().Is(InternalErrors::ErrNotFound)) CustomSentry::CaptureError(ctx, types.error());
    return types;
  });
}

// Unlike the types above, a missing configuration counts as success here and is answered with a
// configuration that holds no packaging. Other errors are reported and returned.
Result<DataStructures::ReturnablePackagingConfiguration> Tabs::GetReturnablePackagingConfiguration(
    const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetReturnablePackagingConfiguration",
                     [this](const Context& ctx, const std::string& database)
                         -> Result<DataStructures::ReturnablePackagingConfiguration> {
                       auto configuration = paymentRecords.GetReturnablePackagingConfiguration(ctx, database);
                       if (configuration) return configuration;
                       if (configuration.error().Is(InternalErrors::ErrNotFound)) {
                         DataStructures::ReturnablePackagingConfiguration none;
                         // A default list is null, which is not the same as a list with nothing in
                         // it, so the empty one is set explicitly.
                         none.ReturnablePackagings = platform::List<DataStructures::ReturnablePackagingType>::Empty();
                         return none;
                       }
                       CustomSentry::CaptureError(ctx, configuration.error());
                       return Fail(configuration.error());
                     });
}

}  // namespace Logic
