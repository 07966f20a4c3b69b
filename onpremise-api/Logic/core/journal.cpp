// The frame of the cash-register journal: starting writers, gathering the fields every event carries,
// the three ways of writing an event, and handing the stored events to the cloud link.
#include "onpremise-api/Logic/core/journal.h"

#include <chrono>
#include <exception>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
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

// The events the writers of one drain round gather, written together at the round's end; null outside a
// drain (a store step called directly writes its event at once).
thread_local std::vector<GatheredJournalEvent>* gathering = nullptr;

}  // namespace

void Journal::startJournalWriter(const Context& ctx, JournalWriter writer) {
  const platform::Time at = clock.now();
  auto [task, release] = ctx.Detached().WithTimeout(kJournalTaskDeadline);
  OneWrite::afterWrite([this, ctx, task, release, at, writer = std::move(writer)]() mutable {
    queueJournalWriter(ctx, {std::move(task), std::move(release), at, std::move(writer)});
  });
}

void Journal::queueJournalWriter(const Context& ctx, PendingJournalWriter pending) {
  std::lock_guard lock(journalQueue.mutex);
  journalQueue.writers.push_back(std::move(pending));
  if (journalQueue.draining) {
    if (journalQueue.writers.size() >= kJournalRoundFull) journalQueue.arrived.notify_one();
    return;
  }
  journalQueue.draining = true;
  // The drain outlives the writers' own deadlines when they keep coming; each writer runs on its own context.
  platform::RunInBackground(ctx, "journal event", std::chrono::hours(24), [this](const Context&) { drainJournal(); });
}

void Journal::drainJournal() {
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

Result<JournalEvent> Journal::prepareJournalEventData(const Context& ctx, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "prepareJournalEventData", kSpanType);
  const Context inSpan = span.Ctx();
  auto config = schema.GetDatabaseConfig(inSpan);
  if (!config) return Fail(config.error());
  const std::string database = config->CurrentlyUsedDatabase;

  // Each look-up is one short read of the store: a thread apiece would cost more than it saves.
  auto cashRegister = configuration.GetCashRegister(inSpan, database);
  auto employee = configuration.GetEmployeeById(inSpan, database, usercontext::GetUserId(inSpan));
  std::pair<std::string, bool> table;
  if (auto found = getTableNameByTableId(inSpan, database, tableId)) table = std::move(*found);

  JournalEvent event;
  if (cashRegister) {
    event.CashRegisterId = cashRegister->Id;
    event.CashRegisterName = std::move(cashRegister->CashRegisterId);
  }
  if (employee) {
    event.EmployeeId = employee->Id;
    event.EmployeeName = std::move(employee->Name);
  }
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
  auto rooms = configuration.GetTableData(span.Ctx(), database, tableId);
  if (!rooms) return Fail(rooms.error());
  if (rooms->empty() || rooms->front().Tables.empty()) return std::pair<std::string, bool>();
  const auto& table = rooms->front().Tables.front();
  return std::pair(table.Name, table.Hidden);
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

void Journal::createJournalEvent(const Context& ctx, const std::string& billUuid, const platform::Time& at,
                                 std::string_view action, JournalEventData payload) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEvent", kSpanType);
  auto bill = openBills.GetBillById(span.Ctx(), billUuid);
  if (!bill) return report(span.Ctx(), bill.error(), action, "get bill " + billUuid);
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), bill->TableId, billUuid);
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
  auto stored = issuedBills.GetIssuedBillById(span.Ctx(), bill.UUId);
  if (!stored) return report(span.Ctx(), stored.error(), action, "get issued bill " + bill.UUId);
  const platform::ObjectId tableId = stored->Table ? stored->Table->TableId : platform::ObjectId();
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
