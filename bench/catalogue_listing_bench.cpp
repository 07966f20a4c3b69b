// The priced catalogue listings against the store's plain product read (bench/catalogue_listing.sh):
//
//   catalogue_listing_bench seed <store-file>
//       writes a store as a catalogue download leaves it: 2,000 products in 40 categories, each with 5
//       option groups of 8 options (the options are products of the catalogue; some groups required, some
//       free), 10 price lists with daily, weekly and overnight windows (every product and option priced in
//       3 of them), 100 modificators (each naming 20 products, 2 categories and an option group), 40
//       display groups of 50 products and 5 supergroups of 8 display groups.
//   catalogue_listing_bench measure <store-file> <rounds> <seconds>
//       in each round, one after another for <seconds> each: the store's GetProducts (the baseline: the
//       records decoded, nothing else), the root's GetProducts and GetSupergroupDisplayGroups
//       (sorted in Slovenian order and priced now); prints each round's time per call and the ratios to
//       the baseline of the same round, then their medians with the spread (min-max).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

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

constexpr int kProducts = 2000;
constexpr int kCategories = 40;
constexpr int kGroupsPerProduct = 5;
constexpr int kOptionsPerGroup = 8;
constexpr int kOptionGroups = 60;  // distinct option groups the products share
constexpr int kPriceLists = 10;
constexpr int kModificators = 100;
constexpr int kDisplayGroups = 40;
constexpr int kSupergroups = 5;

// Returns the exit code 1, so that a caller can report and leave in one statement.
int fail(const std::string& what) {
  std::fprintf(stderr, "catalogue_listing_bench: %s\n", what.c_str());
  return 1;
}

// Only the low 16 bits of n are kept, so ids of one kind are distinct up to 65535; the largest n
// used here is 5999, for the price items. Equal arguments give equal ids, which is how the records
// refer to each other.
ObjectId IdOf(std::uint8_t kind, int n) {
  std::array<std::uint8_t, ObjectId::kSize> bytes{};
  bytes[0] = kind;
  bytes[10] = static_cast<std::uint8_t>(n >> 8);
  bytes[11] = static_cast<std::uint8_t>(n);
  return ObjectId(bytes);
}

// Names with the letters that make Slovenian order differ from byte order.
std::string NameOf(int n) {
  // In UTF-8 the letters Č, Š, Ž and Đ sort by bytes after Z, so a plain byte sort would put "Čaj"
  // behind "Zelje". The words repeat every 12 numbers, and the number appended keeps the names
  // distinct: 0 gives "Čokolada 0" and 12 gives "Čokolada 12".
  static const std::array<const char*, 12> words = {"Čokolada", "Cimet",  "Sir",     "Šipek", "Žajbelj", "Zelje",
                                                    "Čaj",      "Cvetje", "Smetana", "Med",   "Limona",  "Đumbir"};
  return std::string(words[n % words.size()]) + " " + std::to_string(n);
}

ValidConditions Conditions(int n) {
  ValidConditions c;
  c.ValidFrom = platform::Time::Unix(1700000000);
  c.ValidInfinite = n % 3 != 0;
  c.ValidTo = platform::Time::Unix(4000000000);
  c.Interval = n % 2 == 0 ? "daily" : "weekly";
  c.Weekdays = {0, 1, 2, 3, 4, 5, 6};
  c.IsWholeDay = n % 4 == 0;
  // Where n is a multiple of 5 the window crosses midnight, from 22:00 to 04:59; the others run
  // from 00:00 to 23:59.
  c.StartHour = platform::Time::Unix((n % 5 == 0 ? 22 : 0) * 3600);
  c.EndHour = platform::Time::Unix((n % 5 == 0 ? 4 : 23) * 3600 + 59 * 60);
  return c;
}

OrderOptionGroup GroupOf(int g) {
  OrderOptionGroup group;
  group.Id = IdOf(0x0c, g);
  group.Name = NameOf(g + 7);
  // The flags are raw JSON values, and a group without a flag has no such key at all. They
  // overlap: group 0 carries all three, group 20 is required and single-selection, group 1 has
  // none.
  if (g % 4 == 0) group.AdditionalOptions["required"] = platform::RawJSON("true");
  if (g % 7 == 0) group.AdditionalOptions["free_order_options"] = platform::RawJSON("true");
  if (g % 5 == 0) group.AdditionalOptions["single_selection"] = platform::RawJSON("true");
  group.OrderOptionItems = List<OrderOptionItem>::Empty();
  for (int i = 0; i < kOptionsPerGroup; ++i) {
    // Sharing the 0xa0 kind with the products makes an option's id that of a real product, so the
    // price items written for that product cover the option too. Group 59 starts at 767 % 400 =
    // 367, and its third option is 801 % 400 = 1. The eight are distinct, as they span only 119.
    const int option = (g * 13 + i * 17) % 400;  // the options are among the first 400 products
    group.OrderOptionItems.push_back(
        {.Id = IdOf(0xa0, option), .Name = NameOf(option), .Disabled = false, .Price = 0, .Discount = 0});
  }
  return group;
}

Product ProductOf(int n) {
  Product p;
  p.Id = IdOf(0xa0, n);
  p.ProductCode = std::to_string(10000 + n);
  p.Name = NameOf(n);
  p.VATGroup = {.Id = IdOf(0xd0, 1), .Name = "general", .Percentage = 2200, .TaxAmount = 0};
  p.ProductCategory = {.Id = IdOf(0xc0, n % kCategories), .Name = "category", .MainCategoryId = IdOf(0xc1, 0)};
  p.Color = "#ffaa00";
  p.TextColor = "#000000";
  p.PrinterIds = {IdOf(0xe0, 1)};
  p.Barcode = std::to_string(3830000000000 + n);
  // True for 21 of the products: 0, 97, 194 and so on up to 1940.
  p.NoPredefinedPrice = n % 97 == 0;
  p.OrderOptionGroups = List<OrderOptionGroup>::Empty();
  // Steps of 11 give five different groups: product 58 has 58, 9, 20, 31 and 42. The groups are
  // embedded whole, so each product record carries 40 options, and reading the catalogue means
  // decoding 80,000 of them.
  for (int k = 0; k < kGroupsPerProduct; ++k) p.OrderOptionGroups.push_back(GroupOf((n + k * 11) % kOptionGroups));
  return p;
}

// Copies what a display group holds of a product, option groups included. The id stays the
// product's own, so the copy still matches the price items and modificators that name it.
ProductDisplayGroup OnScreen(const Product& p) {
  ProductDisplayGroup d;
  d.Id = p.Id;
  d.Name = p.Name;
  d.Color = p.Color;
  d.TextColor = p.TextColor;
  d.ProductCategoryId = p.ProductCategory.Id;
  d.OrderOptionGroups = p.OrderOptionGroups;
  d.NoPredefinedPrice = p.NoPredefinedPrice;
  return d;
}

// DB_PATH is set before the store is created, so seed and measure work on the file named on their
// command line. An error from New or Init is passed on to the caller.
platform::Result<std::shared_ptr<BoltDB::BoltDB>> openStore(const char* path) {
  ::setenv("DB_PATH", path, 1);
  auto store = BoltDB::BoltDB::New();
  if (!store) return platform::Fail(store.error());
  if (auto r = (*store)->Init(); !r) return platform::Fail(r.error());
  return *store;
}

int seed(const char* path) {
  auto store = openStore(path);
  if (!store) return fail(store.error().Message());
  auto& db = **store;
  const platform::Context ctx;
  // The records go into the set the configuration names as current. measure looks the name up the
  // same way, so it reads what was written here.
  auto config = db.GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = db.SetUpSchema(ctx, set); !r) return fail(r.error().Message());

  List<Product> products = List<Product>::Empty();
  List<PriceListItem> items = List<PriceListItem>::Empty();
  for (int n = 0; n < kProducts; ++n) {
    products.push_back(ProductOf(n));
    for (int k = 0; k < 3; ++k) {
      // Product 8 is in lists 8, 1 and 4, priced 1080008, 1010008 and 1040008, so the price tells
      // which list and product it came from. No two lists of a product are 5 apart, so at most one
      // of its three has an overnight window. Priorities (n % 4) can tie: lists 8 and 4 both have
      // 0.
      const int list = (n + 3 * k) % kPriceLists;
      items.push_back({.Id = IdOf(0xf0, n * 3 + k),
                       .ItemId = IdOf(0xa0, n),
                       .Price = 1000000 + 10000 * list + n,
                       .PriceListId = IdOf(0xb0, list)});
    }
  }
  List<PriceList> lists = List<PriceList>::Empty();
  for (int n = 0; n < kPriceLists; ++n) {
    lists.push_back({.Id = IdOf(0xb0, n),
                     .Name = "list",
                     .Priority = n % 4,
                     .ValidConditions = Conditions(n),
                     .Active = true,
                     .Default = false});
  }
  List<Modificator> modificators = List<Modificator>::Empty();
  for (int n = 0; n < kModificators; ++n) {
    Modificator m;
    m.Id = IdOf(0x90, n);
    m.Name = "modificator";
    m.Priority = n % 9;
    m.Discount = 50 * (n + 1);
    // Wraps within the catalogue: modificator 21 starts at 2037 % 2000 = 37. The 20 products of
    // one modificator are distinct, as they span only 247.
    for (int k = 0; k < 20; ++k) m.ProductsIds.push_back(IdOf(0xa0, (n * 97 + k * 13) % kProducts));
    m.CategoriesIds = {IdOf(0xc0, n % kCategories), IdOf(0xc0, (n + 7) % kCategories)};
    // There are more modificators than option groups, so numbers 60 to 99 name groups 0 to 39 a
    // second time.
    m.OrderOptionsCategoriesIds = {IdOf(0x0c, n % kOptionGroups)};
    m.ValidConditions = Conditions(n + 1);
    m.Active = true;
    modificators.push_back(std::move(m));
  }
  List<DisplayGroup> groups = List<DisplayGroup>::Empty();
  for (int g = 0; g < kDisplayGroups; ++g) {
    DisplayGroup group{.Id = IdOf(0x1d, g),
                       .Name = NameOf(g),
                       .Color = "#fff",
                       .TextColor = "#000",
                       .Products = List<ProductDisplayGroup>::Empty(),
                       .OrderIndex = g};
    // Deals the products out in steps of 40: group 3 gets 3, 43, and so on up to 1963. Each
    // product lands in exactly one group, and since categories are dealt the same way, a group's
    // products share one category.
    for (int n = g; n < kProducts; n += kDisplayGroups) group.Products.push_back(OnScreen(products[n]));
    groups.push_back(std::move(group));
  }
  List<SupergroupDisplayGroup> supergroups = List<SupergroupDisplayGroup>::Empty();
  for (int s = 0; s < kSupergroups; ++s) {
    SupergroupDisplayGroup supergroup{.Id = IdOf(0x2d, s),
                                      .Name = NameOf(s),
                                      .Color = "#fff",
                                      .TextColor = "#000",
                                      .OrderIndex = s,
                                      .DisplayGroups = List<DisplayGroup>::Empty()};
    // Supergroup 2 takes display groups 2, 7, 12 and so on up to 37. They are copied in with their
    // products, so the five supergroups together carry all 2,000 products, the same number the
    // product listings return.
    for (int g = s; g < kDisplayGroups; g += kSupergroups) supergroup.DisplayGroups.push_back(groups[g]);
    supergroups.push_back(std::move(supergroup));
  }
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = IdOf(0xcc, 1);
  cashRegister.Timezone = "Europe/Ljubljana";
  // The braced list is evaluated in full before the loop starts, so every write is attempted even
  // when an earlier one failed; the loop then reports the first error in this order.
  for (auto r : {db.CreateCashRegister(ctx, set, cashRegister), db.CreateProducts(ctx, products, set),
                 db.CreatePriceLists(ctx, lists, set), db.CreatePriceListItems(ctx, items, set),
                 db.CreateModificators(ctx, modificators, set), db.CreateProductDisplayGroups(ctx, groups, set),
                 db.CreateSupergroupDisplayGroups(ctx, supergroups, set)}) {
    if (!r) return fail(r.error().Message());
  }
  // Closed explicitly so that an error here makes the seeding fail instead of going unseen.
  if (auto r = db.Close(); !r) return fail(r.error().Message());
  std::printf("seeded %d products, %d price lists, %d modificators\n", kProducts, kPriceLists, kModificators);
  return 0;
}

// Milliseconds per call of `op` over about `seconds`, or a negative number when a call fails.
double perCall(const std::function<bool()>& op, double seconds) {
  const auto started = std::chrono::steady_clock::now();
  const auto end = started + std::chrono::duration<double>(seconds);
  long calls = 0;
  // Runs at least once, so there is always a call to divide by. The clock is checked only between
  // calls and read again at the end, so an overrun counts in full: with 200 ms calls and 0.5
  // seconds, three calls take 600 ms and the result is 200.
  do {
    if (!op()) return -1;
    ++calls;
  } while (std::chrono::steady_clock::now() < end);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() /
         static_cast<double>(calls);
}

struct Spread {
  double median, low, high;
};

// Takes a copy, since sorting would lose the round order. With an even count the median is the
// upper of the two middle values: of 1, 2, 3 and 4 it is 3.
Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

int measure(const char* path, int rounds, double seconds) {
  auto store = openStore(path);
  if (!store) return fail(store.error().Message());
  auto db = *store;
  Logic::Collaborators with;
  with.db = db;
  auto root = std::make_shared<Logic::Root>(std::move(with));
  auto zone = platform::Zone::Load("Europe/Ljubljana");
  // Carries the register's time zone for the calls that price by the hour; it is the zone seed
  // writes into the cash register. If it can't be loaded, a default Zone takes its place.
  const platform::Context ctx =
      platform::Context().WithValue(usercontext::CashRegisterTimezoneCtxKey, zone ? *zone : platform::Zone());
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;

  // The baseline must stay first, because the ratios below divide by entry 0. Each operation also
  // checks the number of records returned, so a short answer counts as a failure and not as a fast
  // call. The lambdas capture by reference and so depend on the locals above.
  const std::vector<std::pair<std::string, std::function<bool()>>> ops = {
      {"store GetProducts",
       [&] {
         auto r = db->GetProducts(ctx, set);
         return r && r->size() == kProducts;
       }},
      {"GetProducts",
       [&] {
         auto r = root->Area<Logic::Backoffice>().GetProducts(ctx);
         return r && r->size() == kProducts;
       }},
      {"GetSupergroupDisplayGroups",
       [&] {
         auto r = root->Area<Logic::Backoffice>().GetSupergroupDisplayGroups(ctx);
         return r && r->size() == kSupergroups;
       }},
  };
  for (const auto& [name, op] : ops) {
    if (!op()) return fail(name + " failed");  // and warms the page cache
  }
  std::vector<std::vector<double>> times(ops.size());
  std::vector<std::vector<double>> ratios(ops.size());
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d:", round);
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const double ms = perCall(ops[i].second, seconds);
      if (ms < 0) return fail(ops[i].first + " failed");
      times[i].push_back(ms);
      // Entry 0 has already run in this round, so times[0].back() is this round's baseline, and
      // its own ratio is 1. With a baseline of 10 ms, an operation at 25 ms gets 2.5. Comparing
      // within a round keeps a slow spell of the machine from weighing on one side only.
      ratios[i].push_back(ms / times[0].back());
      std::printf(" %s %.2f ms;", ops[i].first.c_str(), ms);
    }
    std::printf("\n");
  }
  std::printf("== per call, median (min-max) of %d rounds; ratio to the store's GetProducts of the same round\n",
              rounds);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Spread t = spreadOf(times[i]);
    // The median of the per-round ratios, which can differ from the ratio of the two median times
    // printed beside it.
    const Spread r = spreadOf(ratios[i]);
    std::printf("%-28s %8.2f ms (%.2f-%.2f)   ratio %.2f (%.2f-%.2f)\n", ops[i].first.c_str(), t.median, t.low, t.high,
                r.median, r.low, r.high);
  }
  return db->Close() ? 0 : fail("close");
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the mode is empty and falls through to the usage line, as does a known mode
  // with the wrong number of arguments.
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "seed" && argc == 3) return seed(argv[2]);
  if (mode == "measure" && argc == 5) return measure(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
  return fail("usage: catalogue_listing_bench seed <store-file> | measure <store-file> <rounds> <seconds>");
}
