// Buyers named on bills, the record of buyers the cloud replaced, and the position of the buyer sync.
// They live in root buckets, outside the catalogue sets, and survive every swap.
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::Buyer;
using DataStructures::BuyerMigration;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

template <class Keep>
auto listBuyers(platform::List<Buyer>& out, Keep keep) {
  return [&out, keep](Txn& tx) -> Result<void> {
    out = platform::List<Buyer>::Empty();
    auto buyers = bucketAt(tx, {kBuyers});
    if (!buyers) return {};
    return appendAll(*buyers, out, keep);
  };
}

}  // namespace

Result<platform::List<Buyer>> BoltDB::GetBuyers(const Context& ctx) {
  platform::List<Buyer> out;
  auto r = view(ctx, "GetBuyers", listBuyers(out, [](const Buyer&) { return true; }));
  return withValue(r, std::move(out));
}

Result<platform::List<Buyer>> BoltDB::GetUnsyncedBuyers(const Context& ctx) {
  platform::List<Buyer> out;
  auto r = view(ctx, "GetUnsyncedBuyers", listBuyers(out, [](const Buyer& b) { return !b.SendToCloud; }));
  return withValue(r, std::move(out));
}

Result<Buyer> BoltDB::GetBuyerById(const Context& ctx, const platform::ObjectId& buyerId) {
  Buyer out;
  auto r = view(ctx, "GetBuyerById", [&](Txn& tx) { return readAt(tx, {kBuyers}, buyerId.Hex(), out); });
  return withValue(r, std::move(out));
}

Result<Buyer> BoltDB::GetBuyerDataFromTaxNumber(const Context& ctx, const std::string& /*database*/,
                                                const std::string& taxNumber) {
  Buyer out;
  auto r = view(ctx, "GetBuyerDataFromTaxNumber", [&](Txn& tx) -> Result<void> {
    auto buyers = bucketAt(tx, {kBuyers});
    if (!buyers) return Fail(InternalErrors::ErrNotFound);
    auto cursor = buyers->OpenCursor();
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto buyer = platform::json::Decode<Buyer>(entry->Value);
      if (!buyer) return Fail(buyer.error());
      if (buyer->TaxNumber == taxNumber) {
        out = std::move(*buyer);
        return {};
      }
    }
    return Fail(InternalErrors::ErrNotFound);
  });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::CreateBuyer(const Context& ctx, const Buyer& buyer) {
  return update(ctx, "CreateBuyer", [&](Txn& tx) { return writeAt(tx, {kBuyers}, buyer.Id.Hex(), buyer); });
}

Result<void> BoltDB::CreateBuyers(const Context& ctx, const platform::List<Buyer>& buyers) {
  return update(ctx, "CreateBuyers", [&](Txn& tx) { return putAllAt(tx, {kBuyers}, buyers, idKey<Buyer>); });
}

Result<void> BoltDB::DeleteBuyer(const Context& ctx, const platform::ObjectId& buyerId) {
  return update(ctx, "DeleteBuyer", [&](Txn& tx) -> Result<void> {
    auto buyers = bucketAt(tx, {kBuyers});
    if (!buyers) return Fail(InternalErrors::ErrNotFound);
    return buyers->Delete(buyerId.Hex());
  });
}

Result<void> BoltDB::SetBuyerSynced(const Context& ctx, const platform::ObjectId& buyerId) {
  return update(ctx, "SetBuyerSynced", [&](Txn& tx) -> Result<void> {
    Buyer buyer;
    if (auto r = readAt(tx, {kBuyers}, buyerId.Hex(), buyer); !r) return r;
    buyer.SendToCloud = true;
    return writeAt(tx, {kBuyers}, buyerId.Hex(), buyer);
  });
}

Result<void> BoltDB::CreateMigrationBuyer(const Context& ctx, const BuyerMigration& migration) {
  return update(ctx, "CreateMigrationBuyer",
                [&](Txn& tx) { return writeAt(tx, {kBuyerMigrations}, migration.Id.Hex(), migration); });
}

Result<std::int64_t> BoltDB::GetBuyersSyncWatermark(const Context& ctx) {
  std::int64_t watermark = 0;
  auto r = view(ctx, "GetBuyersSyncWatermark", [&](Txn& tx) -> Result<void> {
    watermark = 0;
    bool found = false;
    return readConfigScalar(tx, kBuyersSyncWatermarkKey, watermark, found);
  });
  return withValue(r, watermark);
}

Result<void> BoltDB::SetBuyersSyncWatermark(const Context& ctx, std::int64_t watermark) {
  return update(ctx, "SetBuyersSyncWatermark",
                [&](Txn& tx) { return writeConfigScalar(tx, kBuyersSyncWatermarkKey, watermark); });
}

}  // namespace BoltDB
