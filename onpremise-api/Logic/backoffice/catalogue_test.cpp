// The catalogue listings keep what they decoded while the catalogue stays as it is: every change to the
// set in use, and every swap of the sets, shows in the next listing exactly as a controller that never
// listed before answers it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/json/codec.h"
#include "onpremise-api/Logic/controller_fixture.h"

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

const ObjectId kKava = Id("0000000000000000000000a1");
const ObjectId kMleko = Id("0000000000000000000000a2");
const ObjectId kCategory = Id("0000000000000000000000c1");
const ObjectId kGroup = Id("000000000000000000000c01");
const ObjectId kList = Id("0000000000000000000000e1");
const ObjectId kScreen = Id("0000000000000000000000d1");
const ObjectId kSuper = Id("0000000000000000000000d2");

ValidConditions Always() {
  ValidConditions c;
  c.Interval = "daily";
  c.ValidFrom = At("2000-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.IsWholeDay = true;
  return c;
}

Product Coffee(const std::string& name) {
  Product p;
  p.Id = kKava;
  p.Name = name;
  p.ProductCategory.Id = kCategory;
  OrderOptionGroup group;
  group.Id = kGroup;
  group.Name = "Dodatki";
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

SupergroupDisplayGroup Super(const std::string& name, const DisplayGroup& group) {
  SupergroupDisplayGroup s;
  s.Id = kSuper;
  s.Name = name;
  s.DisplayGroups = List<DisplayGroup>({group});
  return s;
}

PriceList Prices(std::int64_t priority) {
  PriceList l;
  l.Id = kList;
  l.Name = "Redni";
  l.Priority = priority;
  l.ValidConditions = Always();
  l.Active = true;
  return l;
}

PriceListItem Priced(const ObjectId& id, const ObjectId& product, std::int64_t price) {
  return {.Id = id, .ItemId = product, .Price = price, .PriceListId = kList};
}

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

class CatalogueListingTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    SetUpSet("database_B");
    for (const std::string& set : {kSet, std::string("database_B")}) Seed(set, "Kava");
  }

  void Seed(const std::string& set, const std::string& coffee) {
    const Product kava = Coffee(coffee);
    ASSERT_TRUE(db_->CreateProducts(ctx_, List<Product>({kava, Milk()}), set));
    ASSERT_TRUE(db_->CreateProductDisplayGroups(ctx_, List<DisplayGroup>({Screen("Topli", kava)}), set));
    ASSERT_TRUE(db_->CreateSupergroupDisplayGroups(
        ctx_, List<SupergroupDisplayGroup>({Super("Pijače", Screen("Topli", kava))}), set));
    ASSERT_TRUE(db_->CreatePriceLists(ctx_, List<PriceList>({Prices(1)}), set));
    ASSERT_TRUE(db_->CreatePriceListItems(
        ctx_, List<PriceListItem>({Priced(Id("0000000000000000000000b1"), kKava, 2'000'000)}), set));
  }

  // The three listings of `controller` as the front ends receive them.
  static std::string Listings(Controller& controller) {
    auto& backoffice = controller.Area<Backoffice>();
    platform::Context ctx;
    auto products = backoffice.GetProducts(ctx);
    auto groups = backoffice.GetProductDisplayGroups(ctx);
    auto supergroups = backoffice.GetSupergroupDisplayGroups(ctx);
    EXPECT_TRUE(products && groups && supergroups);
    if (!products || !groups || !supergroups) return "";
    return platform::json::Encode(*products).value() + "\n" + platform::json::Encode(*groups).value() + "\n" +
           platform::json::Encode(*supergroups).value();
  }

  // What a controller that never listed answers.
  std::string Fresh() {
    Collaborators with;
    with.db = db_;
    Controller fresh(std::move(with));
    fresh.Area<Core>().SetClockForTesting([this] { return now_; });
    return Listings(fresh);
  }
};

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
         return db.CreatePriceListItems(
             ctx, List<PriceListItem>({Priced(Id("0000000000000000000000b2"), kMleko, 300'000)}), "database_A");
       }},
      {"modificator added",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateModificators(ctx, List<Modificator>({Discount(1000)}), "database_A");
       }},
      {"modificator changed",
       [](DB::DB& db, const platform::Context& ctx) {
         return db.CreateModificators(ctx, List<Modificator>({Discount(2500)}), "database_A");
       }},
      {"sets swapped",
       [](DB::DB& db, const platform::Context& ctx) {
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
         if (auto r = db.CreateProducts(ctx, List<Product>({Coffee("Kava nova"), Milk()}), "database_A"); !r) return r;
         return db.UpdateDatabaseConfig(ctx, "database_A", "database_B");
       }},
  };
  std::string before = Listings(*controller_);
  ASSERT_EQ(before, Fresh());
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.change(*db_, ctx_));
    const std::string after = Listings(*controller_);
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
        if (!products || products->size() != 2) ++failed;
      }
    });
  }
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(db_->CreateProducts(ctx_, List<Product>({Coffee("Kava " + std::to_string(i))}), kSet));
  }
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Listings(*controller_), Fresh());
  EXPECT_NE(Listings(*controller_).find("Kava 29"), std::string::npos);
}

}  // namespace
}  // namespace Logic
