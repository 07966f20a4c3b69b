// Journal: the cash-register journal, the audit trail of what staff do, from the writers the areas start
// to the events the cloud link sends.
//
// A trigger starts a writer with startJournalWriter once its own store write has succeeded; the writer
// builds its payload and writes it one of the three ways below, each ending in storeJournalEvent. Every
// failure of a writer is reported with CaptureError on the writer's context and ends that event; nothing
// of it reaches the trigger. The events wait in the store until the cloud link sends them
// (syncJournalEvents). Journal work takes no lock, the sync lock included, so an event may describe a bill
// that a later request already changed.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DB {
class Configuration;
class IssuedBills;
class Journals;
class OpenBills;
class Schema;
}  // namespace DB
namespace Seams {
class JournalsCloud;
}

namespace Logic {

class Clock;

// A writer of journal events, run with the time its trigger took.
using JournalWriter = std::function<void(const platform::Context& ctx, const platform::Time& at)>;

class Journal {
 public:
  Journal(const Clock& clock, DB::Schema& schema, DB::Configuration& configuration, DB::OpenBills& openBills,
          DB::IssuedBills& issuedBills, DB::Journals& journals, Seams::JournalsCloud& cloud)
      : clock(clock),
        schema(schema),
        configuration(configuration),
        openBills(openBills),
        issuedBills(issuedBills),
        journals(journals),
        cloud(cloud) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Takes the present moment from the clock and queues `writer` with it, on a context that keeps the
  // values of `ctx` but not its cancellation, with a deadline of 30 s from now; the journal's one
  // background task ("journal event", drainJournal) runs it, started here when none runs, so waiting for
  // background tasks waits for every queued writer. Inside an edit's one write the writer is queued once
  // the write has reached the disk (OneWrite::afterWrite). Returns at once and never fails.
  void startJournalWriter(const platform::Context& ctx, JournalWriter writer);

  // An event with its common fields gathered for a bill on `tableId` (the nil id for none): a new uuid,
  // the register (its id and, as its name, its cash_register_id text), the acting employee and the
  // table's name and hidden flag, all from the catalogue set in use.
  // A failed look-up leaves its part empty; only a failed read of the catalogue set's name (and a failed
  // uuid) fails it. The table id stays also when no room holds the table.
  platform::Result<CommonLib::DataStructures::JournalEvent> prepareJournalEventData(const platform::Context& ctx,
                                                                                    const platform::ObjectId& tableId);
  // The name and hidden flag of the table in the set's work premises; "" and false for the nil id (without
  // a read) and when the rooms that hold it carry no table; the store's error when no room holds it.
  platform::Result<std::pair<std::string, bool>> getTableNameByTableId(const platform::Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& tableId);

  // The three ways of writing an event of the open bill `billUuid`, with the time `at` the trigger took:
  // for a bill still stored (its table read with it; "journal event %s: get bill %s: %w" when absent), for
  // a bill no longer stored under that uuid (its table taken from `bill`), and for an issued bill (its
  // table read from the stored issued bill of `bill`'s uuid, the nil id when it has none; "journal event
  // %s: get issued bill %s: %w" when absent).
  void createJournalEvent(const platform::Context& ctx, const std::string& billUuid, const platform::Time& at,
                          std::string_view action, CommonLib::DataStructures::JournalEventData payload);
  void createJournalEventWithOrderBillPassedIn(const platform::Context& ctx, const std::string& billUuid,
                                               const platform::Time& at, std::string_view action,
                                               CommonLib::DataStructures::JournalEventData payload,
                                               const DataStructures::OrderBill& bill);
  void createJournalEventWithIssuedBillPassedIn(const platform::Context& ctx, const std::string& billUuid,
                                                const platform::Time& at, std::string_view action,
                                                CommonLib::DataStructures::JournalEventData payload,
                                                const DataStructures::IssuedBill& bill);
  // The store step every writer ends with: gathers for `tableId`, sets the time, action, payload and
  // open-bill uuid ("" for none) and stores the event: inside a writer run by drainJournal with the other
  // events of its round, else at once. Reports "journal event %s: prepare data: %w" or "journal event %s:
  // persist: %w" (the action, the error).
  void storeJournalEvent(const platform::Context& ctx, const platform::Time& at, std::string_view action,
                         CommonLib::DataStructures::JournalEventData payload, const platform::ObjectId& tableId,
                         const std::string& openTabUuid);

  // One sending pass of the cash-register journal, or of the fuel-station journal, by the cloud link;
  // its error comes back as it is.
  platform::Result<void> syncJournalEvents(const platform::Context& ctx);
  platform::Result<void> syncGasStationJournalEvents(const platform::Context& ctx);

 private:
  // A writer started and not yet run (startJournalWriter), with its own context and its trigger's time.
  struct PendingJournalWriter {
    platform::Context ctx;
    platform::CancelFunc release;
    platform::Time at;
    JournalWriter writer;
  };
  // Queues a started writer and starts the drain, under `ctx`, when none runs (startJournalWriter).
  void queueJournalWriter(const platform::Context& ctx, PendingJournalWriter pending);
  // The one background task that runs started writers while any are queued: each round takes every writer
  // queued, runs them one after another, and writes the events they made in one transaction; when that
  // write fails each event is written alone and a failure is reported on its writer's context as
  // storeJournalEvent would. The task ends when a round finds nothing queued.
  void drainJournal();

  const Clock& clock;
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Journals& journals;
  Seams::JournalsCloud& cloud;

  struct JournalQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PendingJournalWriter> writers;
    bool draining = false;
  } journalQueue;
};

}  // namespace Logic
