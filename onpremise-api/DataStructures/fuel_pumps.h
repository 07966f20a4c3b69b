// The fuel pumps' state shown to the front ends: each pump's state name, its running fuelling and its
// buffered transactions. They alone of the venue's records read the forecourt controller's replies,
// through its plain values (libs/DOMS/values): the records never compile or link against the client.
//
// `FuelPump::ToFuelPump` and `FuelPumpTransaction::ToFuelPumpTransaction` read the forecourt controller's
// raw values; a value that is no number is reported to the error tracker and counts as 0, and the
// conversion still returns its record.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/DOMS/values/decimals.h"
#include "libs/DOMS/values/replies.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace DataStructures {

struct ActiveFueling {
  std::optional<Product> ActiveFuelProduct;
  std::int64_t Volume = 0;  // 6 implied decimals
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ActiveFueling;
    return Fields(Field<&T::ActiveFuelProduct>("active_fuel_product"), Field<&T::Volume>("volume"),
                  Field<&T::Amount>("amount"));
  }
  friend bool operator==(const ActiveFueling&, const ActiveFueling&) = default;
};

struct FuelPumpTransaction {
  std::string TransactionID;
  std::string LockID;
  std::int64_t Amount = 0;
  std::int64_t Volume = 0;  // 6 implied decimals
  std::optional<DataStructures::Product> Product;
  bool IsError = false;

  // The buffered transaction `entry` with its raw money due and volume scaled by `decimals`.
  static FuelPumpTransaction ToFuelPumpTransaction(const std::optional<DataStructures::Product>& product,
                                                   const DOMS::Decimals& decimals,
                                                   const DOMS::TransactionBufferEntry& entry);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FuelPumpTransaction;
    return Fields(Field<&T::TransactionID>("transaction_id"), Field<&T::LockID>("lock_id"),
                  Field<&T::Amount>("amount"), Field<&T::Volume>("volume"), Field<&T::Product>("product"),
                  Field<&T::IsError>("is_error"));
  }
  friend bool operator==(const FuelPumpTransaction&, const FuelPumpTransaction&) = default;
};

struct FuelPump {
  std::string FuelPumpID;
  std::string StateName;  // "Offline", "Error" or the controller's state name
  std::optional<DataStructures::ActiveFueling> ActiveFueling;
  platform::List<FuelPumpTransaction> Transactions;  // left null here; the station logic adds them

  // The pump `status` for the front ends: its state name, and the running fuelling (with `product`)
  // scaled by `decimals` when there is one.
  static FuelPump ToFuelPump(const std::optional<Product>& product, const DOMS::Decimals& decimals,
                             const DOMS::FpStatus& status);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FuelPump;
    return Fields(Field<&T::FuelPumpID>("fuel_pump_id"), Field<&T::StateName>("state_name"),
                  Field<&T::ActiveFueling>("active_fueling"), Field<&T::Transactions>("transactions"));
  }
  friend bool operator==(const FuelPump&, const FuelPump&) = default;
};

}  // namespace DataStructures
