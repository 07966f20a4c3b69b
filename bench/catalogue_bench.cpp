// Price and discount resolution over a catalogue of 5,000 products, 20 price lists (each product has
// items in 4 of them, windows of several kinds) and 50 modificators, through the store interface. The
// figure that matters is the time per product resolved: a whole catalogue in one call
// (GetPricesForProductsFromPriceList, what the catalogue screens use), one call per product, and the
// modificator discount of one product (a product read, then every modificator decoded).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"

namespace {

using DataStructures::Modificator;
using DataStructures::PriceList;
using DataStructures::PriceListItem;
using DataStructures::Product;
using DataStructures::ValidConditions;
using platform::List;
using platform::ObjectId;

constexpr int kProducts = 5000;
constexpr int kPriceLists = 20;
constexpr int kModificators = 50;
constexpr int kCategories = 40;
const std::string kSet = "database_A";

// The kind goes in the first byte and n, big-endian, in the last four, so the same pair gives the
// same id wherever it is built. Records can name each other without a lookup: product 4999
// (0x1387) starts with 0xa0 and ends in 0x13, 0x87, both in its own record and in its price items.
ObjectId IdOf(std::uint8_t kind, int n) {
  std::array<std::uint8_t, ObjectId::kSize> bytes{};
  bytes[0] = kind;
  bytes[8] = static_cast<std::uint8_t>(n >> 24);
  bytes[9] = static_cast<std::uint8_t>(n >> 16);
  bytes[10] = static_cast<std::uint8_t>(n >> 8);
  bytes[11] = static_cast<std::uint8_t>(n);
  return ObjectId(bytes);
}

// Daily, weekly and overnight windows, so that the validity test does all its kinds of work.
ValidConditions Conditions(int n) {
  ValidConditions c;
  c.ValidFrom = platform::Time::Unix(1700000000);
  // The remainders combine the kinds: n = 0 is bounded, daily and whole-day, while n = 5 is
  // unbounded, weekly and overnight. ValidTo is filled in even where ValidInfinite is set.
  c.ValidInfinite = n % 3 != 0;
  c.ValidTo = platform::Time::Unix(1900000000);
  c.Interval = n % 2 == 0 ? "daily" : "weekly";
  c.Weekdays = {0, 1, 2, 3, 4, 5, 6};
  c.IsWholeDay = n % 4 == 0;
  // Hours are held as seconds from the epoch. Where n is a multiple of 5 the window runs from
  // 22:00 to 04:00, so EndHour is smaller than StartHour; the others run from 06:00 to 23:00.
  c.StartHour = platform::Time::Unix((n % 5 == 0 ? 22 : 6) * 3600);
  c.EndHour = platform::Time::Unix((n % 5 == 0 ? 4 : 23) * 3600);
  return c;
}

Product ProductOf(int n) {
  Product p;
  p.Id = IdOf(0xa0, n);
  p.ProductCode = std::to_string(10000 + n);
  p.Name = "Product number " + std::to_string(n);
  p.VATGroup = {.Id = IdOf(0xd0, 1), .Name = "general", .Percentage = 2200, .TaxAmount = 0};
  p.ProductCategory = {.Id = IdOf(0xc0, n % kCategories), .Name = "category", .MainCategoryId = IdOf(0xc1, 0)};
  p.Color = "#ffaa00";
  p.TextColor = "#000000";
  p.PrinterIds = {IdOf(0xe0, 1)};
  p.Barcode = std::to_string(3830000000000 + n);
  // Lies above all the list prices written below (1000000 to 1000019), so a product's own price
  // can't be mistaken for one from a list.
  p.Price = 1500000 + n;
  return p;
}

// The members are destroyed in reverse order, so this holder lets go of the store before the
// folder under it goes. `ready` stays false unless every step of the constructor succeeds, and the
// benchmarks check it before they touch `db`.
struct Catalogue {
  platform::kv::TempDir dir;
  std::shared_ptr<BoltDB::BoltDB> db;
  List<ObjectId> productIds;
  bool ready = false;

  Catalogue() {
    ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
    auto opened = BoltDB::BoltDB::New();
    if (!opened || !(*opened)->Init()) return;
    db = *opened;
    platform::Context ctx;
    if (!db->SetUpSchema(ctx, kSet)) return;

    List<Product> products;
    List<PriceListItem> items;
    for (int n = 0; n < kProducts; ++n) {
      products.push_back(ProductOf(n));
      productIds.push_back(IdOf(0xa0, n));
      for (int k = 0; k < 4; ++k) {
        // Steps of 5 give each product four different lists: product 17 is in 17, 2, 7 and 12.
        // Such a set covers all remainders modulo 4, so exactly one of the four is whole-day, and
        // its four priorities (n % 7) differ.
        const int list = (n + 5 * k) % kPriceLists;
        items.push_back({.Id = IdOf(0xf0, n * 4 + k),
                         .ItemId = IdOf(0xa0, n),
                         .Price = 1000000 + list,
                         .PriceListId = IdOf(0xb0, list)});
      }
    }
    List<PriceList> lists;
    for (int n = 0; n < kPriceLists; ++n) {
      lists.push_back({.Id = IdOf(0xb0, n),
                       .Name = "list",
                       .Priority = n % 7,
                       .ValidConditions = Conditions(n),
                       .Active = true,
                       .Default = false});
    }
    List<Modificator> modificators;
    for (int n = 0; n < kModificators; ++n) {
      Modificator m;
      m.Id = IdOf(0x90, n);
      m.Name = "modificator";
      m.Priority = n % 9;
      m.Discount = 100 * (n + 1);
      // The modulo keeps the ids inside the catalogue: modificator 49 with k = 19 gives 4753 + 247
      // = 5000, which wraps to product 0.
      for (int k = 0; k < 20; ++k) m.ProductsIds.push_back(IdOf(0xa0, (n * 97 + k * 13) % kProducts));
      // The first 40 modificators already name every category once as their first entry, so each
      // product's category is named by some modificator.
      m.CategoriesIds = {IdOf(0xc0, n % kCategories), IdOf(0xc0, (n + 7) % kCategories)};
      m.OrderOptionsCategoriesIds = {IdOf(0x0c, n)};
      m.ValidConditions = Conditions(n);
      m.Active = true;
      modificators.push_back(std::move(m));
    }
    // Stops at the first failing write, which leaves `ready` false.
    ready = db->CreateProducts(ctx, products, kSet) && db->CreatePriceLists(ctx, lists, kSet) &&
            db->CreatePriceListItems(ctx, items, kSet) && db->CreateModificators(ctx, modificators, kSet);
  }
};

// Built by the first benchmark that asks and shared by the later ones and their repetitions. The
// call stands before the timed loop, so filling the store isn't measured.
Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

void BM_PricesOfWholeCatalogue(benchmark::State& state) {
  auto& c = TheCatalogue();
  if (!c.ready) return state.SkipWithError("catalogue");
  platform::Context ctx;
  for (auto _ : state) {
    auto prices = c.db->GetPricesForProductsFromPriceList(ctx, kSet, c.productIds);
    if (!prices || prices->size() != kProducts) return state.SkipWithError("prices");
    benchmark::DoNotOptimize(prices);
  }
  // Counts products, not calls, so the items rate compares with that of the one-product
  // benchmarks.
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PricesOfWholeCatalogue)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

void BM_PriceOfOneProduct(benchmark::State& state) {
  auto& c = TheCatalogue();
  if (!c.ready) return state.SkipWithError("catalogue");
  platform::Context ctx;
  std::size_t n = 0;
  for (auto _ : state) {
    // Moves to another product on each iteration and starts again after 5,000, so the figure isn't
    // that of a single record.
    auto price = c.db->GetPriceForProductFromPriceList(ctx, kSet, c.productIds[n++ % kProducts]);
    if (!price) return state.SkipWithError("price");
    benchmark::DoNotOptimize(price);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceOfOneProduct)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly();

void BM_ModificatorDiscountOfOneProduct(benchmark::State& state) {
  auto& c = TheCatalogue();
  if (!c.ready) return state.SkipWithError("catalogue");
  platform::Context ctx;
  std::size_t n = 0;
  for (auto _ : state) {
    auto discount = c.db->GetDiscountForProductFromModificator(ctx, kSet, c.productIds[n++ % kProducts]);
    if (!discount) return state.SkipWithError("discount");
    benchmark::DoNotOptimize(discount);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModificatorDiscountOfOneProduct)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace
BENCHMARK_MAIN();
