// The localisation bundle over the built-in message files, and over files a test gives it.
#include "onpremise-api/foundation/Localization/message_bundle.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "testing/support/reports.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "onpremise-api/foundation/Localization/Translations/translations.h"

namespace Localization {
namespace {

using KeySet = std::set<std::string>;

// "group: a b c; group2: d" to {"group.a", "group.b", "group.c", "group2.d"}.
KeySet keys(const std::string& listing) {
  // Entries are cut at ";" and then at ":", and the >> reads skip blanks, so spacing around names
  // does not matter. For "a: x y; b: z" the first entry gives "a.x" and "a.y", the second " b: z"
  // gives "b.z". A name repeated within a group collapses in the set, which the counts in
  // slovenianKeys bring to light.
  KeySet out;
  std::stringstream groups(listing);
  std::string entry;
  while (std::getline(groups, entry, ';')) {
    auto colon = entry.find(':');
    std::stringstream group(entry.substr(0, colon));
    std::string name;
    group >> name;
    std::stringstream members(entry.substr(colon + 1));
    std::string member;
    while (members >> member) out.insert(name + "." + member);
  }
  return out;
}

// The Slovenian file: the keys that are looked up and those that nothing looks up.
const KeySet& slovenianKeys() {
  // Built once, on the first call, so the two count checks inside run a single time and are
  // reported under whichever test calls first.
  static const KeySet all = [] {
    KeySet looked = keys(
        "general: note invoice_note issued_bills_with_notes issued_bills_with_order_notes consumption "
        "consumption_tax mid_closure total_closure num_of_transaction date timestamp time price from to "
        "payment_type total amount cash_register numbering bill_number_from_to bill_number_short rate vat net "
        "unit vat_statement payment_type_turnover employee_payment_type_turnover "
        "receipt_storno_count_per_payment_type receipts stornos cash_register_short code bill employee "
        "cash_register_turnover product number title discount_amount employee_payment_type "
        "payment_type_category_type payment_type_category_turnover open_tables no_open_tables tax_certified "
        "my_tip tip employee_tip payment_by_cash_register together_tips deposit_value deposit_value_all issued "
        "returned active inactive table opened num_of_open_orders returnable_packaging_state "
        "most_sold_product_by_employee;"
        "headers: branch_office all_branch_offices all_cash_registers generated_by;"
        "end_of_day: end_of_day_turnover;"
        "payment_types_turnover: payment_types payment_types_together payment_type;"
        "products_turnover: product_code product products_turnover;"
        "reversal_bills: reversal_bills change_buyer change_payment_type;"
        "invoice: state discount_invoice bills_with_tips;"
        "ingredient: stock_on_day ingredient_code ingredient quantity packaging;"
        "inventory_sheet: inventory_sheet entry_amount current_stock;"
        "employee_time: date work lunch start end together work_time_for_employee no_events_in_timeframe;"
        "orders: without;"
        "employee_schedule: title_own title_all week no_schedule_entered no_schedules_entered table_day "
        "table_name table_shifts day_mon day_tue day_wed day_thu day_fri day_sat day_sun day_unknown");
    KeySet unused = keys(
        "general: all description_text document name subcategory category value_of_warehouse value ingredient "
        "warehouse number_given disabled gross stock discount_value data_from reversal_bills item "
        "quantity_short price_per_unit net_price default_price_list price_per_packaging total_stock "
        "total_value no_data_for_period traffic_statement yes no discount discounts product_code products "
        "shown_groups tax addon_groups price_list short_bill num_of_open_bills all_employees;"
        "headers: all_warehouses;"
        "product_card: begging_state inventory delivery_note write_off move_from move_to product_card "
        "period_from_to begging_state_of_stock total_purchased total_used total_write_off total_move_from "
        "total_move_to final_stock buying_price average_price current_state;"
        "end_of_day: traffic_report;"
        "sold_products: category_payment_type_turnover;"
        "payment_types_turnover: total_day tax_confirmation fix_amount types.normal types.room_transfer "
        "types.delivery_note types.self_consumption;"
        "products_turnover: turnover_by_item;"
        "category_turnover: turnover_by_category;"
        "cash_register_turnover: cash_register_turnover;"
        "most_sold_product: most_sold_product most_sold_product_by_employee;"
        "products_sold_by_hour: products_sold_by_hour;"
        "invoice: invoice_number total_amount buyer issued_invoices unpaid_invoices already_payed to_pay "
        "invoice_by_buyer issued_number open_number issued_amount payed_amount open_amount grouped_by_buyer "
        "in_preparation unissued cancelled_invoices states.in_preparation states.issued states.partial_payed "
        "states.payed states.credit_note states.issued_credit_note states.unknown;"
        "ingredient: ingredients average_price together_value sold_quantity used_ingredients_by_day "
        "purchase_price_for_ingredients_sold no_ingredient_sold current_ingredient_price net_price_for_one "
        "net_price_total vat_price_total purchased_ingredients purchased_ingredients_by_provider "
        "includes_ingredients;"
        "delivery_note: supplier delivery_notes;"
        "employee: display_name tax_number pin permission employees;"
        "write_options: required switch_addon_same_price switch_addon_same_lower_price one_addon "
        "add_remove_addon;"
        "wolt: delivery");
    // The counts guard the lists themselves: a name typed twice in a group vanishes in the set and
    // leaves it one short. 113 + 125 = 238 is the size expected of the "sl" file, which the union
    // reaches only when the two lists share no key.
    EXPECT_EQ(looked.size(), 113u);
    EXPECT_EQ(unused.size(), 125u);
    KeySet both = looked;
    both.insert(unused.begin(), unused.end());
    return both;
  }();
  return all;
}

// Takes the set by value, so the caller's set, here often the shared Slovenian one, stays as it
// was. erase returns 1 only for a key that was present, so a listed key that the base set lacks
// fails the test instead of passing unnoticed.
KeySet without(KeySet set, const KeySet& gone) {
  for (const auto& k : gone) EXPECT_EQ(set.erase(k), 1u) << k << " is not there to lack";
  return set;
}
// The mirror of without: insert reports false for a key already held, so the extras may name only
// keys that the base set does not have.
KeySet with(KeySet set, const KeySet& more) {
  for (const auto& k : more) EXPECT_TRUE(set.insert(k).second) << k << " is there already";
  return set;
}

// Ten keys, seven of them in general. orders and wolt have just one key each, so the whole group
// goes with it, which is why the English file has 20 groups against 22 in Slovenian.
const KeySet kEnglishLacks = keys(
    "general: consumption consumption_tax timestamp no_open_tables tip payment_by_cash_register together_tips;"
    "invoice: bills_with_tips; orders: without; wolt: delivery");
// Taken away on top of kEnglishLacks, so the two lists must not overlap: erasing a key a second
// time fails in without.
const KeySet kCroatianLacksMore = keys("general: tax_certified my_tip employee_tip");
// Sixteen keys, taken from the Croatian set and not from the Slovenian one: 225 - 16 = 209.
// reversal_bills keeps one of its three keys, so the group itself remains.
const KeySet kArabicLacksMore = keys(
    "general: deposit_value deposit_value_all issued returned active inactive table opened num_of_open_bills "
    "num_of_open_orders returnable_packaging_state most_sold_product_by_employee all_employees;"
    "headers: generated_by; reversal_bills: change_buyer change_payment_type");

// Each set is derived from the Slovenian one rather than listed in full. English is 238 - 10 + 1 =
// 229, Croatian 238 - 10 - 3 = 225 and German 238 - 2 + 37 = 273. A name that none of the tests
// below matches falls through to the last return and gets the German set.
KeySet expectedKeys(const std::string& language) {
  const KeySet& sl = slovenianKeys();
  KeySet hr = without(without(sl, kEnglishLacks), kCroatianLacksMore);
  if (language == "sl") return sl;
  if (language == "en") return with(without(sl, kEnglishLacks), keys("general: payment_types_tips"));
  if (language == "hr") return hr;
  if (language == "ar") return without(hr, kArabicLacksMore);
  // German starts from the full Slovenian set, since it has the ten keys that English lacks. It
  // holds work_time_for_waiter but not work_time_for_employee, so a look-up of the latter is
  // answered in Slovenian.
  return with(without(sl, keys("reversal_bills: change_payment_type; employee_time: work_time_for_employee")),
              keys("employee_time: work_time_for_waiter;"
                   "invoice: base city consumption_percentage consumption_tax_amount consumption_tax_amount_short "
                   "date date_of_service due_date gross id_for_vat invoice_number_short issued_by net note notes "
                   "number_of_issued_bill price_without_vat product_name quantity reference signature stamp "
                   "stamp_and_signature tax_number tax_short total total_for_payment total_gross_price "
                   "total_net_price trr unit value value_of_vat vat vat_percentage vat_short"));
}

// Loads the built-in files afresh for each test. A failed ASSERT_TRUE in SetUp keeps the test body
// from running, so the bodies may use bundle_ without checking it for null.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = New();
    ASSERT_TRUE(made) << made.error().Message();
    bundle_ = *made;
  }
  std::shared_ptr<MessageBundle> bundle_;
};

// The size is taken from the list before it becomes a set, where a repeated key would disappear.
// The set comparison then catches what a count cannot, such as one key swapped for another.
TEST_F(BundleTest, EachFileHoldsExactlyItsKeys) {
  const std::pair<std::string, std::size_t> sizes[] = {{"sl", 238}, {"en", 229}, {"hr", 225}, {"ar", 209},
                                                       {"de", 273}};
  for (const auto& [language, size] : sizes) {
    auto held = bundle_->Keys(language);
    EXPECT_EQ(held.size(), size) << language;
    const KeySet want = expectedKeys(language);
    EXPECT_EQ(KeySet(held.begin(), held.end()), want) << language;
  }
}

// The structure is read from the raw files, because the bundle keeps its texts in a map sorted by
// key and no longer knows the order of the groups.
TEST_F(BundleTest, TheFilesAreGroupsInTheirOrderWithPlainTexts) {
  const auto& files = Translations::Languages();
  ASSERT_EQ(files.size(), 5u);
  const std::pair<std::string, std::size_t> groupCounts[] = {{"sl.json", 22}, {"en.json", 20}, {"hr.json", 20},
                                                             {"ar.json", 20}, {"de.json", 22}};
  for (const auto& [name, groups] : groupCounts) {
    const boost::json::value parsed = boost::json::parse(files.at(name));
    EXPECT_EQ(parsed.as_object().size(), groups) << name;
  }
  std::vector<std::pair<std::string, std::size_t>> slGroups;
  const boost::json::value slovenian = boost::json::parse(files.at("sl.json"));
  // A boost::json object iterates in the order of its text, so slGroups ends up in file order and
  // the vector comparison below checks the order as well as the counts.
  for (const auto& group : slovenian.as_object()) {
    std::size_t n = 0;
    for (const auto& member : group.value().as_object()) {
      // A nested object counts for the texts in it, a plain text for one: payment_types_turnover
      // has six texts of its own and four under types, which makes 10. Counted this way the groups
      // add up to the 238 keys of the bundle.
      n += member.value().is_object() ? member.value().as_object().size() : 1;
    }
    slGroups.emplace_back(group.key(), n);
  }
  const std::vector<std::pair<std::string, std::size_t>> want = {
      {"general", 103},          {"headers", 5},
      {"product_card", 18},      {"end_of_day", 2},
      {"sold_products", 1},      {"payment_types_turnover", 10},
      {"products_turnover", 4},  {"category_turnover", 1},
      {"reversal_bills", 3},     {"cash_register_turnover", 1},
      {"most_sold_product", 2},  {"products_sold_by_hour", 1},
      {"invoice", 27},           {"ingredient", 19},
      {"inventory_sheet", 3},    {"delivery_note", 2},
      {"employee", 5},           {"employee_time", 8},
      {"write_options", 5},      {"orders", 1},
      {"wolt", 1},               {"employee_schedule", 16},
  };
  EXPECT_EQ(slGroups, want);

  // Texts are printed as they stand: no placeholders, no templates, nothing empty.
  for (const std::string language : {"sl", "en", "hr", "ar", "de"}) {
    for (const auto& key : bundle_->Keys(language)) {
      const std::string text = bundle_->GetLocale(language, key);
      EXPECT_FALSE(text.empty()) << language << " " << key;
      // find_first_of looks for any one of the three characters, so even a lone percent sign in a
      // text fails here.
      EXPECT_EQ(text.find_first_of("{}%"), std::string::npos) << language << " " << key;
    }
  }
}

TEST_F(BundleTest, QuotedTexts) {
  struct Case {
    // The rows below are bound to these fields by position, and de stands before ar, unlike in
    // kLanguages. A row written in another order would check a text against the wrong language.
    std::string key, sl, en, hr, de, ar;  // "" where the file lacks the key: the Slovenian text is served
  } cases[] = {
      {"general.total", "Skupaj", "Total", "Ukupno", "Insgesamt", "الإجمالي"},
      {"general.mid_closure", "Vmesni zaključek", "Intermediate Closure", "Međuzaključak", "Zwischenschluss",
       "إغلاق وسيط"},
      {"employee_schedule.title_own", "MOJ URNIK", "MY SCHEDULE", "MOJ RASPORED", "MEIN DIENSTPLAN", "جدولي"},
      {"employee_schedule.day_mon", "Ponedeljek", "Monday", "Ponedjeljak", "Montag", "الإثنين"},
      {"orders.without", "Brez", "", "", "ohne", ""},
      {"headers.generated_by", "Izpisal", "Generated by", "Ispisao", "Ausgestellt", ""},
  };
  for (const auto& c : cases) {
    const std::pair<std::string, std::string> byLanguage[] = {
        {"sl", c.sl}, {"en", c.en}, {"hr", c.hr}, {"de", c.de}, {"ar", c.ar}};
    for (const auto& [language, text] : byLanguage) {
      // An empty column turns the check into one of the fallback: orders.without has "" for "en",
      // so the Slovenian "Brez" is expected.
      EXPECT_EQ(bundle_->GetLocale(language, c.key), text.empty() ? c.sl : text) << language << " " << c.key;
    }
  }
}

// Covers both steps of a look-up, choosing the language and falling back on the text. "eng" is a
// primary subtag of its own and no match for "en", so it gets Slovenian. The fallback goes one
// way: general.payment_types_tips is in the English file, and asking for it in Slovenian gives "".
TEST_F(BundleTest, Fallbacks) {
  struct Case {
    // An empty want means that neither the asked language nor Slovenian has the key:
    // payments_types has a letter too many, General differs in case, and general alone names a
    // group, not a text.
    std::string language, key, want;
  } cases[] = {
      {"de", "employee_time.work_time_for_employee", "Delovni čas za zaposlenika"},
      {"de", "employee_time.work_time_for_waiter", "Arbeitszeit für Kellner"},
      {"ar", "headers.generated_by", "Izpisal"},
      {"en", "orders.without", "Brez"},
      {"fr", "general.total", "Skupaj"},
      {"", "general.total", "Skupaj"},
      {"en-GB", "general.total", "Total"},
      {"EN", "general.total", "Total"},
      {"de_AT", "general.total", "Insgesamt"},
      {"Hr-HR", "general.total", "Ukupno"},
      {"eng", "general.total", "Skupaj"},
      {"en", "payment_types_turnover.payments_types", ""},
      {"sl", "payment_types_turnover.payments_types", ""},
      {"en", "payment_types_turnover.payment_types", "Payment types"},
      {"en", "General.total", ""},
      {"sl", "general", ""},
      {"en", "general.payment_types_tips", "Tips by payment type"},
      {"sl", "general.payment_types_tips", ""},
      {"en", "payment_types_turnover.types.room_transfer", "Room transfer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundle_->GetLocale(c.language, c.key), c.want) << c.language << " " << c.key;
  }
}

// Files the test gives the bundle: complete but for what a case changes.
class GivenFilesTest : public ::testing::Test {
 protected:
  using Contents = std::map<std::string, std::string>;

  // A small set of five files that New accepts. a.b.c sits at the third and deepest level allowed,
  // and general.empty is an empty text, which is valid content and no load error. The other
  // languages hold only g.k, which Slovenian lacks, so a file may have keys that the reference
  // does not.
  static Contents complete() {
    Contents contents;
    for (std::string language : {"en", "hr", "ar", "de"}) contents[language + ".json"] = R"({"g":{"k":"x"}})";
    contents["sl.json"] = R"({"general":{"total":"Skupaj","empty":""},"a":{"b":{"c":"globoko"}}})";
    return contents;
  }

  platform::Result<std::shared_ptr<MessageBundle>> load(const Contents& contents) {
    Files files;
    // Files holds views, not copies. The binding is by reference, so each view points into the
    // caller's contents, which must outlive the call to New; binding by value would leave the
    // views dangling after each round of the loop.
    for (const auto& [name, text] : contents) files.emplace(name, text);
    return New(files);
  }

  // As a fixture member it exists before a test body calls load, so it is in place when a load
  // reports.
  test_support::ReportCollector reports_;
};

// Covers a text that is empty in English only, one that is empty in both files, and a key that the
// asked file lacks; they give "Skupaj", "" and "globoko".
TEST_F(GivenFilesTest, AnEmptyTextIsServedInSlovenian) {
  Contents contents = complete();
  contents["en.json"] = R"({"general":{"total":"","empty":""}})";
  auto bundle = load(contents);
  ASSERT_TRUE(bundle) << bundle.error().Message();
  EXPECT_EQ((*bundle)->GetLocale("en", "general.total"), "Skupaj");
  EXPECT_EQ((*bundle)->GetLocale("en", "general.empty"), "");
  EXPECT_EQ((*bundle)->GetLocale("de", "a.b.c"), "globoko");
  // Falling back is normal service and not an error, so neither the load nor the look-ups may
  // report anything.
  EXPECT_TRUE((reports_.Count() == 0));
}

// Each case spoils one file of an otherwise complete set, so the file named in the error can only
// be the one that was changed, wherever it comes in the loading order.
TEST_F(GivenFilesTest, AFileThatDoesNotLoadStopsTheBundle) {
  struct Case {
    std::string name, file, text;  // text "-": the file is missing
  } cases[] = {
      {"not JSON", "hr.json", R"({"general":)"},
      {"missing", "ar.json", "-"},
      {"not an object", "de.json", R"(["general"])"},
      {"a number for a text", "en.json", R"({"general":{"total":5}})"},
      {"a text outside a group", "sl.json", R"({"total":"Skupaj"})"},
      {"four levels", "sl.json", R"({"a":{"b":{"c":{"d":"x"}}}})"},
  };
  for (const auto& c : cases) {
    // One collector serves all cases of the loop. Without clearing it, the exact comparison at the
    // end would also see the messages of earlier cases.
    reports_.Clear();
    Contents contents = complete();
    if (c.text == "-") {
      contents.erase(c.file);
    } else {
      contents[c.file] = c.text;
    }
    auto bundle = load(contents);
    // ASSERT ends the test here, since a load that succeeded has no error for the next line to
    // read.
    ASSERT_FALSE(bundle) << c.name;
    EXPECT_EQ(bundle.error().Message(), "error loading " + c.file + " file") << c.name;
    // Comparing the whole list demands exactly one report for a failed load, with the same message
    // that the caller gets.
    EXPECT_EQ(reports_.Messages(), std::vector<std::string>{"error loading " + c.file + " file"}) << c.name;
  }
}

}  // namespace
}  // namespace Localization
