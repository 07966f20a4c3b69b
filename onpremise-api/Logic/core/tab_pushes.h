// TabPushes: every change to open bills, tables, issued bills and split payments goes to the cloud right
// after it is stored, so the other registers of the business unit learn of it.
//
// A push never takes the caller's context: it runs on a fresh one with a deadline of its own, so it
// outlives the request, and with the stop of the executor given at construction (Executor::StopSignal), so
// that its wait on the cloud ends when the background work stops, as the other waits on the cloud end at
// their part's stop. While the cloud is not connected, or the register's own enable_sync is off, a push
// is skipped as a success (an issued bill and an invoice note go whenever connected). A failed push, the
// stop's among them, is not retried; the next sync round catches up. One the stop ended is not reported.
//
// Order. Every push started in the background (the start... operations) belongs to one record: an open
// bill (its "updateTab" and "deleteTab", its archived copy, its split payments, the bills issued from it
// and their invoice notes), or a table ("updateTable", "deleteTable"). The pushes of one record reach the
// cloud in the order they were started, one call at a time: each is a state the cloud passes on, so a
// later one overtaken by an earlier one would leave the other registers with the earlier state (a split's
// "deleteTab" landing after its "updateTab" would take the bill off them). Pushes of different records go
// in parallel, at most `senders` calls at once, so a slow or hung call holds up only its own record's
// pushes. A still-waiting "updateTab" whose record's next push is another "updateTab" gives way to it: the
// newer state holds the older one, and a record edited on while the cloud hangs keeps one state queued.
//
// Senders are tasks of the executor given at construction (the process's background executor). A sender
// the executor refuses (reported) leaves its pushes queued: the queue's timer (platform::DeadlineTimer),
// armed for the earliest deadline of what waits, starts senders again when it fires, so no refusal
// strands the pushes behind it.
//
// A push still waiting when its deadline has passed (60 s; 15 s for an archived bill) is dropped unsent,
// as that deadline would have failed it, and reported: the first of a run of drops at once, then at most
// one report a minute with the count, and the rest when nothing is left to send. The timer drops it at
// its deadline, whether or not another push comes.
//
// Thread safety: every operation may be called from any number of threads at once. Destroying the object
// drops what still waits, cancels the timer and waits for the calls in flight.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/context/deadline_timer.h"
#include "libs/platform/context/executor.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoEndpointAPI_gRPC {
class ProcessPaymentType;
}
namespace DB {
class Configuration;
class Schema;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class TabPushesCloud;
}

namespace Logic {

// The payload of a tab push; the edit type names the kind it must be: an open bill ("updateTab",
// "deleteTab"), an open table ("updateTable"), a table id as 24 hexadecimal digits ("deleteTable"), an
// issued bill ("issuedBill") or a split-payment message of the cloud protocol ("process_payment").
struct TableIdText {
  std::string Hex;
};
using TabPushPayload =
    std::variant<DataStructures::OrderBill, DataStructures::OpenTable, TableIdText, DataStructures::IssuedBill,
                 std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>>;

// How many calls go at once and how long a push may wait; a test shortens them.
struct TabPushLimits {
  std::size_t senders = 16;
  std::chrono::steady_clock::duration pushDeadline = std::chrono::seconds(60);
  std::chrono::steady_clock::duration archivedBillDeadline = std::chrono::seconds(15);
  // Between two reports of dropped pushes while they keep being dropped.
  std::chrono::steady_clock::duration dropReportEvery = std::chrono::seconds(60);
};

class TabPushes {
 public:
  TabPushes(DB::Schema& schema, DB::Configuration& configuration, MutexLock::SharedStatus& status,
            Seams::TabPushesCloud& cloud, TabPushLimits limits = {},
            platform::Executor& background = platform::BackgroundExecutor())
      : schema(schema),
        configuration(configuration),
        status(status),
        cloud(cloud),
        limits(limits),
        background(background),
        deadlines(background, "push deadline", [this] { onTimer(); }) {}
  TabPushes(const TabPushes&) = delete;
  TabPushes& operator=(const TabPushes&) = delete;
  ~TabPushes();

  // Pushes the payload as `editType` (deadline 60 s) and answers how it went: bills, tables and issued
  // bills as their JSON records, the table id as a JSON string, the split-payment message in its binary
  // encoding. A payload of another kind than the edit type names is an encoding failure, reported except
  // for "updateTab". The push waits for its record's pushes started before it, and those started while it
  // goes wait for it; it fails unsent when the earlier ones still take its whole deadline.
  platform::Result<void> SyncOpenTabBill(TabPushPayload payload, std::string_view editType);
  // Sends the archived bill alone, as a list of one (deadline 15 s); store failures end it silently, a
  // failed call is reported.
  void syncArchivedBillToCloud(DataStructures::DeletedOrderBill bill);
  // Pushes an issued bill's new invoice note with its edit time in whole seconds (deadline 60 s).
  platform::Result<void> SyncIssuedBillInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                                   const platform::Time& lastEditTimestamp);

  // The same in the background, in their record's order (above); each returns at once. While the cloud is
  // not connected nothing is queued: the push would be skipped anyway. Inside an edit's one write the push
  // is queued once the write has reached the disk (OneWrite::afterWrite).
  void startTabPush(TabPushPayload payload, std::string_view editType);
  void startArchivedBillPush(DataStructures::DeletedOrderBill bill);
  // The note, with its edit time, of `bill` as it now stands (its uuid, invoice note and last edit time).
  void startInvoiceNotePush(const DataStructures::IssuedBill& bill);

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;
  struct QueuedPush {
    std::string kind;  // the edit type, or what else it sends
    SteadyTime deadline;
    std::function<void(SteadyTime deadline)> send;
  };
  struct RecordQueue {
    std::deque<QueuedPush> waiting;
    bool inFlight = false;  // a call of the record is on its way (a sender's or SyncOpenTabBill's)
  };

  // The context of one push: none of a caller's, the executor's stop, `deadline`.
  std::pair<platform::Context, platform::CancelFunc> pushContext(SteadyTime deadline) const;
  platform::Result<void> push(const TabPushPayload& payload, std::string_view editType, SteadyTime deadline);
  void sendArchivedBill(const DataStructures::DeletedOrderBill& bill, SteadyTime deadline);
  platform::Result<void> sendInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                         const platform::Time& lastEditTimestamp, SteadyTime deadline);
  // Queues `queued` behind its record's pushes once the edit's write is on disk.
  void startInTurn(std::string record, QueuedPush queued);
  void enqueue(std::string record, QueuedPush queued);
  // A sender: takes the first waiting push of a record without a call in flight, until none is left.
  void sendQueued();
  // REQUIRES(mu): the record's call has ended; the record waits for a sender again or is forgotten.
  void endCall(const std::string& record);
  // REQUIRES(mu): counts the senders to start while records wait that no idle sender will take.
  std::size_t sendersWanted();
  // Submits `count` senders counted by sendersWanted; a refused one is uncounted and the timer is armed
  // to try again. REQUIRES: mu is not held (a refusal is reported).
  void startSenders(std::size_t count);
  // The timer: drops every waiting push whose deadline has passed, starts senders for the rest when none
  // would take them, and arms itself for the next deadline.
  void onTimer();
  // REQUIRES(mu): counts a dropped push; the report to make now, if one is due.
  std::optional<std::string> noteDropped(const QueuedPush& dropped, const std::string& record);
  // REQUIRES(mu): the report of the drops not yet reported, if any.
  std::optional<std::string> takeDropReport();

  DB::Schema& schema;
  DB::Configuration& configuration;
  MutexLock::SharedStatus& status;
  Seams::TabPushesCloud& cloud;
  const TabPushLimits limits;
  platform::Executor& background;

  std::mutex mu;
  std::condition_variable changed;                       // a record's call ended, or a sender stopped
  std::unordered_map<std::string, RecordQueue> records;  // GUARDED_BY(mu): those with pushes waiting or in flight
  std::deque<std::string> ready;  // GUARDED_BY(mu): records with pushes waiting and no call in flight, oldest first
  std::size_t senders = 0;        // GUARDED_BY(mu): sender tasks started and not yet ended
  std::size_t calling = 0;        // GUARDED_BY(mu): senders in a call
  bool closing = false;           // GUARDED_BY(mu)
  std::size_t droppedUnreported = 0;          // GUARDED_BY(mu)
  std::string lastDropped;                    // GUARDED_BY(mu): what the latest drop was, for its report
  std::optional<SteadyTime> lastDropReport;   // GUARDED_BY(mu)
  // Armed for the earliest deadline of what waits (REQUIRES: mu is not held to arm it); closed by the
  // destructor once it has let go of what waits.
  platform::DeadlineTimer deadlines;
};

}  // namespace Logic
