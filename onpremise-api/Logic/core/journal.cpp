// The frame of the cash-register journal: starting writers with what their trigger had in hand, the fields
// every event carries, the three ways of writing an event, and handing the stored events to the cloud link.
#include "onpremise-api/Logic/core/journal.h"

#include <chrono>
#include <exception>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/journals_cloud.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using CommonLib::DataStructures::JournalEvent;
using CommonLib::DataStructures::JournalEventData;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr auto kJournalTaskDeadline = std::chrono::seconds(30);
constexpr auto kJournalDrainDeadline = std::chrono::hours(24);
// After a refused drain: the executor's queue was full, which a second usually clears.
constexpr auto kJournalDrainRetry = std::chrono::seconds(1);
constexpr auto kJournalRoundGathering = std::chrono::milliseconds(10);
constexpr std::size_t kJournalRoundFull = 64;

void report(const Context& ctx, const platform::Error& err, std::string_view action, std::string_view step) {
  CustomSentry::CaptureError(
      ctx, platform::Error::Wrap(err, "journal event " + std::string(action) + ": " + std::string(step)));
}

// An event a writer of a drain round made, kept for the round's one write with what its report needs.
struct GatheredJournalEvent {
  platform::Context ctx;
  std::string action;
  JournalEvent event;
};

// Where a writer's context keeps its trigger's JournalTrigger.
const platform::ContextKey kTriggerKey("journal trigger");

// The events the writers of one drain round gather, written together at the round's end; null outside a
// drain (a store step called directly writes its event at once).
thread_local std::vector<GatheredJournalEvent>* gathering = nullptr;

}  // namespace

void Journal::startJournalWriter(const Context& ctx, JournalWriter writer, const JournalKnown& known) {
  const platform::Time at = clock.now();
  auto trigger = std::make_shared<const JournalTrigger>(gatherTrigger(ctx, known));
  auto [deadlined, release] = ctx.Detached().WithTimeout(kJournalTaskDeadline);
  Context task = deadlined.WithValue(kTriggerKey, std::move(trigger));
  OneWrite::afterWrite([this, ctx, task, release, at, writer = std::move(writer)]() mutable {
    queueJournalWriter(ctx, {std::move(task), std::move(release), at, std::move(writer)});
  });
}

Journal::~Journal() { drainRetry.Close(); }

void Journal::queueJournalWriter(const Context& ctx, PendingJournalWriter pending) {
  {
    std::lock_guard lock(journalQueue.mutex);
    journalQueue.writers.push_back(std::move(pending));
    if (journalQueue.draining) {
      if (journalQueue.writers.size() >= kJournalRoundFull) journalQueue.arrived.notify_one();
      return;
    }
    journalQueue.draining = true;
  }
  startDrain(ctx);
}

bool Journal::submitDrain(const Context& ctx) {
  // The drain outlives the writers' own deadlines when they keep coming; each writer runs on its own context.
  return background.Submit(ctx, "journal event", kJournalDrainDeadline, [this](const Context&) { drainJournal(); });
}

void Journal::armRetry() {
  // A retry armed already wakes sooner, and one a second from now is as good as the next; refused once the
  // stop has begun, when the next writer tries the drain again while the stop still takes tasks.
  drainRetry.Arm(std::chrono::steady_clock::now() + kJournalDrainRetry);
}

void Journal::startDrain(const Context& ctx) {
  if (submitDrain(ctx)) return;
  // Refused (the executor reported it): the writers stay queued, and a retry is armed so that they are not
  // left waiting for a next writer that may not come.
  {
    std::lock_guard lock(journalQueue.mutex);
    journalQueue.draining = false;
  }
  armRetry();
}

void Journal::retryDrain() {
  {
    std::lock_guard lock(journalQueue.mutex);
    if (journalQueue.draining || journalQueue.writers.empty()) return;
    journalQueue.draining = true;
  }
  // A refusal (reported) arms the next retry in this one's place: a retry that fires no longer stands for
  // a later one.
  startDrain(Context::Background());
}

void Journal::drainJournal() {
  // However the drain ends, the queue does not stay marked draining with nobody draining it.
  struct DrainEnds {
    Journal& journal;
    bool returned = false;
    ~DrainEnds() {
      if (returned) return;
      {
        std::lock_guard lock(journal.journalQueue.mutex);
        journal.journalQueue.draining = !journal.journalQueue.writers.empty();
        if (!journal.journalQueue.draining) return;
      }
      journal.startDrain(Context::Background());
    }
  } ends{*this};
  for (;;) {
    std::vector<PendingJournalWriter> round;
    {
      // A short wait lets the writers of the next few edits share this round's write: a commit per edit
      // would compete with the edits' own commits for the disk.
      std::unique_lock lock(journalQueue.mutex);
      journalQueue.arrived.wait_for(lock, kJournalRoundGathering,
                                    [&] { return journalQueue.writers.size() >= kJournalRoundFull; });
      if (journalQueue.writers.empty()) {
        journalQueue.draining = false;
        ends.returned = true;
        return;
      }
      round.swap(journalQueue.writers);
    }
    std::vector<GatheredJournalEvent> events;
    gathering = &events;
    for (auto& pending : round) {
      try {
        pending.writer(pending.ctx, pending.at);
      } catch (const std::exception& e) {
        CustomSentry::CaptureError(pending.ctx, platform::Error::New(std::string("journal event: ") + e.what()));
      } catch (...) {
        // One writer's fault must not cost the round, or the writers behind it, their events.
        CustomSentry::CaptureError(pending.ctx, platform::Error::New("journal event: unknown exception"));
      }
    }
    gathering = nullptr;
    if (events.empty()) {
      for (auto& pending : round) pending.release();
      continue;
    }
    auto list = platform::List<JournalEvent>::Empty();
    list.reserve(events.size());
    for (const auto& gathered : events) list.push_back(gathered.event);
    if (!journals.CreateCashRegisterJournalEvents(events.front().ctx, list)) {
      // One event the store cannot take must not cost the others theirs.
      for (const auto& gathered : events) {
        if (auto stored = journals.CreateCashRegisterJournalEvent(gathered.ctx, gathered.event); !stored) {
          report(gathered.ctx, stored.error(), gathered.action, "persist");
        }
      }
    }
    for (auto& pending : round) pending.release();
  }
}

JournalTrigger Journal::gatherTrigger(const Context& ctx, const JournalKnown& known) {
  JournalTrigger trigger;
  if (known.database) {
    trigger.database = *known.database;
  } else if (auto config = schema.GetDatabaseConfig(ctx)) {
    trigger.database = std::move(config->CurrentlyUsedDatabase);
  } else {
    trigger.database = Fail(config.error());
    return trigger;
  }
  const std::string& database = *trigger.database;

  // The register the request's values came from holds while no catalogue write has come since it was read.
  const auto* kept = usercontext::GetRequestRegister(ctx);
  if (known.cashRegister) {
    trigger.cashRegister = std::make_shared<const DataStructures::CashRegisterWithBusinessUnit>(*known.cashRegister);
  } else if (kept && kept->cashRegister && kept->catalogueVersion == catalogue.GetCatalogueVersion()) {
    trigger.cashRegister = kept->cashRegister;
  } else if (auto read = configuration.GetCashRegister(ctx, database)) {
    trigger.cashRegister = std::make_shared<const DataStructures::CashRegisterWithBusinessUnit>(std::move(*read));
  }

  const platform::ObjectId userId = usercontext::GetUserId(ctx);
  const DataStructures::Employee* employee = known.employee && known.employee->Id == userId ? known.employee : nullptr;
  const auto* acting = usercontext::GetActingEmployee(ctx);
  if (!employee && acting && acting->database == database && acting->employee.Id == userId) {
    employee = &acting->employee;
  }
  Result<DataStructures::Employee> read = Fail(InternalErrors::ErrNotFound);
  if (!employee && (read = configuration.GetEmployeeById(ctx, database, userId))) employee = &*read;
  if (employee) {
    trigger.employeeId = employee->Id;
    trigger.employeeName = employee->Name;
  }
  return trigger;
}

JournalBill Journal::readJournalBill(const Context& ctx, const std::string& billUuid) {
  auto bill = openBills.GetBillById(ctx, billUuid);
  if (bill) return JournalBill(*bill);
  JournalBill unread(billUuid, platform::ObjectId());
  unread.unread = bill.error();
  return unread;
}

std::shared_ptr<const JournalTrigger> Journal::journalTrigger(const Context& ctx) {
  if (const auto* kept = ctx.ValueAs<std::shared_ptr<const JournalTrigger>>(kTriggerKey)) return *kept;
  return std::make_shared<const JournalTrigger>(gatherTrigger(ctx, {}));
}

Result<JournalEvent> Journal::prepareJournalEventData(const Context& ctx, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "prepareJournalEventData", kSpanType);
  const Context inSpan = span.Ctx();
  const auto trigger = journalTrigger(inSpan);
  if (!trigger->database) return Fail(trigger->database.error());
  std::pair<std::string, bool> table;
  if (auto found = getTableNameByTableId(inSpan, *trigger->database, tableId)) table = std::move(*found);

  JournalEvent event;
  if (trigger->cashRegister) {
    event.CashRegisterId = trigger->cashRegister->Id;
    event.CashRegisterName = trigger->cashRegister->CashRegisterId;
  }
  event.EmployeeId = trigger->employeeId;
  event.EmployeeName = trigger->employeeName;
  event.TableId = tableId;
  event.TableName = std::move(table.first);
  event.TableIsHidden = table.second;
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  event.UUID = std::move(*uuid);
  return event;
}

Result<std::pair<std::string, bool>> Journal::getTableNameByTableId(const Context& ctx, const std::string& database,
                                                                    const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "getTableNameByTableId", kSpanType);
  if (tableId.IsZero()) return std::pair<std::string, bool>();
  // The version is read before the floor plan, so an answer kept under it is never older than it.
  const std::uint64_t version = catalogue.GetCatalogueVersion();
  {
    std::lock_guard lock(tableNames.mutex);
    if (tableNames.database == database && tableNames.version == version) {
      if (auto known = tableNames.tables.find(tableId); known != tableNames.tables.end()) return known->second;
    }
  }
  Result<std::pair<std::string, bool>> answer = std::pair<std::string, bool>();
  auto rooms = configuration.GetTableData(span.Ctx(), database, tableId);
  if (!rooms) {
    answer = Fail(rooms.error());
  } else if (!rooms->empty() && !rooms->front().Tables.empty()) {
    const auto& table = rooms->front().Tables.front();
    answer = std::pair(table.Name, table.Hidden);
  }
  // A failed read is not kept: only what the floor plan says is.
  if (!rooms && !rooms.error().Is(InternalErrors::ErrNotFound)) return answer;
  std::lock_guard lock(tableNames.mutex);
  if (tableNames.database != database || tableNames.version != version) {
    if (version < tableNames.version) return answer;
    tableNames.database = database;
    tableNames.version = version;
    tableNames.tables.clear();
  }
  tableNames.tables.insert_or_assign(tableId, answer);
  return answer;
}

void Journal::storeJournalEvent(const Context& ctx, const platform::Time& at, std::string_view action,
                                JournalEventData payload, const platform::ObjectId& tableId,
                                const std::string& openTabUuid) {
  auto event = prepareJournalEventData(ctx, tableId);
  if (!event) return report(ctx, event.error(), action, "prepare data");
  event->Timestamp = at;
  event->Action = std::string(action);
  event->Data = std::move(payload);
  event->OpenTabUUID = openTabUuid;
  if (gathering) {
    gathering->push_back({ctx, std::string(action), std::move(*event)});
    return;
  }
  if (auto stored = journals.CreateCashRegisterJournalEvent(ctx, *event); !stored) {
    report(ctx, stored.error(), action, "persist");
  }
}

void Journal::createJournalEvent(const Context& ctx, const JournalBill& bill, const platform::Time& at,
                                 std::string_view action, JournalEventData payload) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEvent", kSpanType);
  if (bill.unread) return report(span.Ctx(), *bill.unread, action, "get bill " + bill.uuid);
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), bill.tableId, bill.uuid);
}

void Journal::createJournalEventWithOrderBillPassedIn(const Context& ctx, const std::string& billUuid,
                                                      const platform::Time& at, std::string_view action,
                                                      JournalEventData payload, const DataStructures::OrderBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventWithOrderBillPassedIn", kSpanType);
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), bill.TableId, billUuid);
}

void Journal::createJournalEventWithIssuedBillPassedIn(const Context& ctx, const std::string& billUuid,
                                                       const platform::Time& at, std::string_view action,
                                                       JournalEventData payload,
                                                       const DataStructures::IssuedBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventWithIssuedBillPassedIn", kSpanType);
  const platform::ObjectId tableId = bill.Table ? bill.Table->TableId : platform::ObjectId();
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), tableId, billUuid);
}

Result<void> Journal::syncJournalEvents(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "syncJournalEvents", kSpanType);
  return cloud.SyncJournalEvents(span.Ctx());
}

Result<void> Journal::syncGasStationJournalEvents(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "syncGasStationJournalEvents", kSpanType);
  return cloud.SyncGasStationJournalEvents(span.Ctx());
}

}  // namespace Logic
