// The two journals waiting for the cloud: one root bucket each, events under their database keys, and a
// quarantine bucket beside each for the records its sending pass cannot read or convert. The operations
// of the two journals are one set of steps over a journal's pair of buckets.
#include <optional>
#include <utility>

#include "onpremise-api/DB/BoltDB/journals_store.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"

namespace BoltDB {

using CommonLib::DataStructures::GasStationJournalEvent;
using CommonLib::DataStructures::JournalEvent;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// The buckets of one journal.
struct JournalBuckets {
  // Written by the create steps, walked by readEvents, and emptied by both deleteEvents and
  // moveToQuarantine.
  std::string_view events;
  // Only moveToQuarantine writes here, and none of the steps below reads it back, so a record
  // moved here no longer turns up in readEvents.
  std::string_view quarantine;
};

constexpr JournalBuckets kCashRegisterJournal{kCashRegisterJournalEvents, kCashRegisterJournalEventsQuarantine};
constexpr JournalBuckets kGasStationJournal{kGasStationJournalEvents, kGasStationJournalEventsQuarantine};

// A store that has never had its catalogue refreshed has no journal buckets yet; its events are kept
// all the same.
template <class Event>
Result<void> createEvent(Txn& tx, const JournalBuckets& journal, const Event& event) {
  auto bucket = tx.CreateBucketIfNotExists(journal.events);
  if (!bucket) return Fail(bucket.error());
  return putRecord(*bucket, event.GetDatabaseKey(), event);
}

// The bucket is opened once for the whole batch, and the first event that fails to store ends the
// loop with its error.
template <class Event>
Result<void> createEvents(Txn& tx, const JournalBuckets& journal, const platform::List<Event>& events) {
  auto bucket = tx.CreateBucketIfNotExists(journal.events);
  if (!bucket) return Fail(bucket.error());
  for (const Event& event : events) {
    const std::string key = event.GetDatabaseKey();
    // The key goes into the error because a batch failure would otherwise not tell which event
    // caused it.
    if (auto put = putRecord(*bucket, key, event); !put) return Fail(platform::Error::Wrap(put.error(), "event " + key));
  }
  return {};
}

// Decodes entries in cursor order and sorts them into two lists: events that decode, and the keys
// of those that do not, each with its error. One bad record therefore does not stop the others
// from being read.
template <class Event>
Result<::DB::JournalRead<Event>> readEvents(Txn& tx, const JournalBuckets& journal) {
  ::DB::JournalRead<Event> read;
  auto bucket = bucketAt(tx, {journal.events});
  // A missing bucket counts as an empty journal, not as an error.
  if (!bucket) return read;
  auto cursor = bucket->OpenCursor();
  std::size_t walked = 0;
  for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
    auto event = platform::json::Decode<Event>(entry->Value);
    if (event) {
      read.Events.push_back(std::move(*event));
    } else {
      // The key is copied into a string of its own, the form in which the quarantine operations
      // take their keys.
      read.Unreadable.push_back({std::string(entry->Key), event.error()});
    }
    // Readable and unreadable entries both count towards the limit. With a limit of 3 and a bad
    // second entry, the walk stops after the third with two events and one unreadable key.
    // Unreadable records left in place therefore use up room in every read that reaches them.
    if (++walked == ::DB::kJournalReadLimit) break;
  }
  return read;
}

// Finds each record by recomputing its key, so an event must still give the same GetDatabaseKey as
// when it was stored.
template <class Event>
Result<void> deleteEvents(Txn& tx, const JournalBuckets& journal, const platform::List<Event>& events) {
  auto bucket = bucketAt(tx, {journal.events});
  if (!bucket) return {};
  for (const Event& event : events) {
    if (auto deleted = bucket->Delete(event.GetDatabaseKey()); !deleted) return deleted;
  }
  return {};
}

// Moves the stored text as it is, without decoding it, so records that cannot be parsed can be
// moved too. The result names only the keys really moved, in the order given.
Result<std::vector<std::string>> moveToQuarantine(Txn& tx, const JournalBuckets& journal,
                                                  const std::vector<std::string>& keys) {
  std::vector<std::string> moved;
  auto source = bucketAt(tx, {journal.events});
  if (!source) return moved;
  // Made on the first key that is found, so a call that finds none of its keys creates no
  // quarantine bucket.
  std::optional<platform::kv::Bucket> target;
  for (const std::string& key : keys) {
    auto stored = source->Get(key);
    // A key that is absent is skipped without an error. This also covers duplicates: for keys a,
    // b, a with b not stored, the second a is already deleted, and the result is just a.
    if (!stored) continue;
    // The view into the store's pages does not survive the writes below.
    const std::string text(*stored);
    if (!target) {
      auto made = tx.CreateBucketIfNotExists(journal.quarantine);
      if (!made) return Fail(made.error());
      target = *made;
    }
    if (auto put = target->Put(key, text); !put) return Fail(put.error());
    if (auto deleted = source->Delete(key); !deleted) return Fail(deleted.error());
    moved.push_back(key);
  }
  return moved;
}

}  // namespace

// ---- the cash-register journal ----

Result<void> JournalsStore::CreateCashRegisterJournalEvent(const Context& ctx, const JournalEvent& event) {
  return update(ctx, "CreateCashRegisterJournalEvent",
                [&](Txn& tx) { return createEvent(tx, kCashRegisterJournal, event); });
}

Result<void> JournalsStore::CreateCashRegisterJournalEvents(const Context& ctx,
                                                            const platform::List<JournalEvent>& events) {
  // An empty batch succeeds without calling update, so it does not create the bucket either.
  if (events.empty()) return {};
  return update(ctx, "CreateCashRegisterJournalEvents",
                [&](Txn& tx) { return createEvents(tx, kCashRegisterJournal, events); });
}

Result<::DB::JournalRead<JournalEvent>> JournalsStore::GetJournalEvents(const Context& ctx) {
  // The event type is spelled out because it appears only in the return type of readEvents and
  // cannot be deduced from the arguments.
  return view(ctx, "GetJournalEvents", [&](Txn& tx) { return readEvents<JournalEvent>(tx, kCashRegisterJournal); });
}

Result<void> JournalsStore::DeleteJournalEvents(const Context& ctx, const platform::List<JournalEvent>& events) {
  if (events.empty()) return {};
  return update(ctx, "DeleteJournalEvents", [&](Txn& tx) { return deleteEvents(tx, kCashRegisterJournal, events); });
}

Result<std::vector<std::string>> JournalsStore::QuarantineJournalEvents(const Context& ctx,
                                                                        const std::vector<std::string>& keys) {
  if (keys.empty()) return std::vector<std::string>();
  return update(ctx, "QuarantineJournalEvents",
                [&](Txn& tx) { return moveToQuarantine(tx, kCashRegisterJournal, keys); });
}

// ---- the fuel-station journal ----

Result<void> JournalsStore::CreateGasStationJournalEvent(const Context& ctx, const GasStationJournalEvent& event) {
  return update(ctx, "CreateGasStationJournalEvent",
                [&](Txn& tx) { return createEvent(tx, kGasStationJournal, event); });
}

Result<::DB::JournalRead<GasStationJournalEvent>> JournalsStore::GetGasStationJournalEvents(const Context& ctx) {
  return view(ctx, "GetGasStationJournalEvents",
              [&](Txn& tx) { return readEvents<GasStationJournalEvent>(tx, kGasStationJournal); });
}

Result<void> JournalsStore::DeleteGasStationJournalEvents(const Context& ctx,
                                                          const platform::List<GasStationJournalEvent>& events) {
  if (events.empty()) return {};
  return update(ctx, "DeleteGasStationJournalEvents",
                [&](Txn& tx) { return deleteEvents(tx, kGasStationJournal, events); });
}

Result<std::vector<std::string>> JournalsStore::QuarantineGasStationJournalEvents(
    const Context& ctx, const std::vector<std::string>& keys) {
  if (keys.empty()) return std::vector<std::string>();
  return update(ctx, "QuarantineGasStationJournalEvents",
                [&](Txn& tx) { return moveToQuarantine(tx, kGasStationJournal, keys); });
}

}  // namespace BoltDB
