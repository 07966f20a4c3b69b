/*
 * Builds protobuf messages in memory, runs the menu, venue and reserved-table converters on them,
 * and checks either single record fields or the whole encoded JSON. The JSON checks compare text
 * exactly, so key order, null against [] and left-out keys are all part of what is pinned.
 * Expected times are formatted through the DataConversion helpers instead of being typed in,
 * because the converted times carry the machine's local zone. The tests share only constants and
 * validMapping, which returns a new message on each call, so they do not depend on the order in
 * which they run.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/menu_venue_reservations.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/platform/json/codec.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::menu_venue_reservations_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// The three ids differ only in their last digit, so a converter that put one id in another's field
// would fail the comparisons below.
const std::string kMapping = "65f000000000000000000c01";
const std::string kUnit = "65f000000000000000000c02";
const std::string kItem = "65f000000000000000000c03";

// Has one combination with an item but leaves the selected options and the selected group option
// ids unset. The first test relies on that gap when it expects a null list, and the golden test
// fills it in itself.
msg::WoltMappingFrontend validMapping() {
  msg::WoltMappingFrontend m;
  m.set_id(kMapping);
  m.set_business_unit_id(kUnit);
  m.set_wolt_item_id("wolt-item");
  auto* combination = m.add_wolt_option_combinations();
  combination->set_item_id(kItem);
  combination->set_item_name("Burger");
  return m;
}

// Each case spoils one id in an otherwise good mapping. The menu must still convert, with the item
// and its options kept and only Mapping empty. The third case adds a bad combination after the
// good one from validMapping, which shows that one bad entry out of two drops the whole mapping
// and not just that entry.
TEST(ConvertWoltMappingFrontend, ABadIdDropsOnlyTheMappingSilently) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; a case that
    // captured a variable would not compile here.
    void (*spoil)(msg::WoltMappingFrontend&);
  } cases[] = {
      {"empty id", [](msg::WoltMappingFrontend& m) { m.set_id(""); }},
      {"bad business unit", [](msg::WoltMappingFrontend& m) { m.set_business_unit_id("bu"); }},
      {"second combination with a bad item",
       [](msg::WoltMappingFrontend& m) { m.add_wolt_option_combinations()->set_item_id("abc"); }},
  };
  for (const auto& c : cases) {
    // The menu is rebuilt for every case, so damage done by one spoil function cannot leak into
    // the next.
    msg::WoltMenuFrontend menu;
    auto* perCategory = menu.add_products_per_category();
    auto* item = perCategory->add_items();
    item->mutable_item()->set_id("wolt-item");
    // Gives the item something besides its mapping, so the Options check below can prove that the
    // neighbouring data survives.
    item->add_options()->set_id("size");
    *item->mutable_mapping() = validMapping();
    c.spoil(*item->mutable_mapping());
    // Must exist before the conversion runs; the count of 0 at the end of the loop is what pins
    // the word "Silently" in the test name.
    test_support::ReportCollector reports;
    auto got = ConvertWoltMenu(&menu);
    ASSERT_TRUE(got) << c.name;
    // ASSERT and not EXPECT, because the lines after it index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(got->ProductsPerCategory.size(), 1u);
    ASSERT_EQ(got->ProductsPerCategory[0].Items.size(), 1u);
    const auto& converted = got->ProductsPerCategory[0].Items[0];
    EXPECT_EQ(converted.Item.Id, "wolt-item") << c.name;
    EXPECT_EQ(converted.Options.size(), 1u) << c.name;
    EXPECT_FALSE(converted.Mapping) << c.name;
    EXPECT_EQ(reports.Count(), 0u) << c.name;
  }
  // The control: the same mapping left unspoilt does convert, so the failures above come from the
  // spoiled ids and not from the fixture.
  const auto mapping = validMapping();
  const auto kept = ConvertWoltMappingFrontend(&mapping);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Id, Id(kMapping));
  EXPECT_TRUE(kept->WoltSelectedGroupOptionIds.IsNull()) << "no selected group options: null";
  EXPECT_EQ(kept->WoltOptionCombinations[0].ItemId, Id(kItem));
  EXPECT_FALSE(ConvertWoltMappingFrontend(nullptr));
}

// One message is converted three times and gains fields in between, so the blocks must stay in
// this order: no rule at all, then a maximum of 0, then a full rule.
TEST(ConvertWoltMenuOptionValue, MultiChoiceRuleAndDepositId) {
  msg::WoltMenuOptionValue m;
  m.set_id("v1");
  m.set_deposit_id("deposit-1");
  // A negative price has to come through as it is, neither clamped to 0 nor rejected.
  m.set_price(-50);
  auto without = ConvertWoltMenuOptionValue(m);
  EXPECT_EQ(without.MultiChoiceConfig, DataStructures::WoltMenuMultiChoiceConfig{});
  EXPECT_FALSE(without.MultiChoiceConfig.MaxSingleSelections);
  EXPECT_TRUE(without.DepositId.empty()) << "never carried";
  EXPECT_EQ(without.Price, -50);

  // An explicit 0 is not the same as unset: the optional must hold 0 here, while in the block
  // above it was empty.
  m.mutable_multi_choice_config()->set_max_single_selections(0);
  auto withZero = ConvertWoltMenuOptionValue(m);
  EXPECT_EQ(withZero.MultiChoiceConfig.MaxSingleSelections, std::optional<std::int64_t>(0));

  m.mutable_multi_choice_config()->mutable_selection_range()->set_min(1);
  m.mutable_multi_choice_config()->mutable_selection_range()->set_max(3);
  m.mutable_multi_choice_config()->set_max_single_selections(2);
  auto full = ConvertWoltMenuOptionValue(m);
  // The extra parentheses stop the preprocessor from treating the comma in {1, 3} as a separator
  // between macro arguments.
  EXPECT_EQ(full.MultiChoiceConfig.SelectionRange, (DataStructures::WoltMenuSelectionRange{1, 3}));
  EXPECT_EQ(full.MultiChoiceConfig.MaxSingleSelections, std::optional<std::int64_t>(2));
}

// Sets delivery methods, an option binding and a caffeine serving size on purpose, then expects
// them to be missing from the record, while the fields beside them arrive. Both lists must be null
// and not merely empty, which GoldenJSON also shows as null in the text.
TEST(ConvertWoltMenuItem, SomeFieldsNeverReachTheRecord) {
  msg::WoltMenuItem m;
  m.set_id("i1");
  m.add_delivery_methods("takeaway");
  m.add_option_bindings()->set_id("b1");
  m.mutable_caffeine_content()->set_serving_size("250 ml");
  m.mutable_caffeine_content()->set_value(80.5);
  m.mutable_enabled()->set_enabled(true);
  // The largest signed 32-bit value, so a conversion that lost range on the way would show up.
  m.set_price(2147483647);
  m.set_vat_percentage(9.5);
  m.set_sales_tax_percentage(1.5);
  m.set_bundle_offer(true);
  const auto got = ConvertWoltMenuItem(&m);
  EXPECT_TRUE(got.DeliveryMethods.IsNull());
  EXPECT_TRUE(got.OptionBindings.IsNull());
  EXPECT_TRUE(got.CaffeineContent.ServingSize.empty());
  EXPECT_EQ(got.CaffeineContent.Value, 80.5);
  EXPECT_TRUE(got.Enabled.Enabled);
  EXPECT_EQ(got.Price, 2147483647);
  EXPECT_EQ(got.VatPercentage, 9.5);
  EXPECT_EQ(got.SalesTaxPercentage, 1.5);
  EXPECT_TRUE(got.BundleOffer);
  // A null message gives a default record, not an error.
  EXPECT_EQ(ConvertWoltMenuItem(nullptr), DataStructures::WoltMenuItem{});
}

// Pins how absence looks in JSON, which differs by field: a menu's lists become [], while an unset
// category image or allergen list leaves its key out altogether.
TEST(ConvertWoltMenu, ListsAndMayBeAbsentFieldsInJSON) {
  msg::WoltMenuFrontend empty;
  auto none = ConvertWoltMenu(&empty);
  ASSERT_TRUE(none);
  EXPECT_EQ(platform::json::Encode(*none).value(), R"({"categories":[],"products_per_category":[]})");
  // A null menu still yields a value, and it encodes exactly like an empty message.
  EXPECT_EQ(platform::json::Encode(ConvertWoltMenu(nullptr).value()).value(),
            R"({"categories":[],"products_per_category":[]})");

  msg::WoltMenuCategory noImage;
  noImage.set_id("c1");
  EXPECT_EQ(platform::json::Encode(ConvertWoltMenuCategory(noImage)).value(),
            R"({"id":"c1","name":[],"item_bindings":[]})");
  noImage.set_image_url("https://img/c1.png");
  EXPECT_EQ(ConvertWoltMenuCategory(noImage).ImageUrl, std::optional<std::string>("https://img/c1.png"));

  // The ingredient gets a value but no language, so the expected text has "lang":"" while the
  // unset allergens key is missing entirely.
  msg::WoltMenuInformation information;
  information.add_ingredients()->set_value("moka");
  const auto info = ConvertWoltInformation(&information);
  EXPECT_FALSE(info.Allergens) << "no allergens: no list, not an empty one";
  EXPECT_EQ(platform::json::Encode(info).value(), R"({"ingredients":[{"lang":"","value":"moka"}]})");
}

// Follows one category, item, option and mapping through the whole conversion. Fields left unset
// matter as much as the set ones, since each shows up in the expected text as a zero, "", null, []
// or a missing key.
TEST(ConvertWoltMenu, GoldenJSON) {
  msg::WoltMenuFrontend m;
  auto* category = m.add_categories();
  category->set_id("cat-1");
  auto* name = category->add_name();
  name->set_lang("sl");
  name->set_value("Burgerji");
  auto* binding = category->add_item_bindings();
  binding->set_id("bind-1");
  binding->set_item_id("item-1");
  category->set_image_url("https://img/cat-1.png");

  auto* perCategory = m.add_products_per_category();
  perCategory->set_category_id("cat-1");
  auto* withOptions = perCategory->add_items();
  auto* item = withOptions->mutable_item();
  item->set_id("item-1");
  auto* product = item->mutable_product();
  product->add_name()->set_value("Burger");
  product->set_external_id("ext-1");
  product->set_alcohol_percentage(0.5);
  // Set to empty on purpose: a product keeps "image_url":"" in the output, and emptyProduct below
  // expects the same for a URL never set. A category differs, as its key disappears when unset.
  product->set_image_url("");
  auto* nutrition = product->mutable_information()->mutable_nutrition_information();
  nutrition->set_serving_size("100 g");
  nutrition->mutable_nutrition_values()->mutable_energy_kcal()->set_value(250);
  nutrition->mutable_nutrition_values()->mutable_salt()->set_unit("g");
  nutrition->mutable_nutrition_values()->mutable_salt()->set_value(1);
  item->mutable_enabled()->set_enabled(true);
  item->set_price(950);
  item->mutable_caffeine_content()->set_value(1.25);
  auto* option = withOptions->add_options();
  option->set_id("opt-1");
  option->set_type("choice");
  auto* value = option->add_values();
  value->set_id("val-1");
  value->set_price(100);
  value->mutable_multi_choice_config()->set_max_single_selections(0);
  auto* mapping = withOptions->mutable_mapping();
  *mapping = validMapping();
  // With one id added the list encodes as ["grp-1"]; the combination edited next is the one
  // validMapping already created, hence index 0.
  mapping->add_wolt_selected_group_option_ids("grp-1");
  auto* connection = mapping->mutable_wolt_option_combinations(0)->add_wolt_selected_options();
  connection->set_wolt_group_option_id("grp-1");
  connection->set_wolt_option_id("opt-1");

  auto got = ConvertWoltMenu(&m);
  ASSERT_TRUE(got);
  // A nutrient that was never set is still written, with an empty unit and 0. The two energy
  // entries just below have no unit key, so they are spelled out separately.
  const std::string zeroValue = R"({"unit":"","value":0})";
  std::string values = R"({"energy_kcal":{"value":250},"energy_kj":{"value":0})";
  // These names stand in the order the encoder must write them. Salt has its own values and falls
  // between protein and sodium, which is why the list is split into two loops around it.
  for (const char* key : {"fats", "saturated_fats", "mono_unsaturated_fats", "poly_unsaturated_fats", "carbohydrate",
                          "sugar", "starch", "polyols", "protein"}) {
    values += std::string(",\"") + key + "\":" + zeroValue;
  }
  values += R"(,"salt":{"unit":"g","value":1})";
  for (const char* key : {"sodium", "fibres", "vitamin_c", "potassium", "calcium", "magnesium", "chloride", "fluoride"}) {
    values += std::string(",\"") + key + "\":" + zeroValue;
  }
  values += "}";
  // The option value never sets its product, so name and description are null here. The item's
  // product was set without a description and gets [] instead.
  const std::string emptyProduct =
      R"({"name":null,"information":{},"description":null,"external_id":"","alcohol_percentage":0,"image_url":"",)"
      R"("is_over_the_counter":false})";
  const std::string want =
      R"({"categories":[{"id":"cat-1","name":[{"lang":"sl","value":"Burgerji"}],)"
      R"("item_bindings":[{"id":"bind-1","item_id":"item-1"}],"image_url":"https://img/cat-1.png"}],)"
      R"("products_per_category":[{"category_id":"cat-1","items":[{"item":{"id":"item-1","product":{"name":[{"lang":"",)"
      R"("value":"Burger"}],"information":{"nutrition_information":{"serving_size":"100 g","nutrition_values":)" +
      values +
      R"(}},"description":[],"external_id":"ext-1","alcohol_percentage":0.5,"image_url":"","is_over_the_counter":false},)"
      R"("delivery_methods":null,"enabled":{"enabled":true},"option_bindings":null,"price":950,"vat_percentage":0,)"
      R"("sales_tax_percentage":0,"bundle_offer":false,"caffeine_content":{"serving_size":"","value":1.25}},)"
      R"("options":[{"id":"opt-1","name":[],"type":"choice","default_value":"","external_id":"","values":[{"id":"val-1",)"
      R"("product":)" +
      emptyProduct +
      R"(,"enabled":{"enabled":false},"price":100,"vat_percentage":0,"multi_choice_config":{"selection_range":{"min":0,)"
      R"("max":0},"max_single_selections":0},"deposit_id":""}]}],"mapping":{"id":")" +
      kMapping + R"(","business_unit_id":")" + kUnit +
      R"(","wolt_item_id":"wolt-item","wolt_selected_group_option_ids":["grp-1"],"wolt_option_combinations":[)"
      R"({"wolt_selected_options":[{"wolt_group_option_id":"grp-1","wolt_option_id":"opt-1"}],"item_id":")" +
      kItem + R"(","item_name":"Burger"}]}}]}]})";
  EXPECT_EQ(platform::json::Encode(*got).value(), want);
}

// An unset opening time reads as 0 seconds in protobuf and must become the Unix epoch in the local
// zone. That is a real moment, so IsZero has to be false.
TEST(ConvertToWoltVenueData, MaximumAcceptanceTimeAndEpoch) {
  msg::WoltVenueData m;
  auto zero = ConvertToWoltVenueData(&m);
  EXPECT_FALSE(zero.VenueConfig.MaxAcceptancePrepTimeDuration);
  EXPECT_EQ(zero.NextOpeningTime, platform::Time::Unix(0));
  EXPECT_FALSE(zero.NextOpeningTime.IsZero());
  EXPECT_EQ(zero.NextOpeningTime.Location(), platform::Zone::Local());
  m.mutable_venue_config()->set_max_acceptance_prep_time_duration(15);
  EXPECT_EQ(ConvertToWoltVenueData(&m).VenueConfig.MaxAcceptancePrepTimeDuration, std::optional<std::int64_t>(15));
}

// Leaves out is_online, the special times and the last three orders on purpose: they must appear
// as false, [] and null. The keys inside rate_limit_settings are camel case, unlike the rest.
TEST(ConvertToWoltVenueData, GoldenJSON) {
  msg::WoltVenueData m;
  m.mutable_status()->set_is_open(true);
  m.mutable_status()->set_is_ipad_free(true);
  m.mutable_contact_details()->set_address("Glavna 1");
  m.mutable_contact_details()->set_phone("+386 1 000 000");
  auto* opening = m.add_opening_times();
  opening->set_opening_day("MONDAY");
  opening->set_opening_time("08:00");
  opening->set_closing_day("MONDAY");
  opening->set_closing_time("22:00");
  auto* area = m.add_delivery_area();
  area->set_lat(46.05);
  area->set_lng(14.5);
  auto* config = m.mutable_venue_config();
  config->set_order_api_enabled(true);
  config->set_prep_time_duration(20);
  config->set_pre_order_prep_time_duration(30);
  config->mutable_rate_limit_settings()->mutable_items_update()->set_refresh_rate_in_minutes(5);
  config->mutable_rate_limit_settings()->mutable_items_update()->set_limit(100);
  config->mutable_rate_limit_settings()->mutable_get_menu()->set_limit(10);
  m.set_next_opening_time(1709629200);
  const auto got = ConvertToWoltVenueData(&m);
  // Both times are formatted at run time so the text matches in any zone. The timestamp key stays
  // at second 0 although next_opening_time is set, so neither is derived from the other.
  const std::string want =
      R"({"status":{"is_open":true,"is_online":false,"is_ipad_free":true},"contact_details":{"address":"Glavna 1",)"
      R"("phone":"+386 1 000 000"},"opening_times":[{"opening_day":"MONDAY","opening_time":"08:00",)"
      R"("closing_day":"MONDAY","closing_time":"22:00"}],"special_times":[],"delivery_area":[{"lat":46.05,"lng":14.5}],)"
      R"("venue_config":{"order_api_enabled":true,"menu_api_enabled":false,"prep_time_duration":20,)"
      R"("pre_order_prep_time_duration":30,"max_acceptance_prep_time_duration":null,"rate_limit_settings":{)"
      R"("itemsUpdate":{"refresh_rate_in_minutes":5,"limit":100},"getMenu":{"refresh_rate_in_minutes":0,"limit":10}}},)"
      R"("last_three_orders_status":null,"next_opening_time":")" +
      DataConversion::TimeFromSeconds(1709629200).Format() + R"(","next_opening_time_timestamp":")" +
      DataConversion::TimeFromSeconds(0).Format() + R"("})";
  EXPECT_EQ(platform::json::Encode(got).value(), want);
}

// Of four entries, t2 has no colour and the third has no table id, so only t1 and t4 remain, in
// their original order.
TEST(ConvertResvoReservedTables, SkipEntriesWithoutTableOrColour) {
  msg::ResvoReservedTables m;
  auto add = [&](const std::string& table, const std::string& color, std::int64_t from, std::int64_t to) {
    auto* t = m.add_tables();
    t->set_table_id(table);
    t->set_color(color);
    t->set_date_from(from);
    t->set_date_to(to);
  };
  // Values such as 123 ms, and the half second in t4, would expose a conversion that read the
  // number as seconds or cut it to whole seconds.
  add("t1", "#ff0000", 123, 1709629200000);
  add("t2", "", 0, 0);
  add("", "#00ff00", 0, 0);
  add("t4", "#0000ff", 1709629200500, 1709632800000);
  const auto got = ConvertResvoReservedTables(&m);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].DateFrom, platform::Time::UnixMilli(123));
  EXPECT_EQ(got[0].DateFrom.Location(), platform::Zone::Local());
  const std::string want = R"([{"table_id":"t1","color":"#ff0000","date_from":")" +
                           DataConversion::TimeFromMillis(123).Format() + R"(","date_to":")" +
                           DataConversion::TimeFromMillis(1709629200000).Format() +
                           R"("},{"table_id":"t4","color":"#0000ff","date_from":")" +
                           DataConversion::TimeFromMillis(1709629200500).Format() + R"(","date_to":")" +
                           DataConversion::TimeFromMillis(1709632800000).Format() + R"("}])";
  EXPECT_EQ(platform::json::Encode(got).value(), want);

  // An empty message and a null one both give [], never null.
  msg::ResvoReservedTables none;
  EXPECT_EQ(platform::json::Encode(ConvertResvoReservedTables(&none)).value(), "[]");
  EXPECT_EQ(platform::json::Encode(ConvertResvoReservedTables(nullptr)).value(), "[]");
}

}  // namespace
}  // namespace TarnoGrpcToStruct::menu_venue_reservations_test
