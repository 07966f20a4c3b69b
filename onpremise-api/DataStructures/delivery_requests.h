// The requests with which the front ends accept, reject and confirm delivery orders and switch entries
// of the platform's menu on and off.
//
// Plain JSON form: keys in field order, every key written; a duration is a JSON number of nanoseconds.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"

namespace DataStructures {

// Accept an order, with the pickup time and the delivery time to report.
struct WoltAcceptOrder {
  std::string WoltId;
  platform::Time AdjustedPickupTime;
  platform::Time TotalDeliveryTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltAcceptOrder;
    return Fields(Field<&T::WoltId>("wolt_id"), Field<&T::AdjustedPickupTime>("adjusted_pickup_time"),
                  Field<&T::TotalDeliveryTime>("total_delivery_time"));
  }
  friend bool operator==(const DataStructures::WoltAcceptOrder&, const DataStructures::WoltAcceptOrder&) = default;
};

// Reject an order with a reason text and a reason code.
struct WoltRejectOrder {
  std::string WoltId;
  std::string Reason;
  std::string Code;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltRejectOrder;
    return Fields(Field<&T::WoltId>("wolt_id"), Field<&T::Reason>("reason"), Field<&T::Code>("code"));
  }
  friend bool operator==(const DataStructures::WoltRejectOrder&, const DataStructures::WoltRejectOrder&) = default;
};

// Confirmation of a pre-order with its preparation duration.
struct WoltOrderChange {
  std::string Uuid;
  platform::Duration Duration;
  std::string Reason;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrderChange;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::Duration>("duration"), Field<&T::Reason>("reason"));
  }
  friend bool operator==(const DataStructures::WoltOrderChange&, const DataStructures::WoltOrderChange&) = default;
};

// Switch a menu item on or off (off until a time).
struct WoltMenuChangeItem {
  std::string ExternalId;
  bool Enabled = false;
  platform::Time DisabledUntil;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuChangeItem;
    return Fields(Field<&T::ExternalId>("external_id"), Field<&T::Enabled>("enabled"),
                  Field<&T::DisabledUntil>("disabled_until"));
  }
  friend bool operator==(const DataStructures::WoltMenuChangeItem&, const DataStructures::WoltMenuChangeItem&) = default;
};

// Switch a menu option value on or off.
struct WoltMenuChangeOption {
  std::string ExternalId;
  bool Enabled = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuChangeOption;
    return Fields(Field<&T::ExternalId>("external_id"), Field<&T::Enabled>("enabled"));
  }
  friend bool operator==(const DataStructures::WoltMenuChangeOption&, const DataStructures::WoltMenuChangeOption&) = default;
};

}  // namespace DataStructures
