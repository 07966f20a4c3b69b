// Returnable packaging: the configuration of a catalogue set, the packaging movements recorded with
// issued bills and returns, and the bills issued for packaging alone. Movements and packaging bills
// carry a sent mark; the listings for the cloud push return only the unsent ones.
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::ReturnablePackagingConfiguration;
using DataStructures::ReturnablePackagingOnBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

constexpr std::string_view kPackagingConfiguration = "returnable_packaging_configuration";

// The unsent records of `bucketName` (or those `keep` selects), in key order; a value that does not
// decode fails the listing.
template <class T, class Keep>
Result<void> collect(Txn& tx, std::string_view bucketName, platform::List<T>& out, Keep&& keep) {
  out = {};
  auto bucket = tx.GetBucket(bucketName);
  if (!bucket) return {};
  return appendAll(*bucket, out, keep);
}

// Sets the sent mark of the record under `key` and stamps the change; `out` receives it as written.
template <class T, class Mark>
Result<void> markSent(Txn& tx, std::string_view bucketName, const std::string& key, T& out, Mark&& mark) {
  auto bucket = tx.GetBucket(bucketName);
  if (!bucket) return Fail(InternalErrors::ErrNotFound);
  auto record = getRecord<T>(*bucket, key);
  if (!record) return Fail(record.error());
  mark(*record) = true;
  record->LastEditTimestamp = platform::Time::Now();
  if (auto r = putRecord(*bucket, key, *record); !r) return r;
  out = std::move(*record);
  return {};
}

}  // namespace

Result<void> BoltDB::CreateReturnablePackagingConfiguration(const Context& ctx,
                                                            const ReturnablePackagingConfiguration& configuration,
                                                            const std::string& database) {
  return update(ctx, "CreateReturnablePackagingConfiguration", [&](Txn& tx) {
    return writeAt(tx, {database, kPackagingConfiguration}, kPackagingConfiguration, configuration);
  });
}

Result<ReturnablePackagingConfiguration> BoltDB::GetReturnablePackagingConfiguration(const Context& ctx,
                                                                                     const std::string& database) {
  ReturnablePackagingConfiguration out;
  auto r = view(
      ctx, "GetReturnablePackagingConfiguration",
      [&](Txn& tx) { return readAt(tx, {database, kPackagingConfiguration}, kPackagingConfiguration, out); },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<platform::List<DataStructures::ReturnablePackagingType>> BoltDB::GetReturnablePackagingTypes(
    const Context& ctx, const std::string& database) {
  platform::List<DataStructures::ReturnablePackagingType> out;
  auto r = view(ctx, "GetReturnablePackagingTypes", [&](Txn& tx) -> Result<void> {
    ReturnablePackagingConfiguration configuration;
    if (auto read = readAt(tx, {database, kPackagingConfiguration}, kPackagingConfiguration, configuration); !read) {
      return read;
    }
    out = std::move(configuration.ReturnablePackagings);
    return {};
  });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::AddReturnablePackaging(const Context& ctx, const ReturnablePackagingOnBill& packaging) {
  return update(ctx, "AddReturnablePackaging",
                [&](Txn& tx) { return writeAt(tx, {kReturnablePackaging}, packaging.UUId, packaging); });
}

Result<ReturnablePackagingOnBill> BoltDB::UpdateReturnablePackagingSendToCloud(const Context& ctx,
                                                                               const std::string& packagingUuid) {
  ReturnablePackagingOnBill out;
  auto r = update(ctx, "UpdateReturnablePackagingSendToCloud", [&](Txn& tx) {
    return markSent(tx, kReturnablePackaging, packagingUuid, out,
                    [](ReturnablePackagingOnBill& p) -> bool& { return p.SentToCloud; });
  });
  return withValue(r, std::move(out));
}

Result<platform::List<ReturnablePackagingOnBill>> BoltDB::GetAllReturnablePackagings(const Context& ctx) {
  platform::List<ReturnablePackagingOnBill> out;
  auto r = view(ctx, "GetAllReturnablePackagings", [&](Txn& tx) {
    return collect(tx, kReturnablePackaging, out, [](const ReturnablePackagingOnBill& p) { return !p.SentToCloud; });
  });
  return withValue(r, std::move(out));
}

Result<platform::List<ReturnablePackagingOnBill>> BoltDB::GetReturnablePackagingByBillUuid(const Context& ctx,
                                                                                        const std::string& billUuid) {
  platform::List<ReturnablePackagingOnBill> out;
  auto r = view(ctx, "GetReturnablePackagingByBillUuid", [&](Txn& tx) {
    return collect(tx, kReturnablePackaging, out,
                   [&](const ReturnablePackagingOnBill& p) { return p.BillUUId == billUuid; });
  });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::UpdateReturnablePackagingByBillUUID(
    const Context& ctx, const std::string& packagingType, const std::string& billUuid,
    const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) {
  return update(ctx, "UpdateReturnablePackagingByBillUUID", [&](Txn& tx) -> Result<void> {
    platform::List<ReturnablePackagingOnBill> matching;
    if (!tx.GetBucket(kReturnablePackaging)) return Fail(InternalErrors::ErrNotFound);
    auto read = collect(tx, kReturnablePackaging, matching, [&](const ReturnablePackagingOnBill& p) {
      return p.BillUUId == billUuid && p.Type == packagingType;
    });
    if (!read) return read;
    // Unsent again, so that the next push carries the new payments.
    const auto now = platform::Time::Now();
    for (auto& packaging : matching) {
      packaging.PaymentType = paymentTypes;
      packaging.SentToCloud = false;
      packaging.LastEditTimestamp = now;
      if (auto r = writeAt(tx, {kReturnablePackaging}, packaging.UUId, packaging); !r) return r;
    }
    return {};
  });
}

Result<void> BoltDB::AddReturnablePackagingIssuedBill(const Context& ctx, const IssuedBill& bill) {
  return update(ctx, "AddReturnablePackagingIssuedBill",
                [&](Txn& tx) { return writeAt(tx, {kReturnablePackagingIssuedBills}, bill.UUId, bill); });
}

Result<IssuedBill> BoltDB::UpdateReturnablePackagingIssuedBillSendToCloud(const Context& ctx,
                                                                          const std::string& billUuid) {
  IssuedBill out;
  auto r = update(ctx, "UpdateReturnablePackagingIssuedBillSendToCloud", [&](Txn& tx) {
    return markSent(tx, kReturnablePackagingIssuedBills, billUuid, out,
                    [](IssuedBill& b) -> bool& { return b.SendToCloud; });
  });
  return withValue(r, std::move(out));
}

Result<platform::List<IssuedBill>> BoltDB::GetAllReturnablePackagingIssuedBills(const Context& ctx) {
  platform::List<IssuedBill> out;
  auto r = view(ctx, "GetAllReturnablePackagingIssuedBills", [&](Txn& tx) {
    return collect(tx, kReturnablePackagingIssuedBills, out, [](const IssuedBill& b) { return !b.SendToCloud; });
  });
  return withValue(r, std::move(out));
}

}  // namespace BoltDB
