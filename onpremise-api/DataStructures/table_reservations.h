// Table reservations as they reach this system through the cloud: the reservation configuration and
// the reserved tables.
//
// Plain JSON form: keys in field order, every key written.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/time/time.h"

namespace DataStructures {

// ShowReservedTablesBeforeDuration: how many seconds before a reservation starts its table shows as
// reserved.
struct ResvoConfiguration {
  bool Active = false;
  std::int64_t ShowReservedTablesBeforeDuration = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ResvoConfiguration;
    return Fields(Field<&T::Active>("active"),
                  Field<&T::ShowReservedTablesBeforeDuration>("show_reserved_tables_before_duration"));
  }
  friend bool operator==(const DataStructures::ResvoConfiguration&, const DataStructures::ResvoConfiguration&) = default;
};

// A reserved table, the colour to show it in, and the reservation's start and end.
struct ResvoReservedTable {
  std::string TableId;
  std::string Color;
  platform::Time DateFrom;
  platform::Time DateTo;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ResvoReservedTable;
    return Fields(Field<&T::TableId>("table_id"), Field<&T::Color>("color"), Field<&T::DateFrom>("date_from"),
                  Field<&T::DateTo>("date_to"));
  }
  friend bool operator==(const DataStructures::ResvoReservedTable&, const DataStructures::ResvoReservedTable&) = default;
};

}  // namespace DataStructures
