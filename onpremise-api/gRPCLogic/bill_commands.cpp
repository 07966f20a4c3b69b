// The commands of other cash registers' bills, tables, split payments and refreshes (types 0 to 4, 7, 8
// and 10). Each ends at its first failure, which becomes the answer's error; what earlier steps wrote
// stays. Decoding failures are reported here, store failures by the store.
#include <boost/json.hpp>

#include <algorithm>
#include <string>
#include <utility>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/foundation/BillLogic/bill_logic.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

// The top-level keys of a JSON object that are present with a value other than null.
struct PresentKeys {
  bool invoiceNote = false;
  bool orderNumber = false;
};

PresentKeys presentKeys(std::string_view json) {
  PresentKeys out;
  boost::system::error_code ec;
  auto value = boost::json::parse(json, ec);
  if (ec || !value.is_object()) return out;
  const auto& object = value.as_object();
  auto present = [&](std::string_view key) {
    auto it = object.find(key);
    return it != object.end() && !it->value().is_null();
  };
  out.invoiceNote = present("invoice_note");
  out.orderNumber = present("order_number");
  return out;
}

// Reports a payload that does not decode and returns its error.
template <class T>
platform::Result<T> decode(const platform::Context& ctx, std::string_view payload) {
  auto decoded = platform::json::Decode<T>(payload);
  if (!decoded) CustomSentry::CaptureError(ctx, decoded.error());
  return decoded;
}

// The payload of a removal: plain text, or the JSON a push of this system sends for it (a bill's JSON
// for a bill, a JSON string for a table id).
std::string billUuidOf(const std::string& payload) {
  boost::system::error_code ec;
  auto value = boost::json::parse(payload, ec);
  if (!ec && value.is_object()) {
    if (auto* uuid = value.as_object().if_contains("uuid"); uuid != nullptr && uuid->is_string()) {
      return std::string(uuid->as_string());
    }
  }
  return payload;
}

std::string tableIdOf(const std::string& payload) {
  boost::system::error_code ec;
  auto value = boost::json::parse(payload, ec);
  if (!ec && value.is_string()) return std::string(value.as_string());
  return payload;
}

platform::Result<platform::ObjectId> objectId(const platform::Context& ctx, std::string_view hex) {
  auto id = platform::ObjectId::FromHex(hex);
  if (!id) CustomSentry::CaptureError(ctx, id.error());
  return id;
}

}  // namespace

platform::List<DataStructures::OrderProducts> CloudLink::withoutRemovedLines(
    const platform::Context& ctx, platform::List<DataStructures::OrderProducts> lines) {
  // A lookup that fails keeps the line: losing a line is worse than showing a removed one again, which
  // the next sync round settles.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const DataStructures::OrderProducts& line) {
                               auto removed = db_->GetDeletedProductByUuid(ctx, line.ProductUUId);
                               return removed && removed->DeletedTime.After(line.LastEditTimestamp);
                             }),
              lines.end());
  return lines;
}

platform::Result<CloudLink::CommandResult> CloudLink::updateTab(const platform::Context& ctx,
                                                                  const std::string& payload) {
  auto incoming = decode<DataStructures::OrderBill>(ctx, payload);
  if (!incoming) return platform::Fail(incoming.error());
  const PresentKeys keys = presentKeys(payload);

  auto stored = db_->GetBillById(ctx, incoming->UUId);
  if (!stored && !stored.error().Is(InternalErrors::ErrNotFound)) return platform::Fail(stored.error());

  if (!stored || stored->LastEditTimestamp.Before(incoming->LastEditTimestamp)) {
    // The incoming bill is newer: it is written with the lines joined and its own fields, but a note or
    // an order number that the push did not carry stays as stored.
    if (stored) {
      incoming->Products =
          BillLogic::GetJoinedProducts(stored->Products, incoming->Products, incoming->LastEditTimestamp);
    }
    incoming->Products = withoutRemovedLines(ctx, std::move(incoming->Products));
    auto bill = BillLogic::CalculateBillPrice(std::move(*incoming));
    if (stored) {
      if (!keys.invoiceNote) bill.InvoiceNote = stored->InvoiceNote;
      if (!keys.orderNumber) bill.OrderNumber = stored->OrderNumber;
    }
    if (auto written = db_->UpdateBill(ctx, bill); !written) return platform::Fail(written.error());
    return CommandResult{{}, "updateTab", bill.UUId};
  }

  // The stored bill is as new or newer: it keeps its own fields and takes in the incoming lines,
  // packaging and a note it lacks.
  stored->Products = withoutRemovedLines(
      ctx, BillLogic::GetJoinedProducts(stored->Products, incoming->Products, incoming->LastEditTimestamp));
  stored->ReturnablePackagingItems = std::move(incoming->ReturnablePackagingItems);
  if (!incoming->InvoiceNote.empty() && stored->InvoiceNote.empty()) stored->InvoiceNote = incoming->InvoiceNote;
  auto bill = BillLogic::CalculateBillPrice(std::move(*stored));
  if (auto written = db_->UpdateBill(ctx, bill); !written) return platform::Fail(written.error());
  return CommandResult{{}, "updateTab", incoming->UUId};
}

platform::Result<CloudLink::CommandResult> CloudLink::deleteTab(const platform::Context& ctx,
                                                                  const std::string& payload) {
  const std::string uuid = billUuidOf(payload);
  if (auto deleted = db_->DeleteOpenTabBill(ctx, uuid); !deleted) return platform::Fail(deleted.error());
  return CommandResult{{}, "deleteTab", uuid};
}

platform::Result<CloudLink::CommandResult> CloudLink::updateTable(const platform::Context& ctx,
                                                                    const std::string& payload) {
  auto incoming = decode<DataStructures::OpenTable>(ctx, payload);
  if (!incoming) return platform::Fail(incoming.error());
  auto stored = db_->GetOpenTableById(ctx, incoming->TableId);
  if (!stored && !stored.error().Is(InternalErrors::ErrNotFound)) return platform::Fail(stored.error());
  if (stored && !stored->LastEditTimestamp.Before(incoming->LastEditTimestamp)) return CommandResult{};
  if (auto written = db_->CreateTable(ctx, *incoming); !written) return platform::Fail(written.error());
  return CommandResult{{}, "updateTable", incoming->TableId.Hex()};
}

platform::Result<CloudLink::CommandResult> CloudLink::deleteTable(const platform::Context& ctx,
                                                                    const std::string& payload) {
  const std::string text = tableIdOf(payload);
  auto tableId = objectId(ctx, text);
  if (!tableId) return platform::Fail(tableId.error());
  if (auto deleted = db_->DeleteTable(ctx, *tableId); !deleted) return platform::Fail(deleted.error());
  return CommandResult{{}, "deleteTable", text};
}

platform::Result<CloudLink::CommandResult> CloudLink::issueBill(const platform::Context& ctx,
                                                                  const std::string& payload) {
  auto bill = decode<DataStructures::IssuedBill>(ctx, payload);
  if (!bill) return platform::Fail(bill.error());
  auto stored = db_->GetIssuedBillById(ctx, bill->UUId);
  if (stored) return CommandResult{};
  if (!stored.error().Is(InternalErrors::ErrNotFound)) return platform::Fail(stored.error());
  // It reached this register through the cloud, so the cloud has it.
  bill->SendToCloud = true;
  if (auto written = db_->CreateIssuedBill(ctx, *bill); !written) return platform::Fail(written.error());
  return CommandResult{};
}

platform::Result<CloudLink::CommandResult> CloudLink::refreshAll(const platform::Context& ctx,
                                                                   const std::string& /*payload*/) {
  if (auto hooks = hooks_.load(); hooks && hooks->syncWithCloud) (void)hooks->syncWithCloud(ctx, false);
  return CommandResult{};
}

platform::Result<CloudLink::CommandResult> CloudLink::updateDataOnCashRegister(const platform::Context& ctx,
                                                                                 const std::string& /*payload*/) {
  auto failed = RefreshDatabase(ctx);
  if (!failed) return platform::Fail(failed.error());
  failed->MarkFilled();
  auto names = platform::json::Encode(*failed);
  if (!names) return platform::Fail(names.error());
  return CommandResult{std::move(*names), "refresh_data_on_cash_register", "refresh_data_on_cash_register"};
}

platform::Result<CloudLink::CommandResult> CloudLink::processPayment(const platform::Context& ctx,
                                                                       const std::string& payload) {
  pb::ProcessPaymentType change;
  if (!change.ParseFromString(payload)) {
    auto err = platform::Error::New("ProcessPayment: the payload is no ProcessPaymentType message");
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  auto paymentTypeId = objectId(ctx, change.process_payment_id());
  if (!paymentTypeId) return platform::Fail(paymentTypeId.error());

  auto reported = [&](platform::Result<void> done) -> platform::Result<void> {
    if (!done) CustomSentry::CaptureError(ctx, done.error());
    return done;
  };
  switch (change.type()) {
    case 0:
      if (auto r = reported(db_->DeleteProcessPayment(ctx, *paymentTypeId, change.uuid())); !r) {
        return platform::Fail(r.error());
      }
      break;
    case 1: {
      platform::Map<std::string> customData;
      if (!change.custom_data().empty()) {
        auto decoded = decode<platform::Map<std::string>>(ctx, change.custom_data());
        if (!decoded) return platform::Fail(decoded.error());
        customData = std::move(*decoded);
      }
      auto cashRegisterId = objectId(ctx, change.cash_register_id());
      if (!cashRegisterId) return platform::Fail(cashRegisterId.error());
      DataStructures::ProcessPayments created;
      created.BillUuid = change.uuid();
      created.PaymentTypeId = *paymentTypeId;
      created.CashRegisterId = *cashRegisterId;
      created.Amount = change.amount();
      created.CustomData = std::move(customData);
      created.PaymentUuid = change.payment_uuid();
      created.Timestamp = DataConversion::TimeFromMillis(change.timestamp());
      if (auto r = reported(db_->CreateProcessPayment(ctx, created)); !r) return platform::Fail(r.error());
      break;
    }
    case 2:
      if (auto changed = db_->UpdateProcessPaymentAmount(ctx, *paymentTypeId, change.uuid(), change.amount());
          !changed) {
        return platform::Fail(changed.error());
      }
      break;
    default:
      break;
  }
  return CommandResult{{}, "process_payment", "process_payment"};
}

}  // namespace gRPCLogic
