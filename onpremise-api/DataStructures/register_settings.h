// Register and front-end settings: categories kept apart on orders, the web front end's number and
// currency display, tips, table colours, integration switches and the quick payment types.
//
// Keys are those the cloud, the stored files and the front ends use, including the odd
// "quick_payment_types" for `QuickPaymentTypesConfig::PaymentTypes`.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// Register settings for order printing and for the categories that are kept apart.
struct CashRegisterConfig {
  platform::ObjectId Id;
  // As these are strings, comparison is by exact text: the same id in upper-case and lower-case
  // hex counts as two different entries.
  platform::List<std::string> ProductCategoriesToNotJoin;  // category ids as hex text
  bool BiggerFontForMidOrderPrint = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::ProductCategoriesToNotJoin>("product_categories_to_not_join"),
                  Field<&T::BiggerFontForMidOrderPrint>("bigger_font_for_mid_order_print"));
  }
  friend bool operator==(const CashRegisterConfig&, const CashRegisterConfig&) = default;
};

// Display and input choices of the web front end. Currency, separator and theme are free text that
// this struct does not check, and a default object leaves them empty rather than picking a preset.
struct WebConfig {
  platform::ObjectId Id;
  std::string Currency;
  std::string CurrencySymbolPosition;
  std::int64_t NumberInputType = 0;
  bool AllowedToEnterCustomDiscount = false;
  std::string DecimalSeparator;
  std::string Theme;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = WebConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Currency>("currency"),
                  Field<&T::CurrencySymbolPosition>("currency_symbol_position"),
                  Field<&T::NumberInputType>("number_input_type"),
                  Field<&T::AllowedToEnterCustomDiscount>("allowed_to_enter_custom_discount"),
                  Field<&T::DecimalSeparator>("decimal_separator"), Field<&T::Theme>("theme"));
  }
  friend bool operator==(const WebConfig&, const WebConfig&) = default;
};

// One range with the tips that belong to it; TipsConfiguration holds a list of these. From and To
// are kept exactly as given, with no ordering or overlap check here.
struct IntervalConfig {
  std::int64_t From = 0;
  std::int64_t To = 0;
  std::int64_t InputType = 0;
  bool DisplayBothTypes = false;
  platform::List<std::int64_t> Tips;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IntervalConfig;
    // A default interval is written as from 0, to 0, input_type 0, display_both_types false and
    // tips null, so code that reads the JSON must accept null as well as an array.
    return Fields(Field<&T::From>("from"), Field<&T::To>("to"), Field<&T::InputType>("input_type"),
                  Field<&T::DisplayBothTypes>("display_both_types"), Field<&T::Tips>("tips"));
  }
  friend bool operator==(const IntervalConfig&, const IntervalConfig&) = default;
};

// Tip settings with their intervals. The switches are independent members: setting Enabled to
// false keeps TipsArray, the VAT group and the payment type, so they are still there when tips are
// enabled again.
struct TipsConfiguration {
  bool Enabled = false;
  bool ManualInput = false;
  bool AdvanceInput = false;
  platform::List<IntervalConfig> TipsArray;
  bool AutomaticTips = false;
  bool TipIncludedAsProduct = false;
  // Optional, so that no group at all differs from a group with default values; operator== treats
  // the two as unequal. Test it before reading the value. The namespace is needed because the
  // member hides the type's name.
  std::optional<DataStructures::VATGroup> VATGroup;
  // A plain ObjectId has no separate absent state: when unset it is the zero id, written as 24
  // zeros.
  platform::ObjectId AutomaticPaymentTypeId;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TipsConfiguration;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::ManualInput>("manual_input"),
                  Field<&T::AdvanceInput>("advance_input"), Field<&T::TipsArray>("tips_array"),
                  Field<&T::AutomaticTips>("automatic_tips"),
                  Field<&T::TipIncludedAsProduct>("tip_included_as_product"), Field<&T::VATGroup>("vat_group"),
                  Field<&T::AutomaticPaymentTypeId>("automatic_payment_type_id"), Field<&T::Name>("name"));
  }
  friend bool operator==(const TipsConfiguration&, const TipsConfiguration&) = default;
};

// Links a type to a colour type, both as free text, so a misspelt value is stored like any other.
struct TableColorConfig {
  platform::ObjectId Id;
  std::string Type;
  std::string ColorType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TableColorConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Type>("type"), Field<&T::ColorType>("color_type"));
  }
  friend bool operator==(const TableColorConfig&, const TableColorConfig&) = default;
};

// GetDefault returns a value-initialised object, so the member initialisers are the defaults. A
// new switch must start as false, or it would be on wherever the store holds no settings.
struct IntegrationsConfig {
  bool KorvalisIntegrationEnabled = false;

  // Every switch off: what applies when the store holds none.
  static IntegrationsConfig GetDefault() { return IntegrationsConfig{}; }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IntegrationsConfig;
    return Fields(Field<&T::KorvalisIntegrationEnabled>("korvalis_integration_enabled"));
  }
  friend bool operator==(const IntegrationsConfig&, const IntegrationsConfig&) = default;
};

// The quick payment types are held as whole PaymentType values, not as ids, so a later change to a
// payment type elsewhere does not reach the copies in this list.
struct QuickPaymentTypesConfig {
  bool Enabled = false;
  platform::List<PaymentType> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = QuickPaymentTypesConfig;
    // A default object is written as enabled false and quick_payment_types null. The key is an
    // explicit string, so renaming the member leaves the stored form unchanged.
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::PaymentTypes>("quick_payment_types"));
  }
  friend bool operator==(const QuickPaymentTypesConfig&, const QuickPaymentTypesConfig&) = default;
};

}  // namespace DataStructures
