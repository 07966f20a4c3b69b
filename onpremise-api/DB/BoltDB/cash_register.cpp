// The cash register of a catalogue set, its installation-wide status marks, the settings-sent flag and
// the register's notices.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/catalogue_version.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::CashRegisterDeleted;
using DataStructures::CashRegisterNotice;
using DataStructures::CashRegisterStatus;
using DataStructures::CashRegisterWithBusinessUnit;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// A mark of the root cash_register bucket; nothing stored reads as the empty mark.
template <class T>
Result<T> readMark(Txn& tx, std::string_view key) {
  // A missing bucket and a missing key both end in T{}. A value that is present but does not
  // decode still fails through getRecord, so damage is not mistaken for an empty mark.
  auto bucket = bucketAt(tx, {kCashRegister});
  if (!bucket || !bucket->Get(key)) return T{};
  return getRecord<T>(*bucket, key);
}

}  // namespace

// The same name serves as the sub-bucket of the set and as the key inside it, so a set has one
// register record. A missing set and a set without a register both answer not found.
Result<CashRegisterWithBusinessUnit> ConfigurationStore::GetCashRegister(const Context& ctx,
                                                                         const std::string& database) {
  return view(ctx, "GetCashRegister", [&](Txn& tx) {
    return recordAt<CashRegisterWithBusinessUnit>(tx, {database, kCashRegister}, kCashRegister);
  });
}

// The update has run to its end before catalogueChanged receives its result, so the change is
// handled outside the transaction.
Result<void> ConfigurationStore::CreateCashRegister(const Context& ctx, const std::string& database,
                                                    const CashRegisterWithBusinessUnit& cashRegister) {
  // The record belongs to the set: readers above keep it under the catalogue version.
  return catalogueChanged(update(
      ctx, "CreateCashRegister",
      [&](Txn& tx) { return writeAt(tx, {database, kCashRegister}, kCashRegister, cashRegister); }));
}

// The path holds no set name, so the mark stays the same when another set becomes current. For
// that reason it does not go through catalogueChanged either.
Result<void> ConfigurationStore::UpdateCashRegisterStatus(const Context& ctx, const CashRegisterStatus& status) {
  return update(ctx, "UpdateCashRegisterStatus",
                [&](Txn& tx) { return writeAt(tx, {kCashRegister}, kCashRegisterStatusKey, status); });
}

Result<CashRegisterStatus> ConfigurationStore::GetCashRegisterStatus(const Context& ctx) {
  return view(ctx, "GetCashRegisterStatus",
              [](Txn& tx) { return readMark<CashRegisterStatus>(tx, kCashRegisterStatusKey); });
}

// Shares the root bucket with the status but has its own key, so writing one mark leaves the other
// as it was.
Result<void> ConfigurationStore::UpdateCashRegisterDeleted(const Context& ctx, const CashRegisterDeleted& deleted) {
  return update(ctx, "UpdateCashRegisterDeleted",
                [&](Txn& tx) { return writeAt(tx, {kCashRegister}, kCashRegisterDeletedKey, deleted); });
}

Result<CashRegisterDeleted> ConfigurationStore::GetCashRegisterDeleted(const Context& ctx) {
  return view(ctx, "GetCashRegisterDeleted",
              [](Txn& tx) { return readMark<CashRegisterDeleted>(tx, kCashRegisterDeletedKey); });
}

// Kept as a scalar in the configuration bucket, not beside the two marks. Sending false stores the
// value false and does not remove the key.
Result<void> ConfigurationStore::SetCashRegisterSettingsSent(const Context& ctx, bool settingsSent) {
  return update(ctx, "SetCashRegisterSettingsSent",
                [&](Txn& tx) { return writeConfigScalar(tx, kPosIntegrationConfigurationSentKey, settingsSent); });
}

Result<bool> ConfigurationStore::GetCashRegisterSettingsSent(const Context& ctx) {
  return view(ctx, "GetCashRegisterSettingsSent", [](Txn& tx) -> Result<bool> {
    auto sent = configScalar<bool>(tx, kPosIntegrationConfigurationSentKey);
    // Two layers are unpacked: the Result fails when the stored text does not decode, and the
    // optional inside it is empty when nothing was stored, which counts as not sent.
    if (!sent) return Fail(sent.error());
    return sent->value_or(false);
  });
}

// Decodes inside the read transaction and sorts after it has ended, since the decoded notices no
// longer need the store.
Result<platform::List<CashRegisterNotice>> ConfigurationStore::GetCashRegisterNotices(const Context& ctx,
                                                                                      const std::string& database) {
  auto notices = view(ctx, "GetCashRegisterNotices", [&](Txn& tx) -> Result<platform::List<CashRegisterNotice>> {
    auto notices = platform::List<CashRegisterNotice>::Empty();
    auto bucket = bucketAt(tx, {database, kCashRegisterNotices});
    // A missing set or bucket is an empty listing here, whereas GetCashRegisterNoticeById answers
    // not found for it.
    if (!bucket) return notices;
    // A notice that does not decode is left out: one bad entry must not hide the others.
    auto walked = bucket->ForEach([&](std::string_view, std::string_view value) {
      if (auto notice = platform::json::Decode<CashRegisterNotice>(value)) notices.push_back(std::move(*notice));
    });
    // A failure of the walk itself still fails the listing; only single undecodable entries are
    // skipped.
    if (!walked) return Fail(walked.error());
    return notices;
  });
  if (!notices) return notices;
  // Compares instants, not text: 13:00+02:00 is 11:00Z and so falls between 12:00Z and 10:00Z. The
  // comparison must stay strict for the sort to be valid, and notices of the same instant keep the
  // order of the walk.
  std::stable_sort(notices->begin(), notices->end(), [](const CashRegisterNotice& a, const CashRegisterNotice& b) {
    return a.ModificationInfo.CreatedAt > b.ModificationInfo.CreatedAt;
  });
  return notices;
}

// Reads one record directly, so a notice that the listing silently skips fails here with its
// decoding error.
Result<CashRegisterNotice> ConfigurationStore::GetCashRegisterNoticeById(const Context& ctx,
                                                                         const std::string& database,
                                                                         const platform::ObjectId& noticeId) {
  return view(ctx, "GetCashRegisterNoticeById", [&](Txn& tx) {
    return recordAt<CashRegisterNotice>(tx, {database, kCashRegisterNotices}, noticeId.Hex());
  });
}

Result<void> ConfigurationStore::ReplaceCashRegisterNotices(const Context& ctx,
                                                            const platform::List<CashRegisterNotice>& notices,
                                                            const std::string& database) {
  return update(ctx, "ReplaceCashRegisterNotices", [&](Txn& tx) -> Result<void> {
    // Dropping the old bucket and filling the new one share one transaction, so a reader sees
    // either the old notices or the new ones. A missing set fails here and is not created.
    auto bucket = replaceSubBucket(tx, database, kCashRegisterNotices);
    if (!bucket) return Fail(bucket.error());
    // Notices are put in list order under their ids, so of two with the same id the later one
    // stays. An empty list leaves an empty bucket.
    return putAll(*bucket, notices, idKey<CashRegisterNotice>);
  });
}

}  // namespace BoltDB
