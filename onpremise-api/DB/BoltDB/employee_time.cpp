// Employee time events: records under their uuid, a per-employee time index, and the time of the last
// exchange with the cloud (staff_time.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/staff_time_store.h"
#include "onpremise-api/DB/BoltDB/time_keys.h"

namespace BoltDB {

using DataStructures::EmployeeTimeStruct;
using DataStructures::TimeEvent;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

// The buckets every write of an event needs: the records and the index of employee buckets.
struct EventBuckets {
  // Keyed by uuid; each value is the event encoded as JSON.
  Bucket events;
  // Holds one bucket per employee, named by the id in hex; inside it the time key text leads to
  // the event's uuid.
  Bucket index;
};

// Only looks the two buckets up and creates neither. Both are fetched before anything is written,
// so a record is not stored where its index entry would have no place.
Result<EventBuckets> eventBuckets(Txn& tx) {
  auto events = bucketAt(tx, {kEmployeeTimeEvents});
  auto index = bucketAt(tx, {kEmployeeTimeEventsIndexes, kTimestampIndex});
  if (!events || !index) return Fail(InternalErrors::ErrNotFound);
  return EventBuckets{*events, *index};
}

// Stores `event` under its uuid and keeps its one index entry: where it was (bucket of the stored
// employee, exact stepped key) when neither the employee nor the time key changed, else deleted there
// and put in the event's employee bucket under its stepped key.
Result<void> storeEvent(EventBuckets& b, const TimeEvent& event) {
  auto encoded = platform::json::Encode(event);
  if (!encoded) return Fail(encoded.error());
  // The old record has to be read before the Put below replaces it: its employee and timestamp are
  // the only lead to the old index entry. If it does not decode, the write fails rather than
  // leaving that entry behind.
  std::optional<TimeEvent> stored;
  if (auto held = b.events.Get(event.Uuid)) {
    auto decoded = platform::json::Decode<TimeEvent>(*held);
    if (!decoded) return Fail(decoded.error());
    stored = std::move(*decoded);
  }
  // The record is written before the index is touched, because the early return further down
  // relies on it being stored already. Should a later step fail, the error has to reach update,
  // which then undoes this Put as well.
  if (auto r = b.events.Put(event.Uuid, *encoded); !r) return r;

  if (stored) {
    if (auto previous = b.index.GetBucket(stored->EmployeeId.Hex())) {
      // The entry may lie past the plain time key, so it is sought by time and uuid together. The
      // second of two events at 10:00:00Z, for example, is held under 10:00:00.001Z.
      if (auto key = findOwnTimeKey(*previous, stored->Timestamp, event.Uuid)) {
        // Key texts are compared, not instants: 10:00:00+02:00 and 08:00:00Z are the same moment
        // but two keys, so that change moves the entry.
        if (stored->EmployeeId == event.EmployeeId && timeKey(stored->Timestamp) == timeKey(event.Timestamp)) {
          return {};
        }
        // Without this delete the uuid would have two entries and readers would list the event at
        // both.
        if (auto r = previous->Delete(*key); !r) return r;
      }
    }
  }
  // The first event stored for an employee creates the bucket. Nothing here removes it again, so
  // the employee stays among those GetEmployeeTimesInTimeframe goes through.
  auto employee = b.index.CreateBucketIfNotExists(event.EmployeeId.Hex());
  if (!employee) return Fail(employee.error());
  // A key text already taken by another event is stepped on by a millisecond, so neither event
  // overwrites the other's entry.
  if (auto indexed = putSteppedTimeKey(*employee, event.Timestamp, event.Uuid); !indexed) {
    return Fail(indexed.error());
  }
  return {};
}

Result<void> storeOne(Txn& tx, const TimeEvent& event) {
  auto buckets = eventBuckets(tx);
  if (!buckets) return Fail(buckets.error());
  return storeEvent(*buckets, event);
}

// The records and the time index of one employee; ErrNotFound when either is missing.
Result<std::pair<Bucket, Bucket>> eventsOf(Txn& tx, const ObjectId& employeeId) {
  const std::string employee = employeeId.Hex();
  auto events = bucketAt(tx, {kEmployeeTimeEvents});
  // An employee for whom no event was ever stored has no bucket here, so the callers answer
  // ErrNotFound for them.
  auto index = bucketAt(tx, {kEmployeeTimeEventsIndexes, kTimestampIndex, employee});
  if (!events || !index) return Fail(InternalErrors::ErrNotFound);
  return std::pair(*events, *index);
}

// The record an index entry names; nothing when it is missing (readers skip such entries).
Result<std::optional<TimeEvent>> namedEvent(const std::optional<Bucket>& events, std::string_view uuid) {
  if (!events) return std::optional<TimeEvent>();
  auto held = events->Get(uuid);
  if (!held) return std::optional<TimeEvent>();
  // A record that is there but does not decode is not skipped like a missing one; it fails the
  // whole read.
  auto decoded = platform::json::Decode<TimeEvent>(*held);
  if (!decoded) return Fail(decoded.error());
  return std::optional<TimeEvent>(std::move(*decoded));
}

// Appends the records of `employee`'s entries from the key `from` on, while keep(key) holds.
template <class Keep>
Result<void> appendFrom(const Bucket& employee, const std::optional<Bucket>& events, std::string_view from,
                        platform::List<TimeEvent>& out, Keep keep) {
  auto cursor = employee.OpenCursor();
  // Seek stops at the first key equal to or after `from`, which makes the lower bound inclusive.
  // Keys come in ascending byte order, so the first one that keep refuses ends the walk.
  for (auto entry = cursor.Seek(from); entry && keep(entry->Key); entry = cursor.Next()) {
    auto event = namedEvent(events, entry->Value);
    if (!event) return Fail(event.error());
    if (*event) out.push_back(std::move(**event));
  }
  return {};
}

// The names of the employee buckets of the time index, in byte order; none when it is missing.
Result<std::vector<std::string>> employeeBuckets(const std::optional<Bucket>& index) {
  std::vector<std::string> names;
  // Callers depend on the empty list: they dereference their optional index only inside the loop
  // over these names.
  if (!index) return names;
  auto walked = index->ForEachBucket([&](std::string_view name) { names.emplace_back(name); });
  if (!walked) return Fail(walked.error());
  return names;
}

}  // namespace

// Logging here and an edit from elsewhere store alike: an event stored again under its uuid must not
// keep an entry of its old time.
Result<void> StaffTimeStore::LogEmployeeTimeEvent(const Context& ctx, const TimeEvent& event) {
  return update(ctx, "LogEmployeeTimeEvent", [&](Txn& tx) { return storeOne(tx, event); });
}

// Does the same as LogEmployeeTimeEvent, so an unknown uuid is created rather than refused. Only
// the operation name given to update differs.
Result<void> StaffTimeStore::UpdateEmployeeTimeEvent(const Context& ctx, const TimeEvent& event) {
  return update(ctx, "UpdateEmployeeTimeEvent", [&](Txn& tx) { return storeOne(tx, event); });
}

// Stores the whole list in one transaction: when one event fails, those stored before it are
// undone too. A uuid that occurs twice ends with the later event, as storeEvent finds the earlier
// one as the stored record.
Result<void> StaffTimeStore::CreateEmployeeTimeEvents(const Context& ctx, const platform::List<TimeEvent>& events) {
  return update(ctx, "CreateEmployeeTimeEvents", [&](Txn& tx) -> Result<void> {
    auto buckets = eventBuckets(tx);
    if (!buckets) return Fail(buckets.error());
    for (const TimeEvent& event : events) {
      // The uuid is both the record's key and the value of its index entry, so an event without
      // one is passed over while the rest are still stored.
      if (event.Uuid.empty()) continue;
      if (auto stored = storeEvent(*buckets, event); !stored) return stored;
    }
    return {};
  });
}

Result<void> StaffTimeStore::DeleteEmployeeTimeEvent(const Context& ctx, const std::string& uuid,
                                                     const ObjectId& employeeId) {
  return update(ctx, "DeleteEmployeeTimeEvent", [&](Txn& tx) -> Result<void> {
    auto buckets = eventBuckets(tx);
    if (!buckets) return Fail(buckets.error());
    // Read before the delete, since the record's timestamp and employee are needed to find its
    // index entry. An unknown uuid counts as success, so a delete can be repeated.
    auto stored = namedEvent(buckets->events, uuid);
    if (!stored) return Fail(stored.error());
    if (!*stored) return {};
    if (auto r = buckets->events.Delete(uuid); !r) return r;
    // The entry lies in the bucket of the employee the event was stored with; the caller's id is looked
    // at too, should it name another.
    for (const ObjectId& employee : {(*stored)->EmployeeId, employeeId}) {
      auto index = buckets->index.GetBucket(employee.Hex());
      if (!index) continue;
      // When both ids are the same, the second round finds no entry of this uuid left and does
      // nothing.
      if (auto key = findOwnTimeKey(*index, (*stored)->Timestamp, uuid)) {
        if (auto r = index->Delete(*key); !r) return r;
      }
    }
    // An employee bucket emptied this way stays, and the employee is still listed in a timeframe,
    // with no events.
    return {};
  });
}

Result<TimeEvent> StaffTimeStore::GetEmployeeTimeEventByUuid(const Context& ctx, const std::string& uuid) {
  return view(ctx, "GetEmployeeTimeEventByUuid",
              [&](Txn& tx) { return recordAt<TimeEvent>(tx, {kEmployeeTimeEvents}, uuid); });
}

// Takes the entry whose key text sorts last, which need not be the latest instant: 02:30:00+02:00
// wins over 02:10:00+01:00 although it lies forty minutes earlier.
Result<TimeEvent> StaffTimeStore::GetLastEmployeeTimeEventByEmployeeId(const Context& ctx, const ObjectId& employeeId) {
  return view(
      ctx, "GetLastEmployeeTimeEventByEmployeeId",
      [&](Txn& tx) -> Result<TimeEvent> {
        auto buckets = eventsOf(tx, employeeId);
        if (!buckets) return Fail(buckets.error());
        auto& [events, index] = *buckets;
        auto last = index.OpenCursor().Last();
        // Reached when the employee's bucket exists but its entries were all deleted; the answer
        // is the same as for a missing bucket.
        if (!last) return Fail(InternalErrors::ErrNotFound);
        return getRecord<TimeEvent>(events, last->Value);
      },
      Reports::AllButNotFound);
}

Result<TimeEvent> StaffTimeStore::GetEmployeeTimeEventBefore(const Context& ctx, const ObjectId& employeeId,
                                                             const Time& before) {
  return view(
      ctx, "GetEmployeeTimeEventBefore",
      [&](Txn& tx) -> Result<TimeEvent> {
        auto buckets = eventsOf(tx, employeeId);
        if (!buckets) return Fail(buckets.error());
        const std::optional<Bucket> events = buckets->first;
        auto cursor = buckets->second.OpenCursor();
        // Seek lands on the first key not before `before`, so one step back is strictly earlier.
        // With entries at 02:00 and 05:00 and `before` at 05:00, it finds 05:00 and Prev gives
        // 02:00. If no key is that late, the last entry is the candidate.
        auto entry = cursor.Seek(timeKey(before)) ? cursor.Prev() : cursor.Last();
        for (; entry; entry = cursor.Prev()) {
          auto event = namedEvent(events, entry->Value);
          if (!event) return Fail(event.error());
          if (*event) return std::move(**event);
        }
        return Fail(InternalErrors::ErrNotFound);
      },
      Reports::AllButNotFound);
}

// Lists events of every indexed employee, whether or not an employee record exists. They are
// ordered by time key within one employee, not across the list, and an event exactly at `from` is
// included.
Result<platform::List<TimeEvent>> StaffTimeStore::GetEmployeeTimeEventsForSync(const Context& ctx, const Time& from) {
  return view(ctx, "GetEmployeeTimeEventsForSync", [&](Txn& tx) -> Result<platform::List<TimeEvent>> {
    auto found = platform::List<TimeEvent>::Empty();
    auto index = bucketAt(tx, {kEmployeeTimeEventsIndexes, kTimestampIndex});
    auto events = bucketAt(tx, {kEmployeeTimeEvents});
    auto names = employeeBuckets(index);
    if (!names) return Fail(names.error());
    const std::string fromKey = timeKey(from);
    for (const std::string& name : *names) {
      auto employee = index->GetBucket(name);
      if (!employee) continue;
      if (auto r = appendFrom(*employee, events, fromKey, found, [](std::string_view) { return true; }); !r) {
        return Fail(r.error());
      }
    }
    return found;
  });
}

Result<platform::List<EmployeeTimeStruct>> StaffTimeStore::GetEmployeeTimesInTimeframe(
    const Context& ctx, const std::string& database, const Time& start, const Time& end, const ObjectId& employeeId) {
  return view(ctx, "GetEmployeeTimesInTimeframe", [&](Txn& tx) -> Result<platform::List<EmployeeTimeStruct>> {
    auto found = platform::List<EmployeeTimeStruct>::Empty();
    auto index = bucketAt(tx, {kEmployeeTimeEventsIndexes, kTimestampIndex});
    auto events = bucketAt(tx, {kEmployeeTimeEvents});
    auto names = employeeBuckets(index);
    if (!names) return Fail(names.error());
    const std::string startKey = timeKey(start);
    const std::string endKey = timeKey(end);
    for (const std::string& name : *names) {
      auto id = ObjectId::FromHex(name);
      if (!id) continue;
      // A zero id means no filter, so every employee is considered.
      if (!employeeId.IsZero() && *id != employeeId) continue;
      auto bucket = index->GetBucket(name);
      if (!bucket) continue;
      auto employee = recordAt<DataStructures::Employee>(tx, {database, kEmployees}, name);
      // An employee unknown to this set is left out together with the events; any other failure
      // ends the read.
      if (!employee && employee.error().Is(InternalErrors::ErrNotFound)) continue;
      if (!employee) return Fail(employee.error());
      EmployeeTimeStruct times;
      times.Employee = std::move(*employee);
      times.Events = platform::List<TimeEvent>::Empty();
      // The end is inclusive, but by text: an end of 05:00:00+02:00 admits that very key and not
      // 05:00:00.5+02:00, since '.' sorts after '+'.
      auto inRange = [&](std::string_view key) { return key <= endKey; };
      if (auto r = appendFrom(*bucket, events, startKey, times.Events, inRange); !r) return Fail(r.error());
      // Added even when no event fell in the range, so an empty list means an indexed employee
      // without events in that time.
      found.push_back(std::move(times));
    }
    return found;
  });
}

Result<Time> StaffTimeStore::GetEmployeeTimeEventLastSyncTime(const Context& ctx) {
  return view(ctx, "GetEmployeeTimeEventLastSyncTime", [&](Txn& tx) -> Result<Time> {
    auto stored = configScalar<Time>(tx, kEmployeeTimeEventLastSyncKey);
    if (!stored) return Fail(stored.error());
    // A time that was never stored becomes ErrNotFound, so callers need not take a zero time for a
    // real one.
    if (!*stored) return Fail(InternalErrors::ErrNotFound);
    return **stored;
  });
}

// The time stands alone: storing or deleting events does not move it, so it changes only through
// this call.
Result<void> StaffTimeStore::UpdateEmployeeTimeEventLastSyncTime(const Context& ctx, const Time& time) {
  return update(ctx, "UpdateEmployeeTimeEventLastSyncTime",
                [&](Txn& tx) { return writeConfigScalar(tx, kEmployeeTimeEventLastSyncKey, time); });
}

}  // namespace BoltDB
