// The fuel-station journal's writer: one event per forecourt action that took effect, with the register
// and the acting employee of the catalogue set in use, as the trigger found them (Journal::journalTrigger).
// A failure loses the event after one report.
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace Logic {

using CommonLib::DataStructures::GasStationJournalEvent;
using CommonLib::DataStructures::GasStationJournalEventData;
using platform::Context;

namespace {

// Puts the event type and the failed step in front of the cause, giving a message that ends for
// example in ": persist".
void report(const Context& ctx, const platform::Error& err, std::string_view type, std::string_view step) {
  CustomSentry::CaptureError(
      ctx, platform::Error::Wrap(err, "gas station journal event " + std::string(type) + ": " + std::string(step)));
}

}  // namespace

// Runs inside the journal writer's task and returns nothing, so the forecourt action that caused
// the event can't fail because of it.
void Forecourt::createGasStationJournalEvent(const Context& outer, const std::string& fuelPumpId,
                                             const std::string& orderUuid, const platform::Time& at,
                                             std::string_view type, GasStationJournalEventData payload) {
  auto span = platform::tracing::StartSpan(outer, "createGasStationJournalEvent", kSpanType);
  const Context& ctx = span.Ctx();
  const auto trigger = journal.journalTrigger(ctx);
  if (!trigger->database) {
    report(ctx, trigger->database.error(), type, "get database config");
    return;
  }
  auto uuid = platform::NewUUID();
  if (!uuid) {
    report(ctx, uuid.error(), type, "persist");
    return;
  }

  GasStationJournalEvent event;
  event.UUID = std::move(*uuid);
  event.Type = std::string(type);
  event.Data = std::move(payload);
  // The time is handed in and not read here, so events written by one task, such as a batch of
  // price changes, carry the same timestamp.
  event.Timestamp = at;
  // The register is optional: without one the event is still stored, with its register fields left
  // unset.
  if (trigger->cashRegister) {
    event.CashRegisterId = trigger->cashRegister->Id;
    event.CashRegisterName = trigger->cashRegister->CashRegisterId;
  }
  event.EmployeeId = trigger->employeeId;
  event.EmployeeName = trigger->employeeName;
  event.FuelPumpId = fuelPumpId;
  event.OrderUuid = orderUuid;
  if (auto stored = journals.CreateGasStationJournalEvent(ctx, event); !stored)
    report(ctx, stored.error(), type, "persist");
}

// The strings and the payload are taken by value and moved into the closure, which then doesn't
// depend on the caller's variables. The type is captured as a view, so its characters must outlive
// the task: pass a constant such as those in GasStationJournal, not a temporary string. The
// Forecourt object must outlive the task too, since the closure holds this.
void Forecourt::startGasStationJournalEvent(const Context& ctx, std::string fuelPumpId, std::string orderUuid,
                                            std::string_view type, GasStationJournalEventData payload) {
  journal.startJournalWriter(ctx, [this, fuelPumpId = std::move(fuelPumpId), orderUuid = std::move(orderUuid), type,
                                   payload = std::move(payload)](const Context& task, const platform::Time& at) {
    createGasStationJournalEvent(task, fuelPumpId, orderUuid, at, type, payload);
  });
}

}  // namespace Logic
