// The frame of the cash-register journal: starting writers, gathering the fields every event carries,
// the three ways of writing an event, and handing the stored events to the cloud link.
#include <chrono>
#include <future>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {
namespace {

using CommonLib::DataStructures::JournalEvent;
using CommonLib::DataStructures::JournalEventData;
using platform::Context;
using platform::Fail;
using platform::Result;

// Handed to RunInBackground for the whole task, so gathering the fields and writing the event
// share one budget of 30 seconds.
constexpr auto kJournalTaskDeadline = std::chrono::seconds(30);

// Journal failures end here and not in the request that caused the event. The wrapped text reads,
// for example, "journal event product_added: get bill tab-1", followed by the cause. Returning
// void lets callers use it as their early exit.
void report(const Context& ctx, const platform::Error& err, std::string_view action, std::string_view step) {
  CustomSentry::CaptureError(ctx, platform::Error::Wrap(err, "journal event " + std::string(action) + ": " +
                                                                 std::string(step)));
}

// `work` on a thread of its own when one can be had, else when its result is asked for.
template <class Work>
auto sideBySide(Work work) {
  // Work may capture locals by reference: the destructor of a future from std::async waits for a
  // started thread, and a deferred call nobody asks for does not run at all.
  return std::async(std::launch::async | std::launch::deferred, std::move(work));
}

}  // namespace

void Controller::startJournalWriter(const Context& ctx, JournalWriter writer) {
  // Taken on the calling thread before the task is handed over, so an event carries the moment of
  // its trigger however late the task runs.
  const platform::Time at = now();
  platform::RunInBackground(ctx, "journal event", kJournalTaskDeadline,
                            [at, writer = std::move(writer)](const Context& task) { writer(task, at); });
}

// Reads register and employee beside the table look-up, so the reads can overlap. Only an
// unreadable configuration or a failed UUID fails the call; a failed look-up leaves its own fields
// at their defaults. Timestamp, Action, Data and OpenTabUUID are left to storeJournalEvent.
Result<JournalEvent> Controller::prepareJournalEventData(const Context& ctx, const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "prepareJournalEventData", kSpanType);
  const Context inSpan = span.Ctx();
  auto config = db->GetDatabaseConfig(inSpan);
  if (!config) return Fail(config.error());
  // The lambdas below refer to this string and to inSpan, so both must be declared before the
  // futures: locals die in reverse order, and the futures then wait for their threads first.
  const std::string database = config->CurrentlyUsedDatabase;

  auto cashRegister = sideBySide([&] { return db->GetCashRegister(inSpan, database); });
  auto employee =
      sideBySide([&] { return db->GetEmployeeById(inSpan, database, usercontext::GetUserId(inSpan)); });
  std::pair<std::string, bool> table;
  // An error is dropped here: the name stays empty and the hidden flag false.
  if (auto found = getTableNameByTableId(inSpan, database, tableId)) table = std::move(*found);

  JournalEvent event;
  if (auto r = cashRegister.get()) {
    event.CashRegisterId = r->Id;
    event.CashRegisterName = std::move(r->CashRegisterId);
  }
  if (auto e = employee.get()) {
    event.EmployeeId = e->Id;
    event.EmployeeName = std::move(e->Name);
  }
  // Kept even when no name was found, so the event still points at its table.
  event.TableId = tableId;
  event.TableName = std::move(table.first);
  event.TableIsHidden = table.second;
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  event.UUID = std::move(*uuid);
  return event;
}

Result<std::pair<std::string, bool>> Controller::getTableNameByTableId(const Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(ctx, "getTableNameByTableId", kSpanType);
  // Answered before the store is asked, since a table stored under the nil id would otherwise lend
  // its name to bills without a table.
  if (tableId.IsZero()) return std::pair<std::string, bool>();
  auto rooms = db->GetTableData(span.Ctx(), database, tableId);
  if (!rooms) return Fail(rooms.error());
  if (rooms->empty() || rooms->front().Tables.empty()) return std::pair<std::string, bool>();
  const auto& table = rooms->front().Tables.front();
  return std::pair(table.Name, table.Hidden);
}

// The last step shared by the createJournalEvent variants, which differ in where tableId comes
// from. A failure is reported with its step and the event is dropped; the writer is told nothing.
void Controller::storeJournalEvent(const Context& ctx, const platform::Time& at, std::string_view action,
                                   JournalEventData payload, const platform::ObjectId& tableId,
                                   const std::string& openTabUuid) {
  auto event = prepareJournalEventData(ctx, tableId);
  if (!event) return report(ctx, event.error(), action, "prepare data");
  event->Timestamp = at;
  event->Action = std::string(action);
  event->Data = std::move(payload);
  event->OpenTabUUID = openTabUuid;
  if (auto stored = persistJournalEvent(ctx, std::move(*event)); !stored) report(ctx, stored.error(), action, "persist");
}

// Lets concurrent writers share one store call. A writer queues its event; if nobody is writing it
// takes the whole queue as its group, else it waits. For example, A writes [A] while B and C
// queue; then B wakes first and takes [B, C], and C waits on until B has settled both.
Result<void> Controller::persistJournalEvent(const Context& ctx, JournalEvent event) {
  using State = PendingJournalEvent::State;
  // Shared, because the waiting writer and the one carrying the group both hold the entry; the
  // outcome comes back through its state.
  auto mine = std::make_shared<PendingJournalEvent>(PendingJournalEvent{std::move(event)});
  std::unique_lock lock(journalQueue.mutex);
  journalQueue.queued.push_back(mine);
  // Settled by another writer's group, or still queued once no group is being written.
  journalQueue.settled.wait(lock, [&] { return mine->state != State::Queued || !journalQueue.writing; });
  if (mine->state == State::Queued) {
    // Set before the lock is released, so writers arriving from here on wait instead of starting a
    // second group.
    journalQueue.writing = true;
    auto group = std::exchange(journalQueue.queued, {});
    // The store call runs without the lock; holding it would keep the next group from queueing up.
    lock.unlock();
    auto events = platform::List<JournalEvent>::Empty();
    events.reserve(group.size());
    // Copied and not moved: if the group fails, each writer still needs its event for the single
    // write.
    for (const auto& pending : group) events.push_back(pending->event);
    const bool stored = static_cast<bool>(db->CreateCashRegisterJournalEvents(ctx, events));
    lock.lock();
    // The group gets one answer for all its events. After a failure each writer tries its own
    // event alone, so a bad one does not take its companions with it.
    for (const auto& pending : group) pending->state = stored ? State::Stored : State::WriteAlone;
    journalQueue.writing = false;
    // All must wake: this group's members to leave, and the writers queued since so that one of
    // them takes the next group.
    journalQueue.settled.notify_all();
  }
  lock.unlock();
  if (mine->state == State::Stored) return {};
  return db->CreateCashRegisterJournalEvent(ctx, mine->event);
}

void Controller::createJournalEvent(const Context& ctx, const std::string& billUuid, const platform::Time& at,
                                    std::string_view action, JournalEventData payload) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEvent", kSpanType);
  auto bill = db->GetBillById(span.Ctx(), billUuid);
  if (!bill) return report(span.Ctx(), bill.error(), action, "get bill " + billUuid);
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), bill->TableId, billUuid);
}

void Controller::createJournalEventWithOrderBillPassedIn(const Context& ctx, const std::string& billUuid,
                                                         const platform::Time& at, std::string_view action,
                                                         JournalEventData payload,
                                                         const DataStructures::OrderBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventWithOrderBillPassedIn", kSpanType);
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), bill.TableId, billUuid);
}

void Controller::createJournalEventWithIssuedBillPassedIn(const Context& ctx, const std::string& billUuid,
                                                          const platform::Time& at, std::string_view action,
                                                          JournalEventData payload,
                                                          const DataStructures::IssuedBill& bill) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventWithIssuedBillPassedIn", kSpanType);
  auto stored = db->GetIssuedBillById(span.Ctx(), bill.UUId);
  if (!stored) return report(span.Ctx(), stored.error(), action, "get issued bill " + bill.UUId);
  // An issued bill without a Table gives the nil id, and the event then has no table name.
  const platform::ObjectId tableId = stored->Table ? stored->Table->TableId : platform::ObjectId();
  storeJournalEvent(span.Ctx(), at, action, std::move(payload), tableId, billUuid);
}

Result<void> Controller::syncJournalEvents(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "syncJournalEvents", kSpanType);
  return grpc->SyncJournalEvents(span.Ctx());
}

Result<void> Controller::syncGasStationJournalEvents(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "syncGasStationJournalEvents", kSpanType);
  return grpc->SyncGasStationJournalEvents(span.Ctx());
}

}  // namespace Logic
