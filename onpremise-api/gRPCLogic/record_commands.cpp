// The lookups the cloud asks of this installation (fiscal codes, the latest bill of a number) and the
// commands that store records other than open bills and tables: employee time events, delivery orders,
// buyers, cash-ups and invoice notes of issued bills.
#include <cctype>
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;

// Time limit for the background task that sends the reload notice after a buyer update.
constexpr auto kCommandNoticeTimeout = 10s;

// The payload as the message `Message`; a payload that does not decode is reported and returned.
template <class Message>
platform::Result<Message> parsed(const platform::Context& ctx, const std::string& payload, std::string_view command) {
  Message message;
  // Empty bytes are a valid encoding of a message without required fields, so an empty payload
  // passes here with every field at its default. It is up to the converters to refuse what is
  // missing.
  if (!message.ParseFromString(payload)) {
    // The message name comes from the type's descriptor, which gives for example "UpdateBuyer: the
    // payload is no Buyer message". The cloud receives this text as the answer's error.
    auto err = platform::Error::New(std::string(command) + ": the payload is no " +
                                    std::string(Message::descriptor()->name()) + " message");
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  return message;
}

std::string upperCase(std::string text) {
  // std::toupper is undefined for negative values other than EOF, and a plain char may be negative
  // for bytes above 127; hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A confirmed pre-order that the venue has taken and that now goes into production: the moment its
// ticket is printed.
bool preOrderEntersProduction(const DataStructures::WoltOrderBill& stored, const DataStructures::WoltOrderBill& received) {
  const auto& before = stored.WoltMetadataOrderBill;
  const auto& after = received.WoltMetadataOrderBill;
  // Only the change into production counts. "received" to "production" with a confirmed pre-order
  // is true; "production" to "production" is false, so a repeated update prints no second ticket.
  // The pre-order has to be present on both sides, but "confirmed" is asked only of the received
  // one.
  return before.PreOrder.has_value() && after.PreOrder.has_value() &&
         after.PreOrder->PreOrderStatus == "confirmed" &&
         (before.OrderStatus == "acknowledged" || before.OrderStatus == "received") &&
         after.OrderStatus == "production";
}

}  // namespace

platform::Result<CloudLink::CommandResult> CloudLink::requestEorForUuids(const platform::Context& ctx,
                                                                           const std::string& payload) {
  // The payload is a JSON array of uuids such as ["a","b"], not a protobuf message, so `parsed`
  // does not apply and the decoding error is reported here.
  auto uuids = platform::json::Decode<platform::List<std::string>>(payload);
  if (!uuids) {
    CustomSentry::CaptureError(ctx, uuids.error());
    return platform::Fail(uuids.error());
  }
  pb::IssuedBillEorArray answer;
  // Bills missing here, of another country or without fiscal data have no code to give: left out.
  for (const auto& uuid : *uuids) {
    auto bill = db_->GetIssuedBillById(ctx, uuid);
    // The order of the tests matters: the bill has to exist before its fiscal data is looked at,
    // and the data before its country. A lookup that fails for another reason is skipped like a
    // missing bill and does not fail the command.
    if (!bill || !bill->Fiscalization || bill->Fiscalization->Country != "si") continue;
    auto* entry = answer.add_issued_bills();
    entry->set_uuid(bill->UUId);
    // A bill with fiscal data but no code yet is still listed, with its uuid and an empty code, so
    // the cloud can tell it from a bill that was left out.
    if (auto eor = bill->Fiscalization->Data.find("eor"); eor != bill->Fiscalization->Data.end()) {
      entry->set_eor(eor->second);
    }
  }
  std::string data;
  if (!answer.SerializeToString(&data)) return platform::Fail("RequestEorForUuids: the answer does not encode");
  // The result holds the answer's bytes, then the name and the id of the change notice. A lookup
  // changes nothing and leaves both empty. If no bill qualified, the bytes are empty too.
  return CommandResult{std::move(data), {}, {}};
}

platform::Result<CloudLink::CommandResult> CloudLink::requestBillDataByIdentifier(const platform::Context& ctx,
                                                                                    const std::string& payload) {
  // The payload is the bare identifier. It is looked up in upper case, so "pp1-bl1-7" finds the
  // same bills as "PP1-BL1-7".
  auto bills = db_->GetIssuedBillsByIdentifier(ctx, upperCase(payload));
  if (!bills) return platform::Fail(bills.error());
  // No match is an empty answer, not a failure. The check also has to come before front(), which
  // is undefined on an empty list.
  if (bills->empty()) return CommandResult{};
  const DataStructures::IssuedBill* latest = &bills->front();
  for (const auto& bill : *bills) {
    // The comparison is strict, so of several bills with the same latest time the first in the
    // store's order wins: 09:00, 11:00, 11:00 gives the second. `latest` points into `bills`,
    // which must not change until the conversion below is done.
    if (bill.Timestamp.After(latest->Timestamp)) latest = &bill;
  }
  auto message = TarnoStructToGrpc::ConvertIssuedBill(ctx, *latest);
  if (!message) return platform::Fail(message.error());
  std::string data;
  if (!message->SerializeToString(&data)) {
    return platform::Fail("RequestBillDataByIdentifier: the answer does not encode");
  }
  return CommandResult{std::move(data), {}, {}};
}

platform::Result<CloudLink::CommandResult> CloudLink::logEmployeeTimeEvent(const platform::Context& ctx,
                                                                             const std::string& payload) {
  auto message = parsed<pb::TimeEvent>(ctx, payload, "LogEmployeeTimeEvent");
  if (!message) return platform::Fail(message.error());
  auto event = TarnoGrpcToStruct::ConvertEmployeeTimeEvent(ctx, *message);
  if (!event) return platform::Fail(event.error());
  // Parse, convert and store run in this order and each failure returns at once, so the notice is
  // handed back only for an event that was really stored.
  if (auto stored = db_->UpdateEmployeeTimeEvent(ctx, *event); !stored) return platform::Fail(stored.error());
  return CommandResult{{}, "employee_time_changed", event->EmployeeId.Hex()};
}

platform::Result<CloudLink::CommandResult> CloudLink::deleteEmployeeTimeEvent(const platform::Context& ctx,
                                                                                const std::string& payload) {
  // The payload is the event's uuid itself. The event is read before it is deleted because both
  // the deletion and the notice need its employee, which the payload doesn't name. An unknown uuid
  // fails here.
  auto event = db_->GetEmployeeTimeEventByUuid(ctx, payload);
  if (!event) return platform::Fail(event.error());
  if (auto deleted = db_->DeleteEmployeeTimeEvent(ctx, payload, event->EmployeeId); !deleted) {
    return platform::Fail(deleted.error());
  }
  return CommandResult{{}, "employee_time_changed", event->EmployeeId.Hex()};
}

platform::Result<CloudLink::CommandResult> CloudLink::woltOrderCreated(const platform::Context& ctx,
                                                                         const std::string& payload) {
  auto message = parsed<pb::WoltOrderBill>(ctx, payload, "WoltOrderCreated");
  if (!message) return platform::Fail(message.error());
  auto order = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBill(&*message);
  if (!order) return platform::Fail(order.error());
  // Written without a look at the stored order: this command prints nothing, so the earlier state
  // doesn't matter to it.
  if (auto stored = db_->UpdateWoltOrderBill(ctx, *order); !stored) return platform::Fail(stored.error());
  return CommandResult{{}, "wolt_order_created", order->Uuid};
}

platform::Result<CloudLink::CommandResult> CloudLink::woltOrderUpdated(const platform::Context& ctx,
                                                                         const std::string& payload) {
  auto message = parsed<pb::WoltOrderBill>(ctx, payload, "WoltOrderUpdated");
  if (!message) return platform::Fail(message.error());
  auto order = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBill(&*message);
  if (!order) return platform::Fail(order.error());

  // An order seen for the first time is its own earlier state, which never enters production.
  auto stored = db_->GetWoltOrderBillByWoltId(ctx, order->WoltId);
  // Only "not found" means a new order. Any other error has to end the command: taken for a new
  // order, it would hide a change into production, and the ticket would be skipped.
  if (!stored && !stored.error().Is(InternalErrors::ErrNotFound)) return platform::Fail(stored.error());
  // `order` is copied, not moved, because it is still written, printed and announced below.
  const DataStructures::WoltOrderBill before = stored ? std::move(*stored) : *order;

  // Must come after the lookup above; once this is written, the stored status is the new one and
  // the change into production can no longer be seen.
  if (auto written = db_->UpdateWoltOrderBill(ctx, *order); !written) return platform::Fail(written.error());

  if (preOrderEntersProduction(before, *order)) {
    // The hooks are loaded once and held for the whole block, so the one tested is the one called.
    // Without a print hook the order is still stored and announced, just not printed.
    if (auto hooks = hooks_.load(); hooks && hooks->printWoltOrder) {
      auto config = db_->GetDatabaseConfig(ctx);
      if (!config) return platform::Fail(config.error());
      auto cashRegister = db_->GetCashRegister(ctx, config->CurrentlyUsedDatabase);
      if (!cashRegister) return platform::Fail(cashRegister.error());
      // The ticket is printed for the register itself, on behalf of no employee.
      const auto printCtx = usercontext::SetContextValues(ctx, platform::ObjectId(), *cashRegister);
      // The order is already stored at this point. A failed print is answered as an error and
      // sends no notice, but it does not undo the write.
      if (auto printed = hooks->printWoltOrder(printCtx, config->CurrentlyUsedDatabase, true, *order); !printed) {
        return platform::Fail(printed.error());
      }
    }
  }
  return CommandResult{{}, "wolt_order_updated", order->Uuid};
}

platform::Result<CloudLink::CommandResult> CloudLink::updateBuyer(const platform::Context& ctx,
                                                                    const std::string& payload) {
  auto message = parsed<pb::Buyer>(ctx, payload, "UpdateBuyer");
  if (!message) return platform::Fail(message.error());
  auto buyer = TarnoGrpcToStruct::ConvertBuyer(ctx, *message);
  if (!buyer) return platform::Fail(buyer.error());
  // The buyer is stored first, then copied onto the bills. If the second step fails, the buyer
  // stays stored, and the front ends get no notice.
  if (auto stored = db_->CreateBuyer(ctx, *buyer); !stored) return platform::Fail(stored.error());
  if (auto onBills = db_->UpdateBuyerOnBills(ctx, *buyer); !onBills) return platform::Fail(onBills.error());
  // The buyer may sit on any bill the front ends show: they reload everything, so the notice names
  // nothing, and the frame sends no notice without an id.
  if (auto hub = hub_.load()) {
    // Refused (reported): the front ends see the buyer at their next reload.
    (void)platform::RunInBackground(ctx, "change notice", kCommandNoticeTimeout,
                              [hub](const platform::Context&) { (*hub)("refreshAll", ""); });
  }
  // Names no notice, because the reload was already handed to the background task above.
  return CommandResult{};
}

platform::Result<CloudLink::CommandResult> CloudLink::updateDepositSpecification(const platform::Context& ctx,
                                                                                   const std::string& payload) {
  auto message = parsed<pb::DepositSpecification>(ctx, payload, "UpdateDepositSpecification");
  if (!message) return platform::Fail(message.error());
  auto deposit = TarnoGrpcToStruct::ConvertDepositSpecification(ctx, *message);
  if (!deposit) return platform::Fail(deposit.error());
  auto config = db_->GetDatabaseConfig(ctx);
  if (!config) return platform::Fail(config.error());
  // A reference into `config`, which therefore has to live until the write below.
  const std::string& database = config->CurrentlyUsedDatabase;

  // Once a start amount was entered for the day it stays entered, whatever a later edit says.
  auto& data = deposit->Data;
  if (!data.StartAmountEntered) {
    // Looked up only when the received flag is false. Stored flag true and received amount 0 gives
    // true; nothing stored and amount 50 gives true; nothing stored and amount 0 gives false. A
    // failed lookup counts as nothing stored. The key is the creator and the business unit, not
    // the deposit's own id.
    auto stored = db_->GetDepositSpecificationByEmployeeId(ctx, database, deposit->ModificationInfo.CreatedBy,
                                                           deposit->BusinessUnitId);
    data.StartAmountEntered = (stored && stored->Data.StartAmountEntered) || data.StartAmount > 0;
  }
  if (auto written = db_->CreateOrUpdateDepositSpecification(ctx, database, *deposit); !written) {
    return platform::Fail(written.error());
  }
  // A zero id would otherwise turn into 24 zeros and be announced as if it named a deposit. The
  // empty text suppresses the notice while the record is still stored.
  const std::string id = deposit->Id.IsZero() ? std::string() : deposit->Id.Hex();
  return CommandResult{{}, "update_deposit_specification", id};
}

platform::Result<CloudLink::CommandResult> CloudLink::handleUpdateIssuedBillInvoiceNote(
    const platform::Context& ctx, const std::string& payload) {
  auto note = parsed<pb::UpdateIssuedBillInvoiceNoteData>(ctx, payload, "UpdateIssuedBillInvoiceNote");
  if (!note) return platform::Fail(note.error());
  // The edit time comes from the message, in seconds, and not from this machine's clock, so the
  // bill keeps the time of the original edit. A bill that isn't stored here makes the write fail,
  // and that error is the answer.
  if (auto written = db_->UpdateIssuedBillInvoiceNote(ctx, note->issued_bill_uuid(), note->invoice_note(),
                                                      DataConversion::TimeFromSeconds(note->last_edit_timestamp()));
      !written) {
    return platform::Fail(written.error());
  }
  return CommandResult{{}, "update_issued_bill_invoice_note", note->issued_bill_uuid()};
}

}  // namespace gRPCLogic
