// Pushes of tab changes to the cloud: each on a fresh context of its own, skipped as a success while the
// cloud is not connected or the register's sync is off.
#include "onpremise-api/Logic/core/tab_pushes.h"

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/background.h"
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

constexpr auto kPushDeadline = std::chrono::seconds(60);
constexpr auto kArchivePushDeadline = std::chrono::seconds(15);

constexpr std::string_view kIssuedBill = "issuedBill";
constexpr std::string_view kInvoiceNote = "update_issued_bill_invoice_note";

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

}  // namespace

Result<void> TabPushes::SyncOpenTabBill(TabPushPayload payload, std::string_view editType) {
  return push(std::move(payload), editType, std::chrono::steady_clock::now() + kPushDeadline);
}

Result<void> TabPushes::push(TabPushPayload payload, std::string_view editType,
                             std::chrono::steady_clock::time_point deadline) {
  auto [fresh, release] = Context::Background().WithDeadline(deadline);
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
  auto [fresh, release] = Context::Background().WithTimeout(kArchivePushDeadline);
  auto span = platform::tracing::StartSpan(fresh, "syncArchivedBillToCloud", kSpanType);
  const Context ctx = span.Ctx();
  if (!status.GetConnectedStatus()) return;
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return;
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister || !cashRegister->EnableSync) return;
  if (auto sent = cloud.SyncDeletedBillData(ctx, platform::List<DataStructures::DeletedOrderBill>{std::move(bill)});
      !sent) {
    CustomSentry::CaptureError(ctx, sent.error());
  }
}

Result<void> TabPushes::SyncIssuedBillInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                                  const platform::Time& lastEditTimestamp) {
  auto [fresh, release] = Context::Background().WithTimeout(kPushDeadline);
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
  // The sender would skip the push all the same; queueing edits while the link is down is pure cost.
  if (!status.GetConnectedStatus()) return;
  OneWrite::afterWrite([this, payload = std::move(payload), editType = std::string(editType)]() mutable {
    enqueue({std::move(payload), std::move(editType), std::chrono::steady_clock::now() + kPushDeadline});
  });
}

void TabPushes::enqueue(QueuedPush queued) {
  std::lock_guard lock(queueMu);
  queue.push_back(std::move(queued));
  if (sending) return;
  // The sender's own deadline does not bound it: each push it sends has its own.
  sending = platform::RunInBackground(Context::Background(), "push", kPushDeadline,
                                      [this](const Context&) { sendQueued(); });
  // Refused (too many tasks): the pushes wait for the next one to start a sender, or for their deadline.
}

void TabPushes::sendQueued() {
  // A fault that ends the sender (the task reports it) must not leave the queue without one for good: the
  // next push starts a new sender.
  struct onFault {
    TabPushes& pushes;
    ~onFault() {
      if (std::uncaught_exceptions() == 0) return;
      std::lock_guard lock(pushes.queueMu);
      pushes.sending = false;
    }
  } guard{*this};
  for (;;) {
    QueuedPush next;
    {
      std::lock_guard lock(queueMu);
      if (queue.empty()) {
        sending = false;
        return;
      }
      next = std::move(queue.front());
      queue.pop_front();
    }
    if (std::chrono::steady_clock::now() >= next.deadline) continue;
    (void)push(std::move(next.payload), next.editType, next.deadline);
  }
}

}  // namespace Logic
