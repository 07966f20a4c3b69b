// The daily cash-ups of a catalogue set (DB::DepositSpecifications, deposit_specifications.h): one record
// per business day, creator and business unit in the set's "deposit_specification" bucket.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/deposit_specifications_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::DepositSpecification;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;
using Records = platform::List<DepositSpecification>;

namespace {

// The days of one operation: the business days of the set's cash register (calendar dates in the time's
// own offset when the set has none that reads), and "today" fixed once, so that a write that runs again
// (kv::Env::Update) keys the same day.
class Days {
 public:
  Days(std::optional<CashRegisterWithBusinessUnit> cashRegister, const Time& now)
      : cashRegister_(std::move(cashRegister)), today_(Of(now)) {}

  // "YYYY-MM-DD" of `t`.
  std::string Of(const Time& t) const {
    if (cashRegister_) return cashRegister_->BusinessDayKey(t);
    return t.Format().substr(0, 10);  // RFC 3339 text begins with the date in the time's own offset
  }
  const std::string& Today() const { return today_; }
  std::string TodayPrefix() const { return today_ + "_"; }
  std::string TodayKey(const ObjectId& employeeId, const ObjectId& businessUnitId) const {
    return key(today_, employeeId, businessUnitId);
  }
  // Where `record` is stored.
  std::string KeyOf(const DepositSpecification& record) const {
    return key(Of(record.ModificationInfo.CreatedAt), record.ModificationInfo.CreatedBy, record.BusinessUnitId);
  }

 private:
  static std::string key(const std::string& day, const ObjectId& employeeId, const ObjectId& businessUnitId) {
    return day + "_" + employeeId.Hex() + "_" + businessUnitId.Hex();
  }

  std::optional<CashRegisterWithBusinessUnit> cashRegister_;
  std::string today_;
};

// The operation `operation` on the days of `database` with today that of `now`: under the operation's span,
// the set's cash register read on its own (a failure there is reported by that read and only makes the
// days calendar dates), then `body(tx, days)` in one transaction.
template <class Body>
auto onDays(::DB::Configuration& configuration, platform::kv::Env& env, const Context& ctx, std::string_view operation,
            const std::string& database, const Time& now, Access access, Reports reports, Body body) {
  return traced(ctx, operation, reports, [&](const Context& spanCtx) {
    auto cashRegister = configuration.GetCashRegister(spanCtx, database);
    const Days days(cashRegister ? std::optional(std::move(*cashRegister)) : std::nullopt, now);
    return transact(env, access, [&](Txn& tx) { return body(tx, days); });
  });
}

// Calls visit(key, value) for each entry of `bucket` whose key begins with `prefix`, in key order.
// REQUIRES: `visit` does not write the bucket.
template <class Visit>
void forEachUnder(const Bucket& bucket, std::string_view prefix, Visit visit) {
  auto cursor = bucket.OpenCursor();
  for (auto entry = cursor.Seek(prefix); entry && entry->Key.starts_with(prefix); entry = cursor.Next()) {
    visit(entry->Key, entry->Value);
  }
}

// Today's records that decode, in key order, with their keys.
std::pair<Records, std::vector<std::string>> decodeToday(const Bucket& bucket, const Days& days) {
  std::pair<Records, std::vector<std::string>> today{Records::Empty(), {}};
  forEachUnder(bucket, days.TodayPrefix(), [&](std::string_view key, std::string_view value) {
    auto record = platform::json::Decode<DepositSpecification>(value);
    if (!record) return;
    today.first.push_back(std::move(*record));
    today.second.emplace_back(key);
  });
  return today;
}

Result<void> deleteAll(Bucket& bucket, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    if (auto r = bucket.Delete(key); !r) return r;
  }
  return {};
}

}  // namespace

Result<void> DepositSpecificationsStore::CreateOrUpdateDepositSpecification(const Context& ctx,
                                                                            const std::string& database,
                                                                            const DepositSpecification& record) {
  const Time now = store_.Now();
  DepositSpecification stored = record;
  stored.ModificationInfo.LastEditedAt = now;
  return onDays(configuration_, file(), ctx, "CreateOrUpdateDepositSpecification", database, now, Access::Write,
                Reports::All, [&](Txn& tx, const Days& days) {
                  return writeAt(tx, {database, kDepositSpecification}, days.KeyOf(stored), stored);
                });
}

Result<void> DepositSpecificationsStore::CreateDepositSpecifications(const Context& ctx, const Records& records,
                                                                     const std::string& database) {
  return onDays(configuration_, file(), ctx, "CreateDepositSpecifications", database, store_.Now(), Access::Write,
                Reports::All, [&](Txn& tx, const Days& days) {
                  return putAllAt(tx, {database, kDepositSpecification}, records,
                                  [&](const DepositSpecification& record) { return days.KeyOf(record); });
                });
}

Result<DepositSpecification> DepositSpecificationsStore::GetDepositSpecificationByEmployeeId(
    const Context& ctx, const std::string& database, const ObjectId& employeeId, const ObjectId& businessUnitId) {
  return onDays(configuration_, file(), ctx, "GetDepositSpecificationByEmployeeId", database, store_.Now(),
                Access::Read, Reports::All, [&](Txn& tx, const Days& days) -> Result<DepositSpecification> {
                  auto record = recordAt<DepositSpecification>(tx, {database, kDepositSpecification},
                                                               days.TodayKey(employeeId, businessUnitId));
                  if (!record) return Fail(record.error());
                  // Keyed today but begun on another business day (stored under another closing time or
                  // zone, or while the set had no cash register): not today's cash-up.
                  if (days.Of(record->ModificationInfo.CreatedAt) != days.Today()) {
                    return Fail(InternalErrors::ErrNotFound);
                  }
                  return record;
                });
}

Result<DepositSpecification> DepositSpecificationsStore::GetDepositSpecificationById(const Context& ctx,
                                                                                     const std::string& database,
                                                                                     const ObjectId& id) {
  return view(ctx, "GetDepositSpecificationById", [&](Txn& tx) -> Result<DepositSpecification> {
    auto bucket = bucketAt(tx, {database, kDepositSpecification});
    if (!bucket) return Fail(InternalErrors::ErrNotFound);
    auto cursor = bucket->OpenCursor();
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto record = platform::json::Decode<DepositSpecification>(entry->Value);
      if (record && record->Id == id) return std::move(*record);
    }
    return Fail(InternalErrors::ErrNotFound);
  });
}

Result<Records> DepositSpecificationsStore::GetDepositSpecificationsForToday(const Context& ctx,
                                                                             const std::string& database) {
  return onDays(configuration_, file(), ctx, "GetDepositSpecificationsForToday", database, store_.Now(), Access::Read,
                Reports::All, [&](Txn& tx, const Days& days) -> Result<Records> {
                  auto bucket = bucketAt(tx, {database, kDepositSpecification});
                  if (!bucket) return Records::Empty();
                  return decodeToday(*bucket, days).first;
                });
}

Result<void> DepositSpecificationsStore::DeleteDepositSpecification(const Context& ctx, const std::string& database,
                                                                    const ObjectId& employeeId,
                                                                    const ObjectId& businessUnitId) {
  return onDays(configuration_, file(), ctx, "DeleteDepositSpecification", database, store_.Now(), Access::Write,
                Reports::None, [&](Txn& tx, const Days& days) -> Result<void> {
                  auto bucket = bucketAt(tx, {database, kDepositSpecification});
                  if (!bucket) return {};
                  return bucket->Delete(days.TodayKey(employeeId, businessUnitId));
                });
}

Result<void> DepositSpecificationsStore::DeleteDepositSpecificationsForToday(const Context& ctx,
                                                                             const std::string& database) {
  return onDays(configuration_, file(), ctx, "DeleteDepositSpecificationsForToday", database, store_.Now(),
                Access::Write, Reports::All, [&](Txn& tx, const Days& days) -> Result<void> {
                  auto bucket = bucketAt(tx, {database, kDepositSpecification});
                  if (!bucket) return {};
                  std::vector<std::string> keys;
                  forEachUnder(*bucket, days.TodayPrefix(),
                               [&](std::string_view key, std::string_view) { keys.emplace_back(key); });
                  return deleteAll(*bucket, keys);
                });
}

Result<Records> DepositSpecificationsStore::GetAndDeleteDepositSpecificationsForToday(const Context& ctx,
                                                                                      const std::string& database) {
  return onDays(configuration_, file(), ctx, "GetAndDeleteDepositSpecificationsForToday", database, store_.Now(),
                Access::Write, Reports::All, [&](Txn& tx, const Days& days) -> Result<Records> {
                  auto bucket = bucketAt(tx, {database, kDepositSpecification});
                  if (!bucket) return Records::Empty();
                  auto [records, keys] = decodeToday(*bucket, days);
                  if (auto r = deleteAll(*bucket, keys); !r) return Fail(r.error());
                  return std::move(records);
                });
}

Result<void> DepositSpecificationsStore::ReplaceDepositSpecificationsForToday(const Context& ctx,
                                                                              const std::string& database,
                                                                              const Records& sent,
                                                                              const Records& received) {
  return onDays(
      configuration_, file(), ctx, "ReplaceDepositSpecificationsForToday", database, store_.Now(), Access::Write,
      Reports::All, [&](Txn& tx, const Days& days) -> Result<void> {
        auto bucket = bucketAt(tx, {database, kDepositSpecification});
        if (!bucket) return Fail(InternalErrors::ErrNotFound);
        // A stored record equal to one the exchange sent is the cloud's to replace; one that differs from
        // all of them was saved after the snapshot and stays, so a cash-up saved during the call survives.
        std::vector<std::string> replaced;
        std::set<std::string, std::less<>> kept;
        forEachUnder(*bucket, days.TodayPrefix(), [&](std::string_view key, std::string_view value) {
          auto stored = platform::json::Decode<DepositSpecification>(value);
          if (!stored || std::ranges::find(sent, *stored) != sent.end()) {
            replaced.emplace_back(key);
          } else {
            kept.emplace(key);
          }
        });
        if (auto r = deleteAll(*bucket, replaced); !r) return r;
        for (const auto& record : received) {
          const std::string key = days.KeyOf(record);
          if (kept.contains(key)) continue;
          if (auto r = putRecord(*bucket, key, record); !r) return r;
        }
        return {};
      });
}

}  // namespace BoltDB
