// The station's state for the cloud, built once a minute on the scheduler's task: grades, pumps and
// transactions from one copy of the client's cache (consistent with each other), currency, errors and
// totals from requests made afterwards, which share one deadline so that a silent controller can't hold
// the scheduler for a request time-out per pump.
#include <utility>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

namespace cds = CommonLib::DataStructures;
using platform::Context;
using platform::Result;

namespace {

// The main states in which a pump's current fuelling figures are reported. The match is on exact
// text, including upper case and the trailing H.
bool fuelling(const std::string& mainState) {
  for (std::string_view state : {"04H", "06H", "07H", "08H", "09H", "0AH", "0BH"}) {
    if (mainState == state) return true;
  }
  return false;
}

}  // namespace

// Converts the controller's raw digits to millionths: "3512" with 2 decimals is 35.12, so
// 35120000. A figure that doesn't parse is reported and becomes 0, so one bad value doesn't cost
// the whole snapshot.
std::int64_t Forecourt::domsScaled(const Context& ctx, const std::string& raw, std::int64_t decimals) {
  auto value = Decimal::Parse(DOMS::Format(raw, decimals));
  if (!value) {
    CustomSentry::CaptureError(ctx, value.error());
    return 0;
  }
  return *value;
}

std::vector<cds::DomsGrade> Forecourt::domsGradesForState(const Context& outer,
                                                          const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
                                                          const DOMS::State& state, const DOMS::Decimals& decimals) {
  auto span = platform::tracing::StartSpan(outer, "domsGradesForState", kSpanType);
  const Context ctx = usercontext::SetContextValues(span.Ctx(), platform::ObjectId(), cashRegister);
  ProductMapping products;
  // A failed mapping is reported, and the grades then go out without their products. No mapping at
  // all isn't an error and has the same effect.
  if (auto mapping = getDOMSProductMapping(ctx); !mapping) {
    CustomSentry::CaptureError(ctx, mapping.error());
  } else if (*mapping) {
    products = std::move(**mapping);
  }
  std::vector<cds::DomsGrade> grades;
  for (const auto& grade : state.Grades) {
    cds::DomsGrade out;
    out.GradeId = grade.ID;
    out.Name = grade.Name;
    if (auto mapped = products.find(grade.ID); mapped != products.end()) {
      out.ProductId = mapped->second.Id;
      out.ProductName = mapped->second.Name;
    }
    // The price is taken from the same state copy as the grades, so both belong to one moment. If
    // it is missing or unreadable, the field stays unset.
    if (auto price = domsPriceForGrade(decimals, grade.ID, state.Prices); price && *price) out.Price = **price;
    grades.push_back(std::move(out));
  }
  return grades;
}

// Fills the pump from the cached status first and then adds what takes a request to the
// controller. A request that fails leaves its part out and the pump is still returned.
cds::DomsPump Forecourt::domsPumpForState(const Context& outer, DOMS::DOMSClient& client, const DOMS::FpStatus& status,
                                          const DOMS::State& state, const DOMS::Decimals& decimals) {
  auto span = platform::tracing::StartSpan(outer, "domsPumpForState", kSpanType);
  const Context& ctx = span.Ctx();
  cds::DomsPump pump;
  pump.InError = status.MainState == "03H" || status.SubStates.InError;
  // Offline takes precedence over an error in the name shown. An offline pump in state 03H is
  // named "Offline" while its InError is still true.
  if (!status.SubStates.Online) {
    pump.StateName = "Offline";
  } else if (pump.InError) {
    pump.StateName = "Error";
  } else {
    pump.StateName = status.MainStateName;
  }
  pump.FuelPumpId = status.FpID;
  pump.MainState = status.MainState;
  pump.Online = status.SubStates.Online;
  pump.LockedByPos = status.SubStates.LockedByPos;
  pump.LockId = status.LockID;
  // Both conditions are needed: fuelling data present in the status counts as an active fuelling
  // in the listed main states and not in others.
  if (status.Fuelling && fuelling(status.MainState)) {
    pump.ActiveFueling = cds::DomsActiveFueling{status.Fuelling->GradeID,
                                                domsScaled(ctx, status.Fuelling->VolumeRaw, decimals.Volume),
                                                domsScaled(ctx, status.Fuelling->MoneyRaw, decimals.Money),
                                                status.Fuelling->FlowRate};
  }
  if (auto buffer = state.Transactions.find(status.FpID); buffer != state.Transactions.end()) {
    for (const auto& entry : buffer->second) {
      pump.Transactions.push_back({entry.TransSeqNo, entry.LockID, entry.GradeID,
                                   domsScaled(ctx, entry.VolumeRaw, decimals.Volume),
                                   domsScaled(ctx, entry.MoneyDueRaw, decimals.Money), entry.IsError});
    }
  }
  if (pump.InError) {
    // Asked for pumps in error alone, which saves a request for the rest. If it fails, InError
    // still tells the cloud about the fault, without details.
    if (auto error = client.ReadFpError(ctx, status.FpID)) {
      pump.Error = cds::DomsPumpError{error->Code, error->CodeName, error->DateAndTime, error->PumpErrorCode};
    }
  }
  // Totals cost one request per pump. Leaving them unset on failure keeps "unknown" apart from
  // totals of zero.
  if (auto totals = client.ReadFpGradeTotals(ctx, status.FpID)) {
    cds::DomsPumpTotals out;
    out.GrandVolume = domsScaled(ctx, totals->GrandVolumeRaw, decimals.Volume);
    out.GrandAmount = domsScaled(ctx, totals->GrandMoneyRaw, decimals.Money);
    for (const auto& grade : totals->Grades) {
      out.Grades.push_back({grade.GradeID, domsScaled(ctx, grade.VolumeRaw, decimals.Volume),
                            domsScaled(ctx, grade.MoneyRaw, decimals.Money)});
    }
    pump.Totals = std::move(out);
  }
  return pump;
}

// The flag says whether there is a state to send: false when the register can't be read or the
// integration is disabled. A controller that isn't connected still gives true, so the cloud hears
// of the outage.
std::pair<cds::DomsGasStationState, bool> Forecourt::buildDomsGasStationState(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "buildDomsGasStationState", kSpanType);
  // The deadline covers the whole build, not each pump. Every return path calls cancel to release
  // the timer, and a new early return has to do the same.
  auto [ctx, cancel] = span.Ctx().WithTimeout(kSnapshotTimeout);
  cds::DomsGasStationState snapshot;
  auto cashRegister = this->cashRegister(ctx);
  if (!cashRegister) {
    cancel();
    return {snapshot, false};
  }
  const auto& config = cashRegister->BusinessUnit.DomsConfig;
  if (!config.Enabled) {
    cancel();
    return {snapshot, false};
  }
  const auto posId = config.GetPOSIDForCashRegister(cashRegister->Id);
  auto [lastError, lastErrorAt] = getDOMSLastError();
  const platform::Time at = clock.now();

  snapshot.BusinessUnitId = cashRegister->BusinessUnit.Id;
  snapshot.CashRegisterId = cashRegister->Id;
  snapshot.CashRegisterName = cashRegister->CashRegisterId;
  snapshot.Enabled = true;
  snapshot.Host = config.Ip;
  snapshot.Protocol = config.Protocol;
  snapshot.PosId = posId.value_or("");
  snapshot.LastError = std::move(lastError);
  snapshot.LastErrorTimestamp = lastErrorAt;
  snapshot.StateTimestamp = at;
  // A register without a POS id is reported as the last error if the client has none of its own;
  // an actual controller error isn't overwritten.
  if (!posId && snapshot.LastError.empty()) {
    snapshot.LastError = InternalErrors::ErrCashRegisterNotMappedToGasStations.Message();
    snapshot.LastErrorTimestamp = at;
  }

  auto client = domsClient();
  if (client && client->IsConnected()) {
    snapshot.Connected = true;
    snapshot.Version = client->Version();
    // Taken once and passed on, so that grades, prices, pumps and transactions can't come from
    // different moments.
    const DOMS::State state = client->Snapshot();
    const DOMS::Decimals decimals = client->Decimals();
    if (auto status = client->ReadFcStatus(ctx)) snapshot.Currency = status->CurrencyCode;
    snapshot.Grades = domsGradesForState(ctx, *cashRegister, state, decimals);
    // Pumps are handled one after another on the shared deadline. Once it has passed, the
    // remaining pumps still appear with their cached state, but without totals or error details.
    for (const auto& pump : state.Pumps) snapshot.Pumps.push_back(domsPumpForState(ctx, *client, pump, state, decimals));
  }
  cancel();
  return {std::move(snapshot), true};
}

Result<void> Forecourt::syncDomsGasStationState(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "syncDomsGasStationState", kSpanType);
  auto [snapshot, ok] = buildDomsGasStationState(span.Ctx());
  // Having no state to send counts as success, so a station with the integration disabled doesn't
  // fail the scheduler's task.
  if (!ok) return {};
  // Sends with the outer context and not the snapshot's, which is cancelled by now; the time spent
  // on a slow controller doesn't shorten the upload.
  return forecourtCloud.SendDomsGasStationState(span.Ctx(), snapshot);
}

}  // namespace Logic
