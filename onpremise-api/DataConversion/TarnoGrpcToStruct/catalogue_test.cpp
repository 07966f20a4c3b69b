// The catalogue converters, message to record: every field of each message lands in its own record
// field; failures by rule (required ids, JSON in bytes, absent messages, lists) with the number of error
// reports each one makes.
#include <gtest/gtest.h>

#include <functional>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/display_groups.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/ingredients.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/price_lists.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"
#include "onpremise-api/DataConversion/fixtures_for_testing.h"
#include "testing/support/reports.h"

namespace TarnoGrpcToStruct::catalogue_test {
namespace {

using test_support::ReportCollector;
using DataConversion::testing::Hex;
using DataConversion::testing::Id;
using DataConversion::testing::RequestContext;
namespace msg = TarnoEndpointAPI_gRPC;

// The text for an id of the wrong length, such as "", "x" or "12". An id of the right length with
// a character that is no hex digit gives a different text, which has its own row below.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";

// Takes the ids n to n + 3: ingredientMessage(10) has ingredient 10, VAT group 11, category 12 and
// main category 13. The ids differ so that two swapped id fields show up in a comparison.
msg::Ingredient ingredientMessage(int n) {
  msg::Ingredient i;
  i.set_id(Hex(n));
  i.set_name("Flour");
  i.set_amount_type("kg");
  i.set_packaging(25);
  i.set_packaging_unit("bag");
  i.mutable_vat_group()->set_id(Hex(n + 1));
  i.mutable_vat_group()->set_name("Reduced");
  i.mutable_vat_group()->set_percentage(950);
  i.set_ingredient_category_id(Hex(n + 2));
  i.set_main_category_id(Hex(n + 3));
  i.set_ingredient_category_name("Baking");
  return i;
}

// Takes the ids n and n + 1, for the group and its one item. The additional options are JSON,
// whereas the additional order options are a plain list of texts.
msg::OrderOptionGroup optionGroupMessage(int n) {
  msg::OrderOptionGroup g;
  g.set_id(Hex(n));
  g.set_name("Sides");
  auto* item = g.add_order_option_items();
  item->set_id(Hex(n + 1));
  item->set_name("Fries");
  item->set_disabled(true);
  g.set_additional_options(R"({"max":2})");
  g.add_additional_order_options("no salt");
  g.add_additional_order_options("extra crispy");
  return g;
}

// A product with its optional parts filled in and values that differ from the defaults, so a field
// that is not carried over shows up. The expected values in ProductCarriesEveryField are written
// out by hand, so a change here has to be made there as well. The failure tests start from this
// product and spoil one part of it.
msg::Product productMessage() {
  msg::Product p;
  p.set_id(Hex(1));
  p.set_name("Burger");
  p.mutable_vat_group()->set_id(Hex(2));
  p.mutable_vat_group()->set_name("Standard");
  p.mutable_vat_group()->set_percentage(2200);
  p.mutable_vat_group()->set_tax_amount(7);
  p.mutable_product_category()->set_id(Hex(3));
  p.mutable_product_category()->set_name("Mains");
  p.mutable_product_category()->set_main_category_id(Hex(4));
  p.set_additional_options(R"({"spicy":true})");
  // The message nests an ingredient inside a product ingredient: unit and quantity belong to the
  // outer one, while the id, VAT group and categories belong to the inner one.
  auto* ingredient = p.add_ingredients();
  *ingredient->mutable_ingredient() = ingredientMessage(10);
  ingredient->set_selected_unit_type("g");
  ingredient->set_quantity(150);
  p.set_product_code("B-1");
  p.add_printer_ids(Hex(5));
  p.add_printer_ids(Hex(6));
  p.set_color("#111111");
  p.set_text_color("#222222");
  *p.add_order_option_groups() = optionGroupMessage(20);
  p.set_disabled(true);
  p.mutable_course_menu()->set_id(Hex(7));
  p.mutable_course_menu()->set_name("Main course");
  p.mutable_course_menu()->set_short_label("M");
  p.mutable_course_menu()->set_index(2);
  p.set_no_predefined_price(true);
  p.set_allow_negative_price(true);
  auto* options = p.mutable_additional_product_options();
  options->set_max_discount_enabled(true);
  options->set_max_discount(1500);
  options->set_returnable_packaging_enabled(true);
  options->set_returnable_packaging_id(Hex(8));
  options->set_preferred_reports_payment_type_id(Hex(9));
  // The message has an enum here and the record a text; this value is expected back as "required".
  options->set_name_change_policy(msg::NAME_CHANGE_REQUIRED);
  p.mutable_consumption_tax_group()->set_id(Hex(11));
  p.mutable_consumption_tax_group()->set_name("Sugar tax");
  p.mutable_consumption_tax_group()->set_percentage(500);
  p.mutable_consumption_tax_group()->set_tax_amount(3);
  p.set_external_id("ext-1");
  p.set_invoice_name("Beef burger");
  p.set_barcode("3830000000001");
  p.set_required_quantity_input(true);
  return p;
}

// Compares the converted record with values written out by hand instead of reading them back from
// the message, so a mix-up of two fields cannot cancel itself out.
TEST(CatalogueIn, ProductCarriesEveryField) {
  test_support::ReportCollector reports;
  auto got = ConvertProduct(RequestContext(), productMessage());
  ASSERT_TRUE(got) << got.error().Message();
  const DataStructures::Product& p = *got;
  EXPECT_EQ(p.Id, Id(1));
  EXPECT_EQ(p.Name, "Burger");
  EXPECT_EQ(p.VATGroup, (DataStructures::VATGroupWithTaxAmount{Id(2), "Standard", 2200, 7}));
  EXPECT_EQ(p.ProductCategory, (DataStructures::ProductSubcategory{Id(3), "Mains", Id(4)}));
  ASSERT_EQ(p.AdditionalOptions.size(), 1u);
  // The map keeps each value as its JSON text, so the boolean true is compared with "true" and,
  // further down, the number 2 with "2".
  EXPECT_EQ(p.AdditionalOptions.find("spicy")->second.text, "true");
  ASSERT_EQ(p.Ingredients.size(), 1u);
  // Mirrors ingredientMessage(10), so its ids run from 10 to 13. It is filled by field name, which
  // keeps unit and quantity apart from the ingredient's own fields.
  DataStructures::ProductIngredient wantIngredient;
  wantIngredient.Ingredient.Id = Id(10);
  wantIngredient.Ingredient.Name = "Flour";
  wantIngredient.Ingredient.AmountType = "kg";
  wantIngredient.Ingredient.Packaging = 25;
  wantIngredient.Ingredient.PackagingUnit = "bag";
  wantIngredient.Ingredient.VATGroup = {Id(11), "Reduced", 950};
  wantIngredient.Ingredient.IngredientCategoryId = Id(12);
  wantIngredient.Ingredient.MainCategoryId = Id(13);
  wantIngredient.Ingredient.CategoryName = "Baking";
  wantIngredient.SelectedUnitType = "g";
  wantIngredient.Quantity = 150;
  EXPECT_EQ(p.Ingredients[0], wantIngredient);
  EXPECT_EQ(p.ProductCode, "B-1");
  EXPECT_EQ(p.PrinterIds, (platform::List<platform::ObjectId>{Id(5), Id(6)}));
  EXPECT_EQ(p.Color, "#111111");
  EXPECT_EQ(p.TextColor, "#222222");
  ASSERT_EQ(p.OrderOptionGroups.size(), 1u);
  const auto& group = p.OrderOptionGroups[0];
  EXPECT_EQ(group.Id, Id(20));
  EXPECT_EQ(group.Name, "Sides");
  // The last two zeros are fields the fixture does not set.
  EXPECT_EQ(group.OrderOptionItems, (platform::List<DataStructures::OrderOptionItem>{{Id(21), "Fries", true, 0, 0}}));
  EXPECT_EQ(group.AdditionalOptions.find("max")->second.text, "2");
  EXPECT_EQ(group.AdditionalOrderOptions, (platform::List<std::string>{"no salt", "extra crispy"}));
  EXPECT_TRUE(p.Disabled);
  EXPECT_EQ(p.CourseMenu, (DataStructures::CourseMenu{Id(7), "Main course", "M", 2}));
  EXPECT_TRUE(p.NoPredefinedPrice);
  EXPECT_TRUE(p.AllowNegativePrice);
  EXPECT_EQ(p.AdditionalProductOptions,
            (DataStructures::AdditionalProductOptions{true, 1500, true, Id(8), Id(9), "required"}));
  EXPECT_EQ(p.ConsumptionTaxGroup, (DataStructures::VATGroupWithTaxAmount{Id(11), "Sugar tax", 500, 3}));
  EXPECT_EQ(p.ExternalId, "ext-1");
  EXPECT_EQ(p.InvoiceName, "Beef burger");
  EXPECT_EQ(p.Barcode, "3830000000001");
  EXPECT_TRUE(p.RequiredQuantityInput);
  // The fixture sets neither a price nor a discount, so both stay 0.
  EXPECT_EQ(p.Price, 0);
  EXPECT_EQ(p.Discount, 0);
  // A conversion that succeeds must also be silent.
  EXPECT_EQ(reports.Count(), 0u);
}

// Absent parts show up in two ways. Course menu, additional options and consumption tax are
// optionals and stay empty, while the VAT group is a plain value and becomes the zero group.
TEST(CatalogueIn, ProductWithoutOptionalPartsLeavesThemAbsentOrZero) {
  msg::Product p = productMessage();
  p.clear_vat_group();
  p.clear_course_menu();
  p.clear_additional_product_options();
  p.clear_consumption_tax_group();
  // Replaced with an empty object, not cleared: empty text would fail the product at this field.
  p.set_additional_options("{}");
  auto got = ConvertProduct(RequestContext(), p);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->VATGroup, DataStructures::VATGroupWithTaxAmount{});
  EXPECT_FALSE(got->CourseMenu);
  EXPECT_FALSE(got->AdditionalProductOptions);
  EXPECT_FALSE(got->ConsumptionTaxGroup);
  EXPECT_FALSE(got->AdditionalOptions.IsNull()) << "{} is a present, empty map";
  EXPECT_TRUE(got->AdditionalOptions.empty());
}

// One call converts three levels, from super group through display group to product, and the
// option groups below that. Each level has its own colours and order index, so a value taken from
// the wrong level is noticed.
TEST(CatalogueIn, DisplayGroupsAndSuperGroupsCarryEveryField) {
  msg::SupergroupDisplayGroup super;
  super.set_id(Hex(1));
  super.set_name("Food");
  super.set_color("#a");
  super.set_text_color("#b");
  super.set_order_index(4);
  msg::DisplayGroup* group = super.add_display_groups();
  group->set_id(Hex(2));
  group->set_name("Burgers");
  group->set_color("#c");
  group->set_text_color("#d");
  group->set_order_index(7);
  msg::ProductDisplayGroup* product = group->add_products();
  product->set_id(Hex(3));
  product->set_name("Burger");
  product->set_color("#e");
  product->set_text_color("#f");
  // A display product refers to its category by a bare id, where the full product carries a whole
  // sub-category message.
  product->set_product_category_id(Hex(4));
  *product->add_order_option_groups() = optionGroupMessage(10);
  product->set_additional_options(R"({"a":1})");
  product->set_disabled(true);
  // Only the id is set, since it is the one course field that has to be valid.
  product->mutable_course_menu()->set_id(Hex(5));
  product->set_no_predefined_price(true);
  product->set_allow_negative_price(true);
  // Both ids inside these options stay empty. They are read as none, so the product still
  // converts.
  product->mutable_additional_product_options()->set_max_discount(300);
  product->set_external_id("ext");
  product->set_barcode("dropped");
  product->set_required_quantity_input(true);

  auto got = ConvertSupergroupDisplayGroup(RequestContext(), super);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Id, Id(1));
  EXPECT_EQ(got->Name, "Food");
  EXPECT_EQ(got->Color, "#a");
  EXPECT_EQ(got->TextColor, "#b");
  EXPECT_EQ(got->OrderIndex, 4);
  ASSERT_EQ(got->DisplayGroups.size(), 1u);
  const auto& g = got->DisplayGroups[0];
  EXPECT_EQ(g.Id, Id(2));
  EXPECT_EQ(g.Name, "Burgers");
  EXPECT_EQ(g.Color, "#c");
  EXPECT_EQ(g.TextColor, "#d");
  EXPECT_EQ(g.OrderIndex, 7);
  ASSERT_EQ(g.Products.size(), 1u);
  const auto& p = g.Products[0];
  EXPECT_EQ(p.Id, Id(3));
  EXPECT_EQ(p.Name, "Burger");
  EXPECT_EQ(p.Color, "#e");
  EXPECT_EQ(p.TextColor, "#f");
  EXPECT_EQ(p.ProductCategoryId, Id(4));
  ASSERT_EQ(p.OrderOptionGroups.size(), 1u);
  EXPECT_EQ(p.OrderOptionGroups[0].Id, Id(10));
  EXPECT_EQ(p.AdditionalOptions.find("a")->second.text, "1");
  EXPECT_TRUE(p.Disabled);
  ASSERT_TRUE(p.CourseMenu);
  EXPECT_EQ(p.CourseMenu->Id, Id(5));
  EXPECT_TRUE(p.NoPredefinedPrice);
  EXPECT_TRUE(p.AllowNegativePrice);
  ASSERT_TRUE(p.AdditionalProductOptions);
  EXPECT_EQ(p.AdditionalProductOptions->MaxDiscount, 300);
  EXPECT_EQ(p.ExternalId, "ext");
  EXPECT_TRUE(p.RequiredQuantityInput);
}

// One set of conditions is used for the price list and for the modificator, so both must convert
// validity in the same way.
TEST(CatalogueIn, PriceListsItemsModificatorsAndDiscountsCarryEveryField) {
  const auto ctx = RequestContext();
  msg::ValidConditions conditions;
  conditions.set_valid_from(1700000000);
  conditions.set_valid_to(1800000000);
  conditions.add_days(1);
  conditions.add_days(15);
  conditions.add_weekdays(0);
  conditions.add_weekdays(6);
  // Start and end hour are seconds that become times counted from the Unix epoch: 3600 turns into
  // Unix(3600), one hour after it.
  conditions.set_start_hour(3600);
  conditions.set_end_hours(7200);
  conditions.set_interval("weekly");
  conditions.set_is_whole_day(true);
  conditions.set_is_valid_infinite(true);
  // Filled by position, so it depends on the order of the record's fields, which starts with the
  // interval although the message is filled in another order. From and to, and start and end, have
  // different values so that a swap is noticed.
  const DataStructures::ValidConditions wantConditions{"weekly",
                                                       platform::Time::Unix(1700000000),
                                                       platform::Time::Unix(1800000000),
                                                       {1, 15},
                                                       {0, 6},
                                                       platform::Time::Unix(3600),
                                                       platform::Time::Unix(7200),
                                                       true,
                                                       true};

  msg::PriceList list;
  list.set_id(Hex(1));
  list.set_name("Happy hour");
  list.set_priority(3);
  *list.mutable_valid_conditions() = conditions;
  list.set_active(true);
  auto gotList = ConvertPriceList(ctx, list);
  ASSERT_TRUE(gotList);
  // The closing false is a field that is not set on the message above.
  EXPECT_EQ(*gotList, (DataStructures::PriceList{Id(1), "Happy hour", 3, wantConditions, true, false}));

  msg::PriceListItem item;
  item.set_id(Hex(2));
  item.set_item_id(Hex(3));
  item.set_price(4500000);
  item.set_price_list_id(Hex(4));
  auto gotItem = ConvertPriceListItem(ctx, item);
  ASSERT_TRUE(gotItem);
  EXPECT_EQ(*gotItem, (DataStructures::PriceListItem{Id(2), Id(3), 4500000, Id(4)}));

  msg::Modificator modificator;
  modificator.set_id(Hex(5));
  modificator.set_name("Lunch");
  modificator.set_priority(2);
  modificator.set_discount(1000);
  modificator.add_products_ids(Hex(6));
  modificator.add_categories_ids(Hex(7));
  // Set on purpose to a value that must not come back: the expected record holds the ids 6, 7 and
  // 9, and no 8.
  modificator.add_order_options_ids(Hex(8));
  modificator.add_order_options_categories_ids(Hex(9));
  *modificator.mutable_valid_conditions() = conditions;
  modificator.set_active(true);
  auto gotModificator = ConvertModificator(ctx, modificator);
  ASSERT_TRUE(gotModificator);
  EXPECT_EQ(*gotModificator, (DataStructures::Modificator{Id(5), "Lunch", 2, 1000, {Id(6)}, {Id(7)}, {Id(9)},
                                                          wantConditions, true}))
      << "the option ids of the message are dropped";

  msg::PredefinedDiscount discount;
  discount.set_id(Hex(10));
  discount.set_name("Staff");
  discount.set_discount(5000);
  auto gotDiscount = ConvertPredefinedDiscount(ctx, discount);
  ASSERT_TRUE(gotDiscount);
  EXPECT_EQ(*gotDiscount, (DataStructures::PredefinedDiscount{Id(10), "Staff", 5000}));
}

// With no conditions in the message the price list still converts. Its times are the Unix epoch,
// not unset times, and its day lists are empty but not null.
TEST(CatalogueIn, AbsentValidityIsTheEpochWithPresentEmptyLists) {
  auto got = ConvertPriceList(RequestContext(), [] {
    msg::PriceList l;
    l.set_id(Hex(1));
    return l;
  }());
  ASSERT_TRUE(got);
  const auto& c = got->ValidConditions;
  // The zone is checked separately from the instant, so these times have to be in local time as
  // well as at the epoch.
  for (const auto* t : {&c.ValidFrom, &c.ValidTo, &c.StartHour, &c.EndHour}) {
    EXPECT_EQ(*t, platform::Time::Unix(0));
    EXPECT_EQ(t->Location(), platform::Zone::Local());
  }
  EXPECT_FALSE(c.Days.IsNull());
  EXPECT_TRUE(c.Days.empty());
  EXPECT_FALSE(c.Weekdays.IsNull());
  EXPECT_EQ(c.Interval, "");
  EXPECT_FALSE(c.IsWholeDay);
  EXPECT_FALSE(c.ValidInfinite);
}

// One failing step per row: the error it returns and how many reports it makes on the way (with or
// without breadcrumbs; the hook sees both).
struct FailureCase {
  std::string name;
  // Stored as a function and not run while the table is built, so its reports fall within the
  // lifetime of the collector that runFailureCases creates for the row.
  std::function<platform::Error()> convert;  // the error, or an empty one on success
  std::string wantError;                     // "" for any JSON decoder error
  std::size_t wantReports;
};

// Lets one table hold both kinds of result: list converters that return a Value with an Err, and
// converters that return either a value or an error. The test for an Err member is made at compile
// time, so the branch that does not fit the type is never instantiated.
template <class R>
platform::Error errorOf(const R& result) {
  if constexpr (requires { result.Err; }) {
    return result.Err;
  } else {
    // A success becomes an empty error, which runFailureCases then rejects, so a row that
    // unexpectedly converts does not pass unnoticed.
    return result ? platform::Error() : result.error();
  }
}

// Runs the rows in order, each with its own collector. The ASSERT leaves this function at the
// first row that returns no error, so the later rows are not run in that case; the other checks
// let the loop go on.
void runFailureCases(const std::vector<FailureCase>& cases) {
  for (const auto& c : cases) {
    test_support::ReportCollector reports;
    const platform::Error err = c.convert();
    ASSERT_FALSE(err.Empty()) << c.name;
    if (!c.wantError.empty()) {
      EXPECT_EQ(err.Message(), c.wantError) << c.name;
    }
    EXPECT_EQ(reports.Count(), c.wantReports) << c.name;
    // Where several layers report the same failure, each must pass on the original message
    // unchanged, without text of its own.
    for (const auto& m : reports.Messages()) EXPECT_EQ(m, err.Message()) << c.name << ": every report is that error";
  }
}

// The counts show how reports add up on the way out. An ingredient alone reports once but three
// times inside a product, so the layers above it add two; a bad VAT group in it adds a plain
// report of its own and makes four. Display groups and super groups add none.
TEST(CatalogueIn, RequiredIdsFailWithTheirReports) {
  const auto ctx = RequestContext();
  // Makes a row function from a change to a good product. The inner lambda copies what it uses,
  // because change is a parameter that no longer exists when the row is run.
  auto product = [&](std::function<void(msg::Product&)> change) {
    return [=] {
      msg::Product p = productMessage();
      change(p);
      return errorOf(ConvertProduct(ctx, p));
    };
  };
  runFailureCases({
      {"product id", product([](msg::Product& p) { p.set_id(""); }), std::string(kInvalidId), 1},
      {"product VAT group id: a plain report by the group only",
       product([](msg::Product& p) { p.mutable_vat_group()->set_id("x"); }), std::string(kInvalidId), 1},
      {"product without sub-category", product([](msg::Product& p) { p.clear_product_category(); }),
       std::string(kInvalidId), 1},
      {"product sub-category main id",
       product([](msg::Product& p) { p.mutable_product_category()->set_main_category_id("12"); }),
       std::string(kInvalidId), 1},
      {"product course id", product([](msg::Product& p) { p.mutable_course_menu()->set_id(""); }),
       std::string(kInvalidId), 1},
      {"product consumption tax id",
       product([](msg::Product& p) { p.mutable_consumption_tax_group()->set_id(""); }), std::string(kInvalidId), 1},
      {"ingredient id inside a product: three reports with breadcrumbs",
       product([](msg::Product& p) { p.mutable_ingredients(0)->mutable_ingredient()->set_id("bad"); }),
       std::string(kInvalidId), 3},
      {"ingredient VAT group id inside a product: one plain report and three with breadcrumbs",
       product([](msg::Product& p) { p.mutable_ingredients(0)->mutable_ingredient()->mutable_vat_group()->set_id(""); }),
       std::string(kInvalidId), 4},
      {"ingredient category id", product([](msg::Product& p) {
         // Id and VAT group of the ingredient stay valid, so the conversion gets past them and
         // fails at the category.
         p.mutable_ingredients(0)->mutable_ingredient()->set_ingredient_category_id("");
       }),
       std::string(kInvalidId), 3},
      {"ingredient main category id", product([](msg::Product& p) {
         p.mutable_ingredients(0)->mutable_ingredient()->set_main_category_id("");
       }),
       std::string(kInvalidId), 3},
      {"product ingredient without ingredient",
       product([](msg::Product& p) { p.mutable_ingredients(0)->clear_ingredient(); }), std::string(kInvalidId), 3},
      {"option group id", product([](msg::Product& p) { p.mutable_order_option_groups(0)->set_id(""); }),
       std::string(kInvalidId), 1},
      {"option item id",
       product([](msg::Product& p) { p.mutable_order_option_groups(0)->mutable_order_option_items(0)->set_id(""); }),
       std::string(kInvalidId), 1},
      {"character that is no hex digit", product([](msg::Product& p) { p.set_id("00000000000000000000000g"); }),
       "encoding/hex: invalid byte: U+0067 'g'", 1},
      {"display group id: unreported",
       [&] {
         // The empty id is what a new message has anyway; it is set to make the cause plain.
         msg::DisplayGroup g;
         g.set_id("");
         return errorOf(ConvertDisplayGroup(ctx, g));
       },
       std::string(kInvalidId), 0},
      {"display group product id",
       [&] {
         // The category id is valid, which leaves the product's own id as the cause.
         msg::ProductDisplayGroup p;
         p.set_product_category_id(Hex(1));
         return errorOf(ConvertDisplayGroupProduct(ctx, p));
       },
       std::string(kInvalidId), 1},
      {"display group product category id",
       [&] {
         // Id and options are valid here, so the category id is what is left to fail. Without "{}"
         // the options would be an error of their own.
         msg::ProductDisplayGroup p;
         p.set_id(Hex(1));
         p.set_additional_options("{}");
         return errorOf(ConvertDisplayGroupProduct(ctx, p));
       },
       std::string(kInvalidId), 1},
      {"super group id: unreported",
       [&] { return errorOf(ConvertSupergroupDisplayGroup(ctx, msg::SupergroupDisplayGroup())); },
       std::string(kInvalidId), 0},
      {"price list id", [&] { return errorOf(ConvertPriceList(ctx, msg::PriceList())); }, std::string(kInvalidId), 1},
      {"price-list item without list id",
       [&] {
         // This row and the next are a pair: one leaves out the list id and the other the item id,
         // so each proves that its id is required.
         msg::PriceListItem i;
         i.set_id(Hex(1));
         i.set_item_id(Hex(2));
         return errorOf(ConvertPriceListItem(ctx, i));
       },
       std::string(kInvalidId), 1},
      {"price-list item without item id",
       [&] {
         msg::PriceListItem i;
         i.set_id(Hex(1));
         i.set_price_list_id(Hex(2));
         return errorOf(ConvertPriceListItem(ctx, i));
       },
       std::string(kInvalidId), 1},
      {"modificator id", [&] { return errorOf(ConvertModificator(ctx, msg::Modificator())); },
       std::string(kInvalidId), 1},
      {"modificator in a list: reported again",
       [&] {
         // Add() appends a message without an id. The two reports are the modificator's own, as in
         // the row before, and one more from the list.
         DataConversion::Repeated<msg::Modificator> list;
         list.Add();
         return errorOf(ConvertModificators(ctx, list));
       },
       std::string(kInvalidId), 2},
      {"predefined discount id", [&] { return errorOf(ConvertPredefinedDiscount(ctx, msg::PredefinedDiscount())); },
       std::string(kInvalidId), 1},
      {"predefined discount in a list: reported again",
       [&] {
         DataConversion::Repeated<msg::PredefinedDiscount> list;
         list.Add();
         return errorOf(ConvertPredefinedDiscounts(ctx, list));
       },
       std::string(kInvalidId), 2},
      {"price list in a list: not reported again",
       [&] {
         // Price lists differ from modificators and discounts: the list passes the error on
         // without a second report, so the count stays at 1.
         DataConversion::Repeated<msg::PriceList> list;
         list.Add();
         return errorOf(ConvertPriceLists(ctx, list));
       },
       std::string(kInvalidId), 1},
      {"VAT group: a plain report",
       [&] {
         msg::VATGroup g;
         g.set_id("1");
         return errorOf(ConvertVatGroup(&g));
       },
       std::string(kInvalidId), 1},
      {"course: a plain report",
       [&] {
         // The message is empty but present. A null pointer would give no course and no error, as
         // AbsentMessagesGiveNoRecordOrDefaults shows.
         msg::CourseMenu c;
         return errorOf(ConvertCourseMenu(&c));
       },
       std::string(kInvalidId), 1},
      {"ingredient on its own", [&] { return errorOf(ConvertIngredient(ctx, msg::Ingredient())); },
       std::string(kInvalidId), 1},
      {"additional product options with a bad packaging id: unreported",
       [&] {
         // A text that is not empty and not an id. An empty one would be read as none and would
         // not fail.
         msg::AdditionalProductOptions o;
         o.set_returnable_packaging_id("nope");
         return errorOf(ConvertAdditionalProductOptions(&o));
       },
       std::string(kInvalidId), 0},
      {"additional product options with a bad preferred payment type: unreported",
       [&] {
         // The packaging id stays empty and is accepted, so the error has to come from the payment
         // type.
         msg::AdditionalProductOptions o;
         o.set_preferred_reports_payment_type_id("nope");
         return errorOf(ConvertAdditionalProductOptions(&o));
       },
       std::string(kInvalidId), 0},
  });
}

// These rows leave the expected error empty, so they check that the conversion fails with one
// report but not what the decoder says.
TEST(CatalogueIn, FreeJSONInBytesIsDecodedEvenWhenEmpty) {
  const auto ctx = RequestContext();
  runFailureCases({
      {"product with empty additional options",
       [&] {
         // Empty bytes are not a JSON document, so this is a failure and not an empty map. Line
         // custom data on bills is treated differently: there, empty bytes mean none.
         msg::Product p = productMessage();
         p.set_additional_options("");
         return errorOf(ConvertProduct(ctx, p));
       },
       "", 1},
      {"product with a list as additional options",
       [&] {
         msg::Product p = productMessage();
         // Valid JSON, but of the wrong kind: the options have to be an object.
         p.set_additional_options("[1]");
         return errorOf(ConvertProduct(ctx, p));
       },
       "", 1},
      {"option group with empty additional options",
       [&] {
         msg::OrderOptionGroup g = optionGroupMessage(1);
         g.set_additional_options("");
         return errorOf(ConvertOrderOptionGroup(ctx, g));
       },
       "", 1},
      {"display group product with empty additional options",
       [&] {
         // Both ids are valid, so the options, never set, are what fails.
         msg::ProductDisplayGroup p;
         p.set_id(Hex(1));
         p.set_product_category_id(Hex(2));
         return errorOf(ConvertDisplayGroupProduct(ctx, p));
       },
       "", 1},
  });
  msg::Product p = productMessage();
  // The one accepted value that gives no map. Together with "{}" it shows that null and empty stay
  // distinct in the record.
  p.set_additional_options("null");
  auto got = ConvertProduct(ctx, p);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->AdditionalOptions.IsNull()) << "null gives an absent map";
}

// The first four converters return a success that holds nothing, so a caller has to check for a
// record as well as for an error.
TEST(CatalogueIn, AbsentMessagesGiveNoRecordOrDefaults) {
  EXPECT_EQ(ConvertVatGroup(nullptr).value(), std::nullopt);
  EXPECT_EQ(ConvertVatGroupWithTaxAmount(nullptr).value(), std::nullopt);
  EXPECT_EQ(ConvertCourseMenu(nullptr).value(), std::nullopt);
  EXPECT_EQ(ConvertAdditionalProductOptions(nullptr).value(), std::nullopt);
  // This converter returns the configuration itself, without an error to check; an absent message
  // gives a disabled one whose course list is null.
  const auto configuration = ConvertCourseMenuConfiguration(nullptr);
  EXPECT_FALSE(configuration.Enabled);
  EXPECT_TRUE(configuration.CourseMenuArray.IsNull());

  msg::OrderOptionGroup group = optionGroupMessage(1);
  // Clearing the list gives an empty list in the record and not a null one, unlike the course list
  // of an absent configuration above.
  group.clear_additional_order_options();
  auto got = ConvertOrderOptionGroup(RequestContext(), group);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->AdditionalOrderOptions.IsNull()) << "no free options is a present, empty list";
}

// Both ids are left empty here, which is accepted without a report. The failure table covers the
// same two ids with a text that is no id.
TEST(CatalogueIn, AdditionalProductOptionsReadEmptyIdsAsNone) {
  msg::AdditionalProductOptions o;
  o.set_max_discount_enabled(true);
  // The cast puts in a number instead of a named policy; the record is expected to say
  // "not_allowed", without an error.
  o.set_name_change_policy(static_cast<msg::NameChangePolicy>(5));
  test_support::ReportCollector reports;
  auto got = ConvertAdditionalProductOptions(&o);
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_TRUE(*got);
  EXPECT_TRUE((*got)->ReturnablePackagingId.IsZero());
  EXPECT_TRUE((*got)->PreferredReportsPaymentTypeId.IsZero()) << "an empty preferred payment type is none";
  EXPECT_EQ((*got)->NameChangePolicy, "not_allowed");
  EXPECT_EQ(reports.Count(), 0u);
}

// A bad course id has different effects by place. Here it becomes the zero id without a report and
// the rest of the entry is kept, while a course on a product with a bad id fails the product.
TEST(CatalogueIn, CourseMenuConfigurationIsLenient) {
  msg::CourseMenuConfig config;
  config.set_course_menu_enabled(true);
  auto* first = config.add_course_menus();
  first->set_id("not an id");
  first->set_name("Starter");
  first->set_short_label("S");
  first->set_index(1);
  auto* second = config.add_course_menus();
  second->set_id(Hex(2));
  second->set_name("Main");
  test_support::ReportCollector reports;
  const auto got = ConvertCourseMenuConfiguration(&config);
  EXPECT_TRUE(got.Enabled);
  EXPECT_EQ(got.CourseMenuArray, (platform::List<DataStructures::CourseMenuConfig>{
                                     {platform::ObjectId(), "Starter", "S", 1}, {Id(2), "Main", "", 0}}));
  EXPECT_EQ(reports.Count(), 0u) << "a bad course id is silently the zero id";
}

TEST(CatalogueIn, IdListsKeepTheirPlacesAndReportEachBadText) {
  msg::Product p = productMessage();
  // Removes the two ids of the fixture, so the list holds just the bad text and the good id that
  // follow.
  p.clear_printer_ids();
  p.add_printer_ids("not an id");
  p.add_printer_ids(Hex(5));
  test_support::ReportCollector reports;
  auto got = ConvertProduct(RequestContext(), p);
  ASSERT_TRUE(got);
  // The zero id stands in for the bad text at index 0 and Id(5) stays at index 1; leaving the bad
  // entry out would shift the ids after it.
  EXPECT_EQ(got->PrinterIds, (platform::List<platform::ObjectId>{platform::ObjectId(), Id(5)}));
  EXPECT_EQ(reports.Count(), 1u);
}

// Covers three lists. Products and VAT groups keep what came before the failure, while a super
// group with one bad display group fails as a whole.
TEST(CatalogueIn, ListsStopAtTheFirstFailureAndKeepWhatCameBefore) {
  const auto ctx = RequestContext();
  DataConversion::Repeated<msg::Product> products;
  *products.Add() = productMessage();
  products.Add();  // no id
  *products.Add() = productMessage();
  auto got = ConvertProducts(ctx, products);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The length is that of the message list, not the number of products converted, so a caller has
  // to look at Err before trusting the later slots.
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Id, Id(1));
  EXPECT_EQ(got.Value[1], DataStructures::Product{});
  EXPECT_EQ(got.Value[2], DataStructures::Product{}) << "the product after the failure is not converted";

  msg::SupergroupDisplayGroup super;
  super.set_id(Hex(1));
  // A display group needs no products, so this one is valid with just an id and the failure comes
  // from the second group.
  super.add_display_groups()->set_id(Hex(2));
  super.add_display_groups()->set_id("bad");
  test_support::ReportCollector reports;
  auto gotSuper = ConvertSupergroupDisplayGroup(ctx, super);
  ASSERT_FALSE(gotSuper);
  EXPECT_EQ(gotSuper.error().Message(), kInvalidId);
  EXPECT_EQ(reports.Count(), 0u);

  DataConversion::Repeated<msg::VATGroup> groups;
  auto* valid = groups.Add();
  valid->set_id(Hex(3));
  valid->set_name("Standard");
  groups.Add()->set_id("bad");
  auto gotGroups = ConvertVatGroups(groups);
  EXPECT_EQ(gotGroups.Err.Message(), kInvalidId);
  // The failed group still has its slot, at the default value, after the converted one.
  ASSERT_EQ(gotGroups.Value.size(), 2u);
  EXPECT_EQ(gotGroups.Value[0], (DataStructures::VATGroup{Id(3), "Standard", 0}));
  EXPECT_EQ(gotGroups.Value[1], DataStructures::VATGroup{});
}

}  // namespace
}  // namespace TarnoGrpcToStruct::catalogue_test
