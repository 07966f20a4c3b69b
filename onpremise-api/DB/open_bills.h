// DB::OpenBills: the bills still being taken and the tables they sit on. Open bills with the table
// index, open tables, the split of a table's bills and the bulk replacements of the cloud sync round,
// archived bills and removed lines with their time indexes, delivery-platform orders, and the edits of
// one bill's product lines and returnable-packaging lines.
//
// Open bills live in open_tabs under their UUID; the table index finds the bills of a table, and a
// bill belongs to a table only when the index names it, the bill is stored and its TableId is that
// table (stale index entries are skipped). The single-bill edits below (those that return the edited
// bill) read, change, stamp LastEditTimestamp (unless said otherwise) and write one bill in one write
// transaction, never touching the index: ErrNotFound when the bill is absent, nothing written. None
// of them recomputes prices or totals.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result (the two time-range reads: a Partial), one transaction each, failures reported unless its
// comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/partial.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DB {

// Work that follows an edit and depends only on the edited bill (its prices): run inside the edit's write
// transaction, so the edit and its consequence reach the file together or not at all, in one durable commit
// instead of two. It must be pure (a write transaction may run again).
using BillFinish = std::function<void(DataStructures::OrderBill&)>;

class OpenBills {
 public:
  virtual ~OpenBills() = default;

  // The work of one edit as one write: every operation of this store that `work` calls on the calling
  // thread runs in one write transaction (its reads see its writes), which reaches the disk in one durable
  // commit when `work` succeeds; when `work` fails, nothing it did through the store remains and its error
  // is answered. Inside it a stored open bill is decoded once however often it is read. Called inside
  // another, it runs `work` in that one. Unreported: the operations report their own failures.
  // `queued` (when given) runs on the calling thread once the write has its place in the store's order of
  // writes, before it is applied: every write started after that sees its effects. It does not run when
  // the call joins another write, nor when the write does not reach the store's queue.
  // REQUIRES: `work` may run again (the file growing), so it gives its effects only through the store and
  // its answer; it never waits for the store's use on another thread. `queued` does not throw.
  virtual platform::Result<void> InOneWrite(const platform::Context& ctx,
                                            const std::function<platform::Result<void>(const platform::Context&)>& work,
                                            const std::function<void()>& queued = {}) = 0;

  // Stores the bill unchanged (nothing stamped) and indexes it on its table.
  virtual platform::Result<void> CreateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) = 0;
  // Stores every bill stamped with the current time, all or none.
  virtual platform::Result<void> CreateBills(const platform::Context& ctx,
                                             const platform::List<DataStructures::OrderBill>& bills) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::OrderBill> GetBillById(const platform::Context& ctx,
                                                                  const std::string& uuid) = 0;
  // Every open bill in UUID order.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context& ctx) = 0;
  // The first product line with `itemUuid` (packaging lines are not searched); ErrNotFound unreported.
  virtual platform::Result<DataStructures::OrderProducts> GetItemOnBillByUuid(const platform::Context& ctx,
                                                                              const std::string& uuid,
                                                                              const std::string& itemUuid) = 0;
  // Writes the whole bill stamped, creating it when absent, and moves its index entry when its table changed.
  virtual platform::Result<void> UpdateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateBillCreatedByEmployee(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& employeeId) = 0;
  // Copies the bill onto `tableId` under `newUuid` (stamped) and moves its index entry; the record under
  // the old UUID stays until the caller deletes it. Returns the moved bill and its old table.
  virtual platform::Result<std::pair<DataStructures::OrderBill, platform::ObjectId>> UpdateTableIdOnBillByUuid(
      const platform::Context& ctx, const std::string& uuid, const std::string& newUuid,
      const platform::ObjectId& tableId) = 0;
  // The sum of the product lines' totals (no packaging, no bill discount).
  virtual platform::Result<DataStructures::Sum> CalculateBillTotalPrice(const platform::Context& ctx,
                                                                        const std::string& uuid) = 0;
  // Not stamped.
  virtual platform::Result<DataStructures::OrderBill> SetBillTotalPrice(const platform::Context& ctx,
                                                                        const std::string& uuid,
                                                                        const DataStructures::Sum& sum) = 0;
  // Clears NotIssued; not stamped.
  virtual platform::Result<DataStructures::OrderBill> SetNotIssuedFlag(const platform::Context& ctx,
                                                                       const std::string& uuid) = 0;
  // Marks every unprinted line (products and packaging) printed.
  virtual platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context& ctx,
                                                                const std::string& uuid) = 0;
  // As PrintBill; the product lines so marked are also marked as skipped by the user.
  virtual platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context& ctx,
                                                                        const std::string& uuid) = 0;
  // Deletes the bill; when no bill is left on its table, also the open table and the bill's index entry.
  // An absent bill is no error.
  virtual platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& uuid) = 0;
  // Gives every open bill a new identity in one write: a fresh random UUID and `now` as its last edit,
  // stored under the new UUID and indexed on its table, the record and index entry under the old UUID
  // gone; open tables stay. A failure (a stored bill that does not decode included) leaves every bill as
  // it was.
  virtual platform::Result<void> ReKeyOpenBills(const platform::Context& ctx, const platform::Time& now) = 0;

  virtual platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context& ctx,
                                                                     const std::string& uuid,
                                                                     const DataStructures::BuyerOnBill& buyer) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context& ctx,
                                                                          const std::string& uuid) = 0;
  // Sets the titled note.
  virtual platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context& ctx,
                                                                    const std::string& uuid,
                                                                    const DataStructures::BillNote& note) = 0;
  // Empties the free note (Notes); the titled note stays.
  virtual platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context& ctx,
                                                                           const std::string& uuid,
                                                                           const std::string& note) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context& ctx,
                                                                        const std::string& uuid,
                                                                        std::int64_t discount) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  // The buyer's name and address onto every open bill of that buyer (stamped); other bills are not written.
  virtual platform::Result<void> UpdateBuyerOnBills(const platform::Context& ctx,
                                                    const DataStructures::Buyer& buyer) = 0;
  // The stored buyer's name and address onto every open bill with a buyer; a buyer not stored leaves its bills.
  virtual platform::Result<void> UpdateBuyersOnBills(const platform::Context& ctx) = 0;

  // The bills of the table by the membership rule, earliest Timestamp first.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> GetBillsForTableById(
      const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // Whether any bill belongs to the table by the membership rule; the read stops at the first, so its cost
  // does not grow with the table's bills. A stored bill met before it that does not decode fails it.
  virtual platform::Result<bool> HasBillsOnTable(const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // Every open table in id order with NumOfBills and TotalPrice computed from its bills (not one snapshot).
  virtual platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context& ctx) = 0;
  // One open table with NumOfBills and TotalPrice computed; ErrNotFound unreported.
  virtual platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context& ctx,
                                                                       const platform::ObjectId& tableId) = 0;
  // One open table as stored, its NumOfBills and TotalPrice as last written (not computed, so its cost
  // does not grow with the table's bills); ErrNotFound unreported.
  virtual platform::Result<DataStructures::OpenTable> GetStoredOpenTableById(const platform::Context& ctx,
                                                                             const platform::ObjectId& tableId) = 0;
  // The open tables the employee holds, with the stored (not computed) count and total.
  virtual platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) = 0;
  // Stores or replaces the table under its TableId.
  virtual platform::Result<void> CreateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) = 0;
  virtual platform::Result<void> CreateTables(const platform::Context& ctx,
                                              const platform::List<DataStructures::OpenTable>& tables) = 0;
  virtual platform::Result<void> UpdateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) = 0;
  // No error when the table has a record; ErrNotFound otherwise. Unreported.
  virtual platform::Result<void> IsTableOpen(const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // An absent table is no error.
  virtual platform::Result<void> DeleteTable(const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // Hands the table to the employee (stamped).
  virtual platform::Result<DataStructures::OpenTable> UpdateUserIdOnTable(const platform::Context& ctx,
                                                                          const platform::ObjectId& tableId,
                                                                          const platform::ObjectId& employeeId) = 0;

  // Replaces the table's bills by `bills` (stamped; a bill without any line is dropped) and its index
  // group by theirs; returns the bills stored.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> UpdateBillsAfterSplitting(
      const platform::Context& ctx, const platform::List<DataStructures::OrderBill>& bills,
      const platform::ObjectId& tableId) = 0;
  // Deletes every open bill last edited at or before `time` (as instants) with its index entry, except
  // the bills whose uuid `spared` lists; open tables stay. Unreported.
  virtual platform::Result<void> DeleteAllOpenTabsBeforeDate(const platform::Context& ctx, const platform::Time& time,
                                                             const platform::List<std::string>& spared) = 0;
  // Replaces all open bills, open tables and the table index. Unreported.
  virtual platform::Result<void> ReplaceOpenTabsAndTables(const platform::Context& ctx,
                                                          const platform::List<DataStructures::OpenTable>& tables,
                                                          const platform::List<DataStructures::OrderBill>& bills) = 0;

  // Stores the archived bill stamped with the current local time and indexes it at that time.
  virtual platform::Result<void> CreateArchivedBill(const platform::Context& ctx,
                                                    const DataStructures::DeletedOrderBill& bill) = 0;
  // Closing an open bill in one operation: CreateArchivedBill(archived), then DeleteOpenTabBill of its bill,
  // then HasBillsOnTable of its bill's table, with their effects and answers (whether a bill is left on
  // the table). A store does all three in one transaction; this form, for stores that have no such
  // transaction, runs the three operations in turn and stops at the first failure.
  virtual platform::Result<bool> CloseOpenBill(const platform::Context& ctx,
                                               const DataStructures::DeletedOrderBill& archived) {
    if (auto stored = CreateArchivedBill(ctx, archived); !stored) return platform::Fail(stored.error());
    if (auto deleted = DeleteOpenTabBill(ctx, archived.OrderBill.UUId); !deleted) return platform::Fail(deleted.error());
    return HasBillsOnTable(ctx, archived.OrderBill.TableId);
  }
  // The archived bills indexed at or after the time key of `from` (in its own zone), in time-key order,
  // up to the first that is missing or does not decode. The records read before a failure are kept:
  // the cloud sync round pushes them all the same.
  virtual Partial<DataStructures::DeletedOrderBill> GetArchivedBills(const platform::Context& ctx,
                                                                     const platform::Time& from) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::DeletedOrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                                   const std::string& uuid) = 0;
  // Stores the removed line under its ProductUUId and indexes it at its DeletedTime; nothing is stamped.
  virtual platform::Result<void> CreateDeletedProducts(const platform::Context& ctx,
                                                       const DataStructures::DeletedProduct& product) = 0;
  // The removed lines indexed at or after the time key of `from`, read as GetArchivedBills reads.
  virtual Partial<DataStructures::DeletedProduct> GetDeletedProducts(const platform::Context& ctx,
                                                                     const platform::Time& from) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context& ctx,
                                                                                   const std::string& uuid) = 0;
  // The removed lines of the bill in line-UUID order (a scan of all of them).
  virtual platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUUid(
      const platform::Context& ctx, const std::string& billUuid) = 0;

  // ErrNotFound when absent, reported.
  virtual platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                                   const std::string& woltId) = 0;
  // Every order in platform-id order.
  virtual platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(
      const platform::Context& ctx) = 0;
  // Creates or replaces the order under its WoltId.
  virtual platform::Result<void> UpdateWoltOrderBill(const platform::Context& ctx,
                                                     const DataStructures::WoltOrderBill& order) = 0;
  // Replaces every stored order by `orders` (a later one of the same id wins).
  virtual platform::Result<void> ReplaceWoltOrderBills(const platform::Context& ctx,
                                                       const platform::List<DataStructures::WoltOrderBill>& orders) = 0;

  // Line edits: the first product line whose ProductUUId is `itemUuid` is changed and its
  // LastEditTimestamp set; when there is none, only the bill's stamp changes (no error). A `finish`
  // given runs on the changed bill inside the edit's own write (see BillFinish).
  virtual platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context& ctx,
                                                                          const std::string& billUuid,
                                                                          const std::string& itemUuid,
                                                                          std::int64_t qty,
                                                                          const BillFinish& finish = {}) = 0;
  // Adds `qty` to the first line with the UUID whose Quantity is above `qtyType`.
  virtual platform::Result<DataStructures::OrderBill> SumQtyOnBillItem(const platform::Context& ctx,
                                                                       const std::string& billUuid,
                                                                       const std::string& itemUuid, std::int64_t qty,
                                                                       std::int64_t qtyType) = 0;
  // An absent course clears the line's course.
  virtual platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const std::optional<DataStructures::CourseMenu>& courseMenu) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateAdditionalOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) = 0;
  // Replaces the line's priced options by the whole new list.
  virtual platform::Result<DataStructures::OrderBill> AddOptionToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions) = 0;
  // Sets the quantity of every option of the line with that product id.
  virtual platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context& ctx,
                                                                                const std::string& billUuid,
                                                                                const std::string& itemUuid,
                                                                                const platform::ObjectId& optionId,
                                                                                std::int64_t qty) = 0;
  // Adds `qty` to the first option with that id whose Quantity is above `qtyType`; the line is stamped
  // only when an option changed.
  virtual platform::Result<DataStructures::OrderBill> SumOptionQtyOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::ObjectId& optionId, std::int64_t qty, std::int64_t qtyType) = 0;
  // Removes every option of the line with that id (an emptied list is stored as []).
  virtual platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context& ctx,
                                                                           const std::string& billUuid,
                                                                           const std::string& itemUuid,
                                                                           const platform::ObjectId& optionId) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context& ctx,
                                                                                  const std::string& billUuid,
                                                                                  const std::string& itemUuid,
                                                                                  const std::string& name) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context& ctx,
                                                                        const std::string& billUuid,
                                                                        const std::string& itemUuid,
                                                                        const std::string& note) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context& ctx,
                                                                         const std::string& billUuid,
                                                                         const std::string& itemUuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid, std::int64_t discount,
      bool canBeTransferred, const std::string& discountType) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context& ctx,
                                                                             const std::string& billUuid,
                                                                             const std::string& itemUuid) = 0;
  // Appends the line as given (no search for an equal line or UUID); only the bill is stamped. A
  // `finish` given runs on the changed bill inside the edit's own write (see BillFinish).
  virtual platform::Result<DataStructures::OrderBill> AddItemToBill(const platform::Context& ctx,
                                                                    const std::string& uuid,
                                                                    const DataStructures::OrderProducts& product,
                                                                    const BillFinish& finish = {}) = 0;
  // Removes the first line with the UUID; only the bill is stamped.
  virtual platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context& ctx,
                                                                         const std::string& billUuid,
                                                                         const std::string& itemUuid) = 0;
  // Keeps only the printed product lines; packaging lines stay.
  virtual platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context& ctx,
                                                                           const std::string& billUuid) = 0;
  // The first unprinted line without options, without a transferable discount, of the product at that
  // original price and discount (and name, unless `originalProductName` is empty); nothing when none.
  virtual platform::Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) = 0;
  // Every line that CheckItemsOnBillByIdAndPrice would take, options or not, in line order.
  virtual platform::Result<platform::List<DataStructures::OrderProducts>> CheckItemsOnBillByIdPriceAndOptions(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) = 0;
  // Whether a line with the UUID carries the option at that current price.
  virtual platform::Result<bool> CheckOptionsOnBillByIdAndPrice(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const std::string& itemUuid,
                                                                const platform::ObjectId& optionId,
                                                                std::int64_t price) = 0;

  // Packaging lines: as the line edits, on ReturnablePackagingItems. Unreported, except a stored bill
  // that does not decode when a line is removed.
  // Replaces the whole packaging list as given; only the bill is stamped.
  virtual platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context& ctx, const std::string& billUuid,
      const platform::List<DataStructures::OrderProducts>& returnablePackaging) = 0;
  // ErrNotFound when the bill or the line is absent.
  virtual platform::Result<DataStructures::OrderProducts> GetReturnablePackagingItemOnBillByUuid(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> SumQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                          const std::string& billUuid,
                                                                                          const std::string& itemUuid,
                                                                                          std::int64_t qty,
                                                                                          std::int64_t qtyType) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid, std::int64_t qty) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteReturnablePackagingItemFromBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) = 0;
};

}  // namespace DB
