// The catalogue as the order screens list it: sorted, with the prices and discounts that hold at the
// moment of the request.
//
// What a listing shows of the set changes only with the set, so it is decoded and sorted once per
// catalogue version (DB::Catalogue::GetCatalogueVersion) and kept, with the price candidates of every
// listed product and option (one store transaction), the modificators and (for the display groups) the
// product records of the listed products and options; the product list is its own source of product
// records. What depends on the moment is worked out on a copy: which price lists and modificators hold
// now. The encoded answer of each listing is kept as well, for the same set, version and register's
// zone, until the next second at which a window of its price lists or modificators may open or close
// (PriceHorizon); the front ends ask for the listings far more often than that. Any failed read fails
// the listing, so a front end never shows a price computed from part of the data.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/backoffice/price_horizon.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/free_json.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Localization/collation.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::Modificator;
using DataStructures::OrderOptionGroup;
using DataStructures::Product;
using DataStructures::ProductDisplayGroup;
using platform::Fail;
using platform::List;
using platform::ObjectId;
using platform::Result;

constexpr std::int64_t kWhole = 10000;  // 100 % in hundredths of a percent

// Listings look ids up tens of thousands of times (every option of every product); hashing beats the
// ordered maps' byte comparisons.
struct IdHash {
  std::size_t operator()(const ObjectId& id) const {
    std::uint64_t high = 0;
    std::uint32_t low = 0;
    std::memcpy(&high, id.Bytes().data(), sizeof high);
    std::memcpy(&low, id.Bytes().data() + sizeof high, sizeof low);
    const std::uint64_t mixed = (high ^ (std::uint64_t{low} * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 31));
  }
};
struct IdPairHash {
  std::size_t operator()(const std::pair<ObjectId, ObjectId>& ids) const {
    return IdHash()(ids.first) * 31 + IdHash()(ids.second);
  }
};
template <class V>
using IdMap = std::unordered_map<ObjectId, V, IdHash>;
using IdSet = std::unordered_set<ObjectId, IdHash>;

// The price after a discount in hundredths of a percent; only a positive discount changes it. The
// division truncates toward zero.
std::int64_t discounted(std::int64_t price, std::int64_t discount) {
  return discount > 0 ? price * (kWhole - discount) / kWhole : price;
}

// ---- sorting ----

// Slovenian order of names, each name's collation key computed once per listing.
class NameOrder {
 public:
  const std::string& Key(const std::string& name) {
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(name, Localization::SlovenianSortKey(name)).first;
    return it->second;
  }

  // Sorts `items` by their Name, keeping the order of equal names.
  template <class T>
  void SortByName(List<T>& items) {
    if (items.size() < 2) return;
    std::vector<std::pair<const std::string*, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(&Key(items[i].Name), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    const bool sorted = std::all_of(keyed.begin(), keyed.end(),
                                    [&, i = std::size_t{0}](const auto& k) mutable { return k.second == i++; });
    if (sorted) return;
    std::vector<T> reordered;
    reordered.reserve(items.size());
    for (const auto& k : keyed) reordered.push_back(std::move(items[k.second]));
    for (std::size_t i = 0; i < reordered.size(); ++i) items[i] = std::move(reordered[i]);
  }

 private:
  std::unordered_map<std::string, std::string> keys_;
};

// A group counts as required when "required" holds any value but null, false included.
bool required(const OrderOptionGroup& group) { return hasValue(group.AdditionalOptions, "required"); }

// The options of every option group of every product by name (sortAdditionalOptions for the product
// list, sortAdditionalOptionsInGroup for the display groups).
template <class P>
void sortAdditionalOptions(List<P>& products, NameOrder& order) {
  for (auto& product : products) {
    for (auto& group : product.OrderOptionGroups) order.SortByName(group.OrderOptionItems);
  }
}

// The option groups of every product by name, then the required ones first (sortByRequiredAndName for
// the product list, sortAdditionalOptionsInGroupByRequiredAndName for the display groups).
template <class P>
void sortByRequiredAndName(List<P>& products, NameOrder& order) {
  for (auto& product : products) {
    order.SortByName(product.OrderOptionGroups);
    std::stable_partition(product.OrderOptionGroups.begin(), product.OrderOptionGroups.end(), required);
  }
}

// ---- modificators ----

// The modificators in force at one instant, indexed by the products, categories and option groups they
// name. Among the applicable ones the highest priority wins, ties going to the first in the given order.
class ModificatorsInForce {
 public:
  ModificatorsInForce() = default;
  ModificatorsInForce(const List<Modificator>& all, const platform::Time& at, const platform::Zone& zone) {
    for (const Modificator& m : all) {
      if (!m.ValidConditions.validAt(at, zone)) continue;
      const std::size_t n = rules_.size();
      rules_.push_back({m.Priority, m.Discount});
      for (const auto& id : m.ProductsIds) byProduct_[id].push_back(n);
      for (const auto& id : m.CategoriesIds) byCategory_[id].push_back(n);
      for (const auto& id : m.OrderOptionsCategoriesIds) byGroup_[id].push_back(n);
    }
  }

  // The discount of a record with `productId` in `categoryId`, chosen from option group `groupId` when
  // one is given; 0 when no modificator applies.
  std::int64_t Discount(const ObjectId& productId, const ObjectId& categoryId, const ObjectId* groupId) const {
    std::optional<std::size_t> best;
    auto consider = [&](const IdMap<std::vector<std::size_t>>& index, const ObjectId& id) {
      auto it = index.find(id);
      if (it == index.end()) return;
      for (std::size_t n : it->second) {
        if (!best || rules_[n].priority > rules_[*best].priority ||
            (rules_[n].priority == rules_[*best].priority && n < *best)) {
          best = n;
        }
      }
    };
    consider(byProduct_, productId);
    consider(byCategory_, categoryId);
    if (groupId != nullptr) consider(byGroup_, *groupId);
    return best ? rules_[*best].discount : 0;
  }

 private:
  struct Rule {
    std::int64_t priority = 0;
    std::int64_t discount = 0;
  };
  std::vector<Rule> rules_;
  IdMap<std::vector<std::size_t>> byProduct_, byCategory_, byGroup_;
};

// A product's discount by the product rule: its own id or its category, and only for an id with a record.
std::int64_t productDiscount(const ModificatorsInForce& modificators, const ObjectId& id, const Product* record) {
  return record != nullptr ? modificators.Discount(id, record->ProductCategory.Id, nullptr) : 0;
}

// ---- pricing ----

// What one listing is priced from.
struct Pricing {
  IdMap<std::int64_t> prices;  // an id without a price-list item is missing: 0
  ModificatorsInForce modificators;

  std::int64_t PriceOf(const ObjectId& id) const {
    auto it = prices.find(id);
    return it == prices.end() ? 0 : it->second;
  }
};

// The ids of the listed products, then of their options, each once.
template <class P>
void collectIds(const List<P>& products, List<ObjectId>& ids, IdSet& seen) {
  for (const auto& product : products) {
    if (seen.insert(product.Id).second) ids.push_back(product.Id);
  }
  for (const auto& product : products) {
    for (const auto& group : product.OrderOptionGroups) {
      for (const auto& option : group.OrderOptionItems) {
        if (seen.insert(option.Id).second) ids.push_back(option.Id);
      }
    }
  }
}

// The prices of a listing's candidates at `pricesAt` and the modificators in force at `discountsAt`, both
// read in `zone`. The prices' moment is the store's (DB::Catalogue: the machine's clock), the
// modificators' the core's.
Pricing pricingAt(const DB::PriceCandidates& candidates, const List<Modificator>& modificators,
                  const platform::Zone& zone, const platform::Time& pricesAt, const platform::Time& discountsAt) {
  auto prices = candidates.PricesAt(pricesAt, zone);
  return Pricing{IdMap<std::int64_t>(prices.begin(), prices.end()),
                 ModificatorsInForce(modificators, discountsAt.In(zone), zone)};
}

// The edges of the days at which the price lists among `candidates` may start or stop holding.
PriceHorizon priceEdges(const DB::PriceCandidates& candidates) {
  PriceHorizon edges;
  for (const auto& [id, list] : candidates.Lists) edges.Add(list.ValidConditions);
  return edges;
}

// Steps shared by both variants: the product's own price and discount, then each option group either
// free or priced by `priceOption(option, group)`.
template <class P, class PriceOption>
void priceProduct(P& product, const Pricing& pricing, std::int64_t discount, PriceOption priceOption) {
  if (product.NoPredefinedPrice) {
    product.Price = 0;
    product.Discount = 0;
  } else {
    product.Discount = discount > 0 ? discount : 0;
    product.Price = discounted(pricing.PriceOf(product.Id), discount);
  }
  for (auto& group : product.OrderOptionGroups) {
    const bool free = hasValue(group.AdditionalOptions, "free_order_options");
    for (auto& option : group.OrderOptionItems) {
      if (free) {
        option.Price = 0;
      } else {
        priceOption(option, group);
      }
    }
  }
}

// ---- the decoded catalogue ----

// A listing as decoded from the store and sorted for the order screens, with the ids it prices (its
// products, then their options, each once) and the product records that pricing reads. Built once per
// catalogue version and never changed after: requests price copies of it.
struct ProductsListing {
  List<Product> Products;
  List<ObjectId> Ids = List<ObjectId>::Empty();
  IdMap<const Product*> Records;  // into Products: the list holds every product of the set
  DB::PriceCandidates Prices;     // of Ids
  PriceHorizon PriceEdges;        // of Prices
};
template <class Groups>
struct DisplayGroupsListing {
  Groups Listed;
  List<ObjectId> Ids = List<ObjectId>::Empty();
  std::map<ObjectId, Product> Records;
  DB::PriceCandidates Prices;  // of Ids
  PriceHorizon PriceEdges;     // of Prices
};
using GroupsListing = DisplayGroupsListing<List<DataStructures::DisplayGroup>>;
using SupergroupsListing = DisplayGroupsListing<List<DataStructures::SupergroupDisplayGroup>>;

// The display groups of a listing, wherever they sit in it.
std::vector<DataStructures::DisplayGroup*> groupsOf(List<DataStructures::DisplayGroup>& groups) {
  std::vector<DataStructures::DisplayGroup*> all;
  for (auto& group : groups) all.push_back(&group);
  return all;
}
std::vector<DataStructures::DisplayGroup*> groupsOf(List<DataStructures::SupergroupDisplayGroup>& supergroups) {
  std::vector<DataStructures::DisplayGroup*> all;
  for (auto& supergroup : supergroups) {
    for (auto& group : supergroup.DisplayGroups) all.push_back(&group);
  }
  return all;
}

// The display-group variant over every product list of a listing: the prices read now, the product
// records of the products and options and the modificators as decoded.
void priceDisplayGroupProducts(const Pricing& pricing, const std::map<ObjectId, Product>& records,
                               const std::vector<DataStructures::DisplayGroup*>& groups) {
  auto recordOf = [&](const ObjectId& id) -> const Product* {
    auto it = records.find(id);
    return it == records.end() ? nullptr : &it->second;
  };
  // An option's price and discount depend only on the option and its group, which repeat across products.
  struct Priced {
    std::int64_t price = 0;
    std::int64_t discount = 0;
  };
  std::unordered_map<std::pair<ObjectId, ObjectId>, Priced, IdPairHash> pricedOptions;
  // An option without a record counts as a product with the nil id in the nil category.
  auto priceOption = [&](DataStructures::OrderOptionItem& option, const OrderOptionGroup& group) {
    auto [at, added] = pricedOptions.try_emplace({option.Id, group.Id});
    if (added) {
      const Product* record = recordOf(option.Id);
      const ObjectId productId = record != nullptr ? option.Id : ObjectId();
      const ObjectId categoryId = record != nullptr ? record->ProductCategory.Id : ObjectId();
      const std::int64_t e = pricing.modificators.Discount(productId, categoryId, &group.Id);
      at->second = {discounted(pricing.PriceOf(option.Id), e), e > 0 ? e : 0};
    }
    option.Price = at->second.price;
    option.Discount = at->second.discount;
  };
  for (auto* group : groups) {
    for (auto& product : group->Products) {
      priceProduct(product, pricing, productDiscount(pricing.modificators, product.Id, recordOf(product.Id)),
                   priceOption);
    }
  }
}

// Sorts the display groups' products of a listing and gathers the ids to price and their records. A
// failed read of the records is reported here, as the store leaves it to its callers.
template <class Groups>
Result<std::shared_ptr<const DisplayGroupsListing<Groups>>> decodedDisplayGroups(DB::Catalogue& catalogue,
                                                                                 const platform::Context& ctx,
                                                                                 const std::string& database,
                                                                                 Groups listed) {
  auto listing = std::make_shared<DisplayGroupsListing<Groups>>();
  listing->Listed = std::move(listed);
  NameOrder order;
  IdSet seen;
  const auto groups = groupsOf(listing->Listed);
  for (auto* group : groups) {
    sortAdditionalOptions(group->Products, order);
    sortByRequiredAndName(group->Products, order);
  }
  for (auto* group : groups) collectIds(group->Products, listing->Ids, seen);
  auto prices = catalogue.GetPriceCandidates(ctx, database, listing->Ids);
  if (!prices) return Fail(prices.error());
  listing->Prices = std::move(*prices);
  listing->PriceEdges = priceEdges(listing->Prices);
  auto records = catalogue.GetProductsByIds(ctx, database, listing->Ids);
  if (!records) {
    CustomSentry::CaptureError(ctx, records.error());
    return Fail(records.error());
  }
  listing->Records = std::move(*records);
  return std::shared_ptr<const DisplayGroupsListing<Groups>>(std::move(listing));
}

// The product-list variant: the listing's copy priced by `pricing`.
List<Product> priceProducts(const ProductsListing& decoded, const Pricing& pricing) {
  auto recordOf = [&](const ObjectId& id) -> const Product* {
    auto it = decoded.Records.find(id);
    return it == decoded.Records.end() ? nullptr : it->second;
  };
  // Here an option's price depends on the option alone, which repeats across products.
  IdMap<std::int64_t> optionPrices;
  auto priceOption = [&](DataStructures::OrderOptionItem& option, const OrderOptionGroup&) {
    auto [at, added] = optionPrices.try_emplace(option.Id);
    if (added) {
      const Product* record = recordOf(option.Id);
      at->second = record != nullptr && record->NoPredefinedPrice
                       ? 0
                       : discounted(pricing.PriceOf(option.Id), productDiscount(pricing.modificators, option.Id, record));
    }
    option.Price = at->second;
  };
  List<Product> products = decoded.Products;
  for (Product& product : products) {
    priceProduct(product, pricing, productDiscount(pricing.modificators, product.Id, recordOf(product.Id)),
                 priceOption);
  }
  return products;
}

// The modificators of a set as decoded, with the edges of the days at which they may come into force or
// leave it.
struct DecodedModificators {
  List<Modificator> All;
  PriceHorizon Edges;
};

// The moment of one request: the set and its version, the register's zone and the two clocks' readings.
struct Moment {
  std::uint64_t version = 0;
  std::string_view database;
  platform::Zone zone;
  platform::Time pricesAt;     // the machine's clock
  platform::Time discountsAt;  // the core's clock
};

// A listing priced at a moment, and until when each clock may run on before its prices may change.
template <class Answer>
struct Priced {
  Answer answer;
  platform::Time pricesUntil;
  platform::Time discountsUntil;
};

// A listing's answer as encoded for the front ends, with everything it was computed from: it is the
// answer of every moment of the same set, version and zone whose readings of both clocks fall within
// the spans it was priced for. A clock set back before the pricing leaves the span as well.
struct EncodedListing {
  std::uint64_t version = 0;
  std::string database;
  platform::Zone zone;
  platform::Time pricedAt, pricesUntil;
  platform::Time discountedAt, discountsUntil;
  std::shared_ptr<const std::string> json;

  bool Holds(const Moment& m) const {
    return json && version == m.version && database == m.database && zone == m.zone &&
           !m.pricesAt.Before(pricedAt) && m.pricesAt.Before(pricesUntil) && !m.discountsAt.Before(discountedAt) &&
           m.discountsAt.Before(discountsUntil);
  }
};

}  // namespace

// One decoded listing of each kind and the modificators, each of one catalogue set at one catalogue
// version, and one encoded answer of each listing; a value of another set or version replaces what its
// slot held, so the cache holds at most one set's worth. Readers take the shared value under the lock
// and use it without; a value is built outside the lock, so two requests after a change may both build
// (the later install wins).
class Backoffice::CatalogueCache {
 public:
  template <class T>
  struct Slot {
    std::uint64_t version = 0;
    std::string database;
    std::shared_ptr<const T> value;
  };

  // The value of `slot` for `database` at `version`, built by build() (a Result of a shared value) when
  // the slot holds another.
  template <class T, class Build>
  Result<std::shared_ptr<const T>> Get(Slot<T> CatalogueCache::*slot, std::uint64_t version,
                                       std::string_view database, Build build) {
    {
      std::lock_guard lock(mu_);
      const Slot<T>& held = this->*slot;
      if (held.value && held.version == version && held.database == database) return held.value;
    }
    Result<std::shared_ptr<const T>> built = build();
    if (!built) return built;
    std::lock_guard lock(mu_);
    Slot<T>& held = this->*slot;
    // A build that read an older version than one installed meanwhile would bring back older records.
    if (!held.value || held.version <= version) held = {version, std::string(database), *built};
    return built;
  }

  // The modificators of the moment's set and version.
  Result<std::shared_ptr<const DecodedModificators>> Modificators(DB::Catalogue& catalogue, const platform::Context& ctx,
                                                                  const Moment& m) {
    return Get(&CatalogueCache::modificators, m.version, m.database,
               [&]() -> Result<std::shared_ptr<const DecodedModificators>> {
                 auto decoded = catalogue.GetModificators(ctx, std::string(m.database));
                 if (!decoded) return Fail(decoded.error());
                 auto kept = std::make_shared<DecodedModificators>();
                 kept->All = std::move(*decoded);
                 for (const Modificator& modificator : kept->All) kept->Edges.Add(modificator.ValidConditions);
                 return std::shared_ptr<const DecodedModificators>(std::move(kept));
               });
  }

  // The product list priced at the moment.
  Result<Priced<List<Product>>> PricedProducts(DB::Catalogue& catalogue, const platform::Context& ctx, const Moment& m) {
    const std::string database(m.database);
    auto listing = Get(&CatalogueCache::products, m.version, m.database,
                       [&]() -> Result<std::shared_ptr<const ProductsListing>> {
                         auto built = std::make_shared<ProductsListing>();
                         auto products = catalogue.GetProducts(ctx, database);
                         if (!products) return Fail(products.error());
                         built->Products = std::move(*products);
                         NameOrder order;
                         sortAdditionalOptions(built->Products, order);
                         sortByRequiredAndName(built->Products, order);
                         IdSet seen;
                         collectIds(built->Products, built->Ids, seen);
                         auto prices = catalogue.GetPriceCandidates(ctx, database, built->Ids);
                         if (!prices) return Fail(prices.error());
                         built->Prices = std::move(*prices);
                         built->PriceEdges = priceEdges(built->Prices);
                         // The listing holds every product of the set, so it is the options' product
                         // records as well; their fields read here (category, no_predefined_price) are not
                         // changed by pricing.
                         for (const Product& product : built->Products) built->Records.emplace(product.Id, &product);
                         return std::shared_ptr<const ProductsListing>(std::move(built));
                       });
    if (!listing) return Fail(listing.error());
    auto modificators = Modificators(catalogue, ctx, m);
    if (!modificators) return Fail(modificators.error());
    const Pricing pricing = pricingAt((*listing)->Prices, (*modificators)->All, m.zone, m.pricesAt, m.discountsAt);
    return Priced<List<Product>>{priceProducts(**listing, pricing), (*listing)->PriceEdges.Until(m.pricesAt, m.zone),
                                 (*modificators)->Edges.Until(m.discountsAt, m.zone)};
  }

  // A display-group listing (`slot`, read from the store by read()) priced at the moment.
  template <class Groups, class Read>
  Result<Priced<Groups>> PricedDisplayGroups(Slot<DisplayGroupsListing<Groups>> CatalogueCache::*slot, DB::Catalogue& catalogue,
                                             const platform::Context& ctx, const Moment& m, Read read) {
    using Listing = DisplayGroupsListing<Groups>;
    auto listing = Get(slot, m.version, m.database, [&]() -> Result<std::shared_ptr<const Listing>> {
      auto listed = read();
      if (!listed) return Fail(listed.error());
      return decodedDisplayGroups(catalogue, ctx, std::string(m.database), std::move(*listed));
    });
    if (!listing) return Fail(listing.error());
    auto modificators = Modificators(catalogue, ctx, m);
    if (!modificators) return Fail(modificators.error());
    const Pricing pricing = pricingAt((*listing)->Prices, (*modificators)->All, m.zone, m.pricesAt, m.discountsAt);
    Priced<Groups> priced{(*listing)->Listed, (*listing)->PriceEdges.Until(m.pricesAt, m.zone),
                          (*modificators)->Edges.Until(m.discountsAt, m.zone)};
    priceDisplayGroupProducts(pricing, (*listing)->Records, groupsOf(priced.answer));
    return priced;
  }

  // The encoded answer of `slot` at the moment: the one held while it holds, else the one price() (a
  // Result of a Priced listing) gives, encoded as the HTTP layer encodes answers.
  template <class Price>
  Result<std::shared_ptr<const std::string>> Encoded(EncodedListing CatalogueCache::*slot, const Moment& m,
                                                     Price price) {
    {
      std::lock_guard lock(mu_);
      if (const EncodedListing& held = this->*slot; held.Holds(m)) return held.json;
    }
    auto priced = price();
    if (!priced) return Fail(priced.error());
    auto json = platform::json::Encode(priced->answer);
    if (!json) return Fail(json.error());
    EncodedListing built{m.version,
                         std::string(m.database),
                         m.zone,
                         m.pricesAt,
                         priced->pricesUntil,
                         m.discountsAt,
                         priced->discountsUntil,
                         std::make_shared<const std::string>(std::move(*json))};
    std::lock_guard lock(mu_);
    EncodedListing& held = this->*slot;
    if (!held.json || held.version <= m.version) held = built;
    return built.json;
  }

  // The moment of a request in `database` at `version`, the core's clock reading `discountsAt`.
  Moment At(const platform::Context& ctx, std::string_view database, std::uint64_t version,
            const platform::Time& discountsAt) const {
    return Moment{version, database, usercontext::GetCashRegisterTimezone(ctx), storeClock(), discountsAt};
  }

  Slot<ProductsListing> products;
  Slot<GroupsListing> displayGroups;
  Slot<SupergroupsListing> supergroups;
  Slot<DecodedModificators> modificators;
  EncodedListing encodedProducts, encodedDisplayGroups, encodedSupergroups;
  std::function<platform::Time()> storeClock = [] { return platform::Time::Now(); };

 private:
  std::mutex mu_;
};

std::shared_ptr<Backoffice::CatalogueCache> Backoffice::newCatalogueCache() {
  return std::make_shared<CatalogueCache>();
}

void Backoffice::SetStoreClockForTesting(std::function<platform::Time()> clock) {
  catalogueCache->storeClock = std::move(clock);
}

namespace {

template <class Answer>
Result<Answer> answerOf(Result<Priced<Answer>> priced) {
  if (!priced) return Fail(priced.error());
  return std::move(priced->answer);
}

}  // namespace

Result<List<Product>> Backoffice::GetProducts(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetProducts", [&](const platform::Context& ctx, const std::string& database) {
    const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
    return answerOf(catalogueCache->PricedProducts(catalogue, ctx, m));
  });
}

Result<std::shared_ptr<const std::string>> Backoffice::GetProductsEncoded(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetProducts", [&](const platform::Context& ctx, const std::string& database) {
    const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
    return catalogueCache->Encoded(&CatalogueCache::encodedProducts, m,
                                   [&] { return catalogueCache->PricedProducts(catalogue, ctx, m); });
  });
}

Result<List<DataStructures::DisplayGroup>> Backoffice::GetProductDisplayGroups(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetProductDisplayGroups", [&](const platform::Context& ctx, const std::string& database) {
    const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
    return answerOf(catalogueCache->PricedDisplayGroups(&CatalogueCache::displayGroups, catalogue, ctx, m,
                                                        [&] { return catalogue.GetProductDisplayGroups(ctx, database); }));
  });
}

Result<std::shared_ptr<const std::string>> Backoffice::GetProductDisplayGroupsEncoded(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetProductDisplayGroups", [&](const platform::Context& ctx, const std::string& database) {
    const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
    return catalogueCache->Encoded(&CatalogueCache::encodedDisplayGroups, m, [&] {
      return catalogueCache->PricedDisplayGroups(&CatalogueCache::displayGroups, catalogue, ctx, m,
                                                 [&] { return catalogue.GetProductDisplayGroups(ctx, database); });
    });
  });
}

Result<List<DataStructures::SupergroupDisplayGroup>> Backoffice::GetSupergroupDisplayGroups(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetSupergroupDisplayGroups", [&](const platform::Context& ctx, const std::string& database) {
        const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
        return answerOf(catalogueCache->PricedDisplayGroups(
            &CatalogueCache::supergroups, catalogue, ctx, m, [&] { return catalogue.GetSupergroupDisplayGroups(ctx, database); }));
      });
}

Result<std::shared_ptr<const std::string>> Backoffice::GetSupergroupDisplayGroupsEncoded(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetSupergroupDisplayGroups", [&](const platform::Context& ctx, const std::string& database) {
        const Moment m = catalogueCache->At(ctx, database, catalogue.GetCatalogueVersion(), clock.now());
        return catalogueCache->Encoded(&CatalogueCache::encodedSupergroups, m, [&] {
          return catalogueCache->PricedDisplayGroups(&CatalogueCache::supergroups, catalogue, ctx, m,
                                                     [&] { return catalogue.GetSupergroupDisplayGroups(ctx, database); });
        });
      });
}

Result<DataStructures::BarcodeProductCheckResult> Backoffice::CheckIfProductWithBarcodeExists(
    const platform::Context& ctx, const std::string& barcode) {
  return catalogueSet.inCatalogue(ctx, "CheckIfProductWithBarcodeExists",
                     [&](const platform::Context& ctx, const std::string& database) {
                       return catalogue.CheckIfProductWithBarcodeExists(ctx, database, barcode);
                     });
}

}  // namespace Logic
