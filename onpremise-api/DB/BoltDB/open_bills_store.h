// BoltDB::OpenBillsStore: the store area DB::OpenBills (DB/open_bills.h) on the shared store (store.h): open
// bills with the table index, open tables, splits and the bulk replacements of the sync round, archived bills
// and removed lines, delivery orders, and the edits of one bill's lines. Its operations are in open_bills.cpp,
// bill_edits.cpp, line_edits.cpp, packaging_lines.cpp, open_tables.cpp, split_merge.cpp, open_bill_rekey.cpp,
// archives.cpp, delivery_bills.cpp.
//
// Each operation does what DB/open_bills.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/open_bills.h"

namespace BoltDB {

// Keeps open bills, the tables they sit on and their archive in the shared store. A caller names a
// bill by UUID, and the edits of one bill answer with the bill, so no second read is needed.
// Bills, the table index and the open table records depend on each other: an operation that moves,
// splits or deletes bills has to leave the index such that each table still finds its own bills.
// Operations called inside the work of InOneWrite see each other's writes and are kept or dropped
// together.
class OpenBillsStore : public virtual ::DB::OpenBills, protected StoreArea {
 public:
  // The store comes in by reference and is only handed on to StoreArea. The virtual base
  // DB::OpenBills is not named here, because the most derived class initialises it.
  explicit OpenBillsStore(Store& store) : StoreArea(store) {}

  // Runs `work` as one write: when it fails, everything it wrote is dropped and its own error
  // comes back unreported. Calls may nest. The default for `queued` follows the static type of the
  // caller's object, so a call through the interface uses the interface's default, not this one.
  platform::Result<void> InOneWrite(const platform::Context& ctx,
                                    const std::function<platform::Result<void>(const platform::Context&)>& work,
                                    const std::function<void()>& queued = {}) override;
  // Stores the bill exactly as given, without stamping LastEditTimestamp, and indexes it under its
  // TableId. A bill without a table is indexed too, under the zero id.
  platform::Result<void> CreateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) override;
  // Unlike CreateBill it stamps each bill. One bill that cannot be stored, such as one with an
  // empty UUId (ErrKeyRequired), undoes the whole list and its index entries.
  platform::Result<void> CreateBills(const platform::Context& ctx,
                                     const platform::List<DataStructures::OrderBill>& bills) override;
  // An unknown UUID answers ErrNotFound without a report, so callers can use it to probe for a
  // bill.
  platform::Result<DataStructures::OrderBill> GetBillById(const platform::Context& ctx,
                                                          const std::string& uuid) override;
  // One stored bill that does not decode fails the whole read, and the failure is reported; no
  // shortened list is returned.
  platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context& ctx) override;
  // Looks at the product lines only and takes the first with the UUID; the id of a packaging line
  // gives ErrNotFound.
  platform::Result<DataStructures::OrderProducts> GetItemOnBillByUuid(const platform::Context& ctx,
                                                                      const std::string& uuid,
                                                                      const std::string& itemUuid) override;
  // Creates the bill when it is not stored, otherwise replaces it and moves its index entry to the
  // new table. Only the stored copy gets the new stamp. It also replaces a record that does not
  // decode; the old table is then unknown, so that table keeps a stale entry which the membership
  // rule ignores.
  platform::Result<void> UpdateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) override;
  // An absent bill gives ErrNotFound, and here, unlike in GetBillById, it is reported.
  platform::Result<DataStructures::OrderBill> UpdateBillCreatedByEmployee(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& employeeId) override;
  // Stores a copy under `newUuid` on `tableId` and answers with it and the table it came from. The
  // old record stays until the caller deletes it, but its index entry goes at once. With `newUuid`
  // equal to `uuid` one record and one entry remain.
  platform::Result<std::pair<DataStructures::OrderBill, platform::ObjectId>> UpdateTableIdOnBillByUuid(
      const platform::Context& ctx, const std::string& uuid, const std::string& newUuid,
      const platform::ObjectId& tableId) override;
  // Sums the product lines; packaging lines and the bill's own Discount are left out. A bill
  // without lines gives 0.
  platform::Result<DataStructures::Sum> CalculateBillTotalPrice(const platform::Context& ctx,
                                                                const std::string& uuid) override;
  // Writes the given sum without touching LastEditTimestamp.
  platform::Result<DataStructures::OrderBill> SetBillTotalPrice(const platform::Context& ctx, const std::string& uuid,
                                                                const DataStructures::Sum& sum) override;
  // Clears NotIssued rather than setting it, and leaves LastEditTimestamp alone.
  platform::Result<DataStructures::OrderBill> SetNotIssuedFlag(const platform::Context& ctx,
                                                               const std::string& uuid) override;
  // Marks the unprinted product and packaging lines as printed, with the bill's new stamp as their
  // time. Lines already printed keep every field, so a repeat changes only the bill's stamp.
  platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context& ctx, const std::string& uuid) override;
  // As PrintBill, but the product lines it marks also get UserSkippedPrinting; packaging lines
  // never do.
  platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context& ctx,
                                                                const std::string& uuid) override;
  // When the bill was the last member of its table, the open table record goes too. While other
  // bills remain, the deleted bill's index entry is left behind as a stale one. An absent bill is
  // no error.
  platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<void> ReKeyOpenBills(const platform::Context& ctx, const platform::Time& now) override;
  platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context& ctx, const std::string& uuid,
                                                             const DataStructures::BuyerOnBill& buyer) override;
  platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context& ctx,
                                                                  const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context& ctx, const std::string& uuid,
                                                            const DataStructures::BillNote& note) override;
  platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context& ctx,
                                                                   const std::string& uuid,
                                                                   const std::string& note) override;
  platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context& ctx, const std::string& uuid,
                                                                std::int64_t discount) override;
  platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  platform::Result<void> UpdateBuyerOnBills(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  platform::Result<void> UpdateBuyersOnBills(const platform::Context& ctx) override;
  // Stale index entries and bills that meanwhile sit on another table are skipped; the result is
  // ordered by Timestamp.
  platform::Result<platform::List<DataStructures::OrderBill>> GetBillsForTableById(
      const platform::Context& ctx, const platform::ObjectId& tableId) override;
  // NumOfBills and TotalPrice are worked out from the member bills at each read, whatever the
  // record holds; a table without bills shows 0 for both.
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context& ctx) override;
  // Counts and totals the bills as GetOpenTables does; a table without a record is ErrNotFound,
  // unreported.
  platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context& ctx,
                                                               const platform::ObjectId& tableId) override;
  // Answers from the bills, not from the open table record, so it can be false for a table that
  // IsTableOpen accepts.
  platform::Result<bool> HasBillsOnTable(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  // Gives the record as stored, without reading bills, so its count and total may differ from
  // those of GetOpenTableById.
  platform::Result<DataStructures::OpenTable> GetStoredOpenTableById(const platform::Context& ctx,
                                                                     const platform::ObjectId& tableId) override;
  // The tables come back as stored; their counts and totals are not worked out from the bills.
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) override;
  platform::Result<void> CreateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) override;
  platform::Result<void> CreateTables(const platform::Context& ctx,
                                      const platform::List<DataStructures::OpenTable>& tables) override;
  // Replaces the whole record, so a field left unset by the caller, such as UserId, is lost.
  platform::Result<void> UpdateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) override;
  // Success means the table has an open record, even one without bills; otherwise the answer is
  // ErrNotFound rather than a false value.
  platform::Result<void> IsTableOpen(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  // Deleting a table that has no record succeeds.
  platform::Result<void> DeleteTable(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  // Changes the holder and stamps the record; the stored count and total stay as they were. An
  // absent table is ErrNotFound and is reported.
  platform::Result<DataStructures::OpenTable> UpdateUserIdOnTable(const platform::Context& ctx,
                                                                  const platform::ObjectId& tableId,
                                                                  const platform::ObjectId& employeeId) override;
  // Makes the given bills the only ones on the table: former bills not in the list are deleted and
  // the table's index group is rebuilt. Bills with neither product nor packaging lines are
  // dropped, so the result can be shorter than the input. The open table record and other tables
  // are untouched.
  platform::Result<platform::List<DataStructures::OrderBill>> UpdateBillsAfterSplitting(
      const platform::Context& ctx, const platform::List<DataStructures::OrderBill>& bills,
      const platform::ObjectId& tableId) override;
  // Drops bills last edited at or before `time`, comparing instants and not zones; a bill never
  // stamped counts as older. UUIDs in `spared` stay whatever their stamp. A bill that does not
  // decode fails the call with nothing dropped, and that failure is not reported.
  platform::Result<void> DeleteAllOpenTabsBeforeDate(const platform::Context& ctx, const platform::Time& time,
                                                     const platform::List<std::string>& spared) override;
  // Afterwards only the given tables, bills and their index entries exist. Bills are stored
  // unchanged, stamps included, and two empty lists empty the store of both.
  platform::Result<void> ReplaceOpenTabsAndTables(const platform::Context& ctx,
                                                  const platform::List<DataStructures::OpenTable>& tables,
                                                  const platform::List<DataStructures::OrderBill>& bills) override;
  // The archived copy of the bill gets a fresh LastEditTimestamp.
  platform::Result<void> CreateArchivedBill(const platform::Context& ctx,
                                            const DataStructures::DeletedOrderBill& bill) override;
  // Archives the bill, deletes the open one and answers whether other bills remain on its table,
  // all in one transaction: if the deletion fails, the archive is not kept. A bill that is no
  // longer open is still archived and is no error.
  platform::Result<bool> CloseOpenBill(const platform::Context& ctx,
                                       const DataStructures::DeletedOrderBill& archived) override;
  ::DB::Partial<DataStructures::DeletedOrderBill> GetArchivedBills(const platform::Context& ctx,
                                                                   const platform::Time& from) override;
  platform::Result<DataStructures::DeletedOrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                           const std::string& uuid) override;
  platform::Result<void> CreateDeletedProducts(const platform::Context& ctx,
                                               const DataStructures::DeletedProduct& product) override;
  ::DB::Partial<DataStructures::DeletedProduct> GetDeletedProducts(const platform::Context& ctx,
                                                                   const platform::Time& from) override;
  platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context& ctx,
                                                                           const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUUid(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                           const std::string& woltId) override;
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(
      const platform::Context& ctx) override;
  platform::Result<void> UpdateWoltOrderBill(const platform::Context& ctx,
                                             const DataStructures::WoltOrderBill& order) override;
  platform::Result<void> ReplaceWoltOrderBills(const platform::Context& ctx,
                                               const platform::List<DataStructures::WoltOrderBill>& orders) override;
  // Sets the quantity outright. A new value based on an earlier read is only sound when the read
  // and this call share one InOneWrite.
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context& ctx,
                                                                  const std::string& billUuid,
                                                                  const std::string& itemUuid, std::int64_t qty,
                                                                  const ::DB::BillFinish& finish = {}) override;
  // With qtyType 0 `qty` is added to the stored quantity inside the write, so parallel calls all
  // count: 100 plus 100 gives 200.
  platform::Result<DataStructures::OrderBill> SumQtyOnBillItem(const platform::Context& ctx,
                                                               const std::string& billUuid, const std::string& itemUuid,
                                                               std::int64_t qty, std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const std::optional<DataStructures::CourseMenu>& courseMenu) override;
  platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) override;
  platform::Result<DataStructures::OrderBill> UpdateAdditionalOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) override;
  platform::Result<DataStructures::OrderBill> AddOptionToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions) override;
  platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context& ctx,
                                                                        const std::string& billUuid,
                                                                        const std::string& itemUuid,
                                                                        const platform::ObjectId& optionId,
                                                                        std::int64_t qty) override;
  platform::Result<DataStructures::OrderBill> SumOptionQtyOnBillItem(const platform::Context& ctx,
                                                                     const std::string& billUuid,
                                                                     const std::string& itemUuid,
                                                                     const platform::ObjectId& optionId,
                                                                     std::int64_t qty, std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const std::string& itemUuid,
                                                                   const platform::ObjectId& optionId) override;
  platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context& ctx,
                                                                          const std::string& billUuid,
                                                                          const std::string& itemUuid,
                                                                          const std::string& name) override;
  platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const std::string& itemUuid,
                                                                const std::string& note) override;
  platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context& ctx,
                                                                 const std::string& billUuid,
                                                                 const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(const platform::Context& ctx,
                                                                    const std::string& billUuid,
                                                                    const std::string& itemUuid, std::int64_t discount,
                                                                    bool canBeTransferred,
                                                                    const std::string& discountType) override;
  platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context& ctx,
                                                                     const std::string& billUuid,
                                                                     const std::string& itemUuid) override;
  // Adds the line after the existing ones, so the first line stays first. The default for `finish`
  // is bound to the static type, as with InOneWrite.
  platform::Result<DataStructures::OrderBill> AddItemToBill(const platform::Context& ctx, const std::string& uuid,
                                                            const DataStructures::OrderProducts& product,
                                                            const ::DB::BillFinish& finish = {}) override;
  platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context& ctx,
                                                                 const std::string& billUuid,
                                                                 const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context& ctx,
                                                                   const std::string& billUuid) override;
  platform::Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) override;
  platform::Result<platform::List<DataStructures::OrderProducts>> CheckItemsOnBillByIdPriceAndOptions(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) override;
  platform::Result<bool> CheckOptionsOnBillByIdAndPrice(const platform::Context& ctx, const std::string& billUuid,
                                                        const std::string& itemUuid, const platform::ObjectId& optionId,
                                                        std::int64_t price) override;
  platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context& ctx, const std::string& billUuid,
      const platform::List<DataStructures::OrderProducts>& returnablePackaging) override;
  // The counterpart of GetItemOnBillByUuid, which does not find packaging lines.
  platform::Result<DataStructures::OrderProducts> GetReturnablePackagingItemOnBillByUuid(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> SumQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                  const std::string& billUuid,
                                                                                  const std::string& itemUuid,
                                                                                  std::int64_t qty,
                                                                                  std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                     const std::string& billUuid,
                                                                                     const std::string& itemUuid,
                                                                                     std::int64_t qty) override;
  platform::Result<DataStructures::OrderBill> DeleteReturnablePackagingItemFromBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) override;
};

}  // namespace BoltDB
