// The catalogue routes through the real server over a real store seeded with a small catalogue: prices
// from price lists by priority, modificator discounts by product, category and option group, free and
// required option groups, Slovenian order, the barcode look-up, and listings that fail rather than
// answer prices computed from part of the data.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/kv/env.h"
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_products_test {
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
using platform::ObjectId;
using test_support::At;
using test_support::Id;

constexpr std::int64_t kUnit = 1'000'000;  // one currency unit in money

// Products; the options are catalogue products too, except "Sir", which has no product record.
const ObjectId kKava = Id("0000000000000000000000a1");
const ObjectId kCaj = Id("0000000000000000000000a2");
const ObjectId kSok = Id("0000000000000000000000a3");
const ObjectId kVoda = Id("0000000000000000000000a4");
const ObjectId kPivo = Id("0000000000000000000000a5");
const ObjectId kMleko = Id("0000000000000000000000a6");
const ObjectId kCokolada = Id("0000000000000000000000b1");
const ObjectId kCimet = Id("0000000000000000000000b2");
const ObjectId kSir = Id("0000000000000000000000b3");
const ObjectId kCategoryA = Id("0000000000000000000000c1");
const ObjectId kCategoryB = Id("0000000000000000000000c2");
const ObjectId kDodatki = Id("000000000000000000000c01");

ValidConditions Always() {
  ValidConditions c;
  c.Interval = "daily";
  c.ValidFrom = At("2000-01-01T00:00:00Z");
  c.ValidInfinite = true;
  c.IsWholeDay = true;
  return c;
}

ValidConditions Expired() {
  ValidConditions c = Always();
  c.ValidInfinite = false;
  c.ValidTo = At("2001-01-01T00:00:00Z");
  return c;
}

OrderOptionGroup Group(std::string hex, std::string name, std::vector<std::pair<std::string, std::string>> rules,
                       std::vector<OrderOptionItem> items) {
  OrderOptionGroup g;
  g.Id = Id(hex);
  g.Name = std::move(name);
  for (auto& [key, value] : rules) g.AdditionalOptions[key] = platform::RawJSON(value);
  g.OrderOptionItems = platform::List<OrderOptionItem>(std::move(items));
  return g;
}

OrderOptionItem Option(const ObjectId& id, std::string name, std::int64_t storedDiscount = 0) {
  return {.Id = id, .Name = std::move(name), .Disabled = false, .Price = 0, .Discount = storedDiscount};
}

// The option groups of "Pivo", stored out of order: by name with the required ones ("Aroma", "Začimbe":
// required false counts, null does not) first, they are Aroma, Začimbe, Brezplačno, Cvet, Čaji, Dodatki.
platform::List<OrderOptionGroup> PivoGroups() {
  return platform::List<OrderOptionGroup>({
      Group("000000000000000000000c01", "Dodatki", {},
            {Option(kCokolada, "Čokolada", 123), Option(kSir, "Sir"), Option(kCimet, "Cimet")}),
      Group("000000000000000000000c02", "Brezplačno", {{"free_order_options", "false"}},
            {Option(kCokolada, "Čokolada", 77)}),
      Group("000000000000000000000c04", "Čaji", {}, {}),
      Group("000000000000000000000c06", "Cvet", {{"required", "null"}}, {}),
      Group("000000000000000000000c05", "Začimbe", {{"required", "false"}}, {Option(kCimet, "Cimet")}),
      Group("000000000000000000000c03", "Aroma", {{"required", "true"}}, {Option(kSir, "Sir")}),
  });
}

Product Catalogue(const ObjectId& id, std::string name, const ObjectId& category) {
  Product p;
  p.Id = id;
  p.Name = std::move(name);
  p.ProductCategory.Id = category;
  return p;
}

ProductDisplayGroup OnScreen(const Product& p) {
  ProductDisplayGroup d;
  d.Id = p.Id;
  d.Name = p.Name;
  d.ProductCategoryId = p.ProductCategory.Id;
  d.OrderOptionGroups = p.OrderOptionGroups;
  d.NoPredefinedPrice = p.NoPredefinedPrice;
  return d;
}

class ProductsRoutesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    set_ = CurrentSet();
    std::vector<Product> products = {
        Catalogue(kKava, "Kava", kCategoryA),  Catalogue(kCaj, "Čaj", kCategoryB),
        Catalogue(kSok, "Sok", kCategoryA),    Catalogue(kVoda, "Voda", kCategoryA),
        Catalogue(kPivo, "Pivo", kCategoryA),  Catalogue(kMleko, "Mleko", kCategoryB),
        Catalogue(kCokolada, "Čokolada", kCategoryA), Catalogue(kCimet, "Cimet", kCategoryA),
    };
    products[0].Barcode = "3830001";
    products[2].Barcode = "3830001";
    products[2].Price = 777;  // as the cloud stored it; the barcode answer is not priced
    products[3].NoPredefinedPrice = true;
    products[4].OrderOptionGroups = PivoGroups();
    products[7].NoPredefinedPrice = true;
    pivo_ = products[4];
    ASSERT_TRUE(store_->CreateProducts(ctx_, platform::List<Product>(products), set_));

    auto list = [](std::string hex, std::int64_t priority, ValidConditions conditions) {
      return PriceList{.Id = Id(hex), .Name = hex, .Priority = priority, .ValidConditions = conditions,
                       .Active = true, .Default = false};
    };
    ASSERT_TRUE(store_->CreatePriceLists(ctx_,
                                         platform::List<PriceList>{list("0000000000000000000000f1", 1, Always()),
                                                                   list("0000000000000000000000f2", 5, Always()),
                                                                   list("0000000000000000000000f3", 9, Expired()),
                                                                   list("0000000000000000000000f4", 5, Always())},
                                         set_));
    int next = 0;
    auto item = [&next](const ObjectId& product, std::string list, std::int64_t price) {
      char hex[25];
      std::snprintf(hex, sizeof hex, "000000000000000000000e%02x", ++next);
      return PriceListItem{.Id = Id(hex), .ItemId = product, .Price = price, .PriceListId = Id(list)};
    };
    ASSERT_TRUE(store_->CreatePriceListItems(
        ctx_,
        platform::List<PriceListItem>{
            // Kava: the list of priority 5 wins though dearer; the expired one of priority 9 is no candidate.
            item(kKava, "0000000000000000000000f1", 1 * kUnit), item(kKava, "0000000000000000000000f2", 2'500'000),
            item(kKava, "0000000000000000000000f3", 9 * kUnit),
            // Čaj: two lists of priority 5; the entry first in the store (its id) wins, not the list's id.
            item(kCaj, "0000000000000000000000f4", 4 * kUnit), item(kCaj, "0000000000000000000000f2", 3 * kUnit),
            item(kSok, "0000000000000000000000f1", 1),  // the smallest unit of money
            item(kVoda, "0000000000000000000000f1", 1 * kUnit),
            item(kMleko, "0000000000000000000000f1", 1'200'000),
            item(kCokolada, "0000000000000000000000f1", 500'000), item(kCimet, "0000000000000000000000f1", 300'000),
            item(kSir, "0000000000000000000000f1", 200'000),
            // Pivo has none.
        },
        set_));

    auto modificator = [](std::string hex, std::int64_t priority, std::int64_t discount, ValidConditions conditions) {
      Modificator m;
      m.Id = Id(hex);
      m.Priority = priority;
      m.Discount = discount;
      m.ValidConditions = conditions;
      m.Active = true;
      return m;
    };
    std::vector<Modificator> modificators = {
        modificator("0000000000000000000000d1", 1, 1500, Always()),    // Kava
        modificator("0000000000000000000000d2", 1, 10000, Always()),   // category B
        modificator("0000000000000000000000d3", 3, 2000, Always()),    // Čaj, above its category's
        modificator("0000000000000000000000d4", 2, 1500, Always()),    // Sok, first of equal priority
        modificator("0000000000000000000000d5", 2, 700, Always()),     // Sok
        modificator("0000000000000000000000d6", 1, 5000, Always()),    // Voda, which has no set price
        modificator("0000000000000000000000d7", 1, 5000, Always()),    // the option group Dodatki
        modificator("0000000000000000000000d8", 99, 9000, Expired()),  // Kava, long over
    };
    modificators[0].ProductsIds = {kKava};
    modificators[1].CategoriesIds = {kCategoryB};
    modificators[2].ProductsIds = {kCaj};
    modificators[3].ProductsIds = {kSok};
    modificators[4].ProductsIds = {kSok};
    modificators[5].ProductsIds = {kVoda};
    modificators[6].OrderOptionsCategoriesIds = {kDodatki};
    modificators[7].ProductsIds = {kKava};
    ASSERT_TRUE(store_->CreateModificators(ctx_, platform::List<Modificator>(modificators), set_));

    DisplayGroup drinks{.Id = Id("0000000000000000000001d1"), .Name = "Pijače", .Color = "", .TextColor = "",
                        .Products = {OnScreen(pivo_), OnScreen(products[0])}, .OrderIndex = 2};
    DisplayGroup teas{.Id = Id("0000000000000000000001d2"), .Name = "Čaji", .Color = "", .TextColor = "",
                      .Products = {OnScreen(products[1])}, .OrderIndex = 1};
    ASSERT_TRUE(store_->CreateProductDisplayGroups(ctx_, platform::List<DisplayGroup>{drinks, teas}, set_));
    SupergroupDisplayGroup bar{.Id = Id("0000000000000000000002d1"), .Name = "Bar", .Color = "", .TextColor = "",
                               .OrderIndex = 0, .DisplayGroups = {drinks}};
    ASSERT_TRUE(store_->CreateSupergroupDisplayGroups(ctx_, platform::List<SupergroupDisplayGroup>{bar}, set_));
  }

  template <class T>
  T GetJSON(const std::string& path) {
    auto reply = Get(port_, std::string(kAPIPath) + path);
    EXPECT_EQ(reply.status, 200u) << path << ": " << reply.body;
    auto decoded = platform::json::Decode<T>(reply.body);
    EXPECT_TRUE(decoded) << path << ": " << reply.body;
    return decoded ? *decoded : T{};
  }

  // Puts a value the store would never write under `key` of the set's bucket at `path`; the store and
  // the roots are opened again over the file.
  void PlantRaw(std::vector<std::string> path, const std::string& key, const std::string& value) {
    ASSERT_TRUE(store_->Close());
    {
      auto env = platform::kv::Env::Open(dir_.File("bolt.db"));
      ASSERT_TRUE(env);
      auto written = (*env)->Update([&](platform::kv::Txn& tx) -> platform::Result<void> {
        auto bucket = tx.GetBucket(set_);
        for (const auto& name : path) bucket = bucket ? bucket->GetBucket(name) : std::nullopt;
        if (!bucket) return platform::Fail("no bucket");
        return bucket->Put(key, value);
      });
      ASSERT_TRUE(written) << written.error().Message();
    }
    ServiceTest::SetUp();
  }

  std::string set_;
  Product pivo_;
};

// Price and discount of a product or option, and the names in order.
struct Priced {
  std::int64_t price;
  std::int64_t discount;
  friend bool operator==(const Priced&, const Priced&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Priced& p) {
    return os << "{price " << p.price << ", discount " << p.discount << "}";
  }
};

template <class P>
std::map<ObjectId, Priced> PricesOf(const platform::List<P>& products) {
  std::map<ObjectId, Priced> out;
  for (const auto& p : products) out[p.Id] = {p.Price, p.Discount};
  return out;
}

// "group/option" -> price and discount, and the groups and options in order.
template <class P>
std::map<std::string, Priced> OptionPricesOf(const P& product) {
  std::map<std::string, Priced> out;
  for (const auto& g : product.OrderOptionGroups) {
    for (const auto& o : g.OrderOptionItems) out[g.Name + "/" + o.Name] = {o.Price, o.Discount};
  }
  return out;
}

template <class P>
std::vector<std::string> OrderOf(const P& product) {
  std::vector<std::string> out;
  for (const auto& g : product.OrderOptionGroups) {
    out.push_back(g.Name + ":");
    for (const auto& o : g.OrderOptionItems) out.back() += " " + o.Name;
  }
  return out;
}

const std::vector<std::string> kPivoOrder = {"Aroma: Sir", "Začimbe: Cimet", "Brezplačno: Čokolada", "Cvet:",
                                             "Čaji:", "Dodatki: Cimet Čokolada Sir"};

TEST_F(ProductsRoutesTest, ProductListIsPricedByPriorityAndModificatorsAndSortedInSlovenianOrder) {
  Start();
  auto products = GetJSON<platform::List<Product>>("/products/");
  ASSERT_EQ(products.size(), 8u);
  EXPECT_EQ(PricesOf(products), (std::map<ObjectId, Priced>{
                                    {kKava, {2'125'000, 1500}},  // 2.50 less 15 %
                                    {kCaj, {3'200'000, 2000}},   // 4.00 less the product's 20 %
                                    {kSok, {0, 1500}},           // 15 % off the smallest unit truncates to 0
                                    {kVoda, {0, 0}},             // no set price, whatever the modificator
                                    {kPivo, {0, 0}},             // no price-list entry
                                    {kMleko, {0, 10000}},        // the whole price off through its category
                                    {kCokolada, {500'000, 0}},
                                    {kCimet, {0, 0}},
                                }));
  const Product& pivo = products[4];
  ASSERT_EQ(pivo.Id, kPivo);
  // The required groups come first here too, as on the order screens.
  EXPECT_EQ(OrderOf(pivo), kPivoOrder);
  EXPECT_EQ(OptionPricesOf(pivo), (std::map<std::string, Priced>{
                                      {"Aroma/Sir", {200'000, 0}},
                                      {"Začimbe/Cimet", {0, 0}},          // its product has no set price
                                      {"Brezplačno/Čokolada", {0, 77}},  // free; the stored discount stays
                                      // The option group's modificator does not reach the product list.
                                      {"Dodatki/Cimet", {0, 0}},
                                      {"Dodatki/Čokolada", {500'000, 123}},
                                      {"Dodatki/Sir", {200'000, 0}},
                                  }));
}

TEST_F(ProductsRoutesTest, DisplayGroupsAndSupergroupsPriceOptionsWithTheirGroupsModificator) {
  Start();
  const std::map<std::string, Priced> pivoOptions = {
      {"Aroma/Sir", {200'000, 0}},
      // The option's own "no set price" is not consulted on the order screens.
      {"Začimbe/Cimet", {300'000, 0}},
      {"Brezplačno/Čokolada", {0, 77}},
      {"Dodatki/Cimet", {150'000, 5000}},
      {"Dodatki/Čokolada", {250'000, 5000}},
      {"Dodatki/Sir", {100'000, 5000}},  // no product record: the group's modificator still applies
  };

  auto groups = GetJSON<platform::List<DisplayGroup>>("/products/display_groups");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Name, "Čaji");  // by order index
  EXPECT_EQ(PricesOf(groups[0].Products), (std::map<ObjectId, Priced>{{kCaj, {3'200'000, 2000}}}));
  EXPECT_EQ(PricesOf(groups[1].Products),
            (std::map<ObjectId, Priced>{{kPivo, {0, 0}}, {kKava, {2'125'000, 1500}}}));
  ASSERT_EQ(groups[1].Products[0].Id, kPivo);
  EXPECT_EQ(OrderOf(groups[1].Products[0]), kPivoOrder);
  EXPECT_EQ(OptionPricesOf(groups[1].Products[0]), pivoOptions);

  auto supergroups = GetJSON<platform::List<SupergroupDisplayGroup>>("/products/supergroup_display_groups");
  ASSERT_EQ(supergroups.size(), 1u);
  ASSERT_EQ(supergroups[0].DisplayGroups.size(), 1u);
  const auto& drinks = supergroups[0].DisplayGroups[0].Products;
  EXPECT_EQ(PricesOf(drinks), (std::map<ObjectId, Priced>{{kPivo, {0, 0}}, {kKava, {2'125'000, 1500}}}));
  EXPECT_EQ(OrderOf(drinks[0]), kPivoOrder);
  EXPECT_EQ(OptionPricesOf(drinks[0]), pivoOptions);
}

TEST_F(ProductsRoutesTest, BarcodeFindsTheGreatestIdUnpriced) {
  Start();
  auto found = GetJSON<DataStructures::BarcodeProductCheckResult>("/barcode_scanner/3830001");
  EXPECT_TRUE(found.ProductExists);
  EXPECT_EQ(found.Product.Id, kSok);
  EXPECT_EQ(found.Product.Price, 777);
  EXPECT_EQ(found.Product.Discount, 0);

  for (std::string code : {"383000", "38300011", "nothing"}) {
    auto missing = GetJSON<DataStructures::BarcodeProductCheckResult>("/barcode_scanner/" + code);
    EXPECT_FALSE(missing.ProductExists) << code;
    EXPECT_TRUE(missing.Product.Id.IsZero()) << code;
  }
}

// Whole-day and long-expired windows never change, so the answer is a year and a second from now, in the
// register's zone.
TEST_F(ProductsRoutesTest, NextPriceUpdateWithoutAnyChangeAheadIsAYearAway) {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = Id("0000000000000000000003c1");
  cashRegister.Timezone = "Europe/Ljubljana";
  StoreCashRegister(cashRegister);
  logic_->Area<Logic::Clock>().SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
  Start();
  auto reply = Get(port_, std::string(kAPIPath) + "/configs/next_prices_update_timestamp");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "\"2025-06-15T14:00:01+02:00\"");
}

// A route that answers the register's language and zone as the request context carries them.
void AddRegisterValuesRoute(HTTP_API::Group& api) {
  api.GET("/test/register", {[](Request& r) {
            r.JSON(200, "\"" + usercontext::GetLocaleCode(r.Ctx()) + " " +
                            usercontext::GetCashRegisterTimezone(r.Ctx()).Name() + "\"");
          }});
}

// The listing at `path` as a root over `store` that never listed computes it for the register
// stored now, encoded; its clocks set by `useClocks`.
std::string FreshListing(const std::shared_ptr<BoltDB::BoltDB>& store, const platform::Context& ctx,
                         const std::string& path, const std::function<void(Logic::Root&)>& useClocks) {
  Logic::Collaborators with;
  with.db = store;
  auto logic = Logic::NewController(ctx, std::move(with));
  EXPECT_TRUE(logic);
  if (!logic) return "";
  useClocks(**logic);
  auto stored = (*logic)->Area<Logic::RegisterSettings>().GetCashRegister(ctx);
  EXPECT_TRUE(stored);
  if (!stored) return "";
  const auto withRegister = usercontext::SetContextValues(ctx, ObjectId(), *stored);
  auto& backoffice = (*logic)->Area<Logic::Backoffice>();
  platform::Result<std::string> encoded = platform::Fail("no such listing");
  if (path == "/products/") encoded = platform::json::Encode(backoffice.GetProducts(withRegister).value());
  if (path == "/products/display_groups") {
    encoded = platform::json::Encode(backoffice.GetProductDisplayGroups(withRegister).value());
  }
  if (path == "/products/supergroup_display_groups") {
    encoded = platform::json::Encode(backoffice.GetSupergroupDisplayGroups(withRegister).value());
  }
  EXPECT_TRUE(encoded);
  return encoded ? *encoded : "";
}

const std::vector<std::string> kListings = {"/products/", "/products/display_groups",
                                            "/products/supergroup_display_groups"};

// The listings and the request's register values are kept between requests; after every change the
// routes answer what a root that never listed computes for the register stored then: across a
// catalogue write, changes of the register's zone and language (the zone moves a price list's window),
// the end of that window, and a swap of the sets.
TEST_F(ProductsRoutesTest, AnswersAreThoseOfAFreshListingAfterEveryChange) {
  ValidConditions morning = Always();
  morning.IsWholeDay = false;
  morning.StartHour = platform::Time::Unix(0);
  morning.EndHour = platform::Time::Unix(12 * 3600);
  ASSERT_TRUE(store_->CreatePriceLists(
      ctx_,
      platform::List<PriceList>{{.Id = Id("0000000000000000000000f9"), .Name = "Jutro", .Priority = 20,
                                 .ValidConditions = morning, .Active = true, .Default = false}},
      set_));
  ASSERT_TRUE(store_->CreatePriceListItems(
      ctx_,
      platform::List<PriceListItem>{{.Id = Id("000000000000000000000ef9"), .ItemId = kKava, .Price = 7 * kUnit,
                                     .PriceListId = Id("0000000000000000000000f9")}},
      set_));
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = Id("0000000000000000000003c1");
  cashRegister.Language = "sl";
  cashRegister.Timezone = "Europe/Ljubljana";
  StoreCashRegister(cashRegister);
  auto config = store_->GetDatabaseConfig(ctx_);
  ASSERT_TRUE(config);
  const std::string spare = config->BackupDatabase;
  ASSERT_TRUE(store_->SetUpSchema(ctx_, spare));
  DataStructures::CashRegisterWithBusinessUnit spareRegister = cashRegister;
  spareRegister.Language = "de";
  spareRegister.Timezone = "UTC";
  ASSERT_TRUE(store_->CreateCashRegister(ctx_, spare, spareRegister));

  // 12:30 in Ljubljana, 06:30 in New York; shared, as the root keeps its clocks beyond the test body.
  auto at = std::make_shared<platform::Time>(At("2024-06-15T10:30:00Z"));
  auto useClocks = [at](Logic::Root& logic) {
    logic.Area<Logic::Clock>().SetClockForTesting([at] { return *at; });
    logic.Area<Logic::Backoffice>().SetStoreClockForTesting([at] { return *at; });
  };
  useClocks(*logic_);
  Start(AddRegisterValuesRoute);
  auto fresh = [&](const std::string& path) { return FreshListing(store_, ctx_, path, useClocks); };

  const struct {
    const char* name;
    std::function<void()> change;
    const char* register_;  // the values the request context carries
  } steps[] = {
      {"as stored", [] {}, "sl Europe/Ljubljana"},
      {"a product renamed",
       [&] {
         Product kava = Catalogue(kKava, "Kava z mlekom", kCategoryA);
         kava.Barcode = "3830001";
         ASSERT_TRUE(store_->CreateProducts(ctx_, platform::List<Product>{kava}, set_));
       },
       "sl Europe/Ljubljana"},
      {"the register's zone changes",
       [&] {
         cashRegister.Timezone = "America/New_York";
         StoreCashRegister(cashRegister);
       },
       "sl America/New_York"},
      {"the register's language changes",
       [&] {
         cashRegister.Language = "en";
         StoreCashRegister(cashRegister);
       },
       "en America/New_York"},
      {"the morning list ends", [&] { *at = At("2024-06-15T16:00:01Z"); }, "en America/New_York"},
      {"the sets swapped", [&] { ASSERT_TRUE(store_->UpdateDatabaseConfig(ctx_, spare, set_)); }, "de UTC"},
  };
  std::string before;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.change());
    EXPECT_EQ(Get(port_, std::string(kAPIPath) + "/test/register").body, "\"" + std::string(step.register_) + "\"");
    std::string answers;
    for (const std::string& path : kListings) {
      for (int twice = 0; twice < 2; ++twice) {  // the second from what was kept
        auto reply = Get(port_, std::string(kAPIPath) + path);
        EXPECT_EQ(reply.status, 200u) << path;
        EXPECT_EQ(reply.body, fresh(path)) << path;
        if (twice == 0) answers += reply.body;
      }
    }
    if (std::string(step.name) != "the register's language changes") {
      EXPECT_NE(answers, before);
    }
    before = answers;
  }
}

// A download from the cloud rewrites the cash register and the catalogue: the next requests carry the
// new register's values and the routes answer the new catalogue as a fresh root computes it.
class RefreshedCatalogueTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
    fake_cloud::ServeCatalogue(*fakeCloud_, 3);
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = link_;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic) << logic.error().Message();
    logic_ = *logic;
    Start(AddRegisterValuesRoute);
  }

  // The server and the link go before the store closes: their tasks may still use it.
  void TearDown() override {
    http_.reset();
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    logic_.reset();
    link_.reset();
    fakeCloud_.reset();
    ServiceTest::TearDown();
  }

  std::unique_ptr<fake_cloud::FakeCloud> fakeCloud_;
  std::shared_ptr<gRPCLogic::CloudLink> link_;
};

TEST_F(RefreshedCatalogueTest, AnswersFollowEachDownload) {
  auto machineClocks = [](Logic::Root&) {};
  const struct {
    const char* name;
    int products;
    const char* language;
    const char* zone;
  } downloads[] = {
      {"the first download", 3, "sl", "Europe/Ljubljana"},
      {"a product more, the register's language and zone changed", 4, "en", "America/New_York"},
      {"the register's zone alone changed", 4, "en", "UTC"},
  };
  for (const auto& download : downloads) {
    SCOPED_TRACE(download.name);
    auto cashRegister = fake_cloud::CatalogueCashRegister(false);
    cashRegister.set_language(download.language);
    cashRegister.set_timezone(download.zone);
    fakeCloud_->SetReply("GetCashRegister", cashRegister);
    fakeCloud_->SetReply("GetProducts", fake_cloud::CatalogueProducts(download.products));
    fakeCloud_->SetReply("GetPriceListItems", fake_cloud::CataloguePriceListItems(download.products));
    auto refreshed = Get(port_, std::string(kAPIPath) + "/");
    ASSERT_EQ(refreshed.status, 200u) << refreshed.body;
    EXPECT_EQ(Get(port_, std::string(kAPIPath) + "/test/register").body,
              "\"" + std::string(download.language) + " " + download.zone + "\"");
    std::string answers;
    for (const std::string& path : kListings) {
      for (int twice = 0; twice < 2; ++twice) {
        auto reply = Get(port_, std::string(kAPIPath) + path);
        EXPECT_EQ(reply.status, 200u) << path;
        EXPECT_EQ(reply.body, FreshListing(store_, ctx_, path, machineClocks)) << path;
        if (twice == 0) answers += reply.body;
      }
    }
    EXPECT_NE(answers.find("\"Product " + std::to_string(download.products) + "\""), std::string::npos);
  }
}

class EmptyCatalogueTest : public ServiceTest {};

TEST_F(EmptyCatalogueTest, ListsEmptyArrays) {
  CurrentSet();
  Start();
  for (std::string path : {"/products/", "/products/display_groups", "/products/supergroup_display_groups"}) {
    auto reply = Get(port_, std::string(kAPIPath) + path);
    EXPECT_EQ(reply.status, 200u) << path;
    EXPECT_EQ(reply.body, "[]") << path;
  }
}

// A record that can't be read makes the listings fail instead of answering the prices of the rest.
TEST_F(ProductsRoutesTest, AnUnreadablePriceOrModificatorFailsEveryListing) {
  struct Case {
    std::string name;
    std::vector<std::string> path;
    std::string key;
  } cases[] = {
      {"modificator", {"modificators"}, "0000000000000000000000d9"},
      {"price-list item of an option", {"price_list_items", kSir.Hex()}, "000000000000000000000eff"},
      {"price-list item of a product", {"price_list_items", kKava.Hex()}, "000000000000000000000eff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRaw(c.path, c.key, "{not json");
    Start();
    for (std::string path : {"/products/", "/products/display_groups", "/products/supergroup_display_groups"}) {
      auto reply = Get(port_, std::string(kAPIPath) + path);
      EXPECT_EQ(reply.status, 500u) << path << ": " << reply.body;
      EXPECT_EQ(reply.body.rfind("{\"error\":", 0), 0u) << path << ": " << reply.body;
    }
    // The barcode look-up reads no prices.
    EXPECT_EQ(Get(port_, std::string(kAPIPath) + "/barcode_scanner/3830001").status, 200u);
    http_.reset();
    PlantRaw(c.path, c.key, "{}");  // an empty record is harmless again for the next case
  }
}

}  // namespace
}  // namespace HTTP_API::routes_products_test
