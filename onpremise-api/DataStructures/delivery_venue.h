// The delivery platform's venue as the platform reports it (status, contact details, opening hours,
// delivery area, its settings and rate limits), and the request with which a front end changes the
// venue's online status until a time.
//
// Plain JSON form: keys in field order, every key written; an absent optional value is null.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace DataStructures {

// Venue status flags.
struct WoltStatus {
  // A default-constructed status reads as closed, offline and not free until the flags are filled
  // in.
  bool IsOpen = false;
  bool IsOnline = false;
  bool IsIpadFree = false;

  // The defaulted parameter makes this a template, so its body is instantiated only on use, when
  // the struct is complete. The other records here follow the same pattern.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltStatus;
    // The order of this list is the order of the keys in the text. A new member needs its own
    // entry: without one it would still take part in the comparison below but be missing from the
    // JSON, so a decoded copy could differ from its original.
    return Fields(Field<&T::IsOpen>("is_open"), Field<&T::IsOnline>("is_online"),
                  Field<&T::IsIpadFree>("is_ipad_free"));
  }
  // Compares member by member, so a member added later is included without a change here.
  friend bool operator==(const DataStructures::WoltStatus&, const DataStructures::WoltStatus&) = default;
};

// Both texts are plain strings rather than optionals, so an unknown address or phone is written as
// "" and not as null.
struct WoltContactDetails {
  std::string Address;
  std::string Phone;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltContactDetails;
    return Fields(Field<&T::Address>("address"), Field<&T::Phone>("phone"));
  }
  friend bool operator==(const DataStructures::WoltContactDetails&, const DataStructures::WoltContactDetails&) = default;
};

// Weekly opening hours.
struct WoltOpeningTime {
  // Opening and closing each carry their own day, so one record can describe a period that runs
  // past midnight. All four values are kept as text and nothing here checks or parses them.
  std::string OpeningDay;
  std::string OpeningTime;
  std::string ClosingDay;
  std::string ClosingTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOpeningTime;
    return Fields(Field<&T::OpeningDay>("opening_day"), Field<&T::OpeningTime>("opening_time"),
                  Field<&T::ClosingDay>("closing_day"), Field<&T::ClosingTime>("closing_time"));
  }
  friend bool operator==(const DataStructures::WoltOpeningTime&, const DataStructures::WoltOpeningTime&) = default;
};

// Exceptional opening hours.
struct WoltSpecialTime {
  // Dates take the place of the weekdays of WoltOpeningTime, again as unchecked text, and a period
  // may end on a later date than it starts.
  std::string OpeningDate;
  std::string OpeningTime;
  std::string ClosingDate;
  std::string ClosingTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltSpecialTime;
    return Fields(Field<&T::OpeningDate>("opening_date"), Field<&T::OpeningTime>("opening_time"),
                  Field<&T::ClosingDate>("closing_date"), Field<&T::ClosingTime>("closing_time"));
  }
  friend bool operator==(const DataStructures::WoltSpecialTime&, const DataStructures::WoltSpecialTime&) = default;
};

// One point of the delivery area's outline.
struct WoltDeliveryArea {
  // Latitude comes first. Both members are doubles, so swapped values in a braced initializer
  // would compile unnoticed: {46.05, 14.5} means lat 46.05 and lng 14.5.
  double Lat = 0;
  double Lng = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltDeliveryArea;
    return Fields(Field<&T::Lat>("lat"), Field<&T::Lng>("lng"));
  }
  // Coordinates are compared exactly, without a tolerance, so points that differ by a rounding
  // error are unequal.
  friend bool operator==(const DataStructures::WoltDeliveryArea&, const DataStructures::WoltDeliveryArea&) = default;
};

// One rate limit.
struct WoltItemsUpdate {
  // The refresh rate precedes the limit, and both have the same type: {5, 10} means a refresh rate
  // of 5 minutes and a limit of 10.
  std::int64_t RefreshRateInMinutes = 0;
  std::int64_t Limit = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItemsUpdate;
    return Fields(Field<&T::RefreshRateInMinutes>("refresh_rate_in_minutes"), Field<&T::Limit>("limit"));
  }
  friend bool operator==(const DataStructures::WoltItemsUpdate&, const DataStructures::WoltItemsUpdate&) = default;
};

// The platform's rate limits (keys in mixed case).
struct WoltRateLimitSettings {
  // Both limits share one type, so only their position tells them apart in a braced initializer:
  // in {{5, 10}, {15, 1}} the second pair belongs to GetMenu.
  DataStructures::WoltItemsUpdate ItemsUpdate;
  DataStructures::WoltItemsUpdate GetMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltRateLimitSettings;
    // These two keys are in camel case, unlike the snake case of the other keys here, and must
    // stay so for the text to match.
    return Fields(Field<&T::ItemsUpdate>("itemsUpdate"), Field<&T::GetMenu>("getMenu"));
  }
  friend bool operator==(const DataStructures::WoltRateLimitSettings&, const DataStructures::WoltRateLimitSettings&) = default;
};

// The platform's venue settings.
struct WoltVenueConfig {
  bool OrderApiEnabled = false;
  bool MenuApiEnabled = false;
  // The preparation times are bare integers, written as they stand; they do not get the nanosecond
  // form that a platform::Duration has in the order requests.
  std::int64_t PrepTimeDuration = 0;
  std::int64_t PreOrderPrepTimeDuration = 0;
  // Optional so that "no maximum given", written as null, stays distinct from a maximum of 0.
  std::optional<std::int64_t> MaxAcceptancePrepTimeDuration;
  // Held by value, so the limits are written as a nested object even when nothing was set, with
  // zeros inside rather than null.
  DataStructures::WoltRateLimitSettings RateLimitSettings;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenueConfig;
    return Fields(Field<&T::OrderApiEnabled>("order_api_enabled"), Field<&T::MenuApiEnabled>("menu_api_enabled"),
                  Field<&T::PrepTimeDuration>("prep_time_duration"),
                  Field<&T::PreOrderPrepTimeDuration>("pre_order_prep_time_duration"),
                  Field<&T::MaxAcceptancePrepTimeDuration>("max_acceptance_prep_time_duration"),
                  Field<&T::RateLimitSettings>("rate_limit_settings"));
  }
  friend bool operator==(const DataStructures::WoltVenueConfig&, const DataStructures::WoltVenueConfig&) = default;
};

// The venue as the platform reports it.
struct WoltVenueData {
  DataStructures::WoltStatus Status;
  DataStructures::WoltContactDetails ContactDetails;
  // A list that was never set is null and is written as null; an empty list is written as []. The
  // same holds for the other lists of this record.
  platform::List<DataStructures::WoltOpeningTime> OpeningTimes;
  platform::List<DataStructures::WoltSpecialTime> SpecialTimes;
  // Each element is a single point despite the type's name; the area is the list as a whole.
  platform::List<DataStructures::WoltDeliveryArea> DeliveryArea;
  DataStructures::WoltVenueConfig VenueConfig;
  platform::List<std::string> LastThreeOrdersStatus;
  // The two times are separate values with separate keys; nothing here derives one from the other
  // or keeps them in step.
  platform::Time NextOpeningTime;
  platform::Time NextOpeningTimeTimestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenueData;
    // The nested records go in through Field, so each becomes an object under its own key instead
    // of being merged into this level.
    return Fields(Field<&T::Status>("status"), Field<&T::ContactDetails>("contact_details"),
                  Field<&T::OpeningTimes>("opening_times"), Field<&T::SpecialTimes>("special_times"),
                  Field<&T::DeliveryArea>("delivery_area"), Field<&T::VenueConfig>("venue_config"),
                  Field<&T::LastThreeOrdersStatus>("last_three_orders_status"),
                  Field<&T::NextOpeningTime>("next_opening_time"),
                  Field<&T::NextOpeningTimeTimestamp>("next_opening_time_timestamp"));
  }
  friend bool operator==(const DataStructures::WoltVenueData&, const DataStructures::WoltVenueData&) = default;
};

// Request from a front end to change the venue's online status until a time.
struct WoltVenueOpeningStatus {
  // Free text, such as "offline"; no set of permitted values is enforced here.
  std::string Status;
  // Keeps the offset it was given: 18:00 at +01:00 is written with +01:00.
  platform::Time Until;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenueOpeningStatus;
    return Fields(Field<&T::Status>("status"), Field<&T::Until>("until"));
  }
  friend bool operator==(const DataStructures::WoltVenueOpeningStatus&, const DataStructures::WoltVenueOpeningStatus&) = default;
};

}  // namespace DataStructures
