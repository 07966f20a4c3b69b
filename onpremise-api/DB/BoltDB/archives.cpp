// Archived bills and deleted products: records under their UUID, each with a time index that the
// cloud sync round reads from its last synchronisation on.
#include <chrono>

#include "onpremise-api/DB/BoltDB/open_bills.h"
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

// The records named by the time index from the time key of `from` on, in key order, up to the first
// failure: a named record that is missing (ErrNotFound) or does not decode. A missing index reads as empty.
template <class T>
void readFrom(Txn& tx, std::string_view bucket, std::string_view indexes, const Time& from,
              DB::DB::TimeRangeRead<T>& read) {
  auto index = bucketAt(tx, {indexes, kTimestampIndex});
  if (!index) return;
  auto records = bucketAt(tx, {bucket});
  auto cursor = index->OpenCursor();
  for (auto entry = cursor.Seek(from.Format()); entry; entry = cursor.Next()) {
    if (!records) {
      read.Status = Fail(InternalErrors::ErrNotFound);
      return;
    }
    auto record = getRecord<T>(*records, entry->Value);
    if (!record) {
      read.Status = Fail(record.error());
      return;
    }
    read.Records.push_back(std::move(*record));
  }
}

}  // namespace

Result<void> BoltDB::CreateArchivedBill(const Context& ctx, const DeletedOrderBill& bill) {
  return update(ctx, "CreateArchivedBill", [&](Txn& tx) {
    DeletedOrderBill archived = bill;
    archived.OrderBill.LastEditTimestamp = Time::Now();
    return storeIndexed(tx, kTabArchives, kTabArchivesIndexes, archived, archived.OrderBill.UUId,
                        archived.OrderBill.LastEditTimestamp);
  });
}

DB::DB::TimeRangeRead<DeletedOrderBill> BoltDB::GetArchivedBills(const Context& ctx, const Time& from) {
  TimeRangeRead<DeletedOrderBill> read;
  auto r = view(ctx, "GetArchivedBills", [&](Txn& tx) -> Result<void> {
    read = {};
    readFrom(tx, kTabArchives, kTabArchivesIndexes, from, read);
    return read.Status;
  });
  if (!r) read.Status = r;
  return read;
}

Result<DeletedOrderBill> BoltDB::GetArchivedBillByUuid(const Context& ctx, const std::string& uuid) {
  return OpenBills::Read(
      *this, ctx, "GetArchivedBillByUuid",
      [&](Txn& tx) { return recordAt<DeletedOrderBill>(tx, {kTabArchives}, uuid); }, NotFound::Return);
}

Result<void> BoltDB::CreateDeletedProducts(const Context& ctx, const DeletedProduct& product) {
  return update(ctx, "CreateDeletedProducts", [&](Txn& tx) {
    return storeIndexed(tx, kDeletedProducts, kDeletedProductsIndexes, product, product.Product.ProductUUId,
                        product.DeletedTime);
  });
}

DB::DB::TimeRangeRead<DeletedProduct> BoltDB::GetDeletedProducts(const Context& ctx, const Time& from) {
  TimeRangeRead<DeletedProduct> read;
  auto r = view(ctx, "GetDeletedProducts", [&](Txn& tx) -> Result<void> {
    read = {};
    readFrom(tx, kDeletedProducts, kDeletedProductsIndexes, from, read);
    return read.Status;
  });
  if (!r) read.Status = r;
  return read;
}

Result<DeletedProduct> BoltDB::GetDeletedProductByUuid(const Context& ctx, const std::string& uuid) {
  return OpenBills::Read(
      *this, ctx, "GetDeletedProductByUuid",
      [&](Txn& tx) { return recordAt<DeletedProduct>(tx, {kDeletedProducts}, uuid); }, NotFound::Return);
}

Result<platform::List<DeletedProduct>> BoltDB::GetDeletedProductsByBillUUid(const Context& ctx,
                                                                            const std::string& billUuid) {
  return OpenBills::Read(*this, ctx, "GetDeletedProductsByBillUUid", [&](Txn& tx) {
    return decodeWhere<DeletedProduct>(tx, {kDeletedProducts},
                                       [&](const DeletedProduct& p) { return p.BillUuid == billUuid; });
  });
}

}  // namespace BoltDB
