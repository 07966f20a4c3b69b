/*
 * Converts the forecourt controller's status and transaction replies into the records for the
 * front ends. Both conversions pass raw money and volume through one scaling helper, each with its
 * own number of decimals, and copy identifiers unchanged.
 */
#include "onpremise-api/DataStructures/fuel_pumps.h"

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/sentry/capture.h"

namespace DataStructures {

namespace {

// A raw controller value scaled to 6 implied decimals. A value that is no number is reported and gives 0:
// one bad reading must not hide the pump from the front ends.
std::int64_t Scaled(std::string_view raw, std::int64_t decimals) {
  // Format applies the decimals to the raw text before Parse reads it, so controllers with
  // different settings end up on the same scale.
  auto value = Decimal::Parse(DOMS::Format(raw, decimals));
  if (!value) {
    platform::sentry::CaptureException(value.error());
    return 0;
  }
  return *value;
}

}  // namespace

FuelPump FuelPump::ToFuelPump(const std::optional<Product>& product, const DOMS::Decimals& decimals,
                              const DOMS::FpStatus& status) {
  FuelPump pump;
  pump.FuelPumpID = status.FpID;
  // The order decides: an offline pump shows "Offline" even if its error flag is set, and the
  // controller's own name is used only when neither case applies.
  if (!status.SubStates.Online) {
    pump.StateName = "Offline";
  } else if (status.MainState == "03H" || status.SubStates.InError) {
    pump.StateName = "Error";
  } else {
    pump.StateName = status.MainStateName;
  }
  // Independent of the state name, so a pump in error can still show its fuelling.
  if (status.Fuelling) {
    DataStructures::ActiveFueling fueling;
    fueling.ActiveFuelProduct = product;
    fueling.Amount = Scaled(status.Fuelling->MoneyRaw, decimals.Money);
    fueling.Volume = Scaled(status.Fuelling->VolumeRaw, decimals.Volume);
    pump.ActiveFueling = std::move(fueling);
  }
  return pump;
}

FuelPumpTransaction FuelPumpTransaction::ToFuelPumpTransaction(const std::optional<DataStructures::Product>& product,
                                                               const DOMS::Decimals& decimals,
                                                               const DOMS::TransactionBufferEntry& entry) {
  FuelPumpTransaction transaction;
  transaction.TransactionID = entry.TransSeqNo;
  transaction.LockID = entry.LockID;
  transaction.Amount = Scaled(entry.MoneyDueRaw, decimals.Money);
  transaction.Volume = Scaled(entry.VolumeRaw, decimals.Volume);
  transaction.Product = product;
  transaction.IsError = entry.IsError;
  return transaction;
}

}  // namespace DataStructures
