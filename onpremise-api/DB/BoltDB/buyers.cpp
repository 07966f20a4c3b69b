// Buyers named on bills, the record of buyers the cloud replaced, and the position of the buyer sync.
// They live in root buckets, outside the catalogue sets, and survive every swap.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::Buyer;
using DataStructures::BuyerMigration;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

Result<platform::List<Buyer>> ConfigurationStore::GetBuyers(const Context& ctx) {
  return view(ctx, "GetBuyers", [](Txn& tx) { return decodeAll<Buyer>(tx, {kBuyers}); });
}

// SendToCloud is true once a buyer has been synced, so the unsynced ones are those where it is
// false. SetBuyerSynced takes a buyer off this list.
Result<platform::List<Buyer>> ConfigurationStore::GetUnsyncedBuyers(const Context& ctx) {
  return view(ctx, "GetUnsyncedBuyers",
              [](Txn& tx) { return decodeWhere<Buyer>(tx, {kBuyers}, [](const Buyer& b) { return !b.SendToCloud; }); });
}

// Buyers are keyed by the hex form of their id, and every method here that reaches one by id must
// use the same form.
Result<Buyer> ConfigurationStore::GetBuyerById(const Context& ctx, const platform::ObjectId& buyerId) {
  return view(ctx, "GetBuyerById", [&](Txn& tx) { return recordAt<Buyer>(tx, {kBuyers}, buyerId.Hex()); });
}

// The key is the buyer's id, so a tax number can be found only by walking the bucket and decoding
// records until one matches. If two buyers share a number, the first in key order is returned. The
// database name is ignored because buyers belong to no catalogue set.
Result<Buyer> ConfigurationStore::GetBuyerDataFromTaxNumber(const Context& ctx, const std::string& /*database*/,
                                                            const std::string& taxNumber) {
  return view(ctx, "GetBuyerDataFromTaxNumber", [&](Txn& tx) -> Result<Buyer> {
    auto buyers = bucketAt(tx, {kBuyers});
    // A missing bucket gives the same answer as a number that no buyer has.
    if (!buyers) return Fail(InternalErrors::ErrNotFound);
    auto cursor = buyers->OpenCursor();
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto buyer = platform::json::Decode<Buyer>(entry->Value);
      // An unreadable record met before the match fails the whole lookup; it is not skipped.
      if (!buyer) return Fail(buyer.error());
      if (buyer->TaxNumber == taxNumber) return std::move(*buyer);
    }
    return Fail(InternalErrors::ErrNotFound);
  });
}

Result<void> ConfigurationStore::CreateBuyer(const Context& ctx, const Buyer& buyer) {
  return update(ctx, "CreateBuyer", [&](Txn& tx) { return writeAt(tx, {kBuyers}, buyer.Id.Hex(), buyer); });
}

Result<void> ConfigurationStore::CreateBuyers(const Context& ctx, const platform::List<Buyer>& buyers) {
  // All buyers go in within one transaction, so a failure part-way leaves none of them stored.
  return update(ctx, "CreateBuyers", [&](Txn& tx) { return putAllAt(tx, {kBuyers}, buyers, idKey<Buyer>); });
}

Result<void> ConfigurationStore::DeleteBuyer(const Context& ctx, const platform::ObjectId& buyerId) {
  return update(ctx, "DeleteBuyer", [&](Txn& tx) -> Result<void> {
    auto buyers = bucketAt(tx, {kBuyers});
    // Not found here refers to the bucket; for a buyer missing from it, the answer is whatever
    // Delete returns.
    if (!buyers) return Fail(InternalErrors::ErrNotFound);
    return buyers->Delete(buyerId.Hex());
  });
}

Result<void> ConfigurationStore::SetBuyerSynced(const Context& ctx, const platform::ObjectId& buyerId) {
  // The read and the write share one write transaction, so no other change to the buyer can come
  // between them and be overwritten.
  return update(ctx, "SetBuyerSynced", [&](Txn& tx) -> Result<void> {
    auto buyer = recordAt<Buyer>(tx, {kBuyers}, buyerId.Hex());
    if (!buyer) return Fail(buyer.error());
    buyer->SendToCloud = true;
    return writeAt(tx, {kBuyers}, buyerId.Hex(), *buyer);
  });
}

// Keyed by the migration's own id, in a bucket apart from the buyers; the buyer records are not
// touched here.
Result<void> ConfigurationStore::CreateMigrationBuyer(const Context& ctx, const BuyerMigration& migration) {
  return update(ctx, "CreateMigrationBuyer",
                [&](Txn& tx) { return writeAt(tx, {kBuyerMigrations}, migration.Id.Hex(), migration); });
}

Result<std::int64_t> ConfigurationStore::GetBuyersSyncWatermark(const Context& ctx) {
  return view(ctx, "GetBuyersSyncWatermark", [](Txn& tx) -> Result<std::int64_t> {
    auto watermark = configScalar<std::int64_t>(tx, kBuyersSyncWatermarkKey);
    if (!watermark) return Fail(watermark.error());
    // The value is optional inside the Result: a failed read is passed on as an error, while a
    // watermark that was never set reads as 0.
    return watermark->value_or(0);
  });
}

Result<void> ConfigurationStore::SetBuyersSyncWatermark(const Context& ctx, std::int64_t watermark) {
  return update(ctx, "SetBuyersSyncWatermark",
                [&](Txn& tx) { return writeConfigScalar(tx, kBuyersSyncWatermarkKey, watermark); });
}

}  // namespace BoltDB
