// Numbering counters: bill, report, order and terminal numbers by type, key and year.
//
// Taking a number and advancing its counter are one write transaction; the store runs one writer at a
// time, so no number is handed out twice.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::Counter;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

struct StoredCounter {
  std::string key;  // the bucket key it was found under
  Counter counter;
};

// The first counter in key order with that identity; nothing when none matches. The identity is not a
// key of the bucket, so the walk decodes every counter before the match, and one that does not decode
// fails every look-up that reaches it.
Result<std::optional<StoredCounter>> findCounter(const platform::kv::Bucket& counters, const std::string& year,
                                                 std::int64_t type, const std::string& key) {
  auto cursor = counters.OpenCursor();
  for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
    auto counter = platform::json::Decode<Counter>(entry->Value);
    if (!counter) return Fail(counter.error());
    if (counter->Type == type && counter->Key == key && counter->Year == year) {
      return StoredCounter{std::string(entry->Key), std::move(*counter)};
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::int64_t> takeCounterValue(Txn& tx, const std::string& year, std::int64_t type, const std::string& key) {
  auto counters = bucketAt(tx, {kCounters});
  if (!counters) return Fail(InternalErrors::ErrNotFound);
  auto found = findCounter(*counters, year, type, key);
  if (!found) return Fail(found.error());
  if (!*found) {
    Counter fresh{platform::ObjectId::New(), 1, type, key, year};
    found->emplace(StoredCounter{fresh.ID.Hex(), fresh});
  }
  // Written back under the key it was found under, whatever id the record itself carries.
  auto& [storedKey, counter] = **found;
  const std::int64_t next = counter.Value;
  counter.Value = next + 1;
  if (auto put = putRecord(*counters, storedKey, counter); !put) return Fail(put.error());
  return next;
}

Result<std::int64_t> ConfigurationStore::NextCounterValue(const Context& ctx, const std::string& year,
                                                          std::int64_t type, const std::string& key) {
  return update(ctx, "NextCounterValue", [&](Txn& tx) { return takeCounterValue(tx, year, type, key); });
}

Result<Counter> ConfigurationStore::GetCounter(const Context& ctx, const std::string& year, std::int64_t type,
                                               const std::string& key) {
  return view(ctx, "GetCounter", [&](Txn& tx) -> Result<Counter> {
    auto counters = bucketAt(tx, {kCounters});
    if (!counters) return Fail(InternalErrors::ErrNotFound);
    auto found = findCounter(*counters, year, type, key);
    if (!found) return Fail(found.error());
    if (!*found) return Fail(InternalErrors::ErrNotFound);
    return std::move((*found)->counter);
  });
}

Result<void> ConfigurationStore::IncrementCounter(const Context& ctx, const platform::ObjectId& counterId) {
  return update(ctx, "IncrementCounter", [&](Txn& tx) -> Result<void> {
    auto counter = recordAt<Counter>(tx, {kCounters}, counterId.Hex());
    if (!counter) return Fail(counter.error());
    ++counter->Value;
    return writeAt(tx, {kCounters}, counterId.Hex(), *counter);
  });
}

Result<void> ConfigurationStore::CreateCounter(const Context& ctx, const Counter& counter) {
  return update(ctx, "CreateCounter", [&](Txn& tx) { return writeAt(tx, {kCounters}, counter.ID.Hex(), counter); });
}

Result<void> ConfigurationStore::CreateCounters(const Context& ctx, const platform::List<Counter>& counters) {
  return update(ctx, "CreateCounters", [&](Txn& tx) {
    return putAllAt(tx, {kCounters}, counters, [](const Counter& c) { return c.ID.Hex(); });
  });
}

Result<void> ConfigurationStore::MergeCounters(const Context& ctx, const platform::List<Counter>& counters) {
  return update(ctx, "MergeCounters", [&](Txn& tx) -> Result<void> {
    auto bucket = bucketAt(tx, {kCounters});
    if (!bucket) return Fail(InternalErrors::ErrNotFound);
    for (const auto& pulled : counters) {
      auto found = findCounter(*bucket, pulled.Year, pulled.Type, pulled.Key);
      if (!found) return Fail(found.error());
      if (!*found) {
        if (auto put = putRecord(*bucket, pulled.ID.Hex(), pulled); !put) return put;
        continue;
      }
      auto& [storedKey, stored] = **found;
      if (pulled.Value <= stored.Value) continue;
      stored.Value = pulled.Value;
      if (auto put = putRecord(*bucket, storedKey, stored); !put) return put;
    }
    return {};
  });
}

}  // namespace BoltDB
