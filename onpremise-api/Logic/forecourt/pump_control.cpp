// Commands to the forecourt controller: opening, closing and clearing a pump for permitted staff, and the
// scheduler's push of the catalogue's fuel prices as a new price set.
#include <charconv>
#include <cstdio>
#include <utility>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using CommonLib::DataStructures::GasStationJournalPricesUpdatedData;
using CommonLib::DataStructures::JournalEmptyData;
using platform::Context;
using platform::Fail;
using platform::Result;
namespace GasStationJournal = CommonLib::DataStructures::GasStationJournal;

// Looks the acting user up in the catalogue set in use. A failed read of the configuration or the
// employee counts as no permission, so the commands stay closed when in doubt.
bool Forecourt::canToggleFuelPumpState(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "canToggleFuelPumpState", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return false;
  auto employee = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, usercontext::GetUserId(ctx));
  if (!employee) return false;
  return DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionToggleFuelPump);
}

// The permission check comes first, so staff without the right get the error even where no
// controller is set up. For permitted staff, a missing client or a disabled integration is a
// success that sends no command and writes no event.
Result<void> Forecourt::toggle(const Context& outer, std::string_view operation, const std::string& fuelPumpId,
                               bool open) {
  auto span = platform::tracing::StartSpan(outer, operation, kSpanType);
  const Context& ctx = span.Ctx();
  if (!canToggleFuelPumpState(ctx)) return Fail(InternalErrors::ErrNoPermissionToggleFuelPumpState);
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(ctx)) return {};
  auto done = open ? client->OpenFp(ctx, fuelPumpId) : client->CloseFp(ctx, fuelPumpId);
  if (!done) {
    CustomSentry::CaptureError(ctx, done.error());
    return Fail(done.error());
  }
  // Reached after the controller has accepted the command, so the journal holds no openings or
  // closings that failed. No order is involved, hence the empty order uuid.
  startGasStationJournalEvent(ctx, fuelPumpId, "",
                              open ? GasStationJournal::GasStationOpened : GasStationJournal::GasStationClosed,
                              JournalEmptyData{});
  return {};
}

Result<void> Forecourt::OpenFuelPump(const Context& ctx, const std::string& fuelPumpId) {
  return toggle(ctx, "OpenFuelPump", fuelPumpId, true);
}

Result<void> Forecourt::CloseFuelPump(const Context& ctx, const std::string& fuelPumpId) {
  return toggle(ctx, "CloseFuelPump", fuelPumpId, false);
}

Result<void> Forecourt::ClearErrorOnFuelPump(const Context& outer, const std::string& fuelPumpId) {
  auto span = platform::tracing::StartSpan(outer, "ClearErrorOnFuelPump", kSpanType);
  const Context& ctx = span.Ctx();
  // Clearing a pump's error lets it pump again: as much a command over the pump as opening it.
  if (!canToggleFuelPumpState(ctx)) return Fail(InternalErrors::ErrNoPermissionToggleFuelPumpState);
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(ctx)) return {};
  // The clear command needs the code of the error it clears, so the current error is read first;
  // if that read fails, nothing is cleared.
  auto error = client->ReadFpError(ctx, fuelPumpId);
  if (!error) {
    CustomSentry::CaptureError(ctx, error.error());
    return Fail(error.error());
  }
  if (auto cleared = client->ClearFpError(ctx, fuelPumpId, error->Code); !cleared) {
    CustomSentry::CaptureError(ctx, cleared.error());
    return Fail(cleared.error());
  }
  startGasStationJournalEvent(ctx, fuelPumpId, "", GasStationJournal::ErrorCleared, JournalEmptyData{});
  return {};
}

// Turns a price in millionths into the controller's raw digits, rounding half up. With 3 decimals
// the divisor is 1000: 1459000 gives "1459", and 1459500 gives (1459500 + 500) / 1000 = "1460".
// With 6 decimals the divisor is 1 and the price passes unchanged. The half is added for prices
// above zero, which syncFuelPumpPrices ensures.
std::string Forecourt::domsUnscaledPrice(std::int64_t price, std::int64_t decimals) {
  decimals = std::clamp<std::int64_t>(decimals, 0, 6);
  std::int64_t divisor = 1;
  for (std::int64_t i = decimals; i < 6; ++i) divisor *= 10;
  const __int128 raw = (static_cast<__int128>(price) + divisor / 2) / divisor;
  return std::to_string(static_cast<std::int64_t>(raw));
}

// Price set ids run from "01" to "99" and then start again: " 07 " gives "08", and "99" gives 99 %
// 99 + 1, so "01". An empty, non-numeric or out-of-range id such as "100" counts as 0 and also
// gives "01".
std::string Forecourt::nextPriceSetId(std::string_view current) {
  constexpr std::string_view space = " \t\n\r\v\f";
  const auto first = current.find_first_not_of(space);
  current = first == std::string_view::npos ? std::string_view() : current.substr(first);
  // For an empty view find_last_not_of returns npos, and adding 1 wraps it to 0, so the result
  // stays empty.
  current = current.substr(0, current.find_last_not_of(space) + 1);
  std::int64_t value = 0;
  const char* end = current.data() + current.size();
  auto [stop, failure] = std::from_chars(current.data(), end, value);
  // from_chars stops at the first character that isn't a digit and still reports success, so "12a"
  // is caught by comparing the stop position with the end. It doesn't skip blanks either, hence
  // the trimming above.
  if (current.empty() || failure != std::errc() || stop != end || value < 0 || value > 99) value = 0;
  char text[8];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value % 99 + 1));
  return text;
}

// Collects the grades whose catalogue price differs from the controller's, writes them into a copy
// of the current price set and sends that under the next id. The journal follows once the
// controller has accepted the set.
Result<void> Forecourt::syncFuelPumpPrices(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "syncFuelPumpPrices", kSpanType);
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(span.Ctx())) return {};
  auto cashRegister = registerSettings.GetCashRegister(span.Ctx());
  if (!cashRegister) {
    CustomSentry::CaptureError(span.Ctx(), cashRegister.error());
    return Fail(cashRegister.error());
  }
  const auto& config = cashRegister->BusinessUnit.DomsConfig;
  if (!config.PriceUpdatingEnabled) return {};
  // The push is the scheduler's, not an employee's: its events carry no employee.
  const Context ctx = usercontext::SetContextValues(span.Ctx(), platform::ObjectId(), *cashRegister);
  auto mapping = getDOMSProductMapping(ctx);
  if (!mapping) return Fail(mapping.error());
  const std::int64_t decimals = client->Decimals().Price;

  std::map<std::string, std::string> wanted;  // grade id to raw price
  std::vector<GasStationJournalPricesUpdatedData> changes;
  for (const auto& [gradeId, product] : mapping->value_or(ProductMapping())) {
    // A product without a positive price is left out, so a missing catalogue price can't make fuel
    // free at the pump.
    if (product.Price <= 0) continue;
    auto current = getFuelPriceByGradeId(ctx, gradeId);
    // A grade whose current price can't be read, or that has none, is skipped: there is nothing to
    // compare with and no old value for the journal.
    if (!current || !*current) continue;
    const std::string raw = domsUnscaledPrice(product.Price, decimals);
    auto price = Decimal::Parse(DOMS::Format(raw, decimals));
    // The comparison uses the price as the controller can hold it. With 3 decimals a catalogue
    // price of 1.4594 becomes 1.459; comparing the unrounded value would find a difference on each
    // run and push a new set again and again.
    if (!price || *price == **current) continue;
    wanted[gradeId] = raw;
    GasStationJournalPricesUpdatedData change;
    change.ProductData.ProductId = product.Id;
    change.ProductData.ProductName = product.Name;
    change.OldValue = **current;
    change.NewValue = product.Price;
    changes.push_back(std::move(change));
  }
  // With no difference no set is sent, and the price set id doesn't advance.
  if (wanted.empty()) return {};

  // Starting from the current set keeps the prices of the grades that didn't change, since the
  // command carries a whole set.
  DOMS::PriceSet set = client->Prices();
  for (std::size_t position = 0; position < set.GradeIDs.size(); ++position) {
    auto found = wanted.find(set.GradeIDs[position]);
    if (found == wanted.end()) continue;
    // A grade's position in GradeIDs is also its position in each price group, so the new price
    // goes into every group. A group too short to have that position is left alone.
    for (auto& group : set.Prices) {
      if (position < group.size()) group[position] = found->second;
    }
  }
  set.PriceSetID = nextPriceSetId(set.PriceSetID);
  // The time belongs to the set that was copied, not to the new one.
  set.DateAndTime.clear();
  const std::string userId = config.GetPOSIDForCashRegister(cashRegister->Id).value_or("");
  if (auto changed = client->ChangeFcPriceSet(ctx, set, userId); !changed) {
    CustomSentry::CaptureError(ctx, changed.error());
    return Fail(changed.error());
  }
  // One task writes the events for the whole push, so they share a timestamp. It uses the context
  // set up above, with the register and an empty employee id.
  journal.startJournalWriter(ctx, [this, changes = std::move(changes)](const Context& task, const platform::Time& at) {
    for (const auto& change : changes) {
      createGasStationJournalEvent(task, "", "", at, GasStationJournal::PricesUpdated, change);
    }
  });
  return {};
}

}  // namespace Logic
