// Delivery orders and table reservations, as they reach this system through the cloud: the delivery
// platform's configuration and venue state, its orders as it describes them, the local delivery-order
// bill kept per order, the requests with which the front ends accept, reject and adjust orders and
// switch menu entries, the platform's menu as shown to the front ends with its mapping to local
// products, and the reservation configuration and reserved tables.
//
// All records use the plain JSON form: keys in field order, every key written unless marked as left out
// when empty; an absent optional value is null. Money has 6 implied decimals and line quantities 2; a
// duration is a JSON number of nanoseconds. The platform's own amounts (WoltPrice) are carried as it
// states them and never computed with.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DataStructures {

// ---- configuration and venue state ----

// The installation's delivery-platform settings from the cloud. WoltAuthKey and WoltApiKey are the
// platform's credentials: kept as the cloud sends them, never logged.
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

// Venue status flags.
struct WoltStatus {
  bool IsOpen = false;
  bool IsOnline = false;
  bool IsIpadFree = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltStatus;
    return Fields(Field<&T::IsOpen>("is_open"), Field<&T::IsOnline>("is_online"),
                  Field<&T::IsIpadFree>("is_ipad_free"));
  }
  friend bool operator==(const DataStructures::WoltStatus&, const DataStructures::WoltStatus&) = default;
};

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
  double Lat = 0;
  double Lng = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltDeliveryArea;
    return Fields(Field<&T::Lat>("lat"), Field<&T::Lng>("lng"));
  }
  friend bool operator==(const DataStructures::WoltDeliveryArea&, const DataStructures::WoltDeliveryArea&) = default;
};

// One rate limit.
struct WoltItemsUpdate {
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
  DataStructures::WoltItemsUpdate ItemsUpdate;
  DataStructures::WoltItemsUpdate GetMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltRateLimitSettings;
    return Fields(Field<&T::ItemsUpdate>("itemsUpdate"), Field<&T::GetMenu>("getMenu"));
  }
  friend bool operator==(const DataStructures::WoltRateLimitSettings&, const DataStructures::WoltRateLimitSettings&) = default;
};

// The platform's venue settings.
struct WoltVenueConfig {
  bool OrderApiEnabled = false;
  bool MenuApiEnabled = false;
  std::int64_t PrepTimeDuration = 0;
  std::int64_t PreOrderPrepTimeDuration = 0;
  std::optional<std::int64_t> MaxAcceptancePrepTimeDuration;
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
  platform::List<DataStructures::WoltOpeningTime> OpeningTimes;
  platform::List<DataStructures::WoltSpecialTime> SpecialTimes;
  platform::List<DataStructures::WoltDeliveryArea> DeliveryArea;
  DataStructures::WoltVenueConfig VenueConfig;
  platform::List<std::string> LastThreeOrdersStatus;
  platform::Time NextOpeningTime;
  platform::Time NextOpeningTimeTimestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenueData;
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
  std::string Status;
  platform::Time Until;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenueOpeningStatus;
    return Fields(Field<&T::Status>("status"), Field<&T::Until>("until"));
  }
  friend bool operator==(const DataStructures::WoltVenueOpeningStatus&, const DataStructures::WoltVenueOpeningStatus&) = default;
};

// ---- orders as the platform describes them ----

// An amount as the platform states it.
struct WoltPrice {
  std::int64_t Amount = 0;
  std::string Currency;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltPrice;
    return Fields(Field<&T::Amount>("amount"), Field<&T::Currency>("currency"));
  }
  friend bool operator==(const DataStructures::WoltPrice&, const DataStructures::WoltPrice&) = default;
};

struct WoltPriceBreakdown {
  DataStructures::WoltPrice TotalBeforeDiscounts;
  DataStructures::WoltPrice TotalDiscounts;
  DataStructures::WoltPrice SubtotalBasketDiscounts;
  DataStructures::WoltPrice SubtotalItemDiscounts;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltPriceBreakdown;
    return Fields(Field<&T::TotalBeforeDiscounts>("total_before_discounts"),
                  Field<&T::TotalDiscounts>("total_discounts"),
                  Field<&T::SubtotalBasketDiscounts>("subtotal_basket_discounts"),
                  Field<&T::SubtotalItemDiscounts>("subtotal_item_discounts"));
  }
  friend bool operator==(const DataStructures::WoltPriceBreakdown&, const DataStructures::WoltPriceBreakdown&) = default;
};

struct WoltVenue {
  std::string Id;
  std::string Name;
  std::string ExternalVenueId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenue;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ExternalVenueId>("external_venue_id"));
  }
  friend bool operator==(const DataStructures::WoltVenue&, const DataStructures::WoltVenue&) = default;
};

struct WoltBasketPrice {
  DataStructures::WoltPrice Total;
  DataStructures::WoltPriceBreakdown PriceBreakdown;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltBasketPrice;
    return Fields(Field<&T::Total>("total"), Field<&T::PriceBreakdown>("price_breakdown"));
  }
  friend bool operator==(const DataStructures::WoltBasketPrice&, const DataStructures::WoltBasketPrice&) = default;
};

struct WoltCoordinates {
  double Lon = 0;
  double Lat = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltCoordinates;
    return Fields(Field<&T::Lon>("lon"), Field<&T::Lat>("lat"));
  }
  friend bool operator==(const DataStructures::WoltCoordinates&, const DataStructures::WoltCoordinates&) = default;
};

struct WoltLocation {
  std::string StreetAddress;
  std::string Apartment;
  std::string City;
  std::string Country;
  DataStructures::WoltCoordinates Coordinates;
  std::string FormattedAddress;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltLocation;
    return Fields(Field<&T::StreetAddress>("street_address"), Field<&T::Apartment>("apartment"),
                  Field<&T::City>("city"), Field<&T::Country>("country"), Field<&T::Coordinates>("coordinates"),
                  Field<&T::FormattedAddress>("formatted_address"));
  }
  friend bool operator==(const DataStructures::WoltLocation&, const DataStructures::WoltLocation&) = default;
};

struct WoltDelivery {
  std::string Status;
  std::string Type;
  platform::Time Time;
  DataStructures::WoltLocation Location;
  bool SelfDelivery = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltDelivery;
    return Fields(Field<&T::Status>("status"), Field<&T::Type>("type"), Field<&T::Time>("time"),
                  Field<&T::Location>("location"), Field<&T::SelfDelivery>("self_delivery"));
  }
  friend bool operator==(const DataStructures::WoltDelivery&, const DataStructures::WoltDelivery&) = default;
};

struct WoltFeePart {
  std::string Type;
  DataStructures::WoltPrice Total;
  double VatPercentage = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltFeePart;
    return Fields(Field<&T::Type>("type"), Field<&T::Total>("total"), Field<&T::VatPercentage>("vat_percentage"));
  }
  friend bool operator==(const DataStructures::WoltFeePart&, const DataStructures::WoltFeePart&) = default;
};

struct WoltFees {
  DataStructures::WoltPrice Total;
  DataStructures::WoltPriceBreakdown PriceBreakdown;
  platform::List<DataStructures::WoltFeePart> Parts;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltFees;
    return Fields(Field<&T::Total>("total"), Field<&T::PriceBreakdown>("price_breakdown"), Field<&T::Parts>("parts"));
  }
  friend bool operator==(const DataStructures::WoltFees&, const DataStructures::WoltFees&) = default;
};

struct WoltItemPriceBreakdown {
  DataStructures::WoltPrice TotalBeforeDiscounts;
  DataStructures::WoltPrice TotalDiscounts;
  DataStructures::WoltPrice SubtotalBasketDiscounts;
  DataStructures::WoltPrice SubtotalItemDiscounts;
  DataStructures::WoltPrice BasePriceBeforeDiscounts;
  DataStructures::WoltPrice UnitPriceBeforeDiscounts;
  DataStructures::WoltPrice SubtotalOptionsBasketDiscounts;
  DataStructures::WoltPrice SubtotalOptionsItemDiscounts;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItemPriceBreakdown;
    return Fields(Field<&T::TotalBeforeDiscounts>("total_before_discounts"),
                  Field<&T::TotalDiscounts>("total_discounts"),
                  Field<&T::SubtotalBasketDiscounts>("subtotal_basket_discounts"),
                  Field<&T::SubtotalItemDiscounts>("subtotal_item_discounts"),
                  Field<&T::BasePriceBeforeDiscounts>("base_price_before_discounts"),
                  Field<&T::UnitPriceBeforeDiscounts>("unit_price_before_discounts"),
                  Field<&T::SubtotalOptionsBasketDiscounts>("subtotal_options_basket_discounts"),
                  Field<&T::SubtotalOptionsItemDiscounts>("subtotal_options_item_discounts"));
  }
  friend bool operator==(const DataStructures::WoltItemPriceBreakdown&, const DataStructures::WoltItemPriceBreakdown&) = default;
};

struct WoltItemPrice {
  DataStructures::WoltPrice UnitPrice;
  DataStructures::WoltPrice BasePrice;
  double VatPercentage = 0;
  DataStructures::WoltPrice Total;
  DataStructures::WoltItemPriceBreakdown PriceBreakdown;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItemPrice;
    return Fields(Field<&T::UnitPrice>("unit_price"), Field<&T::BasePrice>("base_price"),
                  Field<&T::VatPercentage>("vat_percentage"), Field<&T::Total>("total"),
                  Field<&T::PriceBreakdown>("price_breakdown"));
  }
  friend bool operator==(const DataStructures::WoltItemPrice&, const DataStructures::WoltItemPrice&) = default;
};

struct WoltCategory {
  std::string Id;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltCategory;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"));
  }
  friend bool operator==(const DataStructures::WoltCategory&, const DataStructures::WoltCategory&) = default;
};

struct WoltDeposit {
  DataStructures::WoltPrice GrossPrice;
  DataStructures::WoltPrice NetPrice;
  std::int64_t VatPercentage = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltDeposit;
    return Fields(Field<&T::GrossPrice>("gross_price"), Field<&T::NetPrice>("net_price"),
                  Field<&T::VatPercentage>("vat_percentage"));
  }
  friend bool operator==(const DataStructures::WoltDeposit&, const DataStructures::WoltDeposit&) = default;
};

struct WoltOption {
  std::string Id;
  std::string Name;
  std::string Value;
  DataStructures::WoltPrice Price;
  double VatPercentage = 0;
  DataStructures::WoltPriceBreakdown PriceBreakdown;
  std::optional<std::string> PosId;
  std::int64_t Count = 0;
  std::string ValuePosId;
  std::optional<DataStructures::WoltDeposit> Deposit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOption;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Value>("value"), Field<&T::Price>("price"),
                  Field<&T::VatPercentage>("vat_percentage"), Field<&T::PriceBreakdown>("price_breakdown"),
                  Field<&T::PosId>("pos_id", OmitEmpty), Field<&T::Count>("count"),
                  Field<&T::ValuePosId>("value_pos_id"), Field<&T::Deposit>("deposit", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltOption&, const DataStructures::WoltOption&) = default;
};

struct WoltItem {
  std::string Id;
  std::string ItemType;
  std::int64_t Count = 0;
  std::string PosId;
  std::string Sku;
  std::string Gtin;
  platform::List<DataStructures::WoltOption> Options;
  DataStructures::WoltItemPrice ItemPrice;
  std::string Name;
  DataStructures::WoltCategory Category;
  std::optional<DataStructures::WoltDeposit> Deposit;
  bool IsBundleOffer = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItem;
    return Fields(Field<&T::Id>("id"), Field<&T::ItemType>("item_type"), Field<&T::Count>("count"),
                  Field<&T::PosId>("pos_id"), Field<&T::Sku>("sku"), Field<&T::Gtin>("gtin"),
                  Field<&T::Options>("options"), Field<&T::ItemPrice>("item_price"), Field<&T::Name>("name"),
                  Field<&T::Category>("category"), Field<&T::Deposit>("deposit", OmitEmpty),
                  Field<&T::IsBundleOffer>("is_bundle_offer"));
  }
  friend bool operator==(const DataStructures::WoltItem&, const DataStructures::WoltItem&) = default;
};

struct WoltPreOrder {
  platform::Time PreorderTime;
  std::string PreOrderStatus;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltPreOrder;
    return Fields(Field<&T::PreorderTime>("preorder_time"), Field<&T::PreOrderStatus>("pre_order_status"));
  }
  friend bool operator==(const DataStructures::WoltPreOrder&, const DataStructures::WoltPreOrder&) = default;
};

struct WoltCashPayment {
  DataStructures::WoltPrice CashAmount;
  DataStructures::WoltPrice CashToExpect;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltCashPayment;
    return Fields(Field<&T::CashAmount>("cash_amount"), Field<&T::CashToExpect>("cash_to_expect"));
  }
  friend bool operator==(const DataStructures::WoltCashPayment&, const DataStructures::WoltCashPayment&) = default;
};

// An order as the platform describes it (carried whole inside the local bill).
struct WoltOrder {
  std::string Id;
  DataStructures::WoltVenue Venue;
  DataStructures::WoltBasketPrice BasketPrice;
  DataStructures::WoltDelivery Delivery;
  DataStructures::WoltFees Fees;
  platform::List<DataStructures::WoltItem> Items;
  platform::Time CreatedAt;
  std::optional<std::string> ConsumerComment;
  std::string ConsumerName;
  std::string ConsumerPhoneNumber;
  platform::Time PickupEta;
  std::optional<std::string> AttributionId;
  std::string Type;
  std::optional<DataStructures::WoltPreOrder> PreOrder;
  std::string OrderNumber;
  std::string OrderStatus;
  platform::Time ModifiedAt;
  std::optional<std::string> CompanyTaxId;
  std::optional<std::string> LoyaltyCardNumber;
  std::optional<DataStructures::WoltCashPayment> CashPayment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrder;
    return Fields(Field<&T::Id>("id"), Field<&T::Venue>("venue"), Field<&T::BasketPrice>("basket_price"),
                  Field<&T::Delivery>("delivery"), Field<&T::Fees>("fees"), Field<&T::Items>("items"),
                  Field<&T::CreatedAt>("created_at"), Field<&T::ConsumerComment>("consumer_comment"),
                  Field<&T::ConsumerName>("consumer_name"), Field<&T::ConsumerPhoneNumber>("consumer_phone_number"),
                  Field<&T::PickupEta>("pickup_eta"), Field<&T::AttributionId>("attribution_id"),
                  Field<&T::Type>("type"), Field<&T::PreOrder>("pre_order"), Field<&T::OrderNumber>("order_number"),
                  Field<&T::OrderStatus>("order_status"), Field<&T::ModifiedAt>("modified_at"),
                  Field<&T::CompanyTaxId>("company_tax_id"), Field<&T::LoyaltyCardNumber>("loyalty_card_number"),
                  Field<&T::CashPayment>("cash_payment"));
  }
  friend bool operator==(const DataStructures::WoltOrder&, const DataStructures::WoltOrder&) = default;
};

// ---- the local delivery-order bill ----

// One chosen option of a line: its local product and option group, prices, the platform's option
// and a validity flag from the cloud.
struct WoltProductOrderOptionBill {
  platform::ObjectId ProductId;
  platform::ObjectId GroupId;
  std::string Name;
  std::int64_t TotalPrice = 0;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t PricePerItemWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t PricePerItemWithoutDiscount = 0;
  bool IgnoreOnReceipt = false;
  std::int64_t Quantity = 0;
  platform::Time Timestamp;
  DataStructures::WoltOption WoltMetadataOption;
  bool IsValid = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltProductOrderOptionBill;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::GroupId>("group_id"), Field<&T::Name>("name"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::Price>("price"), Field<&T::Discount>("discount"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::PricePerItemWithoutVat>("price_per_item_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::PricePerItemWithoutDiscount>("price_per_item_without_discount"),
                  Field<&T::IgnoreOnReceipt>("ignore_on_receipt"), Field<&T::Quantity>("quantity"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::WoltMetadataOption>("wolt_metadata_option"),
                  Field<&T::IsValid>("is_valid"));
  }
  friend bool operator==(const DataStructures::WoltProductOrderOptionBill&, const DataStructures::WoltProductOrderOptionBill&) = default;
};

// One line of a delivery-order bill. OriginalPrice is the line's price as first received: lines are
// joined only when product, name and this price agree.
struct WoltOrderProducts {
  DataStructures::ProductOnBill Product;
  std::string ProductUuid;
  std::int64_t Quantity = 0;
  std::string Notes;
  platform::List<DataStructures::WoltProductOrderOptionBill> SelectedOptions;
  std::int64_t TotalPrice = 0;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t PricePerItemWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t PricePerItemWithoutDiscount = 0;
  bool Printed = false;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  platform::List<DataStructures::AdditionalOrderOption> AdditionalOrderOptions;
  DataStructures::WoltItem WoltMetadataProduct;
  bool IsValid = false;
  std::int64_t OriginalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrderProducts;
    return Fields(Field<&T::Product>("product"), Field<&T::ProductUuid>("product_uuid"),
                  Field<&T::Quantity>("quantity"), Field<&T::Notes>("notes"),
                  Field<&T::SelectedOptions>("selected_options"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Price>("price"), Field<&T::Discount>("discount"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::PricePerItemWithoutVat>("price_per_item_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::PricePerItemWithoutDiscount>("price_per_item_without_discount"),
                  Field<&T::Printed>("printed"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::WoltMetadataProduct>("wolt_metadata_product"), Field<&T::IsValid>("is_valid"),
                  Field<&T::OriginalPrice>("original_price"));
  }
  friend bool operator==(const DataStructures::WoltOrderProducts&, const DataStructures::WoltOrderProducts&) = default;
};

// The local bill of one platform order. A bill with IsValid false is not issued.
struct WoltOrderBill {
  std::string Uuid;
  std::string WoltId;
  platform::List<DataStructures::WoltOrderProducts> Products;
  std::int64_t Discount = 0;
  std::int64_t TotalPrice = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t DiscountValue = 0;
  std::string Notes;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  std::int64_t DeliveryFee = 0;
  DataStructures::WoltOrder WoltMetadataOrderBill;
  platform::Duration PreorderDuration;
  bool UpdatedAfterAccept = false;
  bool IsValid = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrderBill;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::WoltId>("wolt_id"), Field<&T::Products>("products"),
                  Field<&T::Discount>("discount"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::DiscountValue>("discount_value"), Field<&T::Notes>("notes"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::DeliveryFee>("delivery_fee"),
                  Field<&T::WoltMetadataOrderBill>("wolt_metadata_order_bill"),
                  Field<&T::PreorderDuration>("preorder_duration"),
                  Field<&T::UpdatedAfterAccept>("updated_after_accept"), Field<&T::IsValid>("is_valid"));
  }
  friend bool operator==(const DataStructures::WoltOrderBill&, const DataStructures::WoltOrderBill&) = default;
};

// ---- requests from the front ends ----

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

// ---- the platform's menu as shown to the front ends ----

struct WoltMenuName {
  std::string Lang;
  std::string Value;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuName;
    return Fields(Field<&T::Lang>("lang"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltMenuName&, const DataStructures::WoltMenuName&) = default;
};

struct WoltMenuItemBinding {
  std::string Id;
  std::string ItemId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuItemBinding;
    return Fields(Field<&T::Id>("id"), Field<&T::ItemId>("item_id"));
  }
  friend bool operator==(const DataStructures::WoltMenuItemBinding&, const DataStructures::WoltMenuItemBinding&) = default;
};

struct WoltMenuCategory {
  std::string Id;
  platform::List<DataStructures::WoltMenuName> Name;
  platform::List<DataStructures::WoltMenuItemBinding> ItemBindings;
  std::optional<std::string> ImageUrl;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuCategory;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ItemBindings>("item_bindings"),
                  Field<&T::ImageUrl>("image_url", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltMenuCategory&, const DataStructures::WoltMenuCategory&) = default;
};

struct WoltMenuLocalizedText {
  std::string Lang;
  std::string Value;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuLocalizedText;
    return Fields(Field<&T::Lang>("lang"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltMenuLocalizedText&, const DataStructures::WoltMenuLocalizedText&) = default;
};

struct WoltMenuNutritionValue {
  std::string Unit;
  std::int64_t Value = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuNutritionValue;
    return Fields(Field<&T::Unit>("unit"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltMenuNutritionValue&, const DataStructures::WoltMenuNutritionValue&) = default;
};

struct WoltNutritionalOnlyValue {
  std::int64_t Value = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltNutritionalOnlyValue;
    return Fields(Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltNutritionalOnlyValue&, const DataStructures::WoltNutritionalOnlyValue&) = default;
};

struct WoltMenuNutritionValues {
  DataStructures::WoltNutritionalOnlyValue EnergyKcal;
  DataStructures::WoltNutritionalOnlyValue EnergyKj;
  DataStructures::WoltMenuNutritionValue Fats;
  DataStructures::WoltMenuNutritionValue SaturatedFats;
  DataStructures::WoltMenuNutritionValue MonoUnsaturatedFats;
  DataStructures::WoltMenuNutritionValue PolyUnsaturatedFats;
  DataStructures::WoltMenuNutritionValue Carbohydrate;
  DataStructures::WoltMenuNutritionValue Sugar;
  DataStructures::WoltMenuNutritionValue Starch;
  DataStructures::WoltMenuNutritionValue Polyols;
  DataStructures::WoltMenuNutritionValue Protein;
  DataStructures::WoltMenuNutritionValue Salt;
  DataStructures::WoltMenuNutritionValue Sodium;
  DataStructures::WoltMenuNutritionValue Fibres;
  DataStructures::WoltMenuNutritionValue VitaminC;
  DataStructures::WoltMenuNutritionValue Potassium;
  DataStructures::WoltMenuNutritionValue Calcium;
  DataStructures::WoltMenuNutritionValue Magnesium;
  DataStructures::WoltMenuNutritionValue Chloride;
  DataStructures::WoltMenuNutritionValue Fluoride;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuNutritionValues;
    return Fields(Field<&T::EnergyKcal>("energy_kcal"), Field<&T::EnergyKj>("energy_kj"), Field<&T::Fats>("fats"),
                  Field<&T::SaturatedFats>("saturated_fats"), Field<&T::MonoUnsaturatedFats>("mono_unsaturated_fats"),
                  Field<&T::PolyUnsaturatedFats>("poly_unsaturated_fats"), Field<&T::Carbohydrate>("carbohydrate"),
                  Field<&T::Sugar>("sugar"), Field<&T::Starch>("starch"), Field<&T::Polyols>("polyols"),
                  Field<&T::Protein>("protein"), Field<&T::Salt>("salt"), Field<&T::Sodium>("sodium"),
                  Field<&T::Fibres>("fibres"), Field<&T::VitaminC>("vitamin_c"), Field<&T::Potassium>("potassium"),
                  Field<&T::Calcium>("calcium"), Field<&T::Magnesium>("magnesium"), Field<&T::Chloride>("chloride"),
                  Field<&T::Fluoride>("fluoride"));
  }
  friend bool operator==(const DataStructures::WoltMenuNutritionValues&, const DataStructures::WoltMenuNutritionValues&) = default;
};

struct WoltMenuNutritionInformation {
  std::string ServingSize;
  DataStructures::WoltMenuNutritionValues NutritionValues;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuNutritionInformation;
    return Fields(Field<&T::ServingSize>("serving_size"), Field<&T::NutritionValues>("nutrition_values"));
  }
  friend bool operator==(const DataStructures::WoltMenuNutritionInformation&, const DataStructures::WoltMenuNutritionInformation&) = default;
};

struct WoltMenuInformation {
  std::optional<platform::List<DataStructures::WoltMenuLocalizedText>> Ingredients;
  std::optional<platform::List<DataStructures::WoltMenuLocalizedText>> Additives;
  std::optional<platform::List<DataStructures::WoltMenuLocalizedText>> Allergens;
  std::optional<platform::List<DataStructures::WoltMenuLocalizedText>> CountryOfOrigin;
  std::optional<DataStructures::WoltMenuNutritionInformation> NutritionInformation;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuInformation;
    return Fields(Field<&T::Ingredients>("ingredients", OmitEmpty), Field<&T::Additives>("additives", OmitEmpty),
                  Field<&T::Allergens>("allergens", OmitEmpty),
                  Field<&T::CountryOfOrigin>("country_of_origin", OmitEmpty),
                  Field<&T::NutritionInformation>("nutrition_information", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltMenuInformation&, const DataStructures::WoltMenuInformation&) = default;
};

struct WoltMenuProduct {
  platform::List<DataStructures::WoltMenuName> Name;
  DataStructures::WoltMenuInformation Information;
  platform::List<DataStructures::WoltMenuName> Description;
  std::string ExternalId;
  double AlcoholPercentage = 0;
  std::string ImageUrl;
  bool IsOverTheCounter = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuProduct;
    return Fields(Field<&T::Name>("name"), Field<&T::Information>("information"),
                  Field<&T::Description>("description"), Field<&T::ExternalId>("external_id"),
                  Field<&T::AlcoholPercentage>("alcohol_percentage"), Field<&T::ImageUrl>("image_url"),
                  Field<&T::IsOverTheCounter>("is_over_the_counter"));
  }
  friend bool operator==(const DataStructures::WoltMenuProduct&, const DataStructures::WoltMenuProduct&) = default;
};

struct WoltCaffeineContent {
  std::string ServingSize;
  double Value = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltCaffeineContent;
    return Fields(Field<&T::ServingSize>("serving_size"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltCaffeineContent&, const DataStructures::WoltCaffeineContent&) = default;
};

struct WoltMenuEnabled {
  bool Enabled = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuEnabled;
    return Fields(Field<&T::Enabled>("enabled"));
  }
  friend bool operator==(const DataStructures::WoltMenuEnabled&, const DataStructures::WoltMenuEnabled&) = default;
};

struct WoltMenuSelectionRange {
  std::int64_t Min = 0;
  std::int64_t Max = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuSelectionRange;
    return Fields(Field<&T::Min>("min"), Field<&T::Max>("max"));
  }
  friend bool operator==(const DataStructures::WoltMenuSelectionRange&, const DataStructures::WoltMenuSelectionRange&) = default;
};

// MaxSingleSelections is left out when absent; 0 is written.
struct WoltMenuMultiChoiceConfig {
  DataStructures::WoltMenuSelectionRange SelectionRange;
  std::optional<std::int64_t> MaxSingleSelections;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuMultiChoiceConfig;
    return Fields(Field<&T::SelectionRange>("selection_range"),
                  Field<&T::MaxSingleSelections>("max_single_selections", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltMenuMultiChoiceConfig&, const DataStructures::WoltMenuMultiChoiceConfig&) = default;
};

// (The name is spelled with one "n", as the platform's menu has it.)
struct WoltMenuOptionBiding {
  std::string Id;
  std::string OptionId;
  DataStructures::WoltMenuMultiChoiceConfig MultiChoiceConfig;
  platform::List<std::string> PrerequisiteValues;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuOptionBiding;
    return Fields(Field<&T::Id>("id"), Field<&T::OptionId>("option_id"),
                  Field<&T::MultiChoiceConfig>("multi_choice_config"),
                  Field<&T::PrerequisiteValues>("prerequisite_values"));
  }
  friend bool operator==(const DataStructures::WoltMenuOptionBiding&, const DataStructures::WoltMenuOptionBiding&) = default;
};

struct WoltMenuItem {
  std::string Id;
  DataStructures::WoltMenuProduct Product;
  platform::List<std::string> DeliveryMethods;
  DataStructures::WoltMenuEnabled Enabled;
  platform::List<DataStructures::WoltMenuOptionBiding> OptionBindings;
  std::int64_t Price = 0;
  double VatPercentage = 0;
  double SalesTaxPercentage = 0;
  bool BundleOffer = false;
  DataStructures::WoltCaffeineContent CaffeineContent;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuItem;
    return Fields(Field<&T::Id>("id"), Field<&T::Product>("product"), Field<&T::DeliveryMethods>("delivery_methods"),
                  Field<&T::Enabled>("enabled"), Field<&T::OptionBindings>("option_bindings"),
                  Field<&T::Price>("price"), Field<&T::VatPercentage>("vat_percentage"),
                  Field<&T::SalesTaxPercentage>("sales_tax_percentage"), Field<&T::BundleOffer>("bundle_offer"),
                  Field<&T::CaffeineContent>("caffeine_content"));
  }
  friend bool operator==(const DataStructures::WoltMenuItem&, const DataStructures::WoltMenuItem&) = default;
};

struct WoltMenuOptionValue {
  std::string Id;
  DataStructures::WoltMenuProduct Product;
  DataStructures::WoltMenuEnabled Enabled;
  std::int64_t Price = 0;
  double VatPercentage = 0;
  DataStructures::WoltMenuMultiChoiceConfig MultiChoiceConfig;
  std::string DepositId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuOptionValue;
    return Fields(Field<&T::Id>("id"), Field<&T::Product>("product"), Field<&T::Enabled>("enabled"),
                  Field<&T::Price>("price"), Field<&T::VatPercentage>("vat_percentage"),
                  Field<&T::MultiChoiceConfig>("multi_choice_config"), Field<&T::DepositId>("deposit_id"));
  }
  friend bool operator==(const DataStructures::WoltMenuOptionValue&, const DataStructures::WoltMenuOptionValue&) = default;
};

struct WoltMenuOption {
  std::string Id;
  platform::List<DataStructures::WoltMenuName> Name;
  std::string Type;
  std::string DefaultValue;
  std::string ExternalId;
  platform::List<DataStructures::WoltMenuOptionValue> Values;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuOption;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Type>("type"),
                  Field<&T::DefaultValue>("default_value"), Field<&T::ExternalId>("external_id"),
                  Field<&T::Values>("values"));
  }
  friend bool operator==(const DataStructures::WoltMenuOption&, const DataStructures::WoltMenuOption&) = default;
};

// One chosen platform option within an option group.
struct WoltGroupConnection {
  std::string WoltGroupOptionId;
  std::string WoltOptionId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltGroupConnection;
    return Fields(Field<&T::WoltGroupOptionId>("wolt_group_option_id"), Field<&T::WoltOptionId>("wolt_option_id"));
  }
  friend bool operator==(const DataStructures::WoltGroupConnection&, const DataStructures::WoltGroupConnection&) = default;
};

// One combination of platform options and the local product it maps to.
struct WoltOptionCombinationsFrontend {
  platform::List<DataStructures::WoltGroupConnection> WoltSelectedOptions;
  platform::ObjectId ItemId;
  std::string ItemName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOptionCombinationsFrontend;
    return Fields(Field<&T::WoltSelectedOptions>("wolt_selected_options"), Field<&T::ItemId>("item_id"),
                  Field<&T::ItemName>("item_name"));
  }
  friend bool operator==(const DataStructures::WoltOptionCombinationsFrontend&, const DataStructures::WoltOptionCombinationsFrontend&) = default;
};

// Which local products a platform item stands for.
struct WoltMappingFrontend {
  platform::ObjectId Id;
  platform::ObjectId BusinessUnitId;
  std::string WoltItemId;
  platform::List<std::string> WoltSelectedGroupOptionIds;
  platform::List<DataStructures::WoltOptionCombinationsFrontend> WoltOptionCombinations;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMappingFrontend;
    return Fields(Field<&T::Id>("id"), Field<&T::BusinessUnitId>("business_unit_id"),
                  Field<&T::WoltItemId>("wolt_item_id"),
                  Field<&T::WoltSelectedGroupOptionIds>("wolt_selected_group_option_ids"),
                  Field<&T::WoltOptionCombinations>("wolt_option_combinations"));
  }
  friend bool operator==(const DataStructures::WoltMappingFrontend&, const DataStructures::WoltMappingFrontend&) = default;
};

struct WoltItemWithOptions {
  DataStructures::WoltMenuItem Item;
  platform::List<DataStructures::WoltMenuOption> Options;
  std::optional<DataStructures::WoltMappingFrontend> Mapping;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItemWithOptions;
    return Fields(Field<&T::Item>("item"), Field<&T::Options>("options"), Field<&T::Mapping>("mapping", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltItemWithOptions&, const DataStructures::WoltItemWithOptions&) = default;
};

struct WoltProductsPerCategory {
  std::string CategoryId;
  platform::List<DataStructures::WoltItemWithOptions> Items;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltProductsPerCategory;
    return Fields(Field<&T::CategoryId>("category_id"), Field<&T::Items>("items"));
  }
  friend bool operator==(const DataStructures::WoltProductsPerCategory&, const DataStructures::WoltProductsPerCategory&) = default;
};

struct WoltMenuFrontend {
  platform::List<DataStructures::WoltMenuCategory> Categories;
  platform::List<DataStructures::WoltProductsPerCategory> ProductsPerCategory;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuFrontend;
    return Fields(Field<&T::Categories>("categories"), Field<&T::ProductsPerCategory>("products_per_category"));
  }
  friend bool operator==(const DataStructures::WoltMenuFrontend&, const DataStructures::WoltMenuFrontend&) = default;
};

// ---- table reservations ----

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
