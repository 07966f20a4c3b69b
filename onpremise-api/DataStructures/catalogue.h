// Catalogue records: products with their tax rates, categories, ingredients, order options and courses,
// the display groups of the product buttons, price lists and modificators with their validity windows,
// predefined discounts, warehouses, the who-and-when stamp `ModificationInfo` and the numbering counter.
//
// Every record is a plain value with its JSON field table (libs/platform/json/codec.h); the stored files
// and the cloud's and front ends' messages rely on the keys exactly as listed, including "_id" of
// `Counter`. A "free JSON object" (`AdditionalOptions`) is held as `FreeJSONObject`: its top-level keys are
// written in sorted order, each value passed through as received; never filled it is null.
//
// Validity windows: `ValidConditions::Valid` tests the conditions at the current time in a zone (always
// the calling cash register's zone); a daily window whose start lies after its end crosses midnight, and
// its early-morning part belongs to the day before.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace DataStructures {

// Free data as the cloud sends it: a JSON object whose values are kept as their JSON text.
using FreeJSONObject = platform::Map<platform::RawJSON>;

// GetNew fills this struct by position, as {now, userId, now, userId}, so the member order is part
// of its contract. Swapping the two times, or the two users, would still compile and change their
// meaning unnoticed. In a fresh stamp both times are equal and both users are the same.
struct ModificationInfo {
  platform::Time CreatedAt;
  platform::ObjectId CreatedBy;
  platform::Time LastEditedAt;
  platform::ObjectId LastEditedBy;

  // Created and last edited now (one instant, the machine's zone), both by `userId`.
  static ModificationInfo GetNew(const platform::ObjectId& userId);

  // The defaulted int parameter makes this a template that callers can still use without an
  // argument. Its body is therefore instantiated only where the field table is needed. The other
  // records here follow the same pattern.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ModificationInfo;
    // All four keys carry OmitEmpty, so an empty part of the stamp leaves its key out. Elsewhere
    // in these tables only "course_menu" does so; the other keys are listed without that option.
    return Fields(Field<&T::CreatedAt>("created_at", OmitEmpty), Field<&T::CreatedBy>("created_by", OmitEmpty),
                  Field<&T::LastEditedAt>("last_edited_at", OmitEmpty),
                  Field<&T::LastEditedBy>("last_edited_by", OmitEmpty));
  }
  // The defaulted comparison covers the members in declaration order and takes in a new one by
  // itself. The JSON table does not: a member added without a Field entry still compares, but is
  // neither written nor read.
  friend bool operator==(const ModificationInfo&, const ModificationInfo&) = default;
};

// A tax rate without an amount. Percentage is an integer, so a rate of 21 % is held as 2100 and
// 10.5 % as 1050, with no rounding.
struct VATGroup {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t Percentage = 0;  // hundredths of a percent

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = VATGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Percentage>("percentage"));
  }
  friend bool operator==(const VATGroup&, const VATGroup&) = default;
};

// Repeats the three keys of `VATGroup` and adds "tax_amount". The two types are unrelated to the
// compiler, so a field added to one must be added to the other by hand if both are to carry it.
struct VATGroupWithTaxAmount {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t Percentage = 0;  // hundredths of a percent
  std::int64_t TaxAmount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = VATGroupWithTaxAmount;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Percentage>("percentage"),
                  Field<&T::TaxAmount>("tax_amount"));
  }
  friend bool operator==(const VATGroupWithTaxAmount&, const VATGroupWithTaxAmount&) = default;
};

// Accessors that are safe on an absent group (the consumption tax of a product without one). An absent
// rate is -1, apart from a real 0 % rate.
std::string GetName(const std::optional<VATGroupWithTaxAmount>& group);
// The only one of these four accessors whose fallback lies apart from ordinary values: a present
// group at 0 % gives 0, an absent one -1. Test for -1 before calculating with the result, or the
// absent group acts as a negative rate.
std::int64_t GetPercentage(const std::optional<VATGroupWithTaxAmount>& group);
// An absent group gives 0, the same as a present group with no tax. That suits adding up amounts;
// to tell the two cases apart, look at the optional itself or at GetPercentage.
std::int64_t GetTaxAmount(const std::optional<VATGroupWithTaxAmount>& group);
// For an absent group this is a default-constructed id, equal to that of a present group whose Id
// was never set.
platform::ObjectId GetTaxGroupId(const std::optional<VATGroupWithTaxAmount>& group);

// Refers to its main category by id alone, so anything more about that category has to be looked
// up elsewhere.
struct ProductSubcategory {
  platform::ObjectId Id;
  std::string Name;
  platform::ObjectId MainCategoryId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductSubcategory;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::MainCategoryId>("main_category_id"));
  }
  friend bool operator==(const ProductSubcategory&, const ProductSubcategory&) = default;
};

struct OrderOptionItem {
  platform::ObjectId Id;
  std::string Name;
  bool Disabled = false;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderOptionItem;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Disabled>("disabled"),
                  Field<&T::Price>("price"), Field<&T::Discount>("discount"));
  }
  friend bool operator==(const OrderOptionItem&, const OrderOptionItem&) = default;
};

struct OrderOptionGroup {
  platform::ObjectId Id;
  std::string Name;
  platform::List<OrderOptionItem> OrderOptionItems;
  // Opaque to this program's types: the values stay JSON text, so reading one means parsing it
  // first. It is separate from AdditionalOrderOptions below, a plain list of strings under its
  // own, similar key.
  FreeJSONObject AdditionalOptions;
  platform::List<std::string> AdditionalOrderOptions;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderOptionGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::OrderOptionItems>("order_option_items"),
                  Field<&T::AdditionalOptions>("additional_options"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"));
  }
  friend bool operator==(const OrderOptionGroup&, const OrderOptionGroup&) = default;
};

// A chosen order option in a request.
struct Option {
  platform::ObjectId Id;
  // Together with Id this names the choice. The request carries no name or price, so those have to
  // come from the matching `OrderOptionItem`.
  platform::ObjectId GroupId;
  // Because the count is per piece, 2 on a line of 3 pieces stands for 6 options in total.
  std::int64_t Quantity = 0;  // count per piece

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Option;
    return Fields(Field<&T::Id>("id"), Field<&T::GroupId>("group_id"), Field<&T::Quantity>("quantity"));
  }
  friend bool operator==(const Option&, const Option&) = default;
};

namespace NameChangePolicy {
// Whether staff may or must rename a product on a bill line.
using Policy = std::string;
// Policy is a plain string, so the compiler does not confine it to these three values. A
// default-constructed policy is the empty string, which equals none of them; code that branches on
// the policy needs an outcome for that case as well.
inline constexpr std::string_view Allowed = "allowed";
inline constexpr std::string_view Required = "required";
inline constexpr std::string_view NotAllowed = "not_allowed";
}  // namespace NameChangePolicy

struct AdditionalProductOptions {
  // A separate flag is needed because MaxDiscount is a plain integer whose default is 0: the
  // number alone cannot tell a limit of 0 from no limit. Both keys are listed without OmitEmpty,
  // so the number is kept in the JSON while the flag is off. ReturnablePackagingEnabled and its id
  // are paired in the same way.
  bool MaxDiscountEnabled = false;
  std::int64_t MaxDiscount = 0;
  bool ReturnablePackagingEnabled = false;
  platform::ObjectId ReturnablePackagingId;
  platform::ObjectId PreferredReportsPaymentTypeId;
  DataStructures::NameChangePolicy::Policy NameChangePolicy;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = AdditionalProductOptions;
    return Fields(Field<&T::MaxDiscountEnabled>("max_discount_enabled"), Field<&T::MaxDiscount>("max_discount"),
                  Field<&T::ReturnablePackagingEnabled>("returnable_packaging_enabled"),
                  Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::PreferredReportsPaymentTypeId>("preferred_reports_payment_type_id"),
                  Field<&T::NameChangePolicy>("name_change_policy"));
  }
  friend bool operator==(const AdditionalProductOptions&, const AdditionalProductOptions&) = default;
};

struct Ingredient {
  platform::ObjectId Id;
  std::string Name;
  std::string AmountType;
  std::int64_t Packaging = 0;
  std::string PackagingUnit;
  // The member has the same name as its type, so the type is written with its namespace.
  // Unqualified, the name would change its meaning within the class, which the language does not
  // allow. The same holds for the other members here that are named after their type.
  DataStructures::VATGroup VATGroup;
  platform::ObjectId IngredientCategoryId;
  platform::ObjectId MainCategoryId;
  std::string CategoryName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Ingredient;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::AmountType>("amount_type"),
                  Field<&T::Packaging>("packaging"), Field<&T::PackagingUnit>("packaging_unit"),
                  Field<&T::VATGroup>("vat_group"), Field<&T::IngredientCategoryId>("ingredient_category_id"),
                  Field<&T::MainCategoryId>("main_category_id"), Field<&T::CategoryName>("category_name"));
  }
  friend bool operator==(const Ingredient&, const Ingredient&) = default;
};

// Embeds the whole ingredient instead of its id, so a product's JSON carries the ingredient's
// name, units and tax group with it. A later change to the ingredient record does not reach the
// copies held in products.
struct ProductIngredient {
  DataStructures::Ingredient Ingredient;
  std::string SelectedUnitType;
  std::int64_t Quantity = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductIngredient;
    return Fields(Field<&T::Ingredient>("ingredient"), Field<&T::SelectedUnitType>("selected_unit_type"),
                  Field<&T::Quantity>("quantity"));
  }
  friend bool operator==(const ProductIngredient&, const ProductIngredient&) = default;
};

struct CourseMenu {
  platform::ObjectId Id;
  std::string Name;
  std::string ShortLabel;
  std::int64_t Index = 0;  // serving order

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CourseMenu;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ShortLabel>("short_label"),
                  Field<&T::Index>("index"));
  }
  friend bool operator==(const CourseMenu&, const CourseMenu&) = default;
};

// Has the same four fields and keys as `CourseMenu`, but is a distinct type with no conversion
// between them: copying one into the other goes field by field, and a key changed in one does not
// follow in the other.
struct CourseMenuConfig {
  platform::ObjectId Id;
  std::string Name;
  std::string ShortLabel;
  std::int64_t Index = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CourseMenuConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ShortLabel>("short_label"),
                  Field<&T::Index>("index"));
  }
  friend bool operator==(const CourseMenuConfig&, const CourseMenuConfig&) = default;
};

struct CourseMenuConfiguration {
  // Independent of the array: the courses are kept and written while this is false, so switching
  // the feature off and on again need not lose them. Check the flag, not whether the array is
  // empty.
  bool Enabled = false;
  platform::List<CourseMenuConfig> CourseMenuArray;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CourseMenuConfiguration;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::CourseMenuArray>("course_menu_array"));
  }
  friend bool operator==(const CourseMenuConfiguration&, const CourseMenuConfiguration&) = default;
};

struct Product {
  platform::ObjectId Id;
  std::string ProductCode;
  std::string Name;
  // A plain member, so every product has one, if only with default values. The consumption tax
  // below is optional, and the free accessors above exist to read it without testing for its
  // presence each time.
  VATGroupWithTaxAmount VATGroup;
  std::optional<VATGroupWithTaxAmount> ConsumptionTaxGroup;
  ProductSubcategory ProductCategory;
  FreeJSONObject AdditionalOptions;
  platform::List<ProductIngredient> Ingredients;
  std::string Color;
  std::string TextColor;
  platform::List<OrderOptionGroup> OrderOptionGroups;
  platform::List<platform::ObjectId> PrinterIds;
  bool Disabled = false;
  // When absent, the "course_menu" key is left out. The other two optional members,
  // ConsumptionTaxGroup and AdditionalProductOptions, lack OmitEmpty, so their keys are not
  // dropped that way. Readers of the JSON may see the difference, so keep the options as they are.
  std::optional<DataStructures::CourseMenu> CourseMenu;
  bool NoPredefinedPrice = false;
  bool AllowNegativePrice = false;
  std::optional<DataStructures::AdditionalProductOptions> AdditionalProductOptions;
  std::string ExternalId;
  std::string InvoiceName;
  std::string Barcode;
  bool RequiredQuantityInput = false;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Product;
    return Fields(Field<&T::Id>("id"), Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"),
                  Field<&T::VATGroup>("vat_group"), Field<&T::ConsumptionTaxGroup>("consumption_tax_group"),
                  Field<&T::ProductCategory>("product_category"), Field<&T::AdditionalOptions>("additional_options"),
                  Field<&T::Ingredients>("ingredients"), Field<&T::Color>("color"),
                  Field<&T::TextColor>("text_color"), Field<&T::OrderOptionGroups>("order_option_groups"),
                  Field<&T::PrinterIds>("printer_ids"), Field<&T::Disabled>("disabled"),
                  Field<&T::CourseMenu>("course_menu", OmitEmpty), Field<&T::NoPredefinedPrice>("no_predefined_price"),
                  Field<&T::AllowNegativePrice>("allow_negative_price"),
                  Field<&T::AdditionalProductOptions>("additional_product_options"),
                  Field<&T::ExternalId>("external_id"), Field<&T::InvoiceName>("invoice_name"),
                  Field<&T::Barcode>("barcode"), Field<&T::RequiredQuantityInput>("required_quantity_input"),
                  Field<&T::Price>("price"), Field<&T::Discount>("discount"));
  }
  friend bool operator==(const Product&, const Product&) = default;
};

// What a product button needs, without tax groups, ingredients, printers, product code or barcode.
// Code that needs those has to go from Id to the full `Product`. The category is an id here under
// "product_category_id", whereas `Product` embeds the record under "product_category".
struct ProductDisplayGroup {
  platform::ObjectId Id;
  std::string Name;
  std::string Color;
  std::string TextColor;
  platform::ObjectId ProductCategoryId;
  platform::List<OrderOptionGroup> OrderOptionGroups;
  FreeJSONObject AdditionalOptions;
  bool Disabled = false;
  std::optional<DataStructures::CourseMenu> CourseMenu;
  bool NoPredefinedPrice = false;
  bool AllowNegativePrice = false;
  std::optional<DataStructures::AdditionalProductOptions> AdditionalProductOptions;
  std::string ExternalId;
  bool RequiredQuantityInput = false;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductDisplayGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Color>("color"),
                  Field<&T::TextColor>("text_color"), Field<&T::ProductCategoryId>("product_category_id"),
                  Field<&T::OrderOptionGroups>("order_option_groups"),
                  Field<&T::AdditionalOptions>("additional_options"), Field<&T::Disabled>("disabled"),
                  Field<&T::CourseMenu>("course_menu", OmitEmpty), Field<&T::NoPredefinedPrice>("no_predefined_price"),
                  Field<&T::AllowNegativePrice>("allow_negative_price"),
                  Field<&T::AdditionalProductOptions>("additional_product_options"),
                  Field<&T::ExternalId>("external_id"), Field<&T::RequiredQuantityInput>("required_quantity_input"),
                  Field<&T::Price>("price"), Field<&T::Discount>("discount"));
  }
  friend bool operator==(const ProductDisplayGroup&, const ProductDisplayGroup&) = default;
};

struct DisplayGroup {
  platform::ObjectId Id;
  std::string Name;
  std::string Color;
  std::string TextColor;
  platform::List<ProductDisplayGroup> Products;
  // A value of its own, apart from the group's position in a list. Nothing in these records sorts
  // by it, so a caller that wants this order has to sort.
  std::int64_t OrderIndex = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DisplayGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Color>("color"),
                  Field<&T::TextColor>("text_color"), Field<&T::Products>("products"),
                  Field<&T::OrderIndex>("order_index"));
  }
  friend bool operator==(const DisplayGroup&, const DisplayGroup&) = default;
};

// The top of a three-level tree: a supergroup holds display groups, and each of those holds its
// product buttons. The whole tree is nested by value and is written as one JSON document.
struct SupergroupDisplayGroup {
  platform::ObjectId Id;
  std::string Name;
  std::string Color;
  std::string TextColor;
  std::int64_t OrderIndex = 0;
  platform::List<DisplayGroup> DisplayGroups;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = SupergroupDisplayGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Color>("color"),
                  Field<&T::TextColor>("text_color"), Field<&T::OrderIndex>("order_index"),
                  Field<&T::DisplayGroups>("display_groups"));
  }
  friend bool operator==(const SupergroupDisplayGroup&, const SupergroupDisplayGroup&) = default;
};

// When a price list or modificator applies. StartHour and EndHour are times of day: instants on
// 1970-01-01 whose UTC clock reading is the venue's local time (the cloud sends seconds after midnight).
struct ValidConditions {
  std::string Interval;  // "daily", "weekly" or "monthly", exactly; anything else is never valid
  // Only the calendar date counts, read in the zone the value itself carries, and the day is
  // included: a start of 10 March 18:00 already admits 10 March 09:00 if the hours allow. With a
  // window of 22:00 to 02:00, 01:00 on 10 March belongs to 9 March and is refused.
  platform::Time ValidFrom;
  // The last valid day, included whole, and ignored when ValidInfinite is set. With a window of
  // 22:00 to 02:00 and an end on 5 March, 01:00 on 6 March still passes, because it is tested as 5
  // March.
  platform::Time ValidTo;
  // Matched against the exact day number, after any shift to the previous day. There is no
  // fallback to the month's end: 31 alone never matches in April. An empty list matches no day.
  platform::List<std::int64_t> Days;      // days of the month, 1 to 31, for "monthly"
  // For a window of 22:00 to 02:00 on {5}, Saturday 01:00 passes because it is tested as Friday,
  // while Friday 01:00 is tested as Thursday and fails. An empty list matches no day.
  platform::List<std::int64_t> Weekdays;  // 0 = Sunday ... 6 = Saturday, for "weekly"
  // 30600 seconds after midnight is 08:30 local time. validAt rebuilds the local clock reading on
  // 1970-01-01 in UTC before comparing, so a value on another date would not compare as a time of
  // day.
  platform::Time StartHour;
  // Both ends are included and fractions of a second are dropped, so an end of 17:00:00 still
  // admits 17:00:00.9. Equal start and end leave a window of one second, not a whole day;
  // IsWholeDay is the way to say that.
  platform::Time EndHour;
  // Lifts only the end date. ValidFrom, the hours and the interval are still tested.
  bool ValidInfinite = false;
  // Skips the hours test altogether: StartHour and EndHour are ignored, and so is the shift to the
  // previous day.
  bool IsWholeDay = false;

  // True when the conditions hold now, the current time taken in `zone`.
  bool Valid(const platform::Zone& zone) const;
  // True when the conditions hold at `t`, read in `zone`: the body of Valid.
  bool validAt(const platform::Time& t, const platform::Zone& zone) const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ValidConditions;
    return Fields(Field<&T::Interval>("interval"), Field<&T::ValidFrom>("valid_from"),
                  Field<&T::ValidTo>("valid_to"), Field<&T::Days>("days"), Field<&T::Weekdays>("weekdays"),
                  Field<&T::StartHour>("start_hour"), Field<&T::EndHour>("end_hour"),
                  Field<&T::ValidInfinite>("valid_infinite"), Field<&T::IsWholeDay>("is_whole_day"));
  }
  friend bool operator==(const ValidConditions&, const ValidConditions&) = default;
};

// Holds no prices itself: each `PriceListItem` points back through PriceListId, so a list's prices
// are found by filtering on that id. Priority is only stored here; choosing between lists that
// apply at once is left to the caller.
struct PriceList {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t Priority = 0;
  DataStructures::ValidConditions ValidConditions;
  bool Active = false;
  bool Default = false;

  // Reports the stored flag only and does not look at the validity window. To know whether the
  // list applies now, also call Valid on its conditions with the cash register's zone.
  bool IsActive() const { return Active; }
  // Returns by value, so assigning to the result's fields leaves the price list unchanged. The
  // return type is qualified because the member hides the type's name within the class.
  DataStructures::ValidConditions GetValidConditions() const { return ValidConditions; }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PriceList;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Priority>("priority"),
                  Field<&T::ValidConditions>("valid_conditions"), Field<&T::Active>("active"),
                  Field<&T::Default>("default"));
  }
  friend bool operator==(const PriceList&, const PriceList&) = default;
};

struct PriceListItem {
  platform::ObjectId Id;
  // The thing being priced, as opposed to Id, which identifies this entry. Mixing them up
  // compiles, since both are plain object ids.
  platform::ObjectId ItemId;
  std::int64_t Price = 0;
  platform::ObjectId PriceListId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PriceListItem;
    return Fields(Field<&T::Id>("id"), Field<&T::ItemId>("item_id"), Field<&T::Price>("price"),
                  Field<&T::PriceListId>("price_list_id"));
  }
  friend bool operator==(const PriceListItem&, const PriceListItem&) = default;
};

// Like a price list it combines a priority, an active flag and a validity window, but it carries a
// discount and three separate id lists: products, categories and order option categories. Ids from
// one list must not be looked up as another kind.
struct Modificator {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t Priority = 0;
  std::int64_t Discount = 0;
  platform::List<platform::ObjectId> ProductsIds;
  platform::List<platform::ObjectId> CategoriesIds;
  platform::List<platform::ObjectId> OrderOptionsCategoriesIds;
  DataStructures::ValidConditions ValidConditions;
  bool Active = false;

  // Same name and signature as in `PriceList`, as is GetValidConditions, so generic code can
  // handle both types. Keep the two pairs in step.
  bool IsActive() const { return Active; }
  DataStructures::ValidConditions GetValidConditions() const { return ValidConditions; }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Modificator;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Priority>("priority"),
                  Field<&T::Discount>("discount"), Field<&T::ProductsIds>("products_ids"),
                  Field<&T::CategoriesIds>("categories_ids"),
                  Field<&T::OrderOptionsCategoriesIds>("order_options_categories_ids"),
                  Field<&T::ValidConditions>("valid_conditions"), Field<&T::Active>("active"));
  }
  friend bool operator==(const Modificator&, const Modificator&) = default;
};

// Has neither an active flag nor validity conditions, so the record itself sets no limit on when
// it may be used.
struct PredefinedDiscount {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t Discount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PredefinedDiscount;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Discount>("discount"));
  }
  friend bool operator==(const PredefinedDiscount&, const PredefinedDiscount&) = default;
};

struct Warehouse {
  platform::ObjectId Id;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Warehouse;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"));
  }
  friend bool operator==(const Warehouse&, const Warehouse&) = default;
};

struct Counter {
  platform::ObjectId ID;
  // Used before it is increased: at 5, the number handed out is 5 and 6 is stored. A
  // default-constructed counter starts at 0.
  std::int64_t Value = 0;  // the next number to hand out
  std::int64_t Type = 0;
  std::string Key;
  // Text, not a number, so equality is by exact spelling.
  std::string Year;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Counter;
    return Fields(Field<&T::ID>("_id"), Field<&T::Value>("value"), Field<&T::Type>("type"), Field<&T::Key>("key"),
                  Field<&T::Year>("year"));
  }
  friend bool operator==(const Counter&, const Counter&) = default;
};

struct BarcodeProductCheckResult {
  bool ProductExists = false;
  // A plain value, not an optional, so it is present even when nothing was found and then holds
  // whatever the result was built with, by default an empty product. Read ProductExists first.
  DataStructures::Product Product;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BarcodeProductCheckResult;
    return Fields(Field<&T::ProductExists>("product_exists"), Field<&T::Product>("product"));
  }
  friend bool operator==(const BarcodeProductCheckResult&, const BarcodeProductCheckResult&) = default;
};

}  // namespace DataStructures
