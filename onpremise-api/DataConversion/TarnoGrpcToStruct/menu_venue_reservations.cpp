/*
 * Copies delivery menus, venue data and reserved tables from messages into records, mostly field
 * by field. The menu is walked from the top down: categories on one side, and on the other
 * products per category, then items, then each item's product, options and mapping. Only object
 * ids can fail to read, and those sit inside the mapping, which swallows the error and becomes
 * absent; the Result and Partial types above it merely pass a failure along. Absent messages
 * travel as null pointers made by PresentOrNull, and each converter chooses between a default
 * record, an empty optional and reading the default message. Many records are filled by position,
 * so the order of the values must match the order of the fields.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/menu_venue_reservations.h"

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;

namespace {

// Serves category, product and option names as well as product descriptions. The language and text
// are not checked here, so an entry with an empty language is copied like the others.
platform::List<ds::WoltMenuName> convertNames(const DataConversion::Repeated<msg::WoltMenuName>& names) {
  return ConvertAllPresent<ds::WoltMenuName>(names, [](const msg::WoltMenuName& n) { return ds::WoltMenuName{n.lang(), n.value()}; });
}

// Present only with at least one entry.
std::optional<platform::List<ds::WoltMenuLocalizedText>> convertLocalizedTexts(
    const DataConversion::Repeated<msg::WoltMenuLocalizedText>& texts) {
  // Has to come before the conversion, because ConvertAllPresent returns a list even for no
  // entries and the optional would then count as present.
  if (texts.empty()) return std::nullopt;
  return ConvertAllPresent<ds::WoltMenuLocalizedText>(
      texts, [](const msg::WoltMenuLocalizedText& t) { return ds::WoltMenuLocalizedText{t.lang(), t.value()}; });
}

// Filled by position, unit before value.
ds::WoltMenuNutritionValue convertNutritionValue(const msg::WoltMenuNutritionValue& value) {
  return {value.unit(), value.value()};
}

// The early return for null leaves MaxSingleSelections unset. Reading from the default message
// instead, as other converters here do, would set it to 0 and make a missing rule look like a real
// one. A rule that is sent with range 0 to 3 and no single maximum gives the range {0, 3} and a
// MaxSingleSelections holding 0.
ds::WoltMenuMultiChoiceConfig convertMultiChoiceConfig(const msg::WoltMenuMultiChoiceConfig* config) {
  ds::WoltMenuMultiChoiceConfig out;
  if (config == nullptr) return out;
  out.SelectionRange = {config->selection_range().min(), config->selection_range().max()};
  out.MaxSingleSelections = config->max_single_selections();
  return out;
}

}  // namespace

// The default instance is a static object owned by protobuf, so binding a reference to it is valid
// for the whole call and nothing is copied.
platform::Result<ds::WoltMenuFrontend> ConvertWoltMenu(const msg::WoltMenuFrontend* menu) {
  const auto& m = menu != nullptr ? *menu : msg::WoltMenuFrontend::default_instance();
  // Products come first because they are the only part with an error path; the categories are
  // converted only once the products have succeeded.
  auto products = ConvertWoltProductsPerCategories(m.products_per_category());
  if (!products.Ok()) return platform::Fail(std::move(products.Err));
  return ds::WoltMenuFrontend{ConvertWoltCategories(m.categories()), std::move(products.Value)};
}

// Stays a separate step from the single-category converter so that ConvertEach can apply that
// converter to each entry and collect list and error together.
DataConversion::Partial<platform::List<ds::WoltProductsPerCategory>> ConvertWoltProductsPerCategories(
    const DataConversion::Repeated<msg::WoltProductsPerCategory>& categories) {
  return DataConversion::ConvertEach<ds::WoltProductsPerCategory>(categories, ConvertWoltProductsPerCategory);
}

// The category id is taken over as it stands, without IdFromGrpc, so it cannot fail the category;
// only the items could.
platform::Result<ds::WoltProductsPerCategory> ConvertWoltProductsPerCategory(const msg::WoltProductsPerCategory& category) {
  auto items = ConvertWoltItemsWithOptions(category.items());
  if (!items.Ok()) return platform::Fail(std::move(items.Err));
  return ds::WoltProductsPerCategory{category.category_id(), std::move(items.Value)};
}

DataConversion::Partial<platform::List<ds::WoltItemWithOptions>> ConvertWoltItemsWithOptions(
    const DataConversion::Repeated<msg::WoltItemWithOptions>& items) {
  return DataConversion::ConvertEach<ds::WoltItemWithOptions>(items, ConvertWoltItemWithOptions);
}

// Has no failure path of its own and returns a Result only to fit ConvertEach. A bad mapping has
// already turned into an empty optional by the time the item is built.
platform::Result<ds::WoltItemWithOptions> ConvertWoltItemWithOptions(const msg::WoltItemWithOptions& item) {
  return ds::WoltItemWithOptions{ConvertWoltMenuItem(PresentOrNull(item.has_item(), item.item())),
                                 ConvertAllPresent<ds::WoltMenuOption>(item.options(), ConvertWoltMenuOption),
                                 ConvertWoltMappingFrontend(PresentOrNull(item.has_mapping(), item.mapping()))};
}

platform::List<ds::WoltMenuCategory> ConvertWoltCategories(const DataConversion::Repeated<msg::WoltMenuCategory>& categories) {
  return ConvertAllPresent<ds::WoltMenuCategory>(categories, ConvertWoltMenuCategory);
}

// Item bindings refer to items by id only; nothing here checks that an item with that id exists
// among the products.
ds::WoltMenuCategory ConvertWoltMenuCategory(const msg::WoltMenuCategory& category) {
  ds::WoltMenuCategory out;
  out.Id = category.id();
  out.Name = convertNames(category.name());
  out.ItemBindings = ConvertAllPresent<ds::WoltMenuItemBinding>(category.item_bindings(), [](const msg::WoltMenuItemBinding& b) {
    return ds::WoltMenuItemBinding{b.id(), b.item_id()};
  });
  // Leaves the optional unset for an empty URL. A product's image URL, in contrast, is copied even
  // when empty.
  if (!category.image_url().empty()) out.ImageUrl = category.image_url();
  return out;
}

// A null item gives a default record, so an entry without an item still appears in the list,
// together with its options and mapping.
ds::WoltMenuItem ConvertWoltMenuItem(const msg::WoltMenuItem* item) {
  ds::WoltMenuItem out;
  if (item == nullptr) return out;
  out.Id = item->id();
  out.Product = ConvertWoltMenuProduct(PresentOrNull(item->has_product(), item->product()));
  // Read without a presence check: an absent wrapper yields the default message, so the record
  // cannot tell a missing flag from one sent with the default value. The caffeine value below
  // behaves the same way.
  out.Enabled.Enabled = item->enabled().enabled();
  out.Price = item->price();
  out.VatPercentage = item->vat_percentage();
  out.SalesTaxPercentage = item->sales_tax_percentage();
  out.BundleOffer = item->bundle_offer();
  out.CaffeineContent.Value = item->caffeine_content().value();
  return out;
}

// Shared by menu items and option values, so a change here affects both. Null gives the default
// record.
ds::WoltMenuProduct ConvertWoltMenuProduct(const msg::WoltMenuProduct* product) {
  ds::WoltMenuProduct out;
  if (product == nullptr) return out;
  out.Name = convertNames(product->name());
  out.Information = ConvertWoltInformation(PresentOrNull(product->has_information(), product->information()));
  out.Description = convertNames(product->description());
  out.ExternalId = product->external_id();
  out.AlcoholPercentage = product->alcohol_percentage();
  out.ImageUrl = product->image_url();
  out.IsOverTheCounter = product->is_over_the_counter();
  return out;
}

// The four text lists are judged one by one: a product with allergens but no additives has the
// first list present and the second absent.
ds::WoltMenuInformation ConvertWoltInformation(const msg::WoltMenuInformation* information) {
  ds::WoltMenuInformation out;
  if (information == nullptr) return out;
  out.Ingredients = convertLocalizedTexts(information->ingredients());
  out.Additives = convertLocalizedTexts(information->additives());
  out.Allergens = convertLocalizedTexts(information->allergens());
  out.CountryOfOrigin = convertLocalizedTexts(information->country_of_origin());
  // Its presence comes from the message itself, not from its contents, so nutrition information
  // sent with no values inside is still present in the record.
  out.NutritionInformation = ConvertWoltNutritionInformation(
      PresentOrNull(information->has_nutrition_information(), information->nutrition_information()));
  return out;
}

std::optional<ds::WoltMenuNutritionInformation> ConvertWoltNutritionInformation(
    const msg::WoltMenuNutritionInformation* information) {
  if (information == nullptr) return std::nullopt;
  // The accessor returns a reference even when the values are unset, so the pointer passed on is
  // never null, and present nutrition information always carries a full set of values, default
  // ones where nothing was sent.
  return ds::WoltMenuNutritionInformation{information->serving_size(),
                                          ConvertWoltMenuNutritionValues(&information->nutrition_values())};
}

// Null is treated as an empty message, so callers get a complete record either way.
ds::WoltMenuNutritionValues ConvertWoltMenuNutritionValues(const msg::WoltMenuNutritionValues* values) {
  const auto& v = values != nullptr ? *values : msg::WoltMenuNutritionValues::default_instance();
  // Filled purely by position: two energy values without a unit, then eighteen values of one type
  // with a unit. Swapping two of those eighteen would still compile and would silently put, say,
  // salt under sodium, so keep this order in step with the record's fields.
  return {{v.energy_kcal().value()},
          {v.energy_kj().value()},
          convertNutritionValue(v.fats()),
          convertNutritionValue(v.saturated_fats()),
          convertNutritionValue(v.mono_unsaturated_fats()),
          convertNutritionValue(v.poly_unsaturated_fats()),
          convertNutritionValue(v.carbohydrate()),
          convertNutritionValue(v.sugar()),
          convertNutritionValue(v.starch()),
          convertNutritionValue(v.polyols()),
          convertNutritionValue(v.protein()),
          convertNutritionValue(v.salt()),
          convertNutritionValue(v.sodium()),
          convertNutritionValue(v.fibres()),
          convertNutritionValue(v.vitamin_c()),
          convertNutritionValue(v.potassium()),
          convertNutritionValue(v.calcium()),
          convertNutritionValue(v.magnesium()),
          convertNutritionValue(v.chloride()),
          convertNutritionValue(v.fluoride())};
}

// Also filled by position: a field added to the middle of the record needs its value added at the
// same place here.
ds::WoltMenuOption ConvertWoltMenuOption(const msg::WoltMenuOption& option) {
  return {option.id(),         convertNames(option.name()), option.type(), option.default_value(),
          option.external_id(), ConvertAllPresent<ds::WoltMenuOptionValue>(option.values(), ConvertWoltMenuOptionValue)};
}

// Parallels ConvertWoltMenuItem for price, VAT and the enabled flag, but adds the multi-choice
// rule, whose presence is passed on as a pointer.
ds::WoltMenuOptionValue ConvertWoltMenuOptionValue(const msg::WoltMenuOptionValue& value) {
  ds::WoltMenuOptionValue out;
  out.Id = value.id();
  out.Product = ConvertWoltMenuProduct(PresentOrNull(value.has_product(), value.product()));
  out.Enabled.Enabled = value.enabled().enabled();
  out.Price = value.price();
  out.VatPercentage = value.vat_percentage();
  out.MultiChoiceConfig =
      convertMultiChoiceConfig(PresentOrNull(value.has_multi_choice_config(), value.multi_choice_config()));
  return out;
}

// Returns an optional and not a Result, which is where errors from below stop: whatever fails in
// here cannot reach the item or the menu.
std::optional<ds::WoltMappingFrontend> ConvertWoltMappingFrontend(const msg::WoltMappingFrontend* mapping) {
  if (mapping == nullptr) return std::nullopt;
  // A mapping that does not read is dropped quietly: the item is still shown, only unmapped.
  auto id = IdFromGrpc(mapping->id());
  if (!id) return std::nullopt;
  auto businessUnitId = IdFromGrpc(mapping->business_unit_id());
  if (!businessUnitId) return std::nullopt;
  // A partly converted list is not used: with three combinations of which the second has a bad
  // item id, the whole mapping goes, not just that combination.
  auto combinations = ConvertWoltOptionCombinationsFrontend(mapping->wolt_option_combinations());
  if (!combinations.Ok()) return std::nullopt;
  // Only the first two ids were parsed; wolt_item_id is copied unchecked. The selected group
  // option ids go through CopyListFromGrpc, the helper that leaves the venue's order states null
  // when there are none.
  return ds::WoltMappingFrontend{*id, *businessUnitId, mapping->wolt_item_id(),
                                 DataConversion::CopyListFromGrpc<std::string>(mapping->wolt_selected_group_option_ids()),
                                 std::move(combinations.Value)};
}

DataConversion::Partial<platform::List<ds::WoltOptionCombinationsFrontend>> ConvertWoltOptionCombinationsFrontend(
    const DataConversion::Repeated<msg::WoltOptionCombinationsFrontend>& combinations) {
  return DataConversion::ConvertEach<ds::WoltOptionCombinationsFrontend>(combinations,
                                                                         ConvertWoltOptionCombinationFrontend);
}

// Fails on a bad item_id without reporting it; the only trace is the returned error, which
// ConvertWoltMappingFrontend discards.
platform::Result<ds::WoltOptionCombinationsFrontend> ConvertWoltOptionCombinationFrontend(
    const msg::WoltOptionCombinationsFrontend& combination) {
  auto itemId = IdFromGrpc(combination.item_id());
  if (!itemId) return platform::Fail(itemId.error());
  return ds::WoltOptionCombinationsFrontend{
      ConvertAllPresent<ds::WoltGroupConnection>(combination.wolt_selected_options(),
                                          [](const msg::WoltGroupConnection& c) {
                                            // Group option id first, then option id; neither is
                                            // parsed as an object id.
                                            return ds::WoltGroupConnection{c.wolt_group_option_id(), c.wolt_option_id()};
                                          }),
      *itemId, combination.item_name()};
}

// Cannot fail: missing sub-messages are read as their defaults, so a venue without a status gets
// the default flags, not an absent status.
ds::WoltVenueData ConvertToWoltVenueData(const msg::WoltVenueData* venue) {
  const auto& v = venue != nullptr ? *venue : msg::WoltVenueData::default_instance();
  ds::WoltVenueData out;
  out.Status = {v.status().is_open(), v.status().is_online(), v.status().is_ipad_free()};
  out.ContactDetails = {v.contact_details().address(), v.contact_details().phone()};
  // The order is opening day and time, then closing day and time. Opening and closing are separate
  // pairs, so a period may end on a later day than it began.
  out.OpeningTimes = ConvertAllPresent<ds::WoltOpeningTime>(v.opening_times(), [](const msg::WoltOpeningTime& t) {
    return ds::WoltOpeningTime{t.opening_day(), t.opening_time(), t.closing_day(), t.closing_time()};
  });
  // Same shape as the regular times, but with calendar dates in place of days.
  out.SpecialTimes = ConvertAllPresent<ds::WoltSpecialTime>(v.special_times(), [](const msg::WoltSpecialTime& t) {
    return ds::WoltSpecialTime{t.opening_date(), t.opening_time(), t.closing_date(), t.closing_time()};
  });
  out.DeliveryArea = ConvertAllPresent<ds::WoltDeliveryArea>(
      v.delivery_area(), [](const msg::WoltDeliveryArea& p) { return ds::WoltDeliveryArea{p.lat(), p.lng()}; });
  // Null and an empty config give the same record, since the converter falls back to the default
  // message.
  out.VenueConfig = ConvertToWoltVenueConfig(PresentOrNull(v.has_venue_config(), v.venue_config()));
  out.LastThreeOrdersStatus = DataConversion::CopyListFromGrpc<std::string>(v.last_three_orders_status());
  // Both values are seconds and come from two separate message fields; a 0 is passed on like any
  // other value and not turned into an absent time.
  out.NextOpeningTime = DataConversion::TimeFromSeconds(v.next_opening_time());
  out.NextOpeningTimeTimestamp = DataConversion::TimeFromSeconds(v.next_opening_time_timestamp());
  return out;
}

ds::WoltVenueConfig ConvertToWoltVenueConfig(const msg::WoltVenueConfig* config) {
  const auto& c = config != nullptr ? *config : msg::WoltVenueConfig::default_instance();
  ds::WoltVenueConfig out;
  out.OrderApiEnabled = c.order_api_enabled();
  out.MenuApiEnabled = c.menu_api_enabled();
  out.PrepTimeDuration = c.prep_time_duration();
  out.PreOrderPrepTimeDuration = c.pre_order_prep_time_duration();
  // Here 0 means no limit was given, so the optional stays unset, while 30 is stored as 30. The
  // two durations above are copied as they are, 0 included.
  if (c.max_acceptance_prep_time_duration() != 0) out.MaxAcceptancePrepTimeDuration = c.max_acceptance_prep_time_duration();
  // The address of an accessor's result is never null, so missing settings arrive as an empty
  // message.
  out.RateLimitSettings = ConvertToWoltRateLimitSettings(&c.rate_limit_settings());
  return out;
}

ds::WoltRateLimitSettings ConvertToWoltRateLimitSettings(const msg::WoltRateLimitSettings* settings) {
  const auto& s = settings != nullptr ? *settings : msg::WoltRateLimitSettings::default_instance();
  // Two pairs by position, items update before menu fetch, each holding the refresh interval in
  // minutes and then the limit: 5 and 10 for the items update become {5, 10}.
  return {{s.items_update().refresh_rate_in_minutes(), s.items_update().limit()},
          {s.get_menu().refresh_rate_in_minutes(), s.get_menu().limit()}};
}

// Flattens the wrapper message into a list, leaving out entries that lack what is needed to show
// them.
platform::List<ds::ResvoReservedTable> ConvertResvoReservedTables(const msg::ResvoReservedTables* tables) {
  auto out = platform::List<ds::ResvoReservedTable>::Empty();
  if (tables == nullptr) return out;
  for (const auto& table : tables->tables()) {
    // Only the table id and colour are checked. Three entries of which one has no colour give two.
    // Repeated table ids are kept, and an entry whose end lies before its start is carried over
    // unchanged.
    if (table.table_id().empty() || table.color().empty()) continue;
    // These fields are milliseconds, unlike the venue's opening times; using the seconds helper
    // here would put the times off by a factor of 1000.
    out.push_back({table.table_id(), table.color(), DataConversion::TimeFromMillis(table.date_from()),
                   DataConversion::TimeFromMillis(table.date_to())});
  }
  return out;
}

}  // namespace TarnoGrpcToStruct
