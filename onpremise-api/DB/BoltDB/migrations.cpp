#include "onpremise-api/DB/BoltDB/migrations.h"

#include <boost/json.hpp>

#include <strings.h>

#include <chrono>

#include "libs/platform/sentry/capture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace BoltDB {

using platform::Fail;
using platform::Result;
using platform::kv::Bucket;
using platform::kv::Env;
using platform::kv::Txn;

namespace {

// One record that no longer decodes is reported and left as it is: failing the migration instead would
// stop every start of the service, and cost the bills after it their index entries.
void reportSkipped(const platform::Error& err, const std::string& what) {
  platform::sentry::CaptureException(platform::Error::Wrap(err, what + " skipped"));
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A copy of a bucket's keys and values, so that the migration can write while it goes through them.
Result<Entries> entriesOf(Txn& tx, std::string_view bucketName) {
  Entries entries;
  auto bucket = tx.GetBucket(bucketName);
  if (!bucket) return entries;
  auto walked = bucket->ForEach([&](std::string_view k, std::string_view v) { entries.emplace_back(k, v); });
  if (!walked) return Fail(walked.error());
  return entries;
}

Result<Bucket> configBucket(Txn& tx) {
  auto config = tx.GetBucket(kConfig);
  if (!config) return Fail(InternalErrors::ErrNotFound);
  return *config;
}

// The record text of `rewritten`, followed by every member of `original` that it lacks (compared without
// regard to case, as decoding matches keys), so that rewriting a record into an older form loses no key.
Result<std::string> keepOtherKeys(std::string rewritten, std::string_view original) {
  boost::system::error_code ec;
  auto originalValue = boost::json::parse(original, ec);
  auto rewrittenValue = boost::json::parse(rewritten, ec);
  if (ec || !originalValue.is_object() || !rewrittenValue.is_object()) return rewritten;
  const auto& written = rewrittenValue.get_object();
  std::string extra;
  for (const auto& member : originalValue.get_object()) {
    bool present = false;
    for (const auto& w : written) {
      if (w.key().size() == member.key().size() &&
          ::strncasecmp(w.key().data(), member.key().data(), w.key().size()) == 0) {
        present = true;
        break;
      }
    }
    if (present) continue;
    extra += ',';
    extra += boost::json::serialize(boost::json::string(member.key()));
    extra += ':';
    extra += boost::json::serialize(member.value());
  }
  if (extra.empty()) return rewritten;
  // The store's encoding writes these three characters escaped; outside strings JSON has none of them.
  std::string escaped;
  for (char c : extra) {
    if (c == '<') escaped += "\\u003c";
    else if (c == '>') escaped += "\\u003e";
    else if (c == '&') escaped += "\\u0026";
    else escaped += c;
  }
  rewritten.pop_back();  // the closing brace
  rewritten += escaped;
  rewritten += '}';
  return rewritten;
}

}  // namespace

Result<void> CreatePosIntegrationBucket(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    auto config = configBucket(tx);
    if (!config) return Fail(config.error());
    return putRecord(*config, kPosIntegrationKey, PosIntegrationConfiguration{});
  });
}

Result<void> CreateSlipBucket(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    if (auto b = tx.CreateBucketIfNotExists(kSlips); !b) return Fail(b.error());
    return {};
  });
}

Result<void> CreateReversalBillIndexes(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    auto indexes = tx.GetBucket(kIssuedBillsIndexes);
    if (!indexes) return Fail(InternalErrors::ErrNotFound);
    auto parents = indexes->CreateBucketIfNotExists(kReversalBillParent);
    if (!parents) return Fail(parents.error());
    auto bills = entriesOf(tx, kIssuedBills);
    if (!bills) return Fail(bills.error());
    for (const auto& [key, value] : *bills) {
      auto ids = platform::json::Decode<IssuedBillReversalIds>(value);
      if (!ids) {
        reportSkipped(ids.error(), "reversal index of issued bill " + key);
        continue;
      }
      // A bill whose parent cannot be a key (none given) has no entry; the rest still get theirs.
      if (ids->ReversalBill) (void)parents->Put(ids->ParentId, ids->UUId);
    }
    return {};
  });
}

Result<void> CreateEmployeeTimeEventsIndexes(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    if (auto b = tx.CreateBucketIfNotExists(kEmployeeTimeEvents); !b) return Fail(b.error());
    auto indexes = tx.CreateBucketIfNotExists(kEmployeeTimeEventsIndexes);
    if (!indexes) return Fail(indexes.error());
    if (auto b = indexes->CreateBucketIfNotExists(kTimestampIndex); !b) return Fail(b.error());
    return {};
  });
}

Result<void> CreateOpenTabsIndexes(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    auto indexes = tx.CreateBucketIfNotExists(kIndexes);
    if (!indexes) return Fail(indexes.error());
    if (auto b = indexes->CreateBucketIfNotExists(kOpenTabsByTableIdIndex); !b) return Fail(b.error());
    auto bills = entriesOf(tx, kOpenTabs);
    if (!bills) return Fail(bills.error());
    for (const auto& [key, value] : *bills) {
      auto bill = platform::json::Decode<DataStructures::OrderBill>(value);
      if (!bill) {
        reportSkipped(bill.error(), "open tabs index: open bill " + key);
        continue;
      }
      auto indexed = BoltIndexes::CreateIndexWithSubBucket(tx, kOpenTabsByTableIdIndex, bill->TableId.Hex(),
                                                           bill->UUId, bill->UUId);
      if (!indexed) return indexed;
    }
    return {};
  });
}

Result<void> RecreateIssuedBillsIndexes(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    auto indexes = tx.GetBucket(kIssuedBillsIndexes);
    if (!indexes) return {};
    // A store without the index gets it as well: it is rebuilt from the bills either way.
    if (indexes->GetBucket(kTimestampIndex)) {
      if (auto r = indexes->DeleteBucket(kTimestampIndex); !r) return r;
    }
    auto index = indexes->CreateBucket(kTimestampIndex);
    if (!index) return Fail(index.error());
    auto bills = entriesOf(tx, kIssuedBills);
    if (!bills) return Fail(bills.error());
    for (const auto& [key, value] : *bills) {
      auto bill = platform::json::Decode<DataStructures::IssuedBill>(value);
      if (!bill) {
        reportSkipped(bill.error(), "issued bills timestamp index: issued bill " + key);
        continue;
      }
      // Bills of the same instant keep apart by a millisecond each.
      std::string timeKey;
      for (int i = 0;; ++i) {
        timeKey = bill->Timestamp.Add(std::chrono::milliseconds(i)).Format();
        if (!index->Get(timeKey)) break;
      }
      if (auto r = index->Put(timeKey, bill->UUId); !r) return r;
    }
    return {};
  });
}

Result<void> UpdateIssuedBillStruct(Env& db, const std::string&) {
  return db.Update([](Txn& tx) -> Result<void> {
    auto bills = entriesOf(tx, kIssuedBills);
    if (!bills) return Fail(bills.error());
    auto bucket = tx.GetBucket(kIssuedBills);
    for (const auto& [key, value] : *bills) {
      auto bill = platform::json::Decode<DataStructures::IssuedBillOld>(value);
      if (!bill) {
        reportSkipped(bill.error(), "issued bill layout: issued bill " + key);
        continue;
      }
      DataStructures::FiscalizationData fiscalization;
      fiscalization.Country = "si";
      fiscalization.Data["eor"] = bill->Eor;
      fiscalization.Data["zoi"] = bill->Zoi;
      fiscalization.Data["qr_code"] = bill->Qr;
      bill->Fiscalization = std::move(fiscalization);
      bill->FiscalizationConfirmed = bill->SendToFurs;
      for (auto& line : bill->Products) {
        line.VATGroup.TaxAmount = line.TotalPrice - line.TotalPriceWithoutVat;
        // A rate of -100 % has no price without tax; the stored one stays.
        const __int128 divisor = static_cast<__int128>(line.VATGroup.Percentage) + 10000;
        if (divisor != 0) {
          line.PricePerItemWithoutVat = static_cast<std::int64_t>(static_cast<__int128>(line.PricePerItem) * 10000 / divisor);
        }
      }
      auto encoded = platform::json::Encode(*bill);
      if (!encoded) return Fail(encoded.error());
      auto kept = keepOtherKeys(std::move(*encoded), value);
      if (!kept) return Fail(kept.error());
      // Rewritten in place, under the key it was read from.
      if (auto r = bucket->Put(key, *kept); !r) return r;
    }
    return {};
  });
}

std::vector<BoltDBMigrator::Definition> Migrations() {
  return {
      {1.0, "Create pos_integration bucket", CreatePosIntegrationBucket},
      {2.0, "Create slip bucket", CreateSlipBucket},
      {3.0, "Create reversal bill indexes", CreateReversalBillIndexes},
      {4.0, "Create employee time events indexes", CreateEmployeeTimeEventsIndexes},
      {5.0, "Create my_cards_integration bucket", CreatePosIntegrationBucket},
      {6.0, "Create open tabs indexes", CreateOpenTabsIndexes},
      {7.0, "Recreate all issued bills indexes", RecreateIssuedBillsIndexes},
      {8.0, "Update issued bill struct", UpdateIssuedBillStruct},
  };
}

}  // namespace BoltDB
