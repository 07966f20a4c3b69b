// DB::Journals: the two journals waiting for the cloud. Each event of the cash-register journal
// (root bucket "cash_register_journal_events") and of the fuel-station journal ("gas_station_journal_events")
// is stored as its JSON text under its database key (timestamp text, "-", uuid; GetDatabaseKey) from its
// create until a delete names it; which events were sent is known only by their absence.
//
// Callers may assume:
// - A create makes its bucket when it is missing (events written before the first catalogue refresh are
//   kept); a second create under the same key replaces the first.
// - A group create stores every event of its list in one write, each as a single create would, or none of
//   them: when one cannot be stored the write is undone and the error names that event's key. An empty
//   list opens no transaction.
// - A read walks the first 100 records in byte order of their keys and no further. It answers the events
//   it could read, in key order, and names the records it could not (key and the reader's error), so that
//   one broken record does not stop its journal; a missing bucket reads as empty.
// - A delete rebuilds each event's key from its timestamp and uuid and deletes them all in one write; a
//   key that is not stored is no error; an empty list opens no transaction.
// - A quarantine moves records by key, their text unchanged, in one write into the journal's quarantine
//   bucket ("<journal bucket>_quarantine", made when missing), and answers the keys it moved; a key that
//   is no longer stored (an overlapping pass moved or deleted it) is skipped without error.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported. The records a read names as unreadable are not
// failures of the read and are not reported by it: their reader's caller reports them.
//
// Thread safety: every operation may be called from any number of threads at once; concurrent creates
// are serialised by the store, and the stored order is the key order, not the order of the creates.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "libs/CommonLib/DataStructures/gas_station_journal.h"
#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/values.h"

namespace DB {

// The most records one read of a journal walks.
inline constexpr std::size_t kJournalReadLimit = 100;

// A stored journal record that its reader could not read.
struct UnreadableJournalRecord {
  std::string Key;
  platform::Error Err;
};

// One read of a journal: the events read, in key order, and the records that could not be.
template <class Event>
struct JournalRead {
  platform::List<Event> Events = platform::List<Event>::Empty();
  std::vector<UnreadableJournalRecord> Unreadable;
};

class Journals {
 public:
  virtual ~Journals() = default;

  // ---- the cash-register journal ----
  virtual platform::Result<void> CreateCashRegisterJournalEvent(
      const platform::Context& ctx, const CommonLib::DataStructures::JournalEvent& event) = 0;
  virtual platform::Result<void> CreateCashRegisterJournalEvents(
      const platform::Context& ctx, const platform::List<CommonLib::DataStructures::JournalEvent>& events) = 0;
  virtual platform::Result<JournalRead<CommonLib::DataStructures::JournalEvent>> GetJournalEvents(
      const platform::Context& ctx) = 0;
  virtual platform::Result<void> DeleteJournalEvents(
      const platform::Context& ctx, const platform::List<CommonLib::DataStructures::JournalEvent>& events) = 0;
  virtual platform::Result<std::vector<std::string>> QuarantineJournalEvents(const platform::Context& ctx,
                                                                             const std::vector<std::string>& keys) = 0;

  // ---- the fuel-station journal ----
  virtual platform::Result<void> CreateGasStationJournalEvent(
      const platform::Context& ctx, const CommonLib::DataStructures::GasStationJournalEvent& event) = 0;
  virtual platform::Result<JournalRead<CommonLib::DataStructures::GasStationJournalEvent>> GetGasStationJournalEvents(
      const platform::Context& ctx) = 0;
  virtual platform::Result<void> DeleteGasStationJournalEvents(
      const platform::Context& ctx,
      const platform::List<CommonLib::DataStructures::GasStationJournalEvent>& events) = 0;
  virtual platform::Result<std::vector<std::string>> QuarantineGasStationJournalEvents(
      const platform::Context& ctx, const std::vector<std::string>& keys) = 0;
};

}  // namespace DB
