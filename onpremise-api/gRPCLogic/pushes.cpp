// Local changes pushed to the cloud for the other cash registers: one unary call each, no retry (the
// periodic sync sends every open bill, table and split payment again). The business logic's push queue
// (Logic/core/tab_pushes.h) orders these calls per record; this side only makes them.
#include <array>
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/printer.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

// Kinds are matched exactly, letter case included. The 9 has to follow the rows: with one row too
// few, the array gets a value-initialized pair whose empty kind would match a push of kind "" and
// return the enum's zero value instead of the fallback below.
constexpr std::array<std::pair<std::string_view, pb::CommandType>, 9> kKinds = {{
    {"updateTab", pb::UpdateTab},
    {"deleteTab", pb::DeleteTab},
    {"updateTable", pb::UpdateTable},
    {"deleteTable", pb::DeleteTable},
    {"issuedBill", pb::IssueBill},
    {"process_payment", pb::ProcessPayment},
    {"update_buyer", pb::UpdateBuyer},
    {"update_deposit_specification", pb::UpdateDepositSpecification},
    {"update_issued_bill_invoice_note", pb::UpdateIssuedBillInvoiceNote},
}};

pb::CommandType commandTypeOf(std::string_view kind) {
  for (const auto& [listed, type] : kKinds) {
    if (listed == kind) return type;
  }
  // An unlisted kind is sent as UpdateTab rather than refused: "refreshAll", "" and the
  // differently cased "UpdateTable" all end here, so a new kind needs its own row in the table to
  // arrive as its own command.
  return pb::UpdateTab;
}

}  // namespace

platform::Result<void> CloudLink::SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                                       std::string_view kind) {
  pb::ExchangeMessage message;
  message.set_commandtype(commandTypeOf(kind));
  // The payload goes out byte for byte. Nothing here checks that it fits the kind; that is up to
  // the caller.
  message.set_data(payload);
  auto confirmation = call(ctx, "SendDataForExchange", &Client::SendDataForExchange, message);
  // Only a failed call is an error. A confirmation that arrived counts as success whatever it
  // says, because its contents are not read.
  if (!confirmation) {
    CustomSentry::CaptureError(ctx, confirmation.error());
    return platform::Fail(confirmation.error());
  }
  return {};
}

platform::Result<void> CloudLink::SyncDeletedBillData(const platform::Context& ctx,
                                                       const platform::List<DataStructures::DeletedOrderBill>& bills) {
  // An empty list still makes the call, with no bills in the message.
  pb::DeletedOrderBills message;
  *message.mutable_bills() = TarnoStructToGrpc::ConvertDeletedOrderBills(ctx, bills);
  auto confirmation = call(ctx, "SyncDeletedBillData", &Client::SyncDeletedBillData, message);
  if (!confirmation) {
    CustomSentry::CaptureError(ctx, confirmation.error());
    return platform::Fail(confirmation.error());
  }
  return {};
}

platform::Result<void> CloudLink::SendDeletedProductsData(const platform::Context& ctx,
                                                           const platform::List<DataStructures::DeletedProduct>& products) {
  auto converted = TarnoStructToGrpc::ConvertDeletedProducts(ctx, products);
  // A failed conversion ends the push before any call is made, so the cloud gets the whole list or
  // nothing.
  if (!converted.Ok()) return platform::Fail(converted.Err);
  pb::DeletedProducts message;
  *message.mutable_products() = std::move(converted.Value);
  auto confirmation = call(ctx, "SendDeletedProductsData", &Client::SendDeletedProductsData, message);
  // Unlike the other sends, this one only returns the call's error and does not capture it; a
  // caller that wants a report has to make it.
  if (!confirmation) return platform::Fail(confirmation.error());
  return {};
}

platform::Result<void> CloudLink::SendPrintRequest(const platform::Context& ctx,
                                                    const DataStructures::PrintRequest& request) {
  // The conversion, the call and the error report all get the span's context instead of `ctx`, so
  // that they run under this span.
  auto span = platform::tracing::StartSpan(ctx, "SendPrintRequest", kSpanType);
  auto message = TarnoStructToGrpc::ConvertPrintRequest(span.Ctx(), request);
  auto confirmation = call(span.Ctx(), "SendPrintRequest", &Client::SendPrintRequest, message);
  if (!confirmation) {
    CustomSentry::CaptureError(span.Ctx(), confirmation.error());
    return platform::Fail(confirmation.error());
  }
  return {};
}

}  // namespace gRPCLogic
