// Bill-level edits of open bills (buyer, notes, invoice note, bill discount) and the refresh of the
// buyer's name and address on every open bill.
#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"

namespace BoltDB {

using DataStructures::BillNote;
using DataStructures::BuyerOnBill;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// Walks every open bill (a copy of the bucket, so the walk may write) and rewrites, stamped, each bill
// for which `refresh` returns true after changing it. A bill that does not decode ends the walk.
template <class F>
Result<void> refreshBuyers(Txn& tx, F&& refresh) {
  // A missing bucket means there are no open bills, so the refresh succeeds without doing
  // anything.
  auto tabs = bucketAt(tx, {kOpenTabs});
  if (!tabs) return {};
  auto entries = copyEntries(*tabs);
  if (!entries) return Fail(entries.error());
  // One time is taken for the whole walk, so all bills changed by the same refresh carry the same
  // edit stamp.
  const auto now = Time::Now();
  for (const auto& [key, value] : *entries) {
    auto bill = platform::json::Decode<OrderBill>(value);
    if (!bill) return Fail(bill.error());
    // A bill without a buyer has nothing to refresh and keeps its stamp.
    if (!bill->Buyer) continue;
    auto changed = refresh(*bill->Buyer);
    if (!changed) return Fail(changed.error());
    // On false the bill is neither written nor stamped, so bills of other buyers do not look
    // edited.
    if (!*changed) continue;
    bill->LastEditTimestamp = now;
    if (auto put = putRecord(*tabs, key, *bill); !put) return put;
  }
  return {};
}

}  // namespace

// Replaces any buyer already on the bill. The bill holds its own copy of the name and address,
// which is why the refreshes below exist.
Result<OrderBill> OpenBillsStore::AddBuyerToBill(const Context& ctx, const std::string& uuid,
                                                 const BuyerOnBill& buyer) {
  return editBill(file(), ctx, "AddBuyerToBill", uuid, [&](OrderBill& bill, const Time&) { bill.Buyer = buyer; });
}

Result<OrderBill> OpenBillsStore::DeleteBuyerFromBill(const Context& ctx, const std::string& uuid) {
  return editBill(file(), ctx, "DeleteBuyerFromBill", uuid, [](OrderBill& bill, const Time&) { bill.Buyer.reset(); });
}

// Sets BillNote, a separate field from the Notes that DeleteNoteFromBill clears, so neither call
// touches the other's text.
Result<OrderBill> OpenBillsStore::AddNoteToBill(const Context& ctx, const std::string& uuid, const BillNote& note) {
  return editBill(file(), ctx, "AddNoteToBill", uuid, [&](OrderBill& bill, const Time&) { bill.BillNote = note; });
}

// The free note goes; the titled note stays.
Result<OrderBill> OpenBillsStore::DeleteNoteFromBill(const Context& ctx, const std::string& uuid) {
  return editBill(file(), ctx, "DeleteNoteFromBill", uuid, [](OrderBill& bill, const Time&) { bill.Notes.clear(); });
}

Result<OrderBill> OpenBillsStore::AddInvoiceNoteToBill(const Context& ctx, const std::string& uuid,
                                                       const std::string& note) {
  return editBill(file(), ctx, "AddInvoiceNoteToBill", uuid,
                  [&](OrderBill& bill, const Time&) { bill.InvoiceNote = note; });
}

// The new discount replaces the old one and is not added to it: 500 followed by 300 leaves 300.
Result<OrderBill> OpenBillsStore::AddDiscountToBill(const Context& ctx, const std::string& uuid,
                                                    std::int64_t discount) {
  return editBill(file(), ctx, "AddDiscountToBill", uuid,
                  [&](OrderBill& bill, const Time&) { bill.Discount = discount; });
}

// No discount is stored as 0, not as an absent value.
Result<OrderBill> OpenBillsStore::DeleteDiscountBill(const Context& ctx, const std::string& uuid) {
  return editBill(file(), ctx, "DeleteDiscountBill", uuid, [](OrderBill& bill, const Time&) { bill.Discount = 0; });
}

// Copies the given buyer's name and address to the open bills with the same buyer Id; other fields
// of the bill's copy stay. A matching bill counts as changed, and is stamped, even when both
// values were already equal.
Result<void> OpenBillsStore::UpdateBuyerOnBills(const Context& ctx, const DataStructures::Buyer& buyer) {
  return update(ctx, "UpdateBuyerOnBills", [&](Txn& tx) {
    return refreshBuyers(tx, [&](BuyerOnBill& onBill) -> Result<bool> {
      if (onBill.Id != buyer.Id) return false;
      onBill.Name = buyer.Name;
      onBill.Address = buyer.Address;
      return true;
    });
  });
}

// Does the same for all buyers at once, looking up each bill's buyer in the buyers bucket under
// the hex form of its Id.
Result<void> OpenBillsStore::UpdateBuyersOnBills(const Context& ctx) {
  return update(ctx, "UpdateBuyersOnBills", [&](Txn& tx) {
    auto buyers = bucketAt(tx, {kBuyers});
    return refreshBuyers(tx, [&](BuyerOnBill& onBill) -> Result<bool> {
      // Without a buyers bucket there is nothing to copy from, so the bills stay as they are.
      if (!buyers) return false;
      auto stored = getRecord<DataStructures::Buyer>(*buyers, onBill.Id.Hex());
      // A buyer no longer stored is no error: the bill keeps the name and address it has. Other
      // failures, such as a record that does not decode, end the refresh.
      if (!stored && stored.error().Is(InternalErrors::ErrNotFound)) return false;
      if (!stored) return Fail(stored.error());
      onBill.Name = stored->Name;
      onBill.Address = stored->Address;
      return true;
    });
  });
}

}  // namespace BoltDB
