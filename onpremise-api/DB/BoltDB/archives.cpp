// Archived bills and deleted products: records under their UUID, each with a time index that the
// cloud sync round reads from its last synchronisation on.
#include <chrono>

#include "onpremise-api/DB/BoltDB/open_bills.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"

namespace BoltDB {

using DataStructures::DeletedOrderBill;
using DataStructures::DeletedProduct;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// Stores `record` under `uuid` in `bucket` and indexes it at `at`, all in the caller's transaction.
template <class T>
Result<void> storeIndexed(Txn& tx, std::string_view bucket, std::string_view indexes, const T& record,
                          std::string_view uuid, const Time& at) {
  auto records = bucketAt(tx, {bucket});
  auto index = bucketAt(tx, {indexes, kTimestampIndex});
  if (!records || !index) return Fail(InternalErrors::ErrNotFound);
  if (auto put = putRecord(*records, uuid, record); !put) return put;
  // Two records archived at the same instant both keep an entry: the later one steps on.
  if (auto indexed = putSteppedTimeKey(*index, at, uuid); !indexed) return Fail(indexed.error());
  return {};
}

// The time-range read `operation`: the records named by the time index from the time key of `from` on,
// in key order, up to the first failure, which is a named record that is missing (ErrNotFound) or does
// not decode. A missing index reads as empty. The failure is the operation's, reported as every failure
// is (Reports::All); the answer keeps the records read before it, so they are collected beside the
// transaction's own answer.
template <class T>
::DB::Partial<T> readFrom(platform::kv::Env& env, const Context& ctx, std::string_view operation,
                          std::string_view bucket, std::string_view indexes, const Time& from) {
  ::DB::Partial<T> read;
  auto done = run(env, ctx, operation, Access::Read, [&](Txn& tx) -> Result<void> {
    read.Records = platform::List<T>::Empty();
    auto index = bucketAt(tx, {indexes, kTimestampIndex});
    if (!index) return {};
    auto records = bucketAt(tx, {bucket});
    auto cursor = index->OpenCursor();
    for (auto entry = cursor.Seek(from.Format()); entry; entry = cursor.Next()) {
      if (!records) return Fail(InternalErrors::ErrNotFound);
      auto record = getRecord<T>(*records, entry->Value);
      if (!record) return Fail(record.error());
      read.Records.push_back(std::move(*record));
    }
    return {};
  });
  if (!done) read.Failure = done.error();
  return read;
}

}  // namespace

Result<void> archiveOpenBill(Txn& tx, const DeletedOrderBill& bill) {
  DeletedOrderBill archived = bill;
  archived.OrderBill.LastEditTimestamp = Time::Now();
  return storeIndexed(tx, kTabArchives, kTabArchivesIndexes, archived, archived.OrderBill.UUId,
                      archived.OrderBill.LastEditTimestamp);
}

Result<void> OpenBillsStore::CreateArchivedBill(const Context& ctx, const DeletedOrderBill& bill) {
  return update(ctx, "CreateArchivedBill", [&](Txn& tx) { return archiveOpenBill(tx, bill); });
}

::DB::Partial<DeletedOrderBill> OpenBillsStore::GetArchivedBills(const Context& ctx, const Time& from) {
  return readFrom<DeletedOrderBill>(file(), ctx, "GetArchivedBills", kTabArchives, kTabArchivesIndexes, from);
}

Result<DeletedOrderBill> OpenBillsStore::GetArchivedBillByUuid(const Context& ctx, const std::string& uuid) {
  return view(
      ctx, "GetArchivedBillByUuid", [&](Txn& tx) { return recordAt<DeletedOrderBill>(tx, {kTabArchives}, uuid); },
      Reports::AllButNotFound);
}

Result<void> OpenBillsStore::CreateDeletedProducts(const Context& ctx, const DeletedProduct& product) {
  return update(ctx, "CreateDeletedProducts", [&](Txn& tx) {
    return storeIndexed(tx, kDeletedProducts, kDeletedProductsIndexes, product, product.Product.ProductUUId,
                        product.DeletedTime);
  });
}

::DB::Partial<DeletedProduct> OpenBillsStore::GetDeletedProducts(const Context& ctx, const Time& from) {
  return readFrom<DeletedProduct>(file(), ctx, "GetDeletedProducts", kDeletedProducts, kDeletedProductsIndexes, from);
}

Result<DeletedProduct> OpenBillsStore::GetDeletedProductByUuid(const Context& ctx, const std::string& uuid) {
  return view(
      ctx, "GetDeletedProductByUuid", [&](Txn& tx) { return recordAt<DeletedProduct>(tx, {kDeletedProducts}, uuid); },
      Reports::AllButNotFound);
}

Result<platform::List<DeletedProduct>> OpenBillsStore::GetDeletedProductsByBillUUid(const Context& ctx,
                                                                                    const std::string& billUuid) {
  return view(ctx, "GetDeletedProductsByBillUUid", [&](Txn& tx) {
    return decodeWhere<DeletedProduct>(tx, {kDeletedProducts},
                                       [&](const DeletedProduct& p) { return p.BillUuid == billUuid; });
  });
}

}  // namespace BoltDB
