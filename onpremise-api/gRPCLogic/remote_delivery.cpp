// The delivery platform's orders, menu and venue, and the reservation service's reserved tables, through
// the cloud. One call each, with the link's metadata and the default deadline.
//
// An order the cloud answers with is written to the store before it goes back, so that the business logic,
// which re-reads stored orders (the wait for the accepted order's update, the order list of the front
// ends), sees the cloud's latest version. An answer that does not convert writes nothing: a half-read order
// would replace a sound stored one.
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/menu_venue_reservations.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataConversion::ReportWithBreadcrumbs;
using DataConversion::TimeToSeconds;
using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;
using platform::tracing::StartSpan;

// The order the cloud answered with, stored under its platform id and handed back; a failed call is
// reported.
Result<WoltOrderBill> orderReply(const Context& ctx, DB::DB& db, const Result<pb::WoltOrderBill>& reply) {
  if (!reply) return Fail(ReportWithBreadcrumbs(ctx, reply.error()));
  auto order = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBill(&*reply);
  if (!order) return Fail(order.error());
  if (auto stored = db.UpdateWoltOrderBill(ctx, *order); !stored) return Fail(stored.error());
  return order;
}

// What the platform is told about a rejection. Its own codes for missing items and closing soon, and the
// front end's "too-busy" (which travels with the generic code), get the venue's configured wording, even
// an empty one; any other reason goes out as given.
std::string rejectionReason(const DataStructures::WoltRejectOrder& reject, const DataStructures::WoltConfig& config) {
  if (reject.Code == "ITEMS_UNAVAILABLE") return config.RejectReasonMissingItems;
  if (reject.Code == "VENUE_CLOSING_SOON") return config.RejectReasonVenueClosingSoon;
  if (reject.Reason == "too-busy") return config.RejectReasonTooBusy;
  return reject.Reason;
}

}  // namespace

Result<List<DataStructures::ResvoReservedTable>> CloudLink::GetResvoReservedTables(const Context& ctx) {
  auto span = StartSpan(ctx, "GetResvoReservedTables", kSpanType);
  auto reply = call(span.Ctx(), "GetResvoReservedTables", &Client::GetResvoReservedTables, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertResvoReservedTables(&*reply);
}

Result<DataStructures::WoltMenuFrontend> CloudLink::GetWoltMenu(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWoltMenu", kSpanType);
  auto reply = call(span.Ctx(), "GetWoltMenu", &Client::GetWoltMenu, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  auto menu = TarnoGrpcToStruct::ConvertWoltMenu(&*reply);
  if (!menu) return Fail(ReportWithBreadcrumbs(span.Ctx(), menu.error()));
  return menu;
}

Result<void> CloudLink::UpdateWoltMenuItems(const Context& ctx,
                                             const List<DataStructures::WoltMenuChangeItem>& items) {
  auto span = StartSpan(ctx, "UpdateWoltMenuItems", kSpanType);
  pb::WoltMenuChangeItems request;
  for (const auto& item : items) {
    auto* out = request.add_items();
    out->set_external_id(item.ExternalId);
    out->set_enabled(item.Enabled);
    out->set_disabled_until(TimeToSeconds(item.DisabledUntil));
  }
  auto reply = call(span.Ctx(), "UpdateWoltMenuItems", &Client::UpdateWoltMenuItems, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return {};
}

Result<void> CloudLink::UpdateWoltMenuOptions(const Context& ctx,
                                               const List<DataStructures::WoltMenuChangeOption>& options) {
  auto span = StartSpan(ctx, "UpdateWoltMenuOptions", kSpanType);
  pb::WoltMenuChangeOptions request;
  for (const auto& option : options) {
    auto* out = request.add_options();
    out->set_external_id(option.ExternalId);
    out->set_enabled(option.Enabled);
  }
  auto reply = call(span.Ctx(), "UpdateWoltMenuOptions", &Client::UpdateWoltMenuOptions, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return {};
}

Result<WoltOrderBill> CloudLink::AcceptWoltOrder(const Context& ctx, const DataStructures::WoltAcceptOrder& accept) {
  auto span = StartSpan(ctx, "AcceptWoltOrder", kSpanType);
  pb::WoltAcceptOrder request;
  request.set_wolt_id(accept.WoltId);
  request.set_adjusted_pickup_time(TimeToSeconds(accept.AdjustedPickupTime));
  return orderReply(span.Ctx(), *db_, call(span.Ctx(), "AcceptWoltOrder", &Client::AcceptWoltOrder, request));
}

Result<WoltOrderBill> CloudLink::AcceptWoltOrderSelfDelivery(const Context& ctx,
                                                              const DataStructures::WoltAcceptOrder& accept) {
  auto span = StartSpan(ctx, "AcceptWoltOrderSelfDelivery", kSpanType);
  pb::WoltAcceptOrder request;
  request.set_wolt_id(accept.WoltId);
  request.set_total_delivery_time(TimeToSeconds(accept.TotalDeliveryTime));
  return orderReply(span.Ctx(), *db_,
                    call(span.Ctx(), "AcceptWoltOrderSelfDelivery", &Client::AcceptWoltOrderSelfDelivery, request));
}

Result<WoltOrderBill> CloudLink::RejectWoltOrder(const Context& ctx, const DataStructures::WoltRejectOrder& reject) {
  auto span = StartSpan(ctx, "RejectWoltOrder", kSpanType);
  auto database = db_->GetDatabaseConfig(span.Ctx());
  if (!database) return Fail(database.error());
  auto config = db_->GetWoltConfiguration(span.Ctx(), database->CurrentlyUsedDatabase);
  if (!config) return Fail(config.error());
  pb::WoltUuidWithReason request;
  request.set_id(reject.WoltId);
  request.set_reason(rejectionReason(reject, *config));
  request.set_code(reject.Code);
  return orderReply(span.Ctx(), *db_, call(span.Ctx(), "RejectWoltOrder", &Client::RejectWoltOrder, request));
}

Result<WoltOrderBill> CloudLink::ConfirmWoltPreorder(const Context& ctx, const std::string& woltId,
                                                      platform::Duration duration) {
  auto span = StartSpan(ctx, "ConfirmWoltPreorder", kSpanType);
  pb::WoltUuidWithDuration request;
  request.set_id(woltId);
  request.set_duration(duration.count());
  return orderReply(span.Ctx(), *db_, call(span.Ctx(), "ConfirmWoltPreorder", &Client::ConfirmWoltPreorder, request));
}

Result<WoltOrderBill> CloudLink::MarkWoltOrderAsReady(const Context& ctx, const std::string& woltId) {
  auto span = StartSpan(ctx, "MarkWoltOrderAsReady", kSpanType);
  pb::WoltUuid request;
  request.set_id(woltId);
  return orderReply(span.Ctx(), *db_,
                    call(span.Ctx(), "MarkWoltOrderAsReady", &Client::MarkWoltOrderAsReady, request));
}

Result<WoltOrderBill> CloudLink::MarkWoltOrderAsDelivered(const Context& ctx, const std::string& woltId) {
  auto span = StartSpan(ctx, "MarkWoltOrderAsDelivered", kSpanType);
  pb::WoltUuid request;
  request.set_id(woltId);
  return orderReply(span.Ctx(), *db_,
                    call(span.Ctx(), "MarkWoltOrderAsDelivered", &Client::MarkWoltOrderAsDelivered, request));
}

Result<void> CloudLink::GetActiveWoltOrders(const Context& ctx) {
  auto span = StartSpan(ctx, "GetActiveWoltOrders", kSpanType);
  auto reply = call(span.Ctx(), "GetActiveWoltOrders", &Client::GetActiveWoltOrders, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // All or nothing: a replacement by the orders before the bad one would drop the active orders after it.
  auto orders = TarnoGrpcToStruct::ConvertGrpcToWoltOrderBills(reply->wolt_order_bills());
  if (!orders.Ok()) return Fail(std::move(orders.Err));
  return db_->ReplaceWoltOrderBills(span.Ctx(), orders.Value);
}

Result<List<WoltOrderBill>> CloudLink::GetWoltOrdersFromTimestamp(const Context& ctx, platform::Time since) {
  auto span = StartSpan(ctx, "GetWoltOrdersFromTimestamp", kSpanType);
  pb::TimestampRequest request;
  request.set_timestamp(TimeToSeconds(since));
  auto reply = call(span.Ctx(), "GetWoltOrdersFromTimestamp", &Client::GetWoltOrdersFromTimestamp, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertGrpcToWoltOrderBills(reply->wolt_order_bills()).ToResult();
}

Result<DataStructures::WoltVenueData> CloudLink::GetWoltVenueData(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWoltVenueData", kSpanType);
  // The cloud knows this installation's venue: the id stays empty.
  auto reply = call(span.Ctx(), "GetVenueStatus", &Client::GetVenueStatus, pb::WoltVenueId());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertToWoltVenueData(&*reply);
}

Result<DataStructures::WoltVenueOpeningStatus> CloudLink::UpdateWoltVenueOpeningStatus(
    const Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) {
  auto span = StartSpan(ctx, "UpdateWoltVenueOpeningStatus", kSpanType);
  pb::WoltVenueIdWithStatus request;
  request.set_status(status.Status);
  request.set_until(TimeToSeconds(status.Until));
  auto reply = call(span.Ctx(), "UpdateVenueOnline", &Client::UpdateVenueOnline, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // The answer's until is free text with no agreed form; the callers go by the error alone.
  return DataStructures::WoltVenueOpeningStatus{};
}

}  // namespace gRPCLogic
