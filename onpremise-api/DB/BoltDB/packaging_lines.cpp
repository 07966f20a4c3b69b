// Returnable-packaging lines of open bills: single-bill edits of the bill's packaging list, which the
// product-line edits never touch. The callers report what they need, so these operations report
// nothing (Reports::None), except a stored bill that does not decode when a packaging line is removed
// (Reports::Undecodable).
#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"

namespace BoltDB {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;
using platform::Time;
using platform::kv::Txn;

// The lines are stored as given, stamps included; only the bill is stamped.
Result<OrderBill> OpenBillsStore::UpdateReturnablePackagingItemsOnBill(const Context& ctx, const std::string& billUuid,
                                                                       const List<OrderProducts>& returnablePackaging) {
  return editBill(
      file(), ctx, "UpdateReturnablePackagingItemsOnBill", billUuid,
      [&](OrderBill& bill, const Time&) { bill.ReturnablePackagingItems = returnablePackaging; }, Stamp::Bill,
      Reports::None);
}

Result<OrderProducts> OpenBillsStore::GetReturnablePackagingItemOnBillByUuid(const Context& ctx,
                                                                             const std::string& billUuid,
                                                                             const std::string& itemUuid) {
  return view(
      ctx, "GetReturnablePackagingItemOnBillByUuid",
      [&](Txn& tx) -> Result<OrderProducts> {
        auto bill = storedBill(tx, billUuid);
        if (!bill) return Fail(bill.error());
        auto* line = firstLine(bill->ReturnablePackagingItems, itemUuid);
        if (line == nullptr) return Fail(InternalErrors::ErrNotFound);
        return std::move(*line);
      },
      Reports::None);
}

// A line with the UUID at or below `qtyType` is passed over.
Result<OrderBill> OpenBillsStore::SumQtyOnBillReturnablePackagingItem(const Context& ctx, const std::string& billUuid,
                                                                      const std::string& itemUuid, std::int64_t qty,
                                                                      std::int64_t qtyType) {
  return editBill(
      file(), ctx, "SumQtyOnBillReturnablePackagingItem", billUuid,
      [&](OrderBill& bill, const Time& now) {
        auto* line = firstLine(bill.ReturnablePackagingItems, itemUuid,
                               [&](const OrderProducts& l) { return l.Quantity > qtyType; });
        if (line == nullptr) return;
        line->Quantity += qty;
        line->LastEditTimestamp = now;
      },
      Stamp::Bill, Reports::None);
}

Result<OrderBill> OpenBillsStore::UpdateQtyOnBillReturnablePackagingItem(const Context& ctx,
                                                                         const std::string& billUuid,
                                                                         const std::string& itemUuid,
                                                                         std::int64_t qty) {
  return editBill(
      file(), ctx, "UpdateQtyOnBillReturnablePackagingItem", billUuid,
      [&](OrderBill& bill, const Time& now) {
        auto* line = firstLine(bill.ReturnablePackagingItems, itemUuid);
        if (line == nullptr) return;
        line->Quantity = qty;
        line->LastEditTimestamp = now;
      },
      Stamp::Bill, Reports::None);
}

Result<OrderBill> OpenBillsStore::DeleteReturnablePackagingItemFromBill(const Context& ctx, const std::string& billUuid,
                                                                        const std::string& itemUuid) {
  return editBill(
      file(), ctx, "DeleteReturnablePackagingItemFromBill", billUuid,
      [&](OrderBill& bill, const Time&) { removeFirstLine(bill.ReturnablePackagingItems, itemUuid); }, Stamp::Bill,
      Reports::Undecodable);
}

}  // namespace BoltDB
