// TabJournal: the journal events of the changes of open bills and tables. Each writer builds its payload
// from what it is given (for an edit, the bill before and after; the event's bill is the bill as the
// change left it) and writes it through the core's journal; they run inside a task of
// Journal::startJournalWriter, never on the request, and read no bill. What they read is the catalogue
// product of a line, from the catalogue set the trigger named (Journal::journalTrigger). A line missing
// from the bill after (or, but for options, from the bill before) writes nothing.
//
// Part of Tabs, which builds it over the catalogue and the journal.
//
// Thread safety: it keeps no state; every writer may run on any number of threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/context.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/Logic/core/journal.h"

namespace DB {
class Catalogue;
}

namespace Logic {

// A buyer as the journal references it; an absent one with every field empty, never null
// (journal_writers_buyers.cpp).
CommonLib::DataStructures::JournalBuyerData journalBuyerReference(
    const std::optional<DataStructures::BuyerOnBill>& buyer);

class TabJournal {
 public:
  TabJournal(DB::Catalogue& catalogue, Journal& journal) : catalogue(catalogue), journal(journal) {}
  TabJournal(const TabJournal&) = delete;
  TabJournal& operator=(const TabJournal&) = delete;

  // ---- bill edits (journal_writers_tab.cpp) ----

  // The line in both bills (the first of that uuid in each) and its catalogue product (empty when it
  // can't be read); found is false when the line is missing from either bill.
  struct LineBeforeAfter {
    DataStructures::OrderProducts Before;
    DataStructures::OrderProducts After;
    DataStructures::Product Product;
    bool Found = false;
  };
  // "product_added" for the line `lineUuid` that took the item, naming `product` as the add read it from
  // the catalogue.
  void createJournalEventAddItem(const platform::Context& ctx, const JournalBill& bill, const platform::Time& at,
                                 const DataStructures::Product& product, const std::string& lineUuid,
                                 std::int64_t quantity);
  // `product`: the line's catalogue product when the trigger has read it (an add), else it is read here.
  void createJournalItemOrderOptionUpdated(const platform::Context& ctx, const JournalBill& bill,
                                           const platform::Time& at, const std::string& lineUuid,
                                           const DataStructures::OrderBill& before,
                                           const DataStructures::OrderBill& after,
                                           const DataStructures::Product* product = nullptr);
  void createJournalItemNameUpdated(const platform::Context& ctx, const JournalBill& bill,
                                    const platform::Time& at, const std::string& lineUuid,
                                    const DataStructures::OrderBill& before, const DataStructures::OrderBill& after);
  void createJournalItemNoteUpdated(const platform::Context& ctx, const JournalBill& bill,
                                    const platform::Time& at, const std::string& lineUuid,
                                    const DataStructures::OrderBill& before, const DataStructures::OrderBill& after);
  void createJournalProductCourseUpdated(const platform::Context& ctx, const JournalBill& bill,
                                         const platform::Time& at, const std::string& lineUuid,
                                         const DataStructures::OrderBill& before,
                                         const DataStructures::OrderBill& after);
  LineBeforeAfter getProductFromOldAndNewOrderBill(const platform::Context& ctx, const std::string& lineUuid,
                                                   const DataStructures::OrderBill& before,
                                                   const DataStructures::OrderBill& after);

  // ---- quantities, discounts, closing and reprints (journal_writers_tab.cpp) ----

  void createJournalItemQuantityUpdated(const platform::Context& ctx, const JournalBill& bill,
                                        const platform::Time& at, const std::string& lineUuid,
                                        const DataStructures::OrderBill& before, const DataStructures::OrderBill& after);
  void createJournalItemDiscountUpdated(const platform::Context& ctx, const JournalBill& bill,
                                        const platform::Time& at, const std::string& lineUuid,
                                        const DataStructures::OrderBill& before, const DataStructures::OrderBill& after);
  void createJournalOrderDiscountUpdated(const platform::Context& ctx, const JournalBill& bill,
                                         const platform::Time& at, const DataStructures::OrderBill& before,
                                         const DataStructures::OrderBill& after);
  // Nothing for the nil table id.
  void createJournalTableClosed(const platform::Context& ctx, const platform::ObjectId& tableId,
                                const std::string& billUuid, const platform::Time& at);
  void createJournalOrderReprinted(const platform::Context& ctx, const JournalBill& bill,
                                   const platform::Time& at);

  // ---- moves and splits (journal_writers_moves.cpp) ----

  // The pair of move events for every moved bill, in list order.
  void createJournalOrderMovedFromTable(const platform::Context& ctx, const platform::Time& at,
                                        const platform::List<DataStructures::JournalOrderMovedRequest>& moved);
  // "order_moved_from_table" on the old uuid, then "order_moved_to_table" on the new one.
  void createJournalOrderMovedTableEvents(const platform::Context& ctx, const platform::Time& at,
                                          const DataStructures::JournalOrderMovedRequest& moved);
  void createJournalOrderMovedFromTableEvent(const platform::Context& ctx, const platform::Time& at,
                                             const DataStructures::JournalOrderMovedRequest& moved);
  void createJournalOrderMovedToTableEvent(const platform::Context& ctx, const platform::Time& at,
                                           const DataStructures::JournalOrderMovedRequest& moved);
  // One "order_split" per bill before (listing every new bill) and per new bill (listing itself); new
  // bills are those with lines or packaging lines, and without any nothing is written.
  void createJournalEventsForBillSplit(const platform::Context& ctx, const platform::ObjectId& tableId,
                                       const platform::Time& at, const platform::List<DataStructures::OrderBill>& before,
                                       const platform::List<DataStructures::OrderBill>& after);
  void createJournalOrderSplit(const platform::Context& ctx, const std::string& billUuid,
                               const platform::ObjectId& tableId, const platform::Time& at,
                               CommonLib::DataStructures::JournalOrderBillSplitData payload);

  // ---- buyers on bills (journal_writers_buyers.cpp) ----

  // `action` with the buyer before and after, through createJournalEvent.
  void createJournalOrderBuyerUpdated(const platform::Context& ctx, const JournalBill& bill,
                                      const platform::Time& at, std::string_view action,
                                      const std::optional<DataStructures::BuyerOnBill>& before,
                                      const std::optional<DataStructures::BuyerOnBill>& after);
  // "order_buyer_deleted": the removed buyer, no new one (null).
  void createJournalOrderBuyerDeleted(const platform::Context& ctx, const JournalBill& bill,
                                      const platform::Time& at, const std::optional<DataStructures::BuyerOnBill>& before);

 private:
  DB::Catalogue& catalogue;
  Journal& journal;
};

}  // namespace Logic
