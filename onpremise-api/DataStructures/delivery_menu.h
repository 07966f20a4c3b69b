// The delivery platform's menu as shown to the front ends (categories, items, options and the products'
// information), with the mapping of platform items and option combinations to local products.
//
// Plain JSON form: keys in field order, every key written unless marked as left out when empty; an
// absent optional value is null.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

// One text in one language. A name is a list of these, so a reader picks the entry by Lang;
// nothing here prevents two entries with the same language.
struct WoltMenuName {
  std::string Lang;
  std::string Value;

  // As a template, the body is instantiated only where the field list is used. The list is built
  // at compile time from member pointers, so it costs no storage in the record.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuName;
    // The order of this list is the order of the keys. A new member needs an entry here as well:
    // without one it would take part in the comparison below but not in the JSON form.
    return Fields(Field<&T::Lang>("lang"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltMenuName&, const DataStructures::WoltMenuName&) = default;
};

// Ties a category to an item by id, so that the category does not hold the item itself. Both ids
// are the platform's texts, not local ObjectIds, and nothing here checks that ItemId matches an
// existing item.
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

// Holds only bindings; the items with their details arrive separately in WoltProductsPerCategory,
// under this category's Id.
struct WoltMenuCategory {
  std::string Id;
  // A list that was not set is written as null and a list set to empty as [], so a front end has
  // to accept both.
  platform::List<DataStructures::WoltMenuName> Name;
  platform::List<DataStructures::WoltMenuItemBinding> ItemBindings;
  // Optional, so a category without a picture has no image_url key. The product's ImageUrl further
  // down is a plain string and is written even when it is "".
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

// Has the same JSON form as WoltMenuName but is a type of its own: the compiler does not let a
// list of one stand in for a list of the other.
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

// An amount with its unit beside it. The number means nothing without Unit, so two values can be
// compared as amounts only when their units agree; the defaulted equality treats 1 g and 1000 mg
// as different.
struct WoltMenuNutritionValue {
  std::string Unit;
  // A whole number: 2.5 cannot be held as such and would need a smaller unit, for example 2500
  // with "mg" in place of "g".
  std::int64_t Value = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltMenuNutritionValue;
    return Fields(Field<&T::Unit>("unit"), Field<&T::Value>("value"));
  }
  friend bool operator==(const DataStructures::WoltMenuNutritionValue&, const DataStructures::WoltMenuNutritionValue&) = default;
};

// An amount without a unit, used for energy, where the key that holds it already names the unit.
// It stays an object in JSON, {"value":250}, not a bare number.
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

// A fixed set of nutrients, each held by value. There is no absent state for a single one: a
// nutrient that was not given is written with unit "" and value 0, which reads the same as a real
// zero without a unit. Only the whole block can be absent, through the optional in
// WoltMenuInformation.
struct WoltMenuNutritionValues {
  // The two energy figures are separate values. Neither is worked out from the other here, so code
  // that sets one has to set the other too.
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

// Declared after the value types and before its user, because a member held by value or in a
// std::optional needs a complete type. The same rule gives the header its order, from the smallest
// parts up to the whole menu.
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

// Each part is optional by itself, and an absent one loses its key. A record with nothing set is
// therefore written as {}, and since the product holds this record by value, its information key
// is still there.
struct WoltMenuInformation {
  // The optional around the list adds a state: no value at all, which drops the key, is different
  // from a list that is present.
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

// The descriptive part shared by items and option values: both hold one by value and keep their
// own price and VAT rate outside it.
struct WoltMenuProduct {
  platform::List<DataStructures::WoltMenuName> Name;
  DataStructures::WoltMenuInformation Information;
  platform::List<DataStructures::WoltMenuName> Description;
  // A plain text, not an ObjectId. The link to local products is made by WoltMappingFrontend,
  // which uses the platform item's id.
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
  // Compares the alcohol percentage as a double, so the match must be exact, and a NaN would make
  // a record unequal even to itself. The other records with double members follow the same rule.
  friend bool operator==(const DataStructures::WoltMenuProduct&, const DataStructures::WoltMenuProduct&) = default;
};

// Unlike the nutrition values, the amount is a double and can carry a fraction, and the text
// beside it is a serving size, not a unit.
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

// A flag wrapped in an object. Held in a member that is itself called Enabled, it gives two levels
// in JSON: "enabled":{"enabled":true}. Code that reads the outer key as a boolean gets an object.
// The default is false, so an item that was not filled in counts as switched off.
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

// Both bounds start at 0, so an untouched range reads 0 to 0. Nothing here enforces that Min is
// not above Max; code that fills in the range has to keep that order.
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
  // Written even when untouched, as {"min":0,"max":0}, whereas the limit below can vanish from the
  // JSON.
  DataStructures::WoltMenuSelectionRange SelectionRange;
  // Optional, because 0 is a value of its own here: a plain integer could not tell "no limit
  // given" from a limit of 0.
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
  // The binding's own id, separate from the OptionId that names the option it brings in. A lookup
  // among the options has to use OptionId.
  std::string Id;
  std::string OptionId;
  // The choice rules sit on the binding, so one option bound by two items can have different
  // limits in each.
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

// The platform's item without the options themselves: OptionBindings only names them, and
// WoltItemWithOptions carries the full records next to the item. The item has no name of its own;
// it is found in Product.
struct WoltMenuItem {
  std::string Id;
  DataStructures::WoltMenuProduct Product;
  platform::List<std::string> DeliveryMethods;
  DataStructures::WoltMenuEnabled Enabled;
  platform::List<DataStructures::WoltMenuOptionBiding> OptionBindings;
  std::int64_t Price = 0;
  // A double, unlike the catalogue's integer percentages, where 9.5 % is stored as 950. The two
  // must not be compared or assigned to each other without a conversion.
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

// One selectable value of an option. It repeats much of an item's shape, with its own price, VAT
// rate and enabled flag, so switching off a value leaves the option and its other values as they
// are.
struct WoltMenuOptionValue {
  std::string Id;
  DataStructures::WoltMenuProduct Product;
  DataStructures::WoltMenuEnabled Enabled;
  std::int64_t Price = 0;
  double VatPercentage = 0;
  // The same rules type as on the binding, here for a single value. An untouched one still writes
  // its selection_range; only max_single_selections is left out.
  DataStructures::WoltMenuMultiChoiceConfig MultiChoiceConfig;
  // A plain string, so a value without a deposit is written as "" and the key stays.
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

// Holds its values directly, while items refer to options by id through their bindings.
struct WoltMenuOption {
  std::string Id;
  platform::List<DataStructures::WoltMenuName> Name;
  std::string Type;
  // Text, not an optional: no default is the empty string, which a reader must not look up among
  // Values.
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
  // The local side of the match, an ObjectId, while the platform's ids in the selected options are
  // strings. An unset one is written as 24 zeros, so a reader has to test for that and not for
  // null.
  platform::ObjectId ItemId;
  // A copy of a name beside the id. Nothing here ties the two together, so ItemId decides which
  // product is meant.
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
  // The mapping's own id. It is of the local kind, as is the business unit's, whereas WoltItemId
  // below is the platform's text id.
  platform::ObjectId Id;
  platform::ObjectId BusinessUnitId;
  std::string WoltItemId;
  // Names the option groups that matter for the choice of product, and the combinations below list
  // the chosen options. For an item with one size group of two sizes, that is one id here and two
  // combinations, each with a single connection and its own product.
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

// Brings together what a front end needs to show and map one item: the item, the full records of
// its options and the mapping, if there is one.
struct WoltItemWithOptions {
  DataStructures::WoltMenuItem Item;
  platform::List<DataStructures::WoltMenuOption> Options;
  // Absent while the item has no mapping, and then the key is missing altogether. A mapping that
  // is present but not filled in is something else: it is written with zero ids and null lists.
  std::optional<DataStructures::WoltMappingFrontend> Mapping;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltItemWithOptions;
    return Fields(Field<&T::Item>("item"), Field<&T::Options>("options"), Field<&T::Mapping>("mapping", OmitEmpty));
  }
  friend bool operator==(const DataStructures::WoltItemWithOptions&, const DataStructures::WoltItemWithOptions&) = default;
};

// The items of one category, joined to WoltMenuCategory by CategoryId. Each entry holds full item
// records, so an item shown in two categories appears twice, and a change to one copy does not
// reach the other.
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

// The root of the menu. Its two lists are matched by category id and not by position, and nothing
// here ensures that each category has an entry in the second list, so a reader has to cope with a
// category for which no items are found.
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

}  // namespace DataStructures
