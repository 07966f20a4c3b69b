// Delivery-order bills, kept under the delivery platform's order id and stored as the caller gives them.
#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"

namespace BoltDB {

using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

// Reads by key alone, so it finds a bill only under the WoltId it was written with.
Result<WoltOrderBill> OpenBillsStore::GetWoltOrderBillByWoltId(const Context& ctx, const std::string& woltId) {
  return view(ctx, "GetWoltOrderBillByWoltId",
              [&](Txn& tx) { return recordAt<WoltOrderBill>(tx, {kWoltOrderBills}, woltId); });
}

Result<platform::List<WoltOrderBill>> OpenBillsStore::GetWoltOrderBills(const Context& ctx) {
  return view(ctx, "GetWoltOrderBills", [](Txn& tx) { return decodeAll<WoltOrderBill>(tx, {kWoltOrderBills}); });
}

// Writes the whole bill under its own WoltId, with no check that one is already there, so an
// unknown id is added rather than refused. ErrNotFound here means the bucket is missing, not the
// bill.
Result<void> OpenBillsStore::UpdateWoltOrderBill(const Context& ctx, const WoltOrderBill& order) {
  return update(ctx, "UpdateWoltOrderBill", [&](Txn& tx) -> Result<void> {
    auto orders = bucketAt(tx, {kWoltOrderBills});
    if (!orders) return Fail(InternalErrors::ErrNotFound);
    return putRecord(*orders, order.WoltId, order);
  });
}

Result<void> OpenBillsStore::ReplaceWoltOrderBills(const Context& ctx, const platform::List<WoltOrderBill>& orders) {
  return update(ctx, "ReplaceWoltOrderBills", [&](Txn& tx) -> Result<void> {
    auto bucket = bucketAt(tx, {kWoltOrderBills});
    // Without the bucket nothing is stored, yet the call succeeds, unlike UpdateWoltOrderBill.
    if (!bucket) return {};
    // Emptying first drops bills absent from `orders`; an empty list therefore just clears the
    // bucket.
    if (auto emptied = deleteEntries(*bucket); !emptied) return emptied;
    for (const auto& order : orders) {
      // The first failed write ends the loop and its error becomes the result.
      if (auto put = putRecord(*bucket, order.WoltId, order); !put) return put;
    }
    return {};
  });
}

}  // namespace BoltDB
