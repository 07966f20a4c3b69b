// Returnable packaging: the configuration of a catalogue set, the packaging movements recorded with
// issued bills and returns, and the bills issued for packaging alone. Movements and packaging bills
// carry a sent mark; the listings for the cloud push return only the unsent ones.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/payments_store.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::ReturnablePackagingConfiguration;
using DataStructures::ReturnablePackagingOnBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// Serves twice in the calls below, as the name of the bucket inside the set's own bucket and as
// the key of the one record kept there. Changing it would leave configurations already stored out
// of reach.
constexpr std::string_view kPackagingConfiguration = "returnable_packaging_configuration";

// The records of the root bucket `bucketName` that `keep` selects, in key order; a null list when there
// are none. A value that does not decode fails the listing.
template <class T, class Keep>
Result<platform::List<T>> collect(Txn& tx, std::string_view bucketName, Keep&& keep) {
  // The whole bucket is walked and the filter looks at decoded records, so a listing costs as much
  // as the bucket is large, however few records it selects.
  return decodeWhere<T>(tx, {bucketName}, std::forward<Keep>(keep), platform::List<T>());
}

// Sets the sent mark of the record under `key` and stamps the change; answers with it as written.
template <class T, class Mark>
Result<T> markPackagingSent(Txn& tx, std::string_view bucketName, const std::string& key, Mark&& mark) {
  // The mark comes as a function giving a reference to the flag, because the two record types name
  // that field differently (SentToCloud and SendToCloud). A bucket that does not exist yet answers
  // ErrNotFound, the same as an unknown key. The flag's old value is not looked at, so marking a
  // record twice succeeds and only moves its stamp.
  auto bucket = tx.GetBucket(bucketName);
  if (!bucket) return Fail(InternalErrors::ErrNotFound);
  auto record = getRecord<T>(*bucket, key);
  if (!record) return record;
  mark(*record) = true;
  record->LastEditTimestamp = platform::Time::Now();
  if (auto r = putRecord(*bucket, key, *record); !r) return Fail(r.error());
  return record;
}

}  // namespace

Result<void> PaymentsStore::CreateReturnablePackagingConfiguration(
    const Context& ctx, const ReturnablePackagingConfiguration& configuration, const std::string& database) {
  // There is one fixed key per set, so a second call replaces the first configuration. The set
  // must exist already: writing into an unknown one fails instead of creating it.
  return update(ctx, "CreateReturnablePackagingConfiguration", [&](Txn& tx) {
    return writeAt(tx, {database, kPackagingConfiguration}, kPackagingConfiguration, configuration);
  });
}

Result<ReturnablePackagingConfiguration> PaymentsStore::GetReturnablePackagingConfiguration(
    const Context& ctx, const std::string& database) {
  return view(
      ctx, "GetReturnablePackagingConfiguration",
      [&](Txn& tx) {
        // A set without a configuration is an answer the callers expect, so ErrNotFound is
        // returned but not reported. Other failures, such as a record that does not decode, still
        // reach the error tracker.
        return recordAt<ReturnablePackagingConfiguration>(tx, {database, kPackagingConfiguration},
                                                          kPackagingConfiguration);
      },
      Reports::AllButNotFound);
}

Result<platform::List<DataStructures::ReturnablePackagingType>> PaymentsStore::GetReturnablePackagingTypes(
    const Context& ctx, const std::string& database) {
  return view(ctx, "GetReturnablePackagingTypes",
              [&](Txn& tx) -> Result<platform::List<DataStructures::ReturnablePackagingType>> {
                // The same record as GetReturnablePackagingConfiguration reads, but under the
                // default policy: here a missing configuration is reported as well as returned.
                auto configuration = recordAt<ReturnablePackagingConfiguration>(tx, {database, kPackagingConfiguration},
                                                                                kPackagingConfiguration);
                if (!configuration) return Fail(configuration.error());
                return std::move(configuration->ReturnablePackagings);
              });
}

Result<void> PaymentsStore::AddReturnablePackaging(const Context& ctx, const ReturnablePackagingOnBill& packaging) {
  // The movement's UUID is the key, so adding under a UUID already stored replaces that record
  // whole, its sent mark included. A movement already pushed becomes unsent again when the new one
  // says so.
  return update(ctx, "AddReturnablePackaging",
                [&](Txn& tx) { return writeAt(tx, {kReturnablePackaging}, packaging.UUId, packaging); });
}

Result<ReturnablePackagingOnBill> PaymentsStore::UpdateReturnablePackagingSendToCloud(
    const Context& ctx, const std::string& packagingUuid) {
  return update(ctx, "UpdateReturnablePackagingSendToCloud", [&](Txn& tx) {
    return markPackagingSent<ReturnablePackagingOnBill>(tx, kReturnablePackaging, packagingUuid,
                                               [](ReturnablePackagingOnBill& p) -> bool& { return p.SentToCloud; });
  });
}

Result<platform::List<ReturnablePackagingOnBill>> PaymentsStore::GetAllReturnablePackagings(const Context& ctx) {
  return view(ctx, "GetAllReturnablePackagings", [](Txn& tx) {
    // Despite the name, movements already sent are left out. Once
    // UpdateReturnablePackagingSendToCloud has marked a movement, it no longer appears here.
    return collect<ReturnablePackagingOnBill>(tx, kReturnablePackaging,
                                              [](const ReturnablePackagingOnBill& p) { return !p.SentToCloud; });
  });
}

Result<platform::List<ReturnablePackagingOnBill>> PaymentsStore::GetReturnablePackagingByBillUuid(
    const Context& ctx, const std::string& billUuid) {
  return view(ctx, "GetReturnablePackagingByBillUuid", [&](Txn& tx) {
    // Selects by the bill alone, sent or not. A bill without movements gives a null list, not
    // ErrNotFound.
    return collect<ReturnablePackagingOnBill>(
        tx, kReturnablePackaging, [&](const ReturnablePackagingOnBill& p) { return p.BillUUId == billUuid; });
  });
}

Result<void> PaymentsStore::UpdateReturnablePackagingByBillUUID(
    const Context& ctx, const std::string& packagingType, const std::string& billUuid,
    const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) {
  return update(ctx, "UpdateReturnablePackagingByBillUUID", [&](Txn& tx) -> Result<void> {
    // Asked for separately, so that a file without the bucket fails with ErrNotFound, while a
    // bucket in which nothing matches succeeds and changes nothing.
    if (!tx.GetBucket(kReturnablePackaging)) return Fail(InternalErrors::ErrNotFound);
    // The matches are gathered as copies before the first write, so the bucket is not changed
    // while it is being walked. The type is compared exactly, upper and lower case included.
    auto matching = collect<ReturnablePackagingOnBill>(
        tx, kReturnablePackaging,
        [&](const ReturnablePackagingOnBill& p) { return p.BillUUId == billUuid && p.Type == packagingType; });
    if (!matching) return Fail(matching.error());
    // Unsent again, so that the next push carries the new payments.
    const auto now = platform::Time::Now();
    // Every match gets the same list of payments, replacing its old one, and the same stamp. With
    // movements a (issued) and b (returned) on one bill, a call for the issued type rewrites a and
    // leaves b as it was.
    for (auto& packaging : *matching) {
      packaging.PaymentType = paymentTypes;
      packaging.SentToCloud = false;
      packaging.LastEditTimestamp = now;
      if (auto r = writeAt(tx, {kReturnablePackaging}, packaging.UUId, packaging); !r) return r;
    }
    return {};
  });
}

Result<void> PaymentsStore::AddReturnablePackagingIssuedBill(const Context& ctx, const IssuedBill& bill) {
  // Packaging bills have a root bucket of their own, so they are neither counted nor found among
  // the ordinary issued bills.
  return update(ctx, "AddReturnablePackagingIssuedBill",
                [&](Txn& tx) { return writeAt(tx, {kReturnablePackagingIssuedBills}, bill.UUId, bill); });
}

Result<IssuedBill> PaymentsStore::UpdateReturnablePackagingIssuedBillSendToCloud(const Context& ctx,
                                                                                 const std::string& billUuid) {
  return update(ctx, "UpdateReturnablePackagingIssuedBillSendToCloud", [&](Txn& tx) {
    return markPackagingSent<IssuedBill>(tx, kReturnablePackagingIssuedBills, billUuid,
                                [](IssuedBill& b) -> bool& { return b.SendToCloud; });
  });
}

Result<platform::List<IssuedBill>> PaymentsStore::GetAllReturnablePackagingIssuedBills(const Context& ctx) {
  return view(ctx, "GetAllReturnablePackagingIssuedBills", [](Txn& tx) {
    // Tests SendToCloud, the flag that UpdateReturnablePackagingIssuedBillSendToCloud sets, so a
    // bill leaves this listing once it is marked.
    return collect<IssuedBill>(tx, kReturnablePackagingIssuedBills, [](const IssuedBill& b) { return !b.SendToCloud; });
  });
}

}  // namespace BoltDB
