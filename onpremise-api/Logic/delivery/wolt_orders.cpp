// Wolt delivery orders: the stored orders, the order steps the front ends take (each a call to the cloud,
// which holds the connection to the platform and whose answer the cloud link stores), the finished orders
// of the business day, the configuration, the menu and the venue.
//
// Every step on an order reads the stored order first, so that an order this register never received
// makes no cloud call.
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;
using platform::tracing::StartSpan;

// The platform's code for a front end's rejection reason; other reasons keep the code they came with.
std::string rejectionCode(const std::string& reason, const std::string& code) {
  if (reason == "closing-soon") return "VENUE_CLOSING_SOON";
  if (reason == "missing-items") return "ITEMS_UNAVAILABLE";
  if (reason == "too-busy" || reason == "other") return "GENERIC";
  return code;
}

}  // namespace

Result<WoltOrderBill> Delivery::GetWoltOrderBillByWoltId(const Context& ctx, const std::string& woltId) {
  auto span = StartSpan(ctx, "GetWoltOrderBillByWoltId", kSpanType);
  return openBills.GetWoltOrderBillByWoltId(span.Ctx(), woltId);
}

Result<List<WoltOrderBill>> Delivery::GetWoltOrderBills(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWoltOrderBills", kSpanType);
  return openBills.GetWoltOrderBills(span.Ctx());
}

Result<WoltOrderBill> Delivery::AcceptWoltOrder(const Context& ctx, const DataStructures::WoltAcceptOrder& accept) {
  auto span = StartSpan(ctx, "AcceptWoltOrder", kSpanType);
  return acceptWoltOrder(span.Ctx(), accept, false);
}

Result<WoltOrderBill> Delivery::AcceptWoltOrderSelfDelivery(const Context& ctx,
                                                              const DataStructures::WoltAcceptOrder& accept) {
  auto span = StartSpan(ctx, "AcceptWoltOrderSelfDelivery", kSpanType);
  return acceptWoltOrder(span.Ctx(), accept, true);
}

Result<WoltOrderBill> Delivery::acceptWoltOrder(const Context& ctx, const DataStructures::WoltAcceptOrder& accept,
                                                  bool selfDelivery) {
  auto stored = openBills.GetWoltOrderBillByWoltId(ctx, accept.WoltId);
  if (!stored) return Fail(stored.error());
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  DataStructures::WoltAcceptOrder request = accept;
  request.WoltId = stored->WoltId;
  auto answered = selfDelivery ? deliveryCloud.AcceptWoltOrderSelfDelivery(ctx, request) : deliveryCloud.AcceptWoltOrder(ctx, request);
  if (!answered) return Fail(answered.error());
  startWoltAcceptancePrint(ctx, answered->WoltId, std::move(*database));
  return stored;
}

// The cloud marks its copy "updated_after_accept" some time after the acceptance and sends it as a change,
// which the cloud link stores; only that copy has the lines as the platform confirmed them, so the ticket
// waits for it. The task gets the request's values on a context of its own that the request's end does
// not cancel, and holds the root so that it never outlives it.
void Delivery::startWoltAcceptancePrint(const Context& ctx, std::string woltId, std::string database) {
  auto hold = schedulerRuns.holdScheduler();
  if (!hold) return;
  // Refused (reported): the accepted order's ticket goes unprinted, as after a failed print; staff print it
  // from the order.
  (void)platform::RunInBackground(
      ctx, "print accepted delivery order", woltAcceptanceDeadline,
      [this, hold, poll = woltAcceptancePoll, woltId = std::move(woltId),
       database = std::move(database)](const Context& task) {
        while (!task.WaitDone(poll) && !schedulerRuns.closing()) {
          auto order = openBills.GetWoltOrderBillByWoltId(task, woltId);
          if (!order || !order->UpdatedAfterAccept) continue;
          // A printing failure is the end of the task: nobody waits for its outcome.
          (void)PrintWoltOrderOnPrinter(task, database, *order, true);
          return;
        }
      });
}

Result<WoltOrderBill> Delivery::RejectWoltOrder(const Context& outer, const std::string& woltId,
                                                  const std::string& reason, const std::string& code) {
  auto span = StartSpan(outer, "RejectWoltOrder", kSpanType);
  const Context& ctx = span.Ctx();
  auto stored = openBills.GetWoltOrderBillByWoltId(ctx, woltId);
  if (!stored) return Fail(stored.error());
  const DataStructures::WoltRejectOrder reject{stored->WoltId, reason, rejectionCode(reason, code)};
  return deliveryCloud.RejectWoltOrder(ctx, reject);
}

Result<WoltOrderBill> Delivery::ConfirmWoltPreorder(const Context& outer, const std::string& woltId,
                                                      platform::Duration duration) {
  auto span = StartSpan(outer, "ConfirmWoltPreorder", kSpanType);
  const Context& ctx = span.Ctx();
  auto stored = openBills.GetWoltOrderBillByWoltId(ctx, woltId);
  if (!stored) return Fail(stored.error());
  return deliveryCloud.ConfirmWoltPreorder(ctx, stored->WoltId, duration);
}

Result<WoltOrderBill> Delivery::MarkWoltOrderAsDelivered(const Context& outer, const std::string& woltId) {
  auto span = StartSpan(outer, "MarkWoltOrderAsDelivered", kSpanType);
  const Context& ctx = span.Ctx();
  auto stored = openBills.GetWoltOrderBillByWoltId(ctx, woltId);
  if (!stored) return Fail(stored.error());
  return deliveryCloud.MarkWoltOrderAsDelivered(ctx, stored->WoltId);
}

Result<List<WoltOrderBill>> Delivery::GetFinishedWoltOrders(const Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetFinishedWoltOrders", [&](const Context& c, const std::string& database) -> Result<List<WoltOrderBill>> {
        auto cashRegister = configuration.GetCashRegister(c, database);
        if (!cashRegister) return Fail(cashRegister.error());
        return deliveryCloud.GetWoltOrdersFromTimestamp(c, businessDay.GetStartEndTime(*cashRegister).first);
      });
}

Result<void> Delivery::PrintWoltOrder(const Context& outer, const std::string& woltId) {
  auto span = StartSpan(outer, "PrintWoltOrder", kSpanType);
  const Context& ctx = span.Ctx();
  auto stored = openBills.GetWoltOrderBillByWoltId(ctx, woltId);
  if (!stored) return Fail(stored.error());
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return Fail(database.error());
  return PrintWoltOrderOnPrinter(ctx, *database, *stored, true);
}

Result<DataStructures::WoltConfig> Delivery::GetWoltConfiguration(const Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetWoltConfiguration",
      [&](const Context& c, const std::string& database) -> Result<DataStructures::WoltConfig> {
        auto config = configuration.GetWoltConfiguration(c, database);
        if (!config) return Fail(config.error());
        // The platform's credentials are the cloud's business; no front end sees them.
        config->WoltAuthKey.clear();
        config->WoltApiKey.clear();
        return config;
      });
}

Result<DataStructures::WoltMenuFrontend> Delivery::GetWoltMenu(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWoltMenu", kSpanType);
  return deliveryCloud.GetWoltMenu(span.Ctx());
}

Result<void> Delivery::UpdateWoltMenuItems(const Context& ctx,
                                             const List<DataStructures::WoltMenuChangeItem>& items) {
  auto span = StartSpan(ctx, "UpdateWoltMenuItems", kSpanType);
  return deliveryCloud.UpdateWoltMenuItems(span.Ctx(), items);
}

Result<void> Delivery::UpdateWoltMenuOptions(const Context& ctx,
                                               const List<DataStructures::WoltMenuChangeOption>& options) {
  auto span = StartSpan(ctx, "UpdateWoltMenuOptions", kSpanType);
  return deliveryCloud.UpdateWoltMenuOptions(span.Ctx(), options);
}

Result<DataStructures::WoltVenueData> Delivery::GetWoltVenueData(const Context& ctx) {
  auto span = StartSpan(ctx, "GetWoltVenueData", kSpanType);
  return deliveryCloud.GetWoltVenueData(span.Ctx());
}

Result<DataStructures::WoltVenueOpeningStatus> Delivery::UpdateWoltVenueOpeningStatus(const Context& ctx,
                                                                                      const std::string& status,
                                                                                      platform::Time until) {
  auto span = StartSpan(ctx, "UpdateWoltVenueOpeningStatus", kSpanType);
  DataStructures::WoltVenueOpeningStatus change{status, until};
  auto changed = deliveryCloud.UpdateWoltVenueOpeningStatus(span.Ctx(), change);
  if (!changed) return Fail(changed.error());
  return change;
}

}  // namespace Logic
