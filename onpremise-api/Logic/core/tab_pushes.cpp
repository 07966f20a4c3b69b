// Pushes of tab changes to the cloud: each on a fresh context of its own that ends its wait at the
// executor's stop, skipped as a success while the cloud is not connected or the register's sync is off;
// those started in the background wait in their record's queue, a bounded set of senders (tasks of the
// executor) takes the first push of every record without a call out, and one timer drops what is still
// waiting at its deadline.
#include "onpremise-api/Logic/core/tab_pushes.h"

#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/tab_pushes_cloud.h"

namespace Logic {
namespace {

using platform::Context;
using platform::Fail;
using platform::Result;

constexpr std::string_view kIssuedBill = "issuedBill";
constexpr std::string_view kInvoiceNote = "update_issued_bill_invoice_note";
constexpr std::string_view kUpdateTab = "updateTab";
// The kind of an archived bill's push, which goes by a call of its own.
constexpr std::string_view kArchivedBill = "archived bill";
// After the executor refused a sender: its queue was full, which a second usually clears.
constexpr auto kSenderRetry = std::chrono::seconds(1);

// The JSON record the edit type names, or an error when the payload is of another kind.
template <class Record>
Result<std::string> encodeRecord(const TabPushPayload& payload, std::string_view editType) {
  const auto* record = std::get_if<Record>(&payload);
  if (!record) return Fail(platform::Error::New("push " + std::string(editType) + ": payload of another kind"));
  return platform::json::Encode(*record);
}

// The bytes of a push as its edit type says.
Result<std::string> serialise(const TabPushPayload& payload, std::string_view editType) {
  if (editType == "updateTab" || editType == "deleteTab")
    return encodeRecord<DataStructures::OrderBill>(payload, editType);
  if (editType == "updateTable") return encodeRecord<DataStructures::OpenTable>(payload, editType);
  if (editType == kIssuedBill) return encodeRecord<DataStructures::IssuedBill>(payload, editType);
  if (editType == "deleteTable") {
    const auto* id = std::get_if<TableIdText>(&payload);
    if (!id) return Fail(platform::Error::New("push deleteTable: payload of another kind"));
    return platform::json::Encode(id->Hex);
  }
  if (editType == "process_payment") {
    const auto* message = std::get_if<std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>>(&payload);
    if (!message) return Fail(platform::Error::New("push process_payment: payload of another kind"));
    std::string bytes;
    if (*message && !(*message)->SerializeToString(&bytes)) {
      return Fail(platform::Error::New("push process_payment: encoding failed"));
    }
    return bytes;
  }
  return Fail(platform::Error::New("push: unknown edit type " + std::string(editType)));
}

// The record whose pushes keep their order: an open bill, or a table. An issued bill belongs to the open
// bill it was issued from, so that it never overtakes that bill's last pushes and its own changes follow
// it; one without that bill (none recorded) is a record of its own.
std::string recordOfBill(const std::string& uuid) { return "bill " + uuid; }
std::string recordOfIssuedBill(const DataStructures::IssuedBill& bill) {
  return bill.OriginalUUId.empty() ? "issued bill " + bill.UUId : recordOfBill(bill.OriginalUUId);
}
std::string recordOf(const TabPushPayload& payload) {
  struct {
    std::string operator()(const DataStructures::OrderBill& bill) const { return recordOfBill(bill.UUId); }
    std::string operator()(const DataStructures::OpenTable& table) const { return "table " + table.TableId.Hex(); }
    std::string operator()(const TableIdText& table) const { return "table " + table.Hex; }
    std::string operator()(const DataStructures::IssuedBill& bill) const { return recordOfIssuedBill(bill); }
    std::string operator()(const std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>& message) const {
      return recordOfBill(message ? message->uuid() : std::string());
    }
  } of;
  return std::visit(of, payload);
}

}  // namespace

TabPushes::~TabPushes() {
  {
    std::lock_guard lock(mu);
    closing = true;
    ready.clear();
    for (auto it = records.begin(); it != records.end();) {
      it->second.waiting.clear();
      it = it->second.inFlight ? std::next(it) : records.erase(it);
    }
  }
  deadlines.Close();
  std::unique_lock lock(mu);
  // The senders only end their call and stop; none takes anything more.
  changed.wait(lock, [this] { return senders == 0; });
}

Result<void> TabPushes::SyncOpenTabBill(TabPushPayload payload, std::string_view editType) {
  const SteadyTime deadline = std::chrono::steady_clock::now() + limits.pushDeadline;
  const std::string record = recordOf(payload);
  {
    std::unique_lock lock(mu);
    const bool turn = changed.wait_until(lock, deadline, [&] {
      auto it = records.find(record);
      return it == records.end() || (!it->second.inFlight && it->second.waiting.empty());
    });
    if (!turn) {
      return Fail(platform::Error::New("push " + std::string(editType) + " of " + record +
                                       ": its earlier pushes still waited at its deadline"));
    }
    records[record].inFlight = true;
  }
  // On every way out the record's turn ends, or its later pushes would wait for ever.
  struct TurnEnds {
    TabPushes& pushes;
    const std::string& record;
    ~TurnEnds() {
      std::size_t wanted = 0;
      {
        std::lock_guard lock(pushes.mu);
        pushes.endCall(record);
        wanted = pushes.sendersWanted();
      }
      pushes.startSenders(wanted);
    }
  } turnEnds{*this, record};
  return push(payload, editType, deadline);
}

std::pair<Context, platform::CancelFunc> TabPushes::pushContext(SteadyTime deadline) const {
  return platform::WithStop(Context::Background(), background.StopSignal()).WithDeadline(deadline);
}

Result<void> TabPushes::push(const TabPushPayload& payload, std::string_view editType, SteadyTime deadline) {
  auto [fresh, release] = pushContext(deadline);
  auto span = platform::tracing::StartSpan(fresh, "SyncOpenTabBill", kSpanType);
  const Context ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());
  if (!status.GetConnectedStatus()) return {};
  if (!cashRegister->EnableSync && editType != kIssuedBill) return {};
  auto bytes = serialise(payload, editType);
  if (!bytes) {
    if (editType != "updateTab") CustomSentry::CaptureError(ctx, bytes.error());
    return Fail(bytes.error());
  }
  return cloud.SendDataForExchange(ctx, *bytes, editType);
}

void TabPushes::syncArchivedBillToCloud(DataStructures::DeletedOrderBill bill) {
  sendArchivedBill(bill, std::chrono::steady_clock::now() + limits.archivedBillDeadline);
}

void TabPushes::sendArchivedBill(const DataStructures::DeletedOrderBill& bill, SteadyTime deadline) {
  auto [fresh, release] = pushContext(deadline);
  auto span = platform::tracing::StartSpan(fresh, "syncArchivedBillToCloud", kSpanType);
  const Context ctx = span.Ctx();
  if (!status.GetConnectedStatus()) return;
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return;
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister || !cashRegister->EnableSync) return;
  if (auto sent = cloud.SyncDeletedBillData(ctx, platform::List<DataStructures::DeletedOrderBill>{bill}); !sent) {
    CustomSentry::CaptureError(ctx, sent.error());
  }
}

Result<void> TabPushes::SyncIssuedBillInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                                  const platform::Time& lastEditTimestamp) {
  return sendInvoiceNote(issuedBillUuid, invoiceNote, lastEditTimestamp,
                         std::chrono::steady_clock::now() + limits.pushDeadline);
}

Result<void> TabPushes::sendInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                        const platform::Time& lastEditTimestamp, SteadyTime deadline) {
  auto [fresh, release] = pushContext(deadline);
  auto span = platform::tracing::StartSpan(fresh, "SyncIssuedBillInvoiceNote", kSpanType);
  const Context ctx = span.Ctx();
  if (!status.GetConnectedStatus()) return {};
  TarnoEndpointAPI_gRPC::UpdateIssuedBillInvoiceNoteData message;
  message.set_issued_bill_uuid(issuedBillUuid);
  message.set_invoice_note(invoiceNote);
  message.set_last_edit_timestamp(lastEditTimestamp.Unix());
  std::string bytes;
  if (!message.SerializeToString(&bytes)) {
    auto err = platform::Error::New("push " + std::string(kInvoiceNote) + ": encoding failed");
    CustomSentry::CaptureError(ctx, err);
    return Fail(err);
  }
  return cloud.SendDataForExchange(ctx, bytes, kInvoiceNote);
}

void TabPushes::startTabPush(TabPushPayload payload, std::string_view editType) {
  std::string record = recordOf(payload);
  startInTurn(std::move(record),
              {std::string(editType), {}, [this, payload = std::move(payload), editType = std::string(editType)](
                                              SteadyTime deadline) { (void)push(payload, editType, deadline); }});
}

void TabPushes::startArchivedBillPush(DataStructures::DeletedOrderBill bill) {
  std::string record = recordOfBill(bill.OrderBill.UUId);
  startInTurn(std::move(record), {std::string(kArchivedBill), {}, [this, bill = std::move(bill)](SteadyTime deadline) {
                                    sendArchivedBill(bill, deadline);
                                  }});
}

void TabPushes::startInvoiceNotePush(const DataStructures::IssuedBill& bill) {
  startInTurn(recordOfIssuedBill(bill),
              {std::string(kInvoiceNote), {},
               [this, uuid = bill.UUId, note = bill.InvoiceNote, editedAt = bill.LastEditTimestamp](
                   SteadyTime deadline) { (void)sendInvoiceNote(uuid, note, editedAt, deadline); }});
}

void TabPushes::startInTurn(std::string record, QueuedPush queued) {
  // The sender would skip the push all the same; queueing edits while the link is down is pure cost.
  if (!status.GetConnectedStatus()) return;
  OneWrite::afterWrite([this, record = std::move(record), queued = std::move(queued)]() mutable {
    // The deadline runs from the moment the edit is on disk; the queue's timer drops the push then.
    queued.deadline = std::chrono::steady_clock::now() +
                      (queued.kind == kArchivedBill ? limits.archivedBillDeadline : limits.pushDeadline);
    enqueue(std::move(record), std::move(queued));
  });
}

void TabPushes::enqueue(std::string record, QueuedPush queued) {
  const SteadyTime deadline = queued.deadline;
  std::size_t wanted = 0;
  {
    std::lock_guard lock(mu);
    if (closing) return;
    auto& queue = records[record];
    // Only the last waiting push may give way: one further ahead has others of the record behind it, which
    // must still find it before them.
    if (!queue.waiting.empty() && queue.waiting.back().kind == kUpdateTab && queued.kind == kUpdateTab) {
      queue.waiting.back() = std::move(queued);
    } else {
      const bool idle = queue.waiting.empty() && !queue.inFlight;
      queue.waiting.push_back(std::move(queued));
      if (idle) ready.push_back(std::move(record));
    }
    wanted = sendersWanted();
  }
  deadlines.Arm(deadline);
  startSenders(wanted);
}

std::size_t TabPushes::sendersWanted() {
  std::size_t wanted = 0;
  while (!closing && senders < limits.senders && senders - calling < ready.size()) {
    ++senders;
    ++wanted;
  }
  return wanted;
}

void TabPushes::startSenders(std::size_t count) {
  std::size_t refused = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The sender's own deadline does not bound it: each push it sends has its own.
    if (!background.Submit(Context::Background(), "push", limits.pushDeadline,
                           [this](const Context&) { sendQueued(); })) {
      ++refused;
    }
  }
  if (refused == 0) return;
  {
    std::lock_guard lock(mu);
    senders -= refused;
    changed.notify_all();
  }
  // Refused (the executor reported it): the pushes wait for a running sender, the next push or the timer.
  deadlines.Arm(std::chrono::steady_clock::now() + kSenderRetry);
}

void TabPushes::onTimer() {
  std::vector<std::string> reports;
  std::optional<SteadyTime> next;
  std::size_t wanted = 0;
  {
    std::lock_guard lock(mu);
    if (closing) return;
    const SteadyTime now = std::chrono::steady_clock::now();
    for (auto it = records.begin(); it != records.end();) {
      auto& waiting = it->second.waiting;
      const bool wasReady = !waiting.empty() && !it->second.inFlight;
      for (auto push = waiting.begin(); push != waiting.end();) {
        if (now < push->deadline) {
          if (!next || push->deadline < *next) next = push->deadline;
          ++push;
          continue;
        }
        if (auto due = noteDropped(*push, it->first)) reports.push_back(std::move(*due));
        push = waiting.erase(push);
      }
      if (wasReady && waiting.empty()) std::erase(ready, it->first);
      it = waiting.empty() && !it->second.inFlight ? records.erase(it) : std::next(it);
    }
    // What drops here with no sender about would otherwise wait for the next push to be reported.
    if (senders == 0) {
      if (auto due = takeDropReport()) reports.push_back(std::move(*due));
    }
    changed.notify_all();
    if (!background.Stopping()) wanted = sendersWanted();
  }
  for (const auto& text : reports) CustomSentry::CaptureError(Context::Background(), platform::Error::New(text));
  startSenders(wanted);
  // Once the stop has begun the timer is refused: what waits is left to the next sync round.
  if (next) deadlines.Arm(*next);
}

void TabPushes::endCall(const std::string& record) {
  auto it = records.find(record);
  it->second.inFlight = false;
  if (it->second.waiting.empty()) {
    records.erase(it);
  } else if (!closing) {
    ready.push_back(record);
  }
  changed.notify_all();
}

void TabPushes::sendQueued() {
  std::unique_lock lock(mu);
  // Reports go out with the lock let go: the error tracker is nobody's to wait for under it.
  auto report = [&lock](std::optional<std::string> text) {
    if (!text) return;
    lock.unlock();
    CustomSentry::CaptureError(Context::Background(), platform::Error::New(*text));
    lock.lock();
  };
  // At the stop a sender finishes the call it has out and takes no more: what waits is sent again by the
  // next sync round, and the store these pushes read is about to close.
  while (!closing && !ready.empty() && !background.Stopping()) {
    std::string record = std::move(ready.front());
    ready.pop_front();
    auto& queue = records.at(record);
    QueuedPush next = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    queue.inFlight = true;
    if (std::chrono::steady_clock::now() >= next.deadline) {
      auto due = noteDropped(next, record);
      endCall(record);
      report(std::move(due));
      continue;
    }
    ++calling;
    lock.unlock();
    std::optional<std::string> fault;
    try {
      next.send(next.deadline);
    } catch (const std::exception& e) {
      fault = "push " + next.kind + " of " + record + ": " + e.what();
    } catch (...) {
      fault = "push " + next.kind + " of " + record + ": unknown exception";
    }
    next = {};  // the payload goes before the lock is taken again
    lock.lock();
    --calling;
    endCall(record);
    // A fault in one push must not leave its record, or the pushes behind it, without a sender.
    report(std::move(fault));
  }
  // The sender leaves in the same hold of the lock in which it found nothing more to take: a push queued
  // after it has let the lock go sees it gone and starts another.
  --senders;
  changed.notify_all();
  auto last = takeDropReport();
  lock.unlock();
  if (last) CustomSentry::CaptureError(Context::Background(), platform::Error::New(*last));
}

std::optional<std::string> TabPushes::noteDropped(const QueuedPush& dropped, const std::string& record) {
  ++droppedUnreported;
  lastDropped = dropped.kind + " of " + record;
  const SteadyTime now = std::chrono::steady_clock::now();
  if (lastDropReport && now - *lastDropReport < limits.dropReportEvery) return std::nullopt;
  return takeDropReport();
}

std::optional<std::string> TabPushes::takeDropReport() {
  if (droppedUnreported == 0) return std::nullopt;
  std::string text = "tab pushes: " + std::to_string(droppedUnreported) +
                     " dropped unsent, still waiting when their deadline passed (the latest: " + lastDropped +
                     "); the next sync round sends the open bills, tables and split payments again";
  droppedUnreported = 0;
  lastDropReport = std::chrono::steady_clock::now();
  return text;
}

}  // namespace Logic
