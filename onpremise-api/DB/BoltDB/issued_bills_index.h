// The bookkeeping behind issued bills, shared by the operations that store, change and remove them:
// the identifier groups, the index entries of one bill (timestamp, identifier, reversal parent,
// unsynced), the three running counters of issued_bills_meta, and the handling of index entries whose
// record is gone.
//
// Every function except getBillsMetaCounter works inside the caller's write (or read) transaction and
// changes nothing outside it; the caller reports what they return.
//
// Thread safety: as the transaction they are given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace BoltDB {

// Counter names in issued_bills_meta.
inline constexpr std::string_view kCountKey = "count";
inline constexpr std::string_view kReversalCountKey = "reversal_count";
inline constexpr std::string_view kUnsyncedCountKey = "unsynced_count";

// The fields of a stored bill that its index entries are made from; decoding only these keeps the
// purge cheap.
struct billIndexKeys {
  std::string UUId;
  std::int64_t BillIdentifier = 0;
  std::string BillBusinessUnitId;
  std::string BillCashRegisterId;
  bool ReversalBill = false;
  std::string ParentId;
  bool SendToCloud = false;

  static billIndexKeys Of(const DataStructures::IssuedBill& bill) {
    return {bill.UUId,         bill.BillIdentifier, bill.BillBusinessUnitId, bill.BillCashRegisterId,
            bill.ReversalBill, bill.ParentId,       bill.SendToCloud};
  }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = billIndexKeys;
    return Fields(Field<&T::UUId>("uuid"), Field<&T::BillIdentifier>("bill_identifier"),
                  Field<&T::BillBusinessUnitId>("bill_busines_unit_id"),
                  Field<&T::BillCashRegisterId>("bill_cash_register_id"), Field<&T::ReversalBill>("reversal_bill"),
                  Field<&T::ParentId>("parent_id"), Field<&T::SendToCloud>("send_to_cloud"));
  }
  friend bool operator==(const billIndexKeys&, const billIndexKeys&) = default;
};

// Business unit, "-", cash register, "-", the bill number in decimal, all upper case (ASCII letters):
// the bill's printed number, the name of its group under bill_identifier.
std::string getBillGroupId(std::string_view businessUnitId, std::string_view cashRegisterId,
                           std::int64_t billIdentifier);

// Stores a bill issued here with its entries and counters: CreateIssuedBill inside the caller's write
// transaction (issued_bills.cpp).
platform::Result<void> storeIssuedBill(const platform::Context& ctx, platform::kv::Txn& tx,
                                       const DataStructures::IssuedBill& bill);

// Adds the bill's timestamp entry (stepped, see time_keys.h), its identifier-group entry and, for a
// reversal, its parent's entry. ErrNotFound when an index bucket is missing.
platform::Result<void> indexBill(platform::kv::Txn& tx, const DataStructures::IssuedBill& bill);

// Removes the bill's unsynced entry, the reversal entry of which it is the parent, its own reversal
// entry when that still names it, and its identifier-group entry (dropping an emptied group). The
// timestamp entry is the caller's. ErrNotFound when an index bucket is missing.
platform::Result<void> unindexBill(platform::kv::Txn& tx, const billIndexKeys& bill);

// Adds `change` to one counter (stopping at zero when lowering) inside the caller's transaction, a
// step of the caller's operation: no span of its own (the operation's covers it); reports its own failure.
platform::Result<void> changeBillsMetaCounter(const platform::Context& ctx, platform::kv::Txn& tx,
                                              std::string_view name, std::int64_t change);

// One counter as committed, read in a transaction of its own (0 when absent). Opens its own span and
// reports its own failure.
platform::Result<std::uint64_t> getBillsMetaCounter(const platform::Context& ctx, platform::kv::Env& db,
                                                    std::string_view name);

// Index entries met during an operation whose bill record is missing. Such an entry is skipped so that
// one lost record does not fail every listing, resend and report over its range; each is reported once
// the operation has ended.
class missingBills {
 public:
  void Clear() { uuids_.clear(); }
  void Add(std::string_view index, std::string_view uuid);
  void Report(const platform::Context& ctx, std::string_view operation) const;

 private:
  std::vector<std::string> uuids_;
};

}  // namespace BoltDB
