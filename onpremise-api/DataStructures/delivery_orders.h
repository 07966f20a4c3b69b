// Delivery orders as the platform describes them: the venue, basket price and fees, the delivery, the
// items with their options and deposits, a pre-order and a cash payment. The local delivery-order bill
// carries the order whole (delivery_order_bill.h).
//
// Plain JSON form: keys in field order, every key written unless marked as left out when empty; an
// absent optional value is null. The platform's own amounts (WoltPrice) are carried as it states them
// and never computed with.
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

// An amount as the platform states it.
struct WoltPrice {
  // The bill's own money fields use 6 implied decimals, but no such scale is declared for this
  // number. Don't add it to or compare it with a bill total such as WoltOrderBill::TotalPrice.
  std::int64_t Amount = 0;
  // Each amount carries its own currency, and nothing here checks that the amounts of one order
  // agree on it. A default-built price is 0 with an empty currency.
  std::string Currency;

  // The defaulted parameter makes this a template, so its body is instantiated and its auto return
  // type deduced only when something calls it. Callers still write JsonFields() with no arguments.
  // The other structs here repeat the pattern.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltPrice;
    // The member pointer picks the data and the string fixes the JSON key, so renaming a member
    // leaves the JSON unchanged. A new member must be listed here too; otherwise operator==
    // compares it while the JSON silently drops it.
    return Fields(Field<&T::Amount>("amount"), Field<&T::Currency>("currency"));
  }
  // Both members take part, so 500 in one currency differs from 500 in another, and an empty
  // currency differs from a filled one.
  friend bool operator==(const DataStructures::WoltPrice&, const DataStructures::WoltPrice&) = default;
};

// Shared by the basket price, the fees and the single option, so a member added here changes the
// JSON of all three. The four amounts are independent values: nothing checks that the subtotals
// add up to TotalDiscounts.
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
  // A plain string rather than an optional, so a missing external id can only show as empty text.
  // Test for empty before using it as a lookup key.
  std::string ExternalVenueId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltVenue;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ExternalVenueId>("external_venue_id"));
  }
  friend bool operator==(const DataStructures::WoltVenue&, const DataStructures::WoltVenue&) = default;
};

// Total is stored beside its breakdown, not derived from it. Changing one leaves the other as it
// was.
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

// Longitude comes first, so brace initialisation takes {lon, lat}, the reverse of the common
// spoken order. The default of 0, 0 is also a real point on the globe and can't be told apart from
// an unset position.
struct WoltCoordinates {
  double Lon = 0;
  double Lat = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltCoordinates;
    return Fields(Field<&T::Lon>("lon"), Field<&T::Lat>("lat"));
  }
  // The doubles are compared exactly, with no tolerance: the smallest rounding difference makes
  // two points unequal. A NaN never equals itself, so one here would make the enclosing location,
  // delivery, order and bill unequal even to their own copies.
  friend bool operator==(const DataStructures::WoltCoordinates&, const DataStructures::WoltCoordinates&) = default;
};

struct WoltLocation {
  std::string StreetAddress;
  std::string Apartment;
  std::string City;
  std::string Country;
  DataStructures::WoltCoordinates Coordinates;
  // Held separately from the address parts above and not rebuilt from them, so editing City, for
  // example, leaves this text unchanged.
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
  // Status and type are kept as free text instead of enums, so a value this code has never met can
  // still be held. Code that branches on them needs a case for unknown text.
  std::string Status;
  std::string Type;
  // The member has the same name as its type. Inside this struct a bare Time means the member, so
  // the type needs its platform:: prefix.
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
  // A double, so a fractional rate such as 25.5 fits. WoltDeposit holds its rate as an integer, so
  // moving a value from here to there would cut 25.5 to 25.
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
  // The parts are not summed into Total here, so code that adds or removes a part must not expect
  // Total to follow.
  platform::List<DataStructures::WoltFeePart> Parts;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltFees;
    return Fields(Field<&T::Total>("total"), Field<&T::PriceBreakdown>("price_breakdown"), Field<&T::Parts>("parts"));
  }
  friend bool operator==(const DataStructures::WoltFees&, const DataStructures::WoltFees&) = default;
};

// The first four members repeat WoltPriceBreakdown by name and key, but the two types are
// unrelated and don't convert to each other. A change to those shared amounts has to be made in
// both places.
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
  // This is the longer, item-only breakdown; the basket, fees and options use WoltPriceBreakdown.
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

// Items and options both hold this as an optional, so "no deposit" is an empty optional, not a
// deposit of zero. Check that it is present before reading the prices.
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
  // No value and an empty string are different states: operator== tells them apart. ValuePosId
  // below is a plain string and has only the empty text.
  std::optional<std::string> PosId;
  std::int64_t Count = 0;
  std::string ValuePosId;
  std::optional<DataStructures::WoltDeposit> Deposit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOption;
    // OmitEmpty leaves the key out instead of writing null. An option with neither PosId nor
    // Deposit therefore writes 8 of its 10 keys, and readers must accept that both may be missing.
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
  // The bill line's Quantity has 2 implied decimals, while no scale is declared for this count.
  // Don't copy one into the other without settling the scale.
  std::int64_t Count = 0;
  // Always present as text here, whereas WoltOption::PosId is optional. Code handling both must
  // test for empty here and for a missing value there.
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
    // Only deposit may be left out: an item without one writes 11 of its 12 keys. Empty sku or
    // gtin texts keep their keys.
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
    // The two keys are spelled differently, "preorder" in one and "pre_order" in the other. Making
    // them uniform would break the exchange with stored or received JSON.
    return Fields(Field<&T::PreorderTime>("preorder_time"), Field<&T::PreOrderStatus>("pre_order_status"));
  }
  friend bool operator==(const DataStructures::WoltPreOrder&, const DataStructures::WoltPreOrder&) = default;
};

// The two amounts are stored independently, each with its own currency; neither is worked out from
// the other.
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
  // The consumer's name and phone number are part of the order's JSON, and so of the bill that
  // embeds it. Writing either out in full also writes these personal details.
  std::string ConsumerName;
  std::string ConsumerPhoneNumber;
  platform::Time PickupEta;
  std::optional<std::string> AttributionId;
  std::string Type;
  // Presence is what marks a pre-order. A default-built WoltPreOrder stored here still counts as
  // present, so clear the optional to say there is none.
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
    // The six optional members lack OmitEmpty, so they are written as null when absent and an
    // order always has all 20 keys. Deposits inside Items are left out instead, so one document
    // shows both conventions. A key changed here also changes the JSON of the local bill.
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
  // The comparison goes through every nested item, option and price, and includes ModifiedAt. Two
  // copies of an order that differ only in that time are unequal, so this can't answer whether the
  // contents alone changed.
  friend bool operator==(const DataStructures::WoltOrder&, const DataStructures::WoltOrder&) = default;
};

}  // namespace DataStructures
