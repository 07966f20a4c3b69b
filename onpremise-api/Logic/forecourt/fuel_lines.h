// What the forecourt reads off a fuel line and off a transaction's raw values (internal to the forecourt
// folder): the line's two ids, and the line quantity and money a transaction sells.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/DOMS/values/decimals.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace Logic::fuel_lines {

// One volume unit in line-quantity hundredths, at 6 implied decimals.
inline constexpr std::int64_t kOneHundredth = 10000;

// The ids of a fuel line, each a text or an error when its value is of another JSON kind.
struct LineIds {
  platform::Result<std::string> TransactionId;
  bool HasPumpKey = false;
  platform::Result<std::string> FuelPumpId = std::string();
};

// None for a line without "doms_transaction_id" (not a fuel line).
std::optional<LineIds> Ids(const DataStructures::OrderProducts& line);

// True when the line's two ids are texts equal to these.
inline bool Sells(const DataStructures::OrderProducts& line, const std::string& fuelPumpId,
                  const std::string& transactionId) {
  auto ids = Ids(line);
  return ids && ids->HasPumpKey && ids->TransactionId && ids->FuelPumpId && *ids->TransactionId == transactionId &&
         *ids->FuelPumpId == fuelPumpId;
}

// The line quantity (hundredths, the rest dropped) and the money (6 decimals) of a transaction.
struct Amounts {
  std::int64_t Quantity = 0;
  std::int64_t Money = 0;
};
// ErrFuelPumpTransactionUnsellable for a volume under 0.01 or a value that is no number.
platform::Result<Amounts> Read(const DOMS::Decimals& decimals, const std::string& volumeRaw, const std::string& moneyRaw);

// The amount rounded to the cent (half to even), in 6-decimal units.
std::int64_t ToCent(__int128 amount);

}  // namespace Logic::fuel_lines
