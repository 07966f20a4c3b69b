/*
 * Checks how prices and discounts are chosen from stored price lists, items and modificators.
 * StoreCatalogue writes one shared catalogue in which each product exercises a particular rule,
 * and the tests read it in two ways. The table tests pass a fixed instant and zone straight to
 * PriceResolver and ModificatorDiscount inside a transaction opened by InFile. The other tests go
 * through the store's operations, which use the current time, so they rely on whole-day lists or
 * on weekdays computed during the run. The report counter tells quiet outcomes from reported
 * failures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/platform/kv/env.h"
#include "onpremise-api/DB/BoltDB/catalogue_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/pricing.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::Modificator;
using DataStructures::PriceList;
using DataStructures::PriceListItem;
using DataStructures::Product;
using DataStructures::ValidConditions;
using platform::List;
using platform::ObjectId;
using platform::Time;
using platform::Zone;
using test_support::At;
using test_support::Id;
// Gives the hour as a time on the first day of the Unix epoch: Hour(8) is 28800 seconds, 08:00
// UTC.
Time Hour(int hour) { return Time::Unix(hour * 3600); }

// Valid from the start of 2024 without an end, which covers the fixed instants of the tables
// below. Weekdays matter for the "weekly" interval, with 1 for Monday and 5 for Friday.
ValidConditions WholeDay(std::string interval = "daily", List<std::int64_t> weekdays = {}) {
  ValidConditions c;
  c.Interval = std::move(interval);
  c.Weekdays = std::move(weekdays);
  c.ValidFrom = At("2024-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.IsWholeDay = true;
  return c;
}

// Starts from WholeDay and narrows it to hours. A window whose end is smaller than its start, such
// as 22 to 2, runs past midnight.
ValidConditions Window(int from, int to, std::string interval = "daily", List<std::int64_t> weekdays = {}) {
  ValidConditions c = WholeDay(std::move(interval), std::move(weekdays));
  c.IsWholeDay = false;
  c.StartHour = Hour(from);
  c.EndHour = Hour(to);
  return c;
}

// The name is the id from its 21st character on, so "b00000000000000000000070" is named "0070". An
// id shorter than 20 characters would make substr throw.
PriceList PriceListOf(std::string_view id, std::int64_t priority, ValidConditions when, bool active = true) {
  PriceList l;
  l.Id = Id(id);
  l.Name = std::string(id.substr(20));
  l.Priority = priority;
  l.ValidConditions = std::move(when);
  l.Active = active;
  return l;
}

// The three ids are neighbouring strings in the order item, product, list; a swap compiles and
// shows up only as a wrong price.
PriceListItem Item(std::string_view id, std::string_view product, std::string_view list, std::int64_t price) {
  return PriceListItem{.Id = Id(id), .ItemId = Id(product), .Price = price, .PriceListId = Id(list)};
}

// A rule can name products, categories and option groups; the lists left out stay empty and match
// nothing.
Modificator Rule(std::string_view id, std::int64_t priority, std::int64_t discount, ValidConditions when,
                 List<ObjectId> products, List<ObjectId> categories = {}, List<ObjectId> optionGroups = {}) {
  Modificator m;
  m.Id = Id(id);
  m.Priority = priority;
  m.Discount = discount;
  m.ProductsIds = std::move(products);
  m.CategoriesIds = std::move(categories);
  m.OrderOptionsCategoriesIds = std::move(optionGroups);
  m.ValidConditions = std::move(when);
  m.Active = true;
  return m;
}

// The main category is filled in only so that a test can show it plays no part in choosing a
// discount.
Product ProductIn(std::string_view id, std::string_view category, std::string_view mainCategory) {
  Product p;
  p.Id = Id(id);
  p.ProductCategory.Id = Id(category);
  p.ProductCategory.MainCategoryId = Id(mainCategory);
  return p;
}

// Products of the resolution table, one rule each.
constexpr std::string_view kByPriority = "a00000000000000000000001";
// Its two lists have priorities -1 and 0; an unsigned comparison would rank -1 highest and answer
// 111 instead of 222.
constexpr std::string_view kSigned = "a00000000000000000000002";
// Two lists of priority 7. The item ending in 31 comes before the one ending in 32, so its price,
// 301, wins.
constexpr std::string_view kTie = "a00000000000000000000003";
// One list, open on Fridays from 22:00 to 02:00 the next morning.
constexpr std::string_view kOvernight = "a00000000000000000000004";
constexpr std::string_view kMondays = "a00000000000000000000005";
// Has an item in an inactive list of priority 100 and one in an active list of priority 5; the
// second must set the price.
constexpr std::string_view kBesideInactive = "a00000000000000000000006";
// Its only list has priority 50 but ended with 2023, so the product has an item and still no valid
// price.
constexpr std::string_view kExpired = "a00000000000000000000007";
// Has no items, and no product record is stored under it either, so it also serves as the unknown
// product further down.
constexpr std::string_view kNoItems = "a00000000000000000000008";

// Categories and option groups of the modificator table.
constexpr std::string_view kCategory = "c00000000000000000000001";
// All three stored products share this main category, and the rule that names it has the highest
// priority, 99. If main categories counted, nearly every discount below would be 9900.
constexpr std::string_view kMainCategory = "c00000000000000000000002";
// A category that no rule names, so its products are reached only by their own id or by an option
// group.
constexpr std::string_view kOtherCategory = "c00000000000000000000003";
constexpr std::string_view kOptionGroup = "d00000000000000000000001";
constexpr std::string_view kOtherGroup = "d00000000000000000000002";
constexpr std::string_view kNamed = "e00000000000000000000001";      // named by a rule of its own and by category
constexpr std::string_view kTiedRules = "e00000000000000000000002";  // two rules of equal priority
constexpr std::string_view kUnnamed = "e00000000000000000000003";    // only option-group rules can reach it

class PriceListsTest : public CatalogueStoreTest {
 protected:
  // A failed ASSERT in this helper returns from the helper alone; the calling test goes on and
  // fails later for want of data.
  void StoreCatalogue() {
    ASSERT_TRUE(db_->CreatePriceLists(
        ctx_,
        {PriceListOf("b00000000000000000000005", 5, WholeDay()),
         PriceListOf("b00000000000000000000010", 10, Window(8, 16)),
         PriceListOf("b000000000000000000000f1", -1, WholeDay()),
         PriceListOf("b000000000000000000000f0", 0, WholeDay()),
         // The tie: the list with the greater id holds the item with the smaller id, which wins.
         PriceListOf("b00000000000000000000071", 7, WholeDay()), PriceListOf("b00000000000000000000070", 7, WholeDay()),
         PriceListOf("b00000000000000000000022", 1, Window(22, 2, "weekly", {5})),
         PriceListOf("b00000000000000000000001", 1, WholeDay("weekly", {1})),
         PriceListOf("b00000000000000000000100", 100, WholeDay(), false),
         PriceListOf("b000000000000000000000e0", 50,
                     [] {
                       // Ends the validity before the instants used by the tests; ValidInfinite
                       // has to be cleared as well, so that the end date is meant to count.
                       auto c = WholeDay();
                       c.ValidTo = At("2023-12-31T00:00:00Z");
                       c.ValidInfinite = false;
                       return c;
                     }())},
        kSet));
    // The order of writing is not the order of reading: the tied items are passed as 32, then 31,
    // and still have to come back by id.
    ASSERT_TRUE(
        db_->CreatePriceListItems(ctx_,
                                  {Item("f00000000000000000000011", kByPriority, "b00000000000000000000005", 500),
                                   Item("f00000000000000000000012", kByPriority, "b00000000000000000000010", 1000),
                                   Item("f00000000000000000000021", kSigned, "b000000000000000000000f1", 111),
                                   Item("f00000000000000000000022", kSigned, "b000000000000000000000f0", 222),
                                   Item("f00000000000000000000032", kTie, "b00000000000000000000070", 302),
                                   Item("f00000000000000000000031", kTie, "b00000000000000000000071", 301),
                                   Item("f00000000000000000000041", kOvernight, "b00000000000000000000022", 400),
                                   Item("f00000000000000000000051", kMondays, "b00000000000000000000001", 550),
                                   Item("f00000000000000000000061", kBesideInactive, "b00000000000000000000100", 600),
                                   Item("f00000000000000000000062", kBesideInactive, "b00000000000000000000005", 601),
                                   Item("f00000000000000000000071", kExpired, "b000000000000000000000e0", 700)},
                                  kSet));
    // Only the products of the discount table need a record. The price operations work from item
    // ids alone, so the price products are never stored as products.
    ASSERT_TRUE(db_->CreateProducts(
        ctx_,
        {ProductIn(kNamed, kCategory, kMainCategory), ProductIn(kTiedRules, kOtherCategory, kMainCategory),
         ProductIn(kUnnamed, kOtherCategory, kMainCategory)},
        kSet));
    // For kNamed the rules overlap on purpose: priority 1 all day, 5 from 8 to 16 through its
    // category, and 70 from 20 to 22. The hour decides which discount is expected.
    ASSERT_TRUE(
        db_->CreateModificators(ctx_,
                                {Rule("90000000000000000000000a", 1, 1000, WholeDay(), {Id(kNamed)}),
                                 Rule("90000000000000000000000b", 5, 2000, Window(8, 16), {}, {Id(kCategory)}),
                                 Rule("90000000000000000000000c", 99, 9900, WholeDay(), {}, {Id(kMainCategory)}),
                                 Rule("90000000000000000000000d", 50, 5000, WholeDay(), {}, {}, {Id(kOptionGroup)}),
                                 Rule("90000000000000000000000e", 3, 3100, WholeDay(), {Id(kTiedRules)}),
                                 Rule("90000000000000000000000f", 3, 3200, WholeDay(), {Id(kTiedRules)}),
                                 Rule("900000000000000000000010", 70, 7000, Window(20, 22), {Id(kNamed)})},
                                kSet));
  }

  // Runs `fn` in a read transaction of the file, with the store closed meanwhile.
  void InFile(const std::function<void(platform::kv::Txn&)>& fn) {
    // The store lets go of the file before a second environment opens it. If an ASSERT below
    // fails, the store stays closed for the rest of the test.
    ASSERT_TRUE(db_->Close());
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env);
    ASSERT_TRUE((*env)->View([&](platform::kv::Txn& tx) -> platform::Result<void> {
      fn(tx);
      return {};
    }));
    (*env).reset();
    // Runs after the second environment has been released, so the test can go on using db_.
    Open();
  }
};

TEST_F(PriceListsTest, PriceIsTheValidListOfHighestPriority) {
  StoreCatalogue();
  const Zone utc;
  // Three hours either way are enough to move an instant across an edge. 00:30 UTC on Saturday is
  // 03:30 here, after the window closed at 02:00, and 21:30 on Friday in the west, before it opens
  // at 22:00.
  const Zone east = Zone::Fixed(3 * 3600);
  const Zone west = Zone::Fixed(-3 * 3600);
  struct Case {
    std::string name;
    std::string_view product;
    std::string at;
    Zone zone;
    std::optional<std::int64_t> want;  // nothing: the product has no item at all
  };
  // 2024-03-01 is a Friday, 2024-03-04 a Monday.
  const std::vector<Case> cases = {
      {"higher priority while its window is open", kByPriority, "2024-03-01T12:00:00Z", utc, 1000},
      {"lower priority once that window closed", kByPriority, "2024-03-01T16:00:01Z", utc, 500},
      {"priorities compare signed", kSigned, "2024-03-01T12:00:00Z", utc, 222},
      {"equal priorities: first item in store order", kTie, "2024-03-01T12:00:00Z", utc, 301},
      {"overnight window, evening", kOvernight, "2024-03-01T23:00:00Z", utc, 400},
      {"overnight window, after midnight belongs to friday", kOvernight, "2024-03-02T01:30:00Z", utc, 400},
      {"overnight window, its last second", kOvernight, "2024-03-02T02:00:00Z", utc, 400},
      {"overnight window, closed", kOvernight, "2024-03-02T02:00:01Z", utc, 0},
      {"overnight window, before it opens", kOvernight, "2024-03-01T21:59:00Z", utc, 0},
      {"overnight window on a thursday night", kOvernight, "2024-02-29T23:00:00Z", utc, 0},
      {"the zone moves the instant into saturday's early hours", kOvernight, "2024-03-02T00:30:00Z", east, 0},
      {"the zone moves the instant before the window", kOvernight, "2024-03-02T00:30:00Z", west, 0},
      {"the zone puts the instant inside the window", kOvernight, "2024-03-01T20:30:00Z", east, 400},
      {"weekday listed", kMondays, "2024-03-04T09:00:00Z", utc, 550},
      {"weekday not listed", kMondays, "2024-03-05T09:00:00Z", utc, 0},
      {"monday in the zone, sunday in utc", kMondays, "2024-03-03T22:00:00Z", east, 550},
      {"an inactive list was never stored", kBesideInactive, "2024-03-01T12:00:00Z", utc, 601},
      {"past its last day", kExpired, "2024-03-01T12:00:00Z", utc, 0},
      {"no item at all", kNoItems, "2024-03-01T12:00:00Z", utc, std::nullopt},
  };
  InFile([&](platform::kv::Txn& tx) {
    for (const Case& c : cases) {
      // The instant and the zone are fixed when the resolver is built, so each case needs one of
      // its own.
      PriceResolver resolver(tx, kSet, At(c.at), c.zone);
      auto price = resolver.Price(Id(c.product));
      ASSERT_TRUE(price) << c.name;
      // Compares optionals, so "no item" (nullopt) and "no list in force" (0) count as different
      // answers.
      EXPECT_EQ(*price, c.want) << c.name;
    }
  });
}

TEST_F(PriceListsTest, ModificatorDiscountByProductCategoryAndOptionGroup) {
  StoreCatalogue();
  // Named locals, because the cases hold pointers to them that must stay valid while the table
  // runs.
  const ObjectId group = Id(kOptionGroup), otherGroup = Id(kOtherGroup);
  struct Case {
    std::string name;
    std::string_view product;
    const ObjectId* optionGroup;  // null: the product's own discount
    std::string at;
    std::int64_t want;
  };
  // For kNamed at noon the rules of priority 1 and 5 apply, giving 2000. At 17:00 the window of
  // the second has closed, giving 1000, and at 21:00 priority 70 gives 7000. With the named option
  // group at noon, priority 50 beats 5, giving 5000.
  const std::vector<Case> cases = {
      {"its category's rule outranks its own", kNamed, nullptr, "2024-03-01T12:00:00Z", 2000},
      {"its own rule once the category's window closed", kNamed, nullptr, "2024-03-01T17:00:00Z", 1000},
      {"the highest-priority rule in its window", kNamed, nullptr, "2024-03-01T21:00:00Z", 7000},
      {"equal priorities: first rule in store order", kTiedRules, nullptr, "2024-03-01T12:00:00Z", 3100},
      {"a main category alone names nothing", kUnnamed, nullptr, "2024-03-01T12:00:00Z", 0},
      {"an option-group rule never reaches the product", kUnnamed, nullptr, "2024-03-01T12:00:00Z", 0},
      {"an option chosen from the named group", kUnnamed, &group, "2024-03-01T12:00:00Z", 5000},
      {"an option chosen from another group", kUnnamed, &otherGroup, "2024-03-01T12:00:00Z", 0},
      {"the group's rule outranks the option's own rules", kNamed, &group, "2024-03-01T12:00:00Z", 5000},
      {"another group leaves the option's own rules", kNamed, &otherGroup, "2024-03-01T12:00:00Z", 2000},
  };
  std::map<std::string_view, Product> products;
  // The products are read through the store now, because InFile closes it before the cases run.
  for (auto id : {kNamed, kTiedRules, kUnnamed}) products[id] = *db_->GetProductById(ctx_, kSet, Id(id));
  InFile([&](platform::kv::Txn& tx) {
    for (const Case& c : cases) {
      auto discount = ModificatorDiscount(tx, kSet, products[c.product], c.optionGroup, At(c.at), Zone());
      ASSERT_TRUE(discount) << c.name;
      EXPECT_EQ(*discount, c.want) << c.name;
    }
  });
}

TEST_F(PriceListsTest, WritersKeepOnlyActiveRecordsAndItemsPerProduct) {
  StoreCatalogue();
  auto lists = db_->GetPriceLists(ctx_, kSet);
  ASSERT_TRUE(lists);
  // Ten lists were passed and one of them is inactive.
  ASSERT_EQ(lists->size(), 9u);  // the inactive one is left out
  // Strictly ascending ids prove key order and the absence of duplicates in one pass.
  for (std::size_t i = 1; i < lists->size(); ++i) EXPECT_LT((*lists)[i - 1].Id, (*lists)[i].Id);
  // This id would sort before every stored rule, so the check on front() below would notice if the
  // rule had been kept.
  Modificator inactive = Rule("900000000000000000000000", 1, 1, WholeDay(), {});
  inactive.Active = false;
  ASSERT_TRUE(db_->CreateModificators(ctx_, {inactive}, kSet));
  auto modificators = db_->GetModificators(ctx_, kSet);
  ASSERT_TRUE(modificators);
  EXPECT_EQ(modificators->size(), 7u);
  EXPECT_EQ(modificators->front().Id, Id("90000000000000000000000a"));

  // The last part of the path is the product's id: its items lie in a bucket of their own.
  auto items = ReadRaw({kSet, kPriceListItems, kTie});
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 2u);
  // Pins the stored form of an item, field names and order included; a change here means files
  // already written no longer look like new ones.
  EXPECT_EQ(items->at("f00000000000000000000031"),
            R"({"id":"f00000000000000000000031","item_id":"a00000000000000000000003","price":301,)"
            R"("price_list_id":"b00000000000000000000071"})");
  EXPECT_EQ(reports_.Count(), 0u);
}

// The operations judge windows now, in the zone of the request context (the machine's zone without one).
// Whole-day lists on one weekday are valid in one zone and not in a zone 26 hours away, whatever the
// hour; a run that crosses midnight in between is tried again.
TEST_F(PriceListsTest, OperationsJudgeNowInTheContextsZone) {
  const Zone far = Zone::Fixed(14 * 3600), back = Zone::Fixed(-12 * 3600);
  const auto weekday = [](const Zone& z) { return std::int64_t{Time::Now().In(z).Civil().weekday}; };
  // Derives a new context and leaves ctx_ without a zone, which the local case below depends on.
  const auto withZone = [&](const Zone& z) { return ctx_.WithValue(usercontext::CashRegisterTimezoneCtxKey, z); };
  const ObjectId product = Id(kByPriority);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto weekdays = [&] { return std::vector{weekday(far), weekday(Zone::Local()), weekday(back)}; };
    // The weekdays in the order far, local, back. They are taken before the writes and compared
    // again after the reads, to notice a midnight in between.
    const auto before = weekdays();
    // Clears what an earlier attempt stored, so each attempt starts from an empty set.
    ASSERT_TRUE(db_->DropDatabase(ctx_, kSet));
    SetUpSet();
    // The first list holds on the far zone's weekday with priority 1, the second on the local
    // weekday with priority 2.
    ASSERT_TRUE(db_->CreatePriceLists(ctx_,
                                      {PriceListOf("b00000000000000000000001", 1, WholeDay("weekly", {before[0]})),
                                       PriceListOf("b00000000000000000000002", 2, WholeDay("weekly", {before[1]}))},
                                      kSet));
    ASSERT_TRUE(
        db_->CreatePriceListItems(ctx_,
                                  {Item("f00000000000000000000001", kByPriority, "b00000000000000000000001", 100),
                                   Item("f00000000000000000000002", kByPriority, "b00000000000000000000002", 200)},
                                  kSet));
    auto inFar = db_->GetPriceForProductFromPriceList(withZone(far), kSet, product);
    // Uses the operation for several products, so both price operations are checked against the
    // context's zone.
    auto inBack = db_->GetPricesForProductsFromPriceList(withZone(back), kSet, {product});
    auto local = db_->GetPriceForProductFromPriceList(ctx_, kSet, product);
    // One of the weekdays changed during the attempt, so its answers prove nothing either way.
    if (before != weekdays()) continue;
    ASSERT_TRUE(inFar && inBack && local);
    // When the far and local weekdays agree, both lists hold and priority 2 gives 200; otherwise
    // only the first holds and gives 100.
    EXPECT_EQ(*inFar, before[0] == before[1] ? 200 : 100);
    // The weekday here always differs from the far one, so the first list cannot apply: 200 if the
    // weekday is also the local one, else 0. The entry exists even at 0, because the product has
    // items.
    EXPECT_EQ(inBack->at(product), before[2] == before[1] ? 200 : 0);
    // The second list always holds on the local weekday and outranks the first.
    EXPECT_EQ(*local, 200);
    return;
  }
  FAIL() << "midnight kept moving";
}

TEST_F(PriceListsTest, OperationOutcomesForMissingRecordsAndSets) {
  StoreCatalogue();
  // A whole catalogue at once: no entry without items, 0 when no list of the product applies now.
  auto prices = db_->GetPricesForProductsFromPriceList(ctx_, kSet, {Id(kExpired), Id(kNoItems), Id(kExpired)});
  ASSERT_TRUE(prices);
  // A product asked for twice has one entry. The expired one is present with 0, and the one
  // without items is absent.
  EXPECT_EQ(*prices, (std::map<ObjectId, std::int64_t>{{Id(kExpired), 0}}));
  // Asked for alone, the same product without items gives 0 rather than a missing entry.
  EXPECT_EQ(db_->GetPriceForProductFromPriceList(ctx_, kSet, Id(kNoItems)), 0);
  EXPECT_EQ(db_->GetPriceForProductFromPriceList(ctx_, kSet, Id(kBesideInactive)), 601);
  EXPECT_EQ(reports_.Count(), 0u);

  // The discounts read the product first: an unknown one is "not found", reported once.
  for (bool option : {false, true}) {
    auto discount = option ? db_->GetDiscountForOrderOptionFromModificator(ctx_, kSet, Id(kNoItems), Id(kOptionGroup))
                           : db_->GetDiscountForProductFromModificator(ctx_, kSet, Id(kNoItems));
    ASSERT_FALSE(discount);
    EXPECT_TRUE(IsNotFound(discount.error()));
  }
  // Two operations, two messages: the read of the product reports, and the discount operation adds
  // no report of its own.
  EXPECT_EQ(reports_.Messages(), (std::vector<std::string>{"not found", "not found"}));
  // The rule for the option group holds all day, so the expected value does not depend on when the
  // test runs; the same goes for the tied rules below.
  EXPECT_EQ(db_->GetDiscountForOrderOptionFromModificator(ctx_, kSet, Id(kUnnamed), Id(kOptionGroup)), 5000);
  EXPECT_EQ(db_->GetDiscountForProductFromModificator(ctx_, kSet, Id(kTiedRules)), 3100);

  // Before the first download no set exists: no price, empty listings, no error.
  reports_.Clear();
  const std::string none = "database_B";
  EXPECT_EQ(db_->GetPriceForProductFromPriceList(ctx_, none, Id(kByPriority)), 0);
  EXPECT_EQ(db_->GetPricesForProductsFromPriceList(ctx_, none, {Id(kByPriority)})->size(), 0u);
  EXPECT_TRUE(db_->GetPriceLists(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetModificators(ctx_, none)->empty());
  EXPECT_EQ(reports_.Count(), 0u);
  // Reading from a missing set is quiet, but writing items into it fails, because the write does
  // not create the set.
  auto write = db_->CreatePriceListItems(ctx_, {Item("f00000000000000000000001", kNoItems, kNoItems, 1)}, none);
  ASSERT_FALSE(write);
  EXPECT_TRUE(IsNotFound(write.error()));
}

TEST_F(PriceListsTest, AValueThatDoesNotDecodeFailsTheAnswer) {
  StoreCatalogue();
  // The priority is a string where a number is expected. The key is a list that kByPriority refers
  // to, so its price cannot be answered.
  PutRaw({kSet, kPriceLists}, "b00000000000000000000005", R"({"priority":"high"})");
  auto price = db_->GetPriceForProductFromPriceList(ctx_, kSet, Id(kByPriority));
  ASSERT_FALSE(price);
  auto prices = db_->GetPricesForProductsFromPriceList(ctx_, kSet, {Id(kByPriority)});
  ASSERT_FALSE(prices);
  // One report for each of the two operations that failed.
  EXPECT_EQ(reports_.Count(), 2u);
  // Lists nobody asks about stay unread: other products are still priced.
  EXPECT_EQ(db_->GetPriceForProductFromPriceList(ctx_, kSet, Id(kSigned)), 222);
}

// A new line's one read answers what the three reads it replaces answer, in one transaction of its own.
TEST_F(PriceListsTest, ProductForLineAnswersTheProductItsPriceAndItsDiscount) {
  StoreCatalogue();
  // Gives one of the three products a price other than 0; the list holds all day, so 800 is
  // expected at any hour.
  ASSERT_TRUE(db_->CreatePriceListItems(ctx_, {Item("f00000000000000000000081", kTiedRules, "b00000000000000000000005", 800)},
                                        kSet));
  // The other two have no items and are priced 0, and kUnnamed has no discount either, so zero and
  // non-zero answers are both compared.
  for (std::string_view id : {kNamed, kTiedRules, kUnnamed}) {
    SCOPED_TRACE(id);
    auto product = db_->GetProductById(ctx_, kSet, Id(id));
    auto price = db_->GetPriceForProductFromPriceList(ctx_, kSet, Id(id));
    auto discount = db_->GetDiscountForProductFromModificator(ctx_, kSet, Id(id));
    ASSERT_TRUE(product && price && discount);
    auto forLine = db_->GetProductForLine(ctx_, kSet, Id(id), true);
    ASSERT_TRUE(forLine);
    EXPECT_EQ(forLine->Product.Id, product->Id);
    EXPECT_EQ(forLine->Product.ProductCategory.Id, product->ProductCategory.Id);
    EXPECT_EQ(forLine->Price, *price);
    EXPECT_EQ(forLine->Discount, *discount);
    // Without prices the product alone is read.
    auto plain = db_->GetProductForLine(ctx_, kSet, Id(id), false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Product.Id, product->Id);
    // For kTiedRules this is a real check: its price is 800 and its discount 3100, yet both stay 0
    // when prices are not asked for.
    EXPECT_EQ(plain->Price, 0);
    EXPECT_EQ(plain->Discount, 0);
  }
  // Fixed values beside the comparisons above, which would also pass if both ways of asking were
  // wrong alike.
  EXPECT_EQ(db_->GetProductForLine(ctx_, kSet, Id(kTiedRules), true)->Price, 800);
  EXPECT_EQ(db_->GetProductForLine(ctx_, kSet, Id(kTiedRules), true)->Discount, 3100);

  reports_.Clear();
  // The product is read before withPrices is looked at, so an unknown one is not found either way,
  // and each call reports it once.
  for (bool withPrices : {false, true}) {
    auto unknown = db_->GetProductForLine(ctx_, kSet, Id(kNoItems), withPrices);
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(IsNotFound(unknown.error()));
  }
  EXPECT_EQ(reports_.Messages(), (std::vector<std::string>{"not found", "not found"}));
}

}  // namespace
}  // namespace BoltDB
