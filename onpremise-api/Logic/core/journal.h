// Journal: the cash-register journal, the audit trail of what staff do, from the writers the areas start
// to the events the cloud link sends.
//
// A trigger starts a writer with startJournalWriter once its own store write has succeeded; the writer
// builds its payload and writes it one of the three ways below, each ending in storeJournalEvent. Every
// failure of a writer is reported with CaptureError on the writer's context and ends that event; nothing
// of it reaches the trigger. The events wait in the store until the cloud link sends them
// (syncJournalEvents).
//
// An event records an edit the trigger has already answered for, so it is built from what the trigger
// had in hand, never from the store as it is when the writer runs: by then the next request may have
// issued, split, moved or deleted the bill. The trigger hands over the bill as it left it (JournalBill),
// and startJournalWriter takes the catalogue set's name, the register and the acting employee before
// the trigger answers (JournalTrigger), from what the request read already where it can. What a writer
// still reads is catalogue data of the set named at the trigger (a product's or payment type's name, a
// table's name, each kept by the catalogue version), which no edit of a bill changes. Journal work takes
// no lock, the sync lock included.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/background.h"
#include "libs/platform/context/context.h"
#include "libs/platform/context/deadline_timer.h"
#include "libs/platform/context/executor.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DB {
class Catalogue;
class Configuration;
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

// The open bill an event belongs to, as its trigger left it: the uuid the event names and the table it
// carries. A trigger that holds only the uuid reads the bill before it answers (Journal::readJournalBill);
// a bill it could not read (no open bill has that uuid) carries the failure, and its events are reported
// and not written.
struct JournalBill {
  JournalBill(const DataStructures::OrderBill& bill) : uuid(bill.UUId), tableId(bill.TableId) {}  // NOLINT
  JournalBill(std::string uuid, const platform::ObjectId& tableId) : uuid(std::move(uuid)), tableId(tableId) {}

  std::string uuid;
  platform::ObjectId tableId;
  std::optional<platform::Error> unread;
};

// What every event of one trigger carries besides its payload, bill and table, as it stood when the
// trigger started its writer: the name of the catalogue set in use (its read's failure: no event), the
// register of that set (null when it could not be read) and the acting employee's id and name (nil and ""
// when the employee could not be read).
struct JournalTrigger {
  platform::Result<std::string> database;
  std::shared_ptr<const DataStructures::CashRegisterWithBusinessUnit> cashRegister;
  platform::ObjectId employeeId;
  std::string employeeName;
};

// What a trigger has read already in this request and hands to startJournalWriter, so that nothing is read
// twice: the set's name, and that set's register and acting employee (the employee whose id the context
// carries). Null: not read.
struct JournalKnown {
  const std::string* database = nullptr;
  const DataStructures::CashRegisterWithBusinessUnit* cashRegister = nullptr;
  const DataStructures::Employee* employee = nullptr;
};

class Journal {
 public:
  // `background` runs the drain (the process's executor unless a test gives its own).
  Journal(const Clock& clock, DB::Schema& schema, DB::Configuration& configuration, DB::Catalogue& catalogue,
          DB::OpenBills& openBills, DB::Journals& journals, Seams::JournalsCloud& cloud,
          platform::Executor& background = platform::BackgroundExecutor())
      : clock(clock),
        schema(schema),
        configuration(configuration),
        catalogue(catalogue),
        openBills(openBills),
        journals(journals),
        cloud(cloud),
        background(background),
        drainRetry(background, "journal event retry", [this] { retryDrain(); }) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  // Cancels a retry of the drain still armed, and waits for one that runs. REQUIRES: no drain runs (the
  // executor has gone idle).
  ~Journal();

  // Takes the present moment from the clock and the trigger's JournalTrigger (from `known`, then from what
  // the request context keeps: its register while the catalogue version is unchanged, its acting employee
  // of the same set; the rest read now), and queues `writer` with both, on a context that keeps the values
  // of `ctx` but not its cancellation, with a deadline of 30 s from now; the journal's one background task
  // ("journal event", drainJournal) runs it, started here when none runs, so waiting for background tasks
  // waits for every queued writer. A drain the executor refuses (reported) is tried again a second later
  // (and at the stop's beginning), so neither the writers queued then nor those queued later are left
  // without one. Inside an edit's one write the writer is queued once the write has
  // reached the disk (OneWrite::afterWrite). Returns before any writer runs and never fails.
  void startJournalWriter(const platform::Context& ctx, JournalWriter writer, const JournalKnown& known = {});

  // For a trigger that has only the bill's uuid: the open bill as it is stored now, read before the
  // trigger answers; its failure when no open bill has that uuid.
  JournalBill readJournalBill(const platform::Context& ctx, const std::string& billUuid);

  // The JournalTrigger of the writer running on `ctx`; outside one (a store step called directly) it is
  // gathered now, from the context and the store.
  std::shared_ptr<const JournalTrigger> journalTrigger(const platform::Context& ctx);

  // An event with its common fields for a bill on `tableId` (the nil id for none): a new uuid, the
  // register (its id and, as its name, its cash_register_id text), the acting employee and the table's
  // name and hidden flag in the catalogue set, all as journalTrigger gives them.
  // A failed look-up leaves its part empty; only a failed read of the catalogue set's name (and a failed
  // uuid) fails it. The table id stays also when no room holds the table.
  platform::Result<CommonLib::DataStructures::JournalEvent> prepareJournalEventData(const platform::Context& ctx,
                                                                                    const platform::ObjectId& tableId);
  // The name and hidden flag of the table in the set's work premises; "" and false for the nil id (without
  // a read) and when the rooms that hold it carry no table; the store's error when no room holds it. The
  // answers are kept while the catalogue version stays the same (a floor plan changes only with it).
  platform::Result<std::pair<std::string, bool>> getTableNameByTableId(const platform::Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& tableId);

  // The three ways of writing an event of an open bill, with the time `at` the trigger took: for the bill
  // as the trigger left it ("journal event %s: get bill %s: %w" when the trigger could not read it), for a
  // bill no longer stored under `billUuid` (its table taken from `bill`), and for an issued bill (its table
  // taken from `bill`, the issued bill as the trigger stored it; the nil id when it has none). None reads
  // the bill.
  void createJournalEvent(const platform::Context& ctx, const JournalBill& bill, const platform::Time& at,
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
  // The trigger's JournalTrigger: what `known` gives, then what the context keeps, then the store.
  JournalTrigger gatherTrigger(const platform::Context& ctx, const JournalKnown& known);

  // A writer started and not yet run (startJournalWriter), with its own context and its trigger's time.
  struct PendingJournalWriter {
    platform::Context ctx;
    platform::CancelFunc release;
    platform::Time at;
    JournalWriter writer;
  };
  // Queues a started writer and starts the drain, under `ctx`, when none runs (startJournalWriter).
  void queueJournalWriter(const platform::Context& ctx, PendingJournalWriter pending);
  // Submits the drain, the queue marked draining by the caller; a refusal unmarks it and arms a retry.
  // REQUIRES: journalQueue.mutex is not held (a refusal is reported).
  void startDrain(const platform::Context& ctx);
  // The armed retry: starts the drain when writers wait and none runs.
  void retryDrain();
  // Submits the drain (true when it will run) / arms a retry a second from now, unless one is armed
  // already (none once the stop has begun). REQUIRES: journalQueue.mutex is not held.
  bool submitDrain(const platform::Context& ctx);
  void armRetry();
  // The one background task that runs started writers while any are queued: each round takes every writer
  // queued, runs them one after another, and writes the events they made in one transaction; when that
  // write fails each event is written alone and a failure is reported on its writer's context as
  // storeJournalEvent would. The task ends when a round finds nothing queued.
  void drainJournal();

  const Clock& clock;
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::Journals& journals;
  Seams::JournalsCloud& cloud;
  platform::Executor& background;

  // getTableNameByTableId's answers for one catalogue set at one catalogue version: a name and hidden flag,
  // or the store's not-found; a newer version or another set starts afresh.
  struct TableNames {
    std::mutex mutex;
    std::string database;
    std::uint64_t version = 0;
    std::map<platform::ObjectId, platform::Result<std::pair<std::string, bool>>> tables;
  } tableNames;

  struct JournalQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PendingJournalWriter> writers;
    bool draining = false;
  } journalQueue;
  // The retry of a refused drain; closed by the destructor.
  platform::DeadlineTimer drainRetry;
};

}  // namespace Logic
