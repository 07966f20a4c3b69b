// The installation's delivery-platform settings from the cloud: the platform's venue, the cash registers
// and payment types its orders use, the texts of the reject reasons, how a new order is announced and
// printed, and the product that delivery fees are issued as.
//
// Plain JSON form: keys in field order, every key written.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/printers.h"

namespace DataStructures {

// The installation's delivery-platform settings from the cloud. WoltAuthKey and WoltApiKey are the places
// of the platform's two credentials, which the cloud sends along: they are not kept. Nothing here talks
// to the platform (the cloud does), so the cloud link's conversion leaves them empty, and with it the
// stored record and every answer: a secret nobody here uses is not kept where a copy of the store file
// could give it away.
struct WoltConfig {
  std::string WoltAuthKey;
  std::string WoltApiKey;
  std::string WoltVenueId;
  platform::ObjectId BusinessUnitId;
  platform::List<platform::ObjectId> CashRegisters;
  platform::ObjectId WoltPaymentTypeId;
  platform::ObjectId CashPaymentTypeId;
  std::string RejectReasonMissingItems;
  std::string RejectReasonVenueClosingSoon;
  std::string RejectReasonTooBusy;
  std::string NotificationType;
  std::string NotificationSound;
  std::int64_t NumberOfBeeps = 0;
  std::int64_t PrinterType = 0;
  std::string PrintingLocationConfiguration;
  DataStructures::PrintedOrderConfig PrintedOrderConfig;
  std::int64_t Font = 0;
  bool WoltEnabled = false;
  platform::ObjectId DeliveryProductId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltConfig;
    return Fields(Field<&T::WoltAuthKey>("wolt_auth_key"), Field<&T::WoltApiKey>("wolt_api_key"),
                  Field<&T::WoltVenueId>("wolt_venue_id"), Field<&T::BusinessUnitId>("business_unit_id"),
                  Field<&T::CashRegisters>("cash_registers"), Field<&T::WoltPaymentTypeId>("wolt_payment_type_id"),
                  Field<&T::CashPaymentTypeId>("cash_payment_type_id"),
                  Field<&T::RejectReasonMissingItems>("reject_reason_missing_items"),
                  Field<&T::RejectReasonVenueClosingSoon>("reject_reason_venue_closing_soon"),
                  Field<&T::RejectReasonTooBusy>("reject_reason_too_busy"),
                  Field<&T::NotificationType>("notification_type"),
                  Field<&T::NotificationSound>("notification_sound"), Field<&T::NumberOfBeeps>("number_of_beeps"),
                  Field<&T::PrinterType>("printer_type"),
                  Field<&T::PrintingLocationConfiguration>("printing_location_configuration"),
                  Field<&T::PrintedOrderConfig>("printed_order_config"), Field<&T::Font>("font"),
                  Field<&T::WoltEnabled>("wolt_enabled"), Field<&T::DeliveryProductId>("delivery_product_id"));
  }
  friend bool operator==(const DataStructures::WoltConfig&, const DataStructures::WoltConfig&) = default;
};

}  // namespace DataStructures
