// The cash register of a catalogue set, its installation-wide status marks, the settings-sent flag and
// the register's notices.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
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
Result<void> readMark(Txn& tx, std::string_view key, T& out) {
  out = T{};
  auto bucket = bucketAt(tx, {kCashRegister});
  if (!bucket || !bucket->Get(key)) return {};
  return readAt(tx, {kCashRegister}, key, out);
}

}  // namespace

Result<CashRegisterWithBusinessUnit> BoltDB::GetCashRegister(const Context& ctx, const std::string& database) {
  CashRegisterWithBusinessUnit out;
  auto r = view(ctx, "GetCashRegister",
                [&](Txn& tx) { return readAt(tx, {database, kCashRegister}, kCashRegister, out); });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::CreateCashRegister(const Context& ctx, const std::string& database,
                                        const CashRegisterWithBusinessUnit& cashRegister) {
  return update(ctx, "CreateCashRegister",
                [&](Txn& tx) { return writeAt(tx, {database, kCashRegister}, kCashRegister, cashRegister); });
}

Result<void> BoltDB::UpdateCashRegisterStatus(const Context& ctx, const CashRegisterStatus& status) {
  return update(ctx, "UpdateCashRegisterStatus",
                [&](Txn& tx) { return writeAt(tx, {kCashRegister}, kCashRegisterStatusKey, status); });
}

Result<CashRegisterStatus> BoltDB::GetCashRegisterStatus(const Context& ctx) {
  CashRegisterStatus out;
  auto r = view(ctx, "GetCashRegisterStatus", [&](Txn& tx) { return readMark(tx, kCashRegisterStatusKey, out); });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::UpdateCashRegisterDeleted(const Context& ctx, const CashRegisterDeleted& deleted) {
  return update(ctx, "UpdateCashRegisterDeleted",
                [&](Txn& tx) { return writeAt(tx, {kCashRegister}, kCashRegisterDeletedKey, deleted); });
}

Result<CashRegisterDeleted> BoltDB::GetCashRegisterDeleted(const Context& ctx) {
  CashRegisterDeleted out;
  auto r = view(ctx, "GetCashRegisterDeleted", [&](Txn& tx) { return readMark(tx, kCashRegisterDeletedKey, out); });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::SetCashRegisterSettingsSent(const Context& ctx, bool settingsSent) {
  return update(ctx, "SetCashRegisterSettingsSent",
                [&](Txn& tx) { return writeConfigScalar(tx, kPosIntegrationConfigurationSentKey, settingsSent); });
}

Result<bool> BoltDB::GetCashRegisterSettingsSent(const Context& ctx) {
  bool sent = false;
  auto r = view(ctx, "GetCashRegisterSettingsSent", [&](Txn& tx) -> Result<void> {
    sent = false;
    bool found = false;
    return readConfigScalar(tx, kPosIntegrationConfigurationSentKey, sent, found);
  });
  return withValue(r, sent);
}

Result<platform::List<CashRegisterNotice>> BoltDB::GetCashRegisterNotices(const Context& ctx,
                                                                          const std::string& database) {
  auto notices = platform::List<CashRegisterNotice>::Empty();
  auto r = view(ctx, "GetCashRegisterNotices", [&](Txn& tx) -> Result<void> {
    notices = platform::List<CashRegisterNotice>::Empty();
    auto bucket = bucketAt(tx, {database, kCashRegisterNotices});
    if (!bucket) return {};
    // A notice that does not decode is left out: one bad entry must not hide the others.
    return bucket->ForEach([&](std::string_view, std::string_view value) {
      if (auto notice = platform::json::Decode<CashRegisterNotice>(value)) notices.push_back(std::move(*notice));
    });
  });
  if (!r) return Fail(r.error());
  std::stable_sort(notices.begin(), notices.end(), [](const CashRegisterNotice& a, const CashRegisterNotice& b) {
    return a.ModificationInfo.CreatedAt > b.ModificationInfo.CreatedAt;
  });
  return notices;
}

Result<CashRegisterNotice> BoltDB::GetCashRegisterNoticeById(const Context& ctx, const std::string& database,
                                                             const platform::ObjectId& noticeId) {
  CashRegisterNotice out;
  auto r = view(ctx, "GetCashRegisterNoticeById",
                [&](Txn& tx) { return readAt(tx, {database, kCashRegisterNotices}, noticeId.Hex(), out); });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::ReplaceCashRegisterNotices(const Context& ctx, const platform::List<CashRegisterNotice>& notices,
                                                const std::string& database) {
  return update(ctx, "ReplaceCashRegisterNotices", [&](Txn& tx) -> Result<void> {
    auto bucket = replaceSubBucket(tx, database, kCashRegisterNotices);
    if (!bucket) return Fail(bucket.error());
    return putAll(*bucket, notices, idKey<CashRegisterNotice>);
  });
}

}  // namespace BoltDB
