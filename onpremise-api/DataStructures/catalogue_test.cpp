/*
 * Pins the JSON text of the catalogue records and the rules that decide when a set of validity
 * conditions applies. The JSON tests build a record by hand and give it to ExpectGoldenJSON with
 * the expected text, so key order, escaping and the difference between null, empty and zero are
 * part of what is held fixed. The ValidConditions tests ask validAt about chosen instants in a
 * named zone, varying a few fields from a base record. The rest covers the edit stamp and the
 * accessors over an optional tax group. Tests share builder functions but no state, so their order
 * does not matter.
 */
#include "onpremise-api/DataStructures/catalogue.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures::catalogue_test {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// The 24 hex digits of an ObjectId that was never set, as Hex() gives them.
constexpr const char* kZeroId = "000000000000000000000000";

// Sets most fields and leaves some alone on purpose of coverage: the consumption tax group, the
// external id and several flags stay at their defaults, so the golden text shows set and unset
// members side by side.
Product sampleProduct() {
  Product p;
  p.Id = Id("65f000000000000000000001");
  p.ProductCode = "P-1";
  p.Name = "Kava <velika> & mleko";
  // Percentages are whole hundredths of a percent: 22 % is 2200, and the 9.5 % group below is 950.
  p.VATGroup = {Id("65f000000000000000000002"), "DDV 22", 2200, 180000};
  p.ProductCategory = {Id("65f000000000000000000003"), "Topli napitki", Id("65f000000000000000000004")};
  // Inserted as b, then a, but expected as a, then b: the keys are written sorted. The raw values
  // go out as the JSON they hold, not as quoted strings.
  p.AdditionalOptions = {{"b", platform::RawJSON("[1,2]")}, {"a", platform::RawJSON(R"({"x":true})")}};
  // Positional initialisation, so the values follow the member order of Ingredient. Its tax group
  // is the plain VATGroup with three members, which is why no tax_amount key is expected inside
  // the ingredient.
  Ingredient milk{Id("65f000000000000000000005"), "Mleko", "volume", 1000, "mL",
                  VATGroup{Id("65f000000000000000000006"), "DDV 9.5", 950}, Id("65f000000000000000000007"),
                  Id("65f000000000000000000008"), "Mlečni"};
  p.Ingredients = {ProductIngredient{milk, "mL", 50}};
  p.Color = "#ffffff";
  p.TextColor = "#000000";
  // The group's AdditionalOptions is not set and is expected as null, next to the filled
  // additional_order_options list.
  OrderOptionGroup extras;
  extras.Id = Id("65f000000000000000000009");
  extras.Name = "Dodatki";
  extras.OrderOptionItems = {OrderOptionItem{Id("65f00000000000000000000a"), "Sladkor", false, 100000, 0}};
  extras.AdditionalOrderOptions = {"brez pene"};
  p.OrderOptionGroups = {extras};
  // Empty() is a list that is set but has no elements and is written as []. Without this line the
  // key would be null, as the untouched product shows.
  p.PrinterIds = platform::List<platform::ObjectId>::Empty();
  // Both ids are left unset. They are expected as 24 zeros, not as null or a dropped key.
  p.AdditionalProductOptions =
      AdditionalProductOptions{true, 5000, false, platform::ObjectId(), platform::ObjectId(), "allowed"};
  p.InvoiceName = "Kava z mlekom";
  p.Barcode = "3830000000001";
  p.Price = 2500000;
  p.Discount = 1000;
  return p;
}

// The order of the keys is compared too, so moving a field in the record's JSON list breaks this
// test even when the values stay the same.
TEST(CatalogueJSON, ProductWritesTheListedKeysInOrder) {
  ExpectGoldenJSON(
      sampleProduct(),
      R"({"id":"65f000000000000000000001","product_code":"P-1","name":"Kava \u003cvelika\u003e \u0026 mleko",)"
      R"("vat_group":{"id":"65f000000000000000000002","name":"DDV 22","percentage":2200,"tax_amount":180000},)"
      R"("consumption_tax_group":null,)"
      R"("product_category":{"id":"65f000000000000000000003","name":"Topli napitki","main_category_id":"65f000000000000000000004"},)"
      R"("additional_options":{"a":{"x":true},"b":[1,2]},)"
      R"("ingredients":[{"ingredient":{"id":"65f000000000000000000005","name":"Mleko","amount_type":"volume",)"
      R"("packaging":1000,"packaging_unit":"mL","vat_group":{"id":"65f000000000000000000006","name":"DDV 9.5","percentage":950},)"
      R"("ingredient_category_id":"65f000000000000000000007","main_category_id":"65f000000000000000000008",)"
      R"("category_name":"Mlečni"},"selected_unit_type":"mL","quantity":50}],)"
      R"("color":"#ffffff","text_color":"#000000",)"
      R"("order_option_groups":[{"id":"65f000000000000000000009","name":"Dodatki","order_option_items":)"
      R"([{"id":"65f00000000000000000000a","name":"Sladkor","disabled":false,"price":100000,"discount":0}],)"
      R"("additional_options":null,"additional_order_options":["brez pene"]}],)"
      R"("printer_ids":[],"disabled":false,"no_predefined_price":false,"allow_negative_price":false,)"
      R"("additional_product_options":{"max_discount_enabled":true,"max_discount":5000,"returnable_packaging_enabled":false,)"
      R"("returnable_packaging_id":"000000000000000000000000","preferred_reports_payment_type_id":"000000000000000000000000",)"
      R"("name_change_policy":"allowed"},)"
      R"("external_id":"","invoice_name":"Kava z mlekom","barcode":"3830000000001","required_quantity_input":false,)"
      R"("price":2500000,"discount":1000})");
}

// Uses the barcode lookup's result as the wrapper: with product_exists false the whole product is
// still written, with null for unset lists and optional groups, zeros for ids and numbers, and ""
// for texts.
TEST(CatalogueJSON, AnUntouchedProductWritesNullListsAndZeroIds) {
  ExpectGoldenJSON(
      BarcodeProductCheckResult{},
      R"({"product_exists":false,"product":{"id":"000000000000000000000000","product_code":"","name":"",)"
      R"("vat_group":{"id":"000000000000000000000000","name":"","percentage":0,"tax_amount":0},)"
      R"("consumption_tax_group":null,)"
      R"("product_category":{"id":"000000000000000000000000","name":"","main_category_id":"000000000000000000000000"},)"
      R"("additional_options":null,"ingredients":null,"color":"","text_color":"","order_option_groups":null,)"
      R"("printer_ids":null,"disabled":false,"no_predefined_price":false,"allow_negative_price":false,)"
      R"("additional_product_options":null,"external_id":"","invoice_name":"","barcode":"",)"
      R"("required_quantity_input":false,"price":0,"discount":0}})");
}

TEST(CatalogueJSON, DisplayGroupsNestProductButtonsWithTheirCourse) {
  ProductDisplayGroup button;
  button.Id = Id("65f000000000000000000011");
  button.Name = "Juha";
  button.Color = "red";
  button.TextColor = "white";
  button.ProductCategoryId = Id("65f000000000000000000012");
  // Written as {}, whereas additional options that were never set give null.
  button.AdditionalOptions = FreeJSONObject::Empty();
  button.CourseMenu = CourseMenu{Id("65f000000000000000000013"), "Predjed", "P", 1};
  button.RequiredQuantityInput = true;
  button.Price = 4500000;
  // The two levels place order_index differently: the outer group writes it before display_groups,
  // the inner one after products. The inner group's empty colours are written as "".
  SupergroupDisplayGroup super{Id("65f000000000000000000014"), "Kuhinja", "blue", "black", 1,
                               {DisplayGroup{Id("65f000000000000000000015"), "Juhe", "", "", {button}, 2}}};
  ExpectGoldenJSON(
      super,
      R"({"id":"65f000000000000000000014","name":"Kuhinja","color":"blue","text_color":"black","order_index":1,)"
      R"("display_groups":[{"id":"65f000000000000000000015","name":"Juhe","color":"","text_color":"",)"
      R"("products":[{"id":"65f000000000000000000011","name":"Juha","color":"red","text_color":"white",)"
      R"("product_category_id":"65f000000000000000000012","order_option_groups":null,"additional_options":{},)"
      R"("disabled":false,"course_menu":{"id":"65f000000000000000000013","name":"Predjed","short_label":"P","index":1},)"
      R"("no_predefined_price":false,"allow_negative_price":false,"additional_product_options":null,"external_id":"",)"
      R"("required_quantity_input":true,"price":4500000,"discount":0}],"order_index":2}]})");
}

// A weekly window from 22:00 to 02:00. The end is smaller than the start, which means that the
// window runs past midnight and ends on the following day.
ValidConditions fridayNights() {
  ValidConditions c;
  c.Interval = "weekly";
  c.ValidFrom = At("2024-01-01T00:00:00+01:00");
  c.ValidTo = At("2024-12-31T00:00:00+01:00");
  // 5 is Friday and 6 is Saturday. The window tests narrow this list to a single day.
  c.Weekdays = {5, 6};
  // Hours are kept as a time on 1 January 1970: 79200 is 22 * 3600, so 22:00, and 7200 is 02:00.
  // validAt compares them with the wall clock of the zone it is given, although they are written
  // with a Z.
  c.StartHour = platform::Time::Unix(79200);
  c.EndHour = platform::Time::Unix(7200);
  return c;
}

// Shows the same ValidConditions member twice, once filled and once untouched. The filled one
// keeps the +01:00 offset of its dates instead of turning them into UTC.
TEST(CatalogueJSON, PriceListsModificatorsAndTheirItems) {
  const PriceList list{Id("65f000000000000000000021"), "Happy hour", 3, fridayNights(), true, false};
  ExpectGoldenJSON(list,
                   R"({"id":"65f000000000000000000021","name":"Happy hour","priority":3,"valid_conditions":)"
                   R"({"interval":"weekly","valid_from":"2024-01-01T00:00:00+01:00","valid_to":"2024-12-31T00:00:00+01:00",)"
                   R"("days":null,"weekdays":[5,6],"start_hour":"1970-01-01T22:00:00Z","end_hour":"1970-01-01T02:00:00Z",)"
                   R"("valid_infinite":false,"is_whole_day":false},"active":true,"default":false})");

  // The conditions are not set here, so the four times are expected as 0001-01-01T00:00:00Z and
  // the interval as "".
  Modificator mod;
  mod.Id = Id("65f000000000000000000022");
  mod.Name = "-10 %";
  mod.Priority = 1;
  mod.Discount = 1000;
  mod.ProductsIds = {Id("65f000000000000000000023")};
  // An empty list gives [], while the order option categories, left alone, give null in the same
  // record.
  mod.CategoriesIds = platform::List<platform::ObjectId>::Empty();
  mod.Active = true;
  ExpectGoldenJSON(mod,
                   R"({"id":"65f000000000000000000022","name":"-10 %","priority":1,"discount":1000,)"
                   R"("products_ids":["65f000000000000000000023"],"categories_ids":[],"order_options_categories_ids":null,)"
                   R"("valid_conditions":{"interval":"","valid_from":"0001-01-01T00:00:00Z","valid_to":"0001-01-01T00:00:00Z",)"
                   R"("days":null,"weekdays":null,"start_hour":"0001-01-01T00:00:00Z","end_hour":"0001-01-01T00:00:00Z",)"
                   R"("valid_infinite":false,"is_whole_day":false},"active":true})");

  ExpectGoldenJSON(PriceListItem{Id("65f000000000000000000024"), Id("65f000000000000000000025"), 1990000,
                                 Id("65f000000000000000000021")},
                   R"({"id":"65f000000000000000000024","item_id":"65f000000000000000000025","price":1990000,)"
                   R"("price_list_id":"65f000000000000000000021"})");
}

// The counter writes its id under "_id", unlike the other records here, which use "id". Its year
// is a text, not a number.
TEST(CatalogueJSON, SmallRecordsAndTheCounterKeyWithUnderscore) {
  ExpectGoldenJSON(Counter{Id("65f000000000000000000031"), 7, 2, "invoices", "2024"},
                   R"({"_id":"65f000000000000000000031","value":7,"type":2,"key":"invoices","year":"2024"})");
  ExpectGoldenJSON(CourseMenuConfiguration{true, {CourseMenuConfig{Id("65f000000000000000000032"), "Glavna", "G", 2}}},
                   R"({"enabled":true,"course_menu_array":[{"id":"65f000000000000000000032","name":"Glavna",)"
                   R"("short_label":"G","index":2}]})");
  ExpectGoldenJSON(PredefinedDiscount{Id("65f000000000000000000033"), "Študent", 1500},
                   R"({"id":"65f000000000000000000033","name":"Študent","discount":1500})");
  ExpectGoldenJSON(Warehouse{Id("65f000000000000000000034"), "Klet"},
                   R"({"id":"65f000000000000000000034","name":"Klet"})");
  ExpectGoldenJSON(Option{Id("65f000000000000000000035"), Id("65f000000000000000000036"), 2},
                   R"({"id":"65f000000000000000000035","group_id":"65f000000000000000000036","quantity":2})");
  // Times and ids are written even when empty; the stamp's omitempty never drops them.
  ExpectGoldenJSON(ModificationInfo{},
                   R"({"created_at":"0001-01-01T00:00:00Z","created_by":"000000000000000000000000",)"
                   R"("last_edited_at":"0001-01-01T00:00:00Z","last_edited_by":"000000000000000000000000"})");
}

// A moment after midnight belongs to the window that opened the evening before, so both the
// weekday and the first valid date are tested against that earlier day.
TEST(ValidConditions, WindowsAreTestedOnTheDayTheyStarted) {
  // A named zone and not a fixed offset, because the last two checks need its change to summer
  // time.
  const auto zone = platform::Zone::Load("Europe/Ljubljana").value();
  ValidConditions overnight = fridayNights();
  // Friday only, so that Saturday 01:30 can pass only by counting as Friday, and Saturday 23:00
  // must fail.
  overnight.Weekdays = {5};
  overnight.ValidInfinite = true;

  // A window within one day, 28800 to 57600 seconds. Both ends belong to it: 08:00:00 and 16:00:00
  // pass, 07:59:59 and 16:00:01 do not.
  ValidConditions office;
  office.Interval = "daily";
  office.ValidFrom = At("2024-01-01T00:00:00Z");
  office.ValidInfinite = true;
  office.StartHour = platform::Time::Unix(8 * 3600);
  office.EndHour = platform::Time::Unix(16 * 3600);

  // Keeps the office hours, so the 23:30 case shows that the flag overrides them.
  ValidConditions wholeDay = office;
  wholeDay.IsWholeDay = true;

  // Saturday 01:30 counts as the 8th, a day before ValidFrom, and fails; 23:30 counts as the 9th
  // and passes. Weekdays still holds only Friday, so the pass also shows that a daily interval
  // does not look at it.
  ValidConditions firstDay = overnight;  // starts on a Saturday: its first night begins that evening
  firstDay.Interval = "daily";
  firstDay.ValidFrom = At("2024-03-09T00:00:00+01:00");

  // 00:30 at +02:00 is 22:30 UTC on the 8th. Taking the date in UTC would let the 8th at noon
  // pass, which the table expects to fail.
  ValidConditions fromLateUTC = wholeDay;  // its date is the 9th as stored, the 8th in UTC
  fromLateUTC.ValidFrom = At("2024-03-09T00:30:00+02:00");

  struct Case {
    const char* name;
    // A reference, so the records above must outlive the table and stay unchanged until the loop
    // has run.
    const ValidConditions& conditions;
    const char* at;  // 2024-03-08 is a Friday
    bool want;
  } cases[] = {
      {"friday 23:00", overnight, "2024-03-08T23:00:00+01:00", true},
      {"saturday 01:30 counts as friday", overnight, "2024-03-09T01:30:00+01:00", true},
      {"saturday 02:00:00 is the window's end", overnight, "2024-03-09T02:00:00+01:00", true},
      {"saturday 02:00:00.9 still second 02:00:00", overnight, "2024-03-09T02:00:00.9+01:00", true},
      {"saturday 02:00:01", overnight, "2024-03-09T02:00:01+01:00", false},
      {"friday 21:59", overnight, "2024-03-08T21:59:00+01:00", false},
      {"friday 01:30 counts as thursday", overnight, "2024-03-08T01:30:00+01:00", false},
      {"saturday 23:00", overnight, "2024-03-09T23:00:00+01:00", false},
      {"friday 23:00 given in UTC", overnight, "2024-03-08T22:00:00Z", true},
      {"16:00:00", office, "2024-03-08T16:00:00+01:00", true},
      {"16:00:01", office, "2024-03-08T16:00:01+01:00", false},
      {"07:59:59", office, "2024-03-08T07:59:59+01:00", false},
      {"08:00:00", office, "2024-03-08T08:00:00+01:00", true},
      {"window ignored all day", wholeDay, "2024-03-08T23:30:00+01:00", true},
      {"first night's early morning tests the day before", firstDay, "2024-03-09T01:30:00+01:00", false},
      {"first night", firstDay, "2024-03-09T23:30:00+01:00", true},
      {"from date as stored, not in UTC", fromLateUTC, "2024-03-08T12:00:00+01:00", false},
      {"from date as stored", fromLateUTC, "2024-03-09T00:00:00+01:00", true},
  };
  // The case name goes into the message because the loop gives every row the same source line.
  for (const auto& c : cases) EXPECT_EQ(c.conditions.validAt(At(c.at), zone), c.want) << c.name;

  // Across the change to summer time the wall clock decides: 03:30 CEST on Sunday belongs to Saturday's night.
  ValidConditions saturdayNight = overnight;
  // 31 March 2024 is a Sunday, so its early hours count as Saturday, day 6.
  saturdayNight.Weekdays = {6};
  saturdayNight.EndHour = platform::Time::Unix(4 * 3600);
  // 01:30 UTC is already 03:30 summer time, before the 04:00 end. An hour later it is 04:30 and
  // outside; with the winter offset it would read 03:30 and wrongly pass.
  EXPECT_TRUE(saturdayNight.validAt(At("2024-03-31T01:30:00Z"), zone));
  EXPECT_FALSE(saturdayNight.validAt(At("2024-03-31T02:30:00Z"), zone));
}

TEST(ValidConditions, DatesIntervalsAndDays) {
  const auto zone = platform::Zone::Load("Europe/Ljubljana").value();
  ValidConditions c;
  c.Interval = "daily";
  c.IsWholeDay = true;
  c.ValidFrom = At("2024-01-01T00:00:00+01:00");
  // ValidTo names a day, not an instant: 23:59:59 on 1 March is almost 24 hours after this value
  // and still passes.
  c.ValidTo = At("2024-03-01T00:00:00+01:00");
  const auto later = At("2024-03-08T12:00:00+01:00");
  EXPECT_FALSE(c.validAt(later, zone)) << "past its last day";
  EXPECT_TRUE(c.validAt(At("2024-03-01T23:59:59+01:00"), zone)) << "the last day counts";
  // ValidTo stays set to 1 March, so this shows that the flag switches the last day off.
  c.ValidInfinite = true;
  EXPECT_TRUE(c.validAt(later, zone)) << "no last day";

  // An interval must match exactly, including case. An unknown or empty one makes the conditions
  // invalid; it does not fall back to daily.
  for (const char* interval : {"Daily", "", "yearly"}) {
    c.Interval = interval;
    EXPECT_FALSE(c.validAt(later, zone)) << interval;
  }

  c.Interval = "monthly";
  c.Days = {31};
  EXPECT_TRUE(c.validAt(At("2024-03-31T12:00:00+02:00"), zone));
  // Day 31 is not moved to the last day of a shorter month, so in April no day matches, not even
  // the 30th. Days are tried at noon, away from the edges of the date.
  for (int day = 1; day <= 30; ++day) {
    EXPECT_FALSE(c.validAt(platform::Time::Date(2024, 4, day, 12, 0, 0, 0, zone), zone)) << "april " << day;
  }

  // Now, in any zone: a whole-day daily window without bounds always holds.
  c.Interval = "daily";
  // The zero time lies in the year 1, so the lower bound is met whatever the clock says. Valid()
  // reads the current time, and only conditions without real bounds give a stable answer.
  c.ValidFrom = platform::Time();
  EXPECT_TRUE(c.Valid(zone));
  EXPECT_TRUE(c.Valid(platform::Zone::Fixed(-11 * 3600)));
}

// Exact equality of the two times holds only if GetNew reads the clock once and uses that value
// for both.
TEST(ModificationInfo, GetNewStampsOneInstantAndOneUser) {
  const auto user = Id("65f000000000000000000041");
  const auto stamp = ModificationInfo::GetNew(user);
  EXPECT_EQ(stamp.CreatedAt, stamp.LastEditedAt);
  // Needed next to the equality check, since two unset times would be equal as well.
  EXPECT_FALSE(stamp.CreatedAt.IsZero());
  EXPECT_EQ(stamp.CreatedBy, user);
  EXPECT_EQ(stamp.LastEditedBy, user);
}

// An absent group gives a percentage of -1, because 0 is a real rate. The other accessors return
// plain defaults: an absent group's tax amount is 0, the same as that of a zero-rate group, so
// only the percentage tells the two apart.
TEST(VATGroupWithTaxAmount, AccessorsTellAnAbsentGroupFromAZeroRate) {
  const std::optional<VATGroupWithTaxAmount> absent;
  const std::optional<VATGroupWithTaxAmount> zero = VATGroupWithTaxAmount{Id("65f000000000000000000051"), "0 %", 0, 0};
  const std::optional<VATGroupWithTaxAmount> full =
      VATGroupWithTaxAmount{Id("65f000000000000000000052"), "DDV 22", 2200, 396000};
  EXPECT_EQ(GetPercentage(absent), -1);
  EXPECT_EQ(GetPercentage(zero), 0);
  EXPECT_EQ(GetPercentage(full), 2200);
  EXPECT_EQ(GetName(absent), "");
  EXPECT_EQ(GetName(full), "DDV 22");
  EXPECT_EQ(GetTaxAmount(absent), 0);
  EXPECT_EQ(GetTaxAmount(full), 396000);
  EXPECT_EQ(GetTaxGroupId(absent).Hex(), kZeroId);
  EXPECT_EQ(GetTaxGroupId(full).Hex(), "65f000000000000000000052");
}

}  // namespace
}  // namespace DataStructures::catalogue_test
