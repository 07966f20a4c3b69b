// The catalogue listings keep what they decoded while the catalogue stays as it is: every change to the
// set in use, and every swap of the sets, shows in the next listing exactly as a root that never
// listed before answers it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/json/codec.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

using DataStructures::DisplayGroup;
using DataStructures::Modificator;
using DataStructures::OrderOptionGroup;
using DataStructures::OrderOptionItem;
using DataStructures::PriceList;
using DataStructures::PriceListItem;
using DataStructures::Product;
using DataStructures::ProductDisplayGroup;
using DataStructures::SupergroupDisplayGroup;
using DataStructures::ValidConditions;
using platform::List;
using platform::ObjectId;

// Both sets are seeded with these same ids, so after a swap only the contents of the records, not
// their ids, tell one set from the other.
const ObjectId kKava = Id("0000000000000000000000a1");
const ObjectId kMleko = Id("0000000000000000000000a2");
const ObjectId kCategory = Id("0000000000000000000000c1");
const ObjectId kGroup = Id("000000000000000000000c01");
const ObjectId kList = Id("0000000000000000000000e1");
const ObjectId kScreen = Id("0000000000000000000000d1");
const ObjectId kSuper = Id("0000000000000000000000d2");

// Open from 2000 with no end and for the whole day, so at the 2024 clock readings used below a
// record comes and goes only where a test narrows these conditions.
ValidConditions Always() {
  ValidConditions c;
  c.Interval = "daily";
  c.ValidFrom = At("2000-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.IsWholeDay = true;
  return c;
}

// The id is fixed and only the name varies, so storing the result of a second call is a rename of
// the same product.
Product Coffee(const std::string& name) {
  Product p;
  p.Id = kKava;
  p.Name = name;
  p.ProductCategory.Id = kCategory;
  OrderOptionGroup group;
  group.Id = kGroup;
  group.Name = "Dodatki";
  // The option carries the id of the product Milk() builds, so a price item for kMleko concerns
  // the option inside the coffee as well as the milk itself.
  group.OrderOptionItems = List<OrderOptionItem>({{.Id = kMleko, .Name = "Mleko"}});
  p.OrderOptionGroups = List<OrderOptionGroup>({group});
  return p;
}

Product Milk() {
  Product p;
  p.Id = kMleko;
  p.Name = "Mleko";
  p.ProductCategory.Id = kCategory;
  return p;
}

// The entry copies the product's name, category and options as they are at the call; afterwards
// only the id ties it to the product.
DisplayGroup Screen(const std::string& name, const Product& product) {
  DisplayGroup g;
  g.Id = kScreen;
  g.Name = name;
  ProductDisplayGroup entry;
  entry.Id = product.Id;
  entry.Name = product.Name;
  entry.ProductCategoryId = product.ProductCategory.Id;
  entry.OrderOptionGroups = product.OrderOptionGroups;
  g.Products = List<ProductDisplayGroup>({entry});
  return g;
}

// The group is nested by value, so a step that means to rename only the supergroup has to pass the
// same group contents again.
SupergroupDisplayGroup Super(const std::string& name, const DisplayGroup& group) {
  SupergroupDisplayGroup s;
  s.Id = kSuper;
  s.Name = name;
  s.DisplayGroups = List<DisplayGroup>({group});
  return s;
}

// The id is always kList; a second list needs its own id set on the result, as the afternoon list
// does.
PriceList Prices(std::int64_t priority) {
  PriceList l;
  l.Id = kList;
  l.Name = "Redni";
  l.Priority = priority;
  l.ValidConditions = Always();
  l.Active = true;
  return l;
}

// Puts the item in kList. An item of another list has to be built by hand with that list's id.
PriceListItem Priced(const ObjectId& id, const ObjectId& product, std::int64_t price) {
  return {.Id = id, .ItemId = product, .Price = price, .PriceListId = kList};
}

// The fixed id makes a second call with another discount a changed modificator, not a second one.
// It aims at kCategory, which both seeded products belong to.
Modificator Discount(std::int64_t discount) {
  Modificator m;
  m.Id = Id("0000000000000000000000f1");
  m.Name = "Happy hour";
  m.Priority = 1;
  m.Discount = discount;
  m.CategoriesIds = List<ObjectId>({kCategory});
  m.ValidConditions = Always();
  m.Active = true;
  return m;
}

// Sets root_, which lives through a whole test and may keep what it listed, against a new root
// made at each comparison. Both read the same db_ and the same two test clocks, so a difference
// between their answers can only come from what root_ kept.
class CatalogueListingTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    // The second set has to exist before the loop, which seeds it as well as kSet.
    SetUpSet("database_B");
    for (const std::string& set : {kSet, std::string("database_B")}) Seed(set, "Kava");
    // The lambda reads storeNow_ at each call, so a test moves this clock simply by assigning the
    // field.
    backoffice().SetStoreClockForTesting([this] { return storeNow_; });
  }

  // A failed ASSERT_TRUE leaves only this helper, not SetUp, but it records a fatal failure, and
  // gtest then skips the test body.
  void Seed(const std::string& set, const std::string& coffee) {
    const Product kava = Coffee(coffee);
    ASSERT_TRUE(db_->CreateProducts(ctx_, List<Product>({kava, Milk()}), set));
    ASSERT_TRUE(db_->CreateProductDisplayGroups(ctx_, List<DisplayGroup>({Screen("Topli", kava)}), set));
    ASSERT_TRUE(db_->CreateSupergroupDisplayGroups(
        ctx_, List<SupergroupDisplayGroup>({Super("Pijače", Screen("Topli", kava))}), set));
    ASSERT_TRUE(db_->CreatePriceLists(ctx_, List<PriceList>({Prices(1)}), set));
    // Only the coffee gets a price; the milk is left without one so that a later step can add it.
    ASSERT_TRUE(db_->CreatePriceListItems(
        ctx_, List<PriceListItem>({Priced(Id("0000000000000000000000b1"), kKava, 2'000'000)}), set));
  }

  // The three listings of `root` as computed afresh and encoded.
  static std::string Listings(Root& root, const platform::Context& ctx = platform::Context()) {
    auto& backoffice = root.Area<Backoffice>();
    auto products = backoffice.GetProducts(ctx);
    auto groups = backoffice.GetProductDisplayGroups(ctx);
    auto supergroups = backoffice.GetSupergroupDisplayGroups(ctx);
    // ASSERT_TRUE can't be used in a function that returns a string. The check records the
    // failure, and the early return keeps the lines below from dereferencing a failed result.
    EXPECT_TRUE(products && groups && supergroups);
    if (!products || !groups || !supergroups) return "";
    // One string holds all three listings, so a single comparison covers them; EncodedListings
    // joins them in the same order with the same separators.
    return platform::json::Encode(*products).value() + "\n" + platform::json::Encode(*groups).value() + "\n" +
           platform::json::Encode(*supergroups).value();
  }

  // The three listings of `root` in the encoded form the routes answer.
  static std::string EncodedListings(Root& root, const platform::Context& ctx) {
    auto& backoffice = root.Area<Backoffice>();
    auto products = backoffice.GetProductsEncoded(ctx);
    auto groups = backoffice.GetProductDisplayGroupsEncoded(ctx);
    auto supergroups = backoffice.GetSupergroupDisplayGroupsEncoded(ctx);
    EXPECT_TRUE(products && groups && supergroups);
    if (!products || !groups || !supergroups) return "";
    // The first dereference opens the result, the second reaches the encoded text it holds.
    return **products + "\n" + **groups + "\n" + **supergroups;
  }

  // What a root that never listed answers, its clocks reading the test's.
  std::string Fresh(const platform::Context& ctx = platform::Context()) {
    Collaborators with;
    with.db = db_;
    // The new root shares the stored data through db_ but none of root_'s memory, which is what
    // makes its answer the reference.
    Root fresh(std::move(with));
    // Both clocks must be set here: price lists are judged by the store clock and modificators by
    // the core's, and a root left on real time would answer for another moment.
    fresh.Area<Clock>().SetClockForTesting([this] { return now_; });
    fresh.Area<Backoffice>().SetStoreClockForTesting([this] { return storeNow_; });
    return Listings(fresh, ctx);
  }

  platform::Time storeNow_ = At("2024-06-15T12:00:00Z");
};

// The steps build on each other, so their order matters: a modificator must be added before it can
// be changed, and database_A may be dropped only once database_B is in use.
TEST_F(CatalogueListingTest, EveryChangeOfTheSetInUseShowsInTheNextListing) {
  const struct {
    const char* name;
    std::function<platform::Result<void>(DB::DB&, const platform::Context&)> change;
  } changes[] = {
      {"product renamed",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateProducts(ctx, List<Product>({Coffee("Kava z mlekom")}), "database_A");
       }},
      {"display group renamed",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateProductDisplayGroups(ctx, List<DisplayGroup>({Screen("Vroči", Coffee("Kava"))}),
                                              "database_A");
       }},
      {"supergroup renamed",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateSupergroupDisplayGroups(
             ctx, List<SupergroupDisplayGroup>({Super("Napitki", Screen("Topli", Coffee("Kava")))}), "database_A");
       }},
      {"option priced",
       [](DB::DB& db, const platform::Context& ctx) {
         // A new item id leaves the coffee's own price alone, so the change can show only through
         // kMleko.
         return db.CreatePriceListItems(
             ctx, List<PriceListItem>({Priced(Id("0000000000000000000000b2"), kMleko, 300'000)}), "database_A");
       }},
      {"modificator added",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateModificators(ctx, List<Modificator>({Discount(1000)}), "database_A");
       }},
      {"modificator changed",
       [](DB::DB& db, const platform::Context& ctx) {
         // Same id as in the step before, with the discount going from 1000 to 2500: the number of
         // records and their ids stay equal, and only the content differs.
         return db.CreateModificators(ctx, List<Modificator>({Discount(2500)}), "database_A");
       }},
      {"sets swapped",
       [](DB::DB& db, const platform::Context& ctx) {
         // The spare set is written first and then put into use, so the name "Kava B" may appear
         // only through the swap.
         auto renamed = db.CreateProducts(ctx, List<Product>({Coffee("Kava B")}), "database_B");
         if (!renamed) return renamed;
         return db.UpdateDatabaseConfig(ctx, "database_B", "database_A");
       }},
      // A refresh drops the spare set, downloads into it and swaps back: the set's name is the one listed
      // two swaps before, its records are new.
      {"set downloaded anew and swapped back",
       [](DB::DB& db, const platform::Context& ctx) -> platform::Result<void> {
         if (auto r = db.DropDatabase(ctx, "database_A"); !r) return r;
         if (auto r = db.SetUpSchema(ctx, "database_A"); !r) return r;
         // Only products go into the new set, so the groups and prices that database_A held before
         // must vanish from the listings too.
         if (auto r = db.CreateProducts(ctx, List<Product>({Coffee("Kava nova"), Milk()}), "database_A"); !r) return r;
         return db.UpdateDatabaseConfig(ctx, "database_A", "database_B");
       }},
  };
  // Lists once before the first change, so that root_ has had the chance to keep something that
  // the change must then outdate.
  std::string before = Listings(*root_);
  ASSERT_EQ(before, Fresh());
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.change(*db_, ctx_));
    const std::string after = Listings(*root_);
    // Without this, a change that altered nothing would let a stale answer pass the comparison
    // with Fresh().
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Fresh());
    before = after;
  }
}

// Listings beside writes of the set in use: each answer is whole (one of the states the writes leave),
// and once the writes are done the listings are those of the last state.
TEST_F(CatalogueListingTest, ListingsBesideWritesEndOnTheLastState) {
  std::atomic<bool> writing{true};
  std::atomic<int> failed{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (writing) {
        auto products = backoffice().GetProducts(platform::Context());
        // Each write replaces the coffee under its own id, so a whole answer has two products,
        // coffee and milk. Failures are counted in an atomic and checked once the threads have
        // ended.
        if (!products || products->size() != 2) ++failed;
      }
    });
  }
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(db_->CreateProducts(ctx_, List<Product>({Coffee("Kava " + std::to_string(i))}), kSet));
  }
  // Cleared before the joins, since the readers loop until they see it.
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Listings(*root_), Fresh());
  // The loop's last i is 29. This makes sure that the two equal listings really hold the final
  // write.
  EXPECT_NE(Listings(*root_).find("Kava 29"), std::string::npos);
}

// The encoded answers are kept between requests; at every moment they are what a root that never
// listed computes then: across the opening and closing seconds of a price list's and a modificator's
// windows (each on its own clock), a change of the register's zone, a clock set back, a catalogue write
// and a swap of the sets.
TEST_F(CatalogueListingTest, EncodedListingsAreTheAnswersOfEachMoment) {
  ValidConditions afternoon = Always();
  afternoon.IsWholeDay = false;
  // The hours are given as seconds from midnight, 57600 to 64800, and are read in the register's
  // zone: the list opens at 16:00+02:00 for Ljubljana. The closing second still counts, so
  // 18:00:00.9 is inside and 18:00:01 is outside.
  afternoon.StartHour = platform::Time::Unix(16 * 3600);
  afternoon.EndHour = platform::Time::Unix(18 * 3600);
  // Overlaps the all-day list of priority 1. The opening step must change the listing, so there
  // the coffee's 1'500'000 has to win over 2'000'000.
  PriceList late = Prices(5);
  late.Id = Id("0000000000000000000000e2");
  late.ValidConditions = afternoon;
  // Copied from the afternoon so that IsWholeDay stays false. The hours don't overlap, so each
  // window can be opened alone by setting the two clocks apart.
  ValidConditions evening = afternoon;
  evening.StartHour = platform::Time::Unix(20 * 3600);
  evening.EndHour = platform::Time::Unix(21 * 3600);
  Modificator happyHour = Discount(2500);
  happyHour.ValidConditions = evening;
  ASSERT_TRUE(db_->CreatePriceLists(ctx_, List<PriceList>({Prices(1), late}), kSet));
  ASSERT_TRUE(db_->CreatePriceListItems(
      ctx_,
      List<PriceListItem>({{.Id = Id("0000000000000000000000b3"), .ItemId = kKava, .Price = 1'500'000,
                            .PriceListId = late.Id}}),
      kSet));
  ASSERT_TRUE(db_->CreateModificators(ctx_, List<Modificator>({happyHour}), kSet));

  // Only the zone is filled in, so contexts made here differ in nothing else that a listing could
  // depend on.
  auto inZone = [&](const std::string& zone) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Timezone = zone;
    return usercontext::SetContextValues(ctx_, ObjectId(), cashRegister);
  };
  // Named variables, because the steps hold references to the contexts and need them to outlive
  // the table.
  const platform::Context ljubljana = inZone("Europe/Ljubljana");
  const platform::Context utc = inZone("UTC");
  const struct {
    const char* name;
    const char* store;  // the machine's clock
    const char* core;
    const platform::Context& ctx;
    // Empty for steps that only move a clock or the zone; the loop tests it first, as calling an
    // empty std::function throws.
    std::function<platform::Result<void>()> change;
  } steps[] = {
      {"before the afternoon list", "2024-06-15T15:59:59.5+02:00", "2024-06-15T15:59:59.5+02:00", ljubljana, {}},
      {"the afternoon list opens", "2024-06-15T16:00:00+02:00", "2024-06-15T16:00:00+02:00", ljubljana, {}},
      {"the happy hour opens before its last second", "2024-06-15T18:00:00.9+02:00", "2024-06-15T20:00:00+02:00",
       ljubljana, {}},
      {"it closes", "2024-06-15T18:00:01+02:00", "2024-06-15T18:00:01+02:00", ljubljana, {}},
      {"happy hour on the core's clock alone", "2024-06-15T18:30:00+02:00", "2024-06-15T20:00:00+02:00", ljubljana, {}},
      {"the afternoon list on the machine's alone", "2024-06-15T17:00:00+02:00", "2024-06-15T21:00:01+02:00",
       ljubljana, {}},
      {"the register's zone changes", "2024-06-15T17:00:00+02:00", "2024-06-15T21:00:01+02:00", utc, {}},
      {"back in the register's zone", "2024-06-15T17:00:00+02:00", "2024-06-15T21:00:01+02:00", ljubljana, {}},
      {"the clocks set back", "2024-06-15T15:00:00+02:00", "2024-06-15T15:00:00+02:00", ljubljana, {}},
      {"the next afternoon", "2024-06-16T16:30:00+02:00", "2024-06-16T16:30:00+02:00", ljubljana, {}},
      {"a price written", "2024-06-16T16:30:00+02:00", "2024-06-16T16:30:00+02:00", ljubljana,
       [&] {
         // Rewrites the item at an unchanged time while the afternoon list is open, so only the
         // new price, 1'200'000 after 1'500'000, can change the answer.
         return db_->CreatePriceListItems(
             ctx_,
             List<PriceListItem>({{.Id = Id("0000000000000000000000b3"), .ItemId = kKava, .Price = 1'200'000,
                                   .PriceListId = late.Id}}),
             kSet);
       }},
      {"the sets swapped", "2024-06-16T16:30:00+02:00", "2024-06-16T16:30:00+02:00", ljubljana,
       [&] { return db_->UpdateDatabaseConfig(ctx_, "database_B", kSet); }},
  };
  std::string before;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Set before anything is listed, as both roots read them. In the UTC step the store's
    // 17:00+02:00 is 15:00, before the list opens, while the core's 21:00:01+02:00 is 19:00:01,
    // before the happy hour.
    storeNow_ = At(step.store);
    now_ = At(step.core);
    if (step.change) {
      ASSERT_TRUE(step.change());
    }
    const std::string encoded = EncodedListings(*root_, step.ctx);
    // Fresh() encodes listings it has just computed, so this checks the encoded form as well as
    // its age.
    EXPECT_EQ(encoded, Fresh(step.ctx));
    EXPECT_EQ(encoded, EncodedListings(*root_, step.ctx));  // and again, from what was kept
    EXPECT_NE(encoded, before);  // every step shows a change, so a stale answer can't pass
    before = encoded;
  }
}

}  // namespace
}  // namespace Logic
