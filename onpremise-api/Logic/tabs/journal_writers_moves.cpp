// Journal writers of bills that changed table or were replaced by a split. A moved bill is journalled on
// both of its uuids, each event naming the other table; a split on every bill before and after it.
#include <utility>

#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::JournalOrderMovedRequest;
using DataStructures::OrderBill;
using platform::Context;

// The bill's lines as the move and split events list them: the line's own product and its quantity.
platform::List<rec::JournalProductDataOrderSplit> linesWithQuantities(const OrderBill& bill) {
  // Starts from List::Empty(), so a bill without lines gives a list with no entries. Returnable
  // packaging is not listed, which matters for split bills that hold nothing else.
  auto lines = platform::List<rec::JournalProductDataOrderSplit>::Empty();
  for (const auto& line : bill.Products) {
    lines.push_back({rec::JournalProductData{line.ProductUUId, line.Product.Id, line.Product.Name}, line.Quantity});
  }
  return lines;
}

}  // namespace

void TabJournal::createJournalOrderMovedFromTable(const Context& ctx, const platform::Time& at,
                                                  const platform::List<JournalOrderMovedRequest>& moved) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderMovedFromTable", kSpanType);
  // Each moved bill is journalled by itself with the same time, so one without a database or table
  // name does not stop the ones after it.
  for (const auto& one : moved) createJournalOrderMovedTableEvents(span.Ctx(), at, one);
}

// Writes the pair of events for one move, the leaving side first. The two are independent: each
// looks up the trigger and the other table's name for itself.
void TabJournal::createJournalOrderMovedTableEvents(const Context& ctx, const platform::Time& at,
                                                    const JournalOrderMovedRequest& moved) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderMovedTableEvents", kSpanType);
  createJournalOrderMovedFromTableEvent(span.Ctx(), at, moved);
  createJournalOrderMovedToTableEvent(span.Ctx(), at, moved);
}

// Written on the old bill's uuid, with the new table and the new uuid as the payload. For a move
// from table A to table B this event sits on A's bill and names B.
void TabJournal::createJournalOrderMovedFromTableEvent(const Context& ctx, const platform::Time& at,
                                                       const JournalOrderMovedRequest& moved) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderMovedFromTableEvent", kSpanType);
  const auto trigger = journal.journalTrigger(span.Ctx());
  // The table name is looked up in the trigger's database, so without one no event is written.
  if (!trigger->database) return;
  // A failed lookup does not drop the event: it goes out with an empty table name and false as the
  // second value, still carrying the table id.
  auto table = journal.getTableNameByTableId(span.Ctx(), *trigger->database, moved.NewValue.TableId)
                   .value_or(std::pair<std::string, bool>());
  journal.createJournalEventWithOrderBillPassedIn(
      span.Ctx(), moved.OldValue.UUId, at, rec::Journal::OrderMovedFromTable,
      rec::JournalOrderMovedTableData{moved.NewValue.TableId, std::move(table.first), moved.NewValue.UUId, table.second,
                                      linesWithQuantities(moved.NewValue)},
      moved.OldValue);
}

// The mirror of the event above: written on the new bill's uuid and naming the table the bill came
// from. When changing one, keep the old and new values crossed over in the other.
void TabJournal::createJournalOrderMovedToTableEvent(const Context& ctx, const platform::Time& at,
                                                     const JournalOrderMovedRequest& moved) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderMovedToTableEvent", kSpanType);
  const auto trigger = journal.journalTrigger(span.Ctx());
  if (!trigger->database) return;
  auto table = journal.getTableNameByTableId(span.Ctx(), *trigger->database, moved.OldValue.TableId)
                   .value_or(std::pair<std::string, bool>());
  // Both events list the lines of the new bill; what differs is the table and uuid they name and
  // the bill passed in last.
  journal.createJournalEventWithOrderBillPassedIn(
      span.Ctx(), moved.NewValue.UUId, at, rec::Journal::OrderMovedToTable,
      rec::JournalOrderMovedTableData{moved.OldValue.TableId, std::move(table.first), moved.OldValue.UUId, table.second,
                                      linesWithQuantities(moved.NewValue)},
      moved.NewValue);
}

// Splitting bill X into Y and Z writes three events: one on X listing both Y and Z, then one on Y
// listing only Y and one on Z listing only Z. Each of them carries the uuids of all the originals.
void TabJournal::createJournalEventsForBillSplit(const Context& ctx, const platform::ObjectId& tableId,
                                                 const platform::Time& at, const platform::List<OrderBill>& before,
                                                 const platform::List<OrderBill>& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventsForBillSplit", kSpanType);
  auto originals = platform::List<std::string>::Empty();
  for (const auto& bill : before) originals.push_back(bill.UUId);
  auto newBills = platform::List<rec::JournalOrderBillData>::Empty();
  for (const auto& bill : after) {
    // A bill with neither lines nor returnable packaging is left out, both from the payloads and
    // from the bills that get an event. One holding only packaging stays, with an empty list of
    // lines.
    if (bill.Products.empty() && bill.ReturnablePackagingItems.empty()) continue;
    newBills.push_back({bill.UUId, linesWithQuantities(bill)});
  }
  // When no resulting bill has content, the originals get no split event either.
  if (newBills.empty()) return;
  for (const auto& bill : before) {
    createJournalOrderSplit(span.Ctx(), bill.UUId, tableId, at, {originals, newBills});
  }
  // Runs over the filtered list, not over `after`, so a skipped empty bill gets no event of its
  // own.
  for (const auto& bill : newBills) {
    createJournalOrderSplit(span.Ctx(), bill.OrderBillUUID, tableId, at,
                            {originals, platform::List<rec::JournalOrderBillData>{bill}});
  }
}

// Takes the payload by value and moves it on, so each call in the loops above builds its own.
void TabJournal::createJournalOrderSplit(const Context& ctx, const std::string& billUuid,
                                         const platform::ObjectId& tableId, const platform::Time& at,
                                         rec::JournalOrderBillSplitData payload) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderSplit", kSpanType);
  journal.storeJournalEvent(span.Ctx(), at, rec::Journal::OrderSplit, std::move(payload), tableId, billUuid);
}

}  // namespace Logic
