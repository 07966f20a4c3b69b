// Price lists, their items and modificators of a catalogue set, and the price and discount answers that
// hold at the moment of the call in the cash register's zone.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/catalogue_lists.h"
#include "onpremise-api/DB/BoltDB/catalogue_store.h"
#include "onpremise-api/DB/BoltDB/catalogue_version.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/pricing.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace BoltDB {

using DataStructures::Modificator;
using DataStructures::PriceList;
using DataStructures::PriceListItem;
using DataStructures::Product;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::kv::Txn;

namespace {

bool contains(const platform::List<ObjectId>& ids, const ObjectId& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The instant every window of one answer is judged at, read in the register's zone.
struct Moment {
  // Members are initialised in the order they are declared, and now is computed from zone, so zone
  // has to stay first.
  platform::Zone zone;
  platform::Time now;

  // The clock is read once, so a price and a discount in one answer cannot fall on different sides
  // of a window's edge.
  explicit Moment(const Context& ctx)
      : zone(usercontext::GetCashRegisterTimezone(ctx)), now(platform::Time::Now().In(zone)) {}
};

// The body of a discount operation: the modificator discount of `product`.
auto discountOf(const std::string& database, const Product& product, const ObjectId* optionGroup, Moment moment) {
  // database and product are captured by reference and optionGroup is a bare pointer, so all three
  // must outlive the returned function. The callers below run it before their own statement ends.
  // The moment is a copy.
  return [&database, &product, optionGroup, moment](Txn& tx) {
    return ModificatorDiscount(tx, database, product, optionGroup, moment.now, moment.zone);
  };
}

}  // namespace

// Collects the items of each product and the lists they refer to, without judging any window. The
// result can therefore be priced later, for another instant or zone, with PricesAt.
Result<::DB::PriceCandidates> ReadPriceCandidates(Txn& tx, std::string_view database,
                                                  const platform::List<ObjectId>& products) {
  ::DB::PriceCandidates candidates;
  auto items = bucketAt(tx, {database, kPriceListItems});
  auto lists = bucketAt(tx, {database, kPriceLists});
  // A set that does not exist has no buckets and gives no candidates, not an error.
  if (!items || !lists) return candidates;
  for (const ObjectId& product : products) {
    auto nested = items->GetBucket(IdKey(product));
    // A product without items gets no entry at all. That keeps it apart from a product that has
    // items but no list in force, which is priced 0.
    if (!nested) continue;
    auto& ofProduct = candidates.Items[product];
    auto walk = nested->ForEach([&](std::string_view, std::string_view value) -> Result<void> {
      auto item = platform::json::Decode<PriceListItemWithList>(value);
      if (!item) return Fail(item.error());
      // The item is kept before its list is looked up, so an item can stand here without an entry
      // in Lists.
      ofProduct.push_back({item->Price, item->PriceListId});
      // Many items share a list, so each stored list is read and decoded once per call.
      if (candidates.Lists.contains(item->PriceListId)) return {};
      auto stored = lists->Get(IdKey(item->PriceListId));
      // A missing list is normal: CreatePriceLists does not store inactive ones, while their items
      // are stored all the same.
      if (!stored) return {};
      auto list = platform::json::Decode<PriceList>(*stored);
      // A list that does not decode fails the whole answer, because leaving it out could let a
      // list of lower priority set the price.
      if (!list) return Fail(list.error());
      candidates.Lists.emplace(item->PriceListId,
                               ::DB::PriceCandidates::PriceList{list->Priority, list->ValidConditions});
      return {};
    });
    if (!walk) return Fail(walk.error());
  }
  return candidates;
}

// Walks all modificators of the set in key order and keeps the discount of the valid one with the
// highest priority that names the product. With priorities 1, 5 and 5 the second one wins: a later
// equal does not replace it. Without a match the discount is 0.
Result<std::int64_t> ModificatorDiscount(Txn& tx, std::string_view database, const Product& product,
                                         const ObjectId* optionGroup, const platform::Time& now,
                                         const platform::Zone& zone) {
  auto modificators = bucketAt(tx, {database, kModificators});
  if (!modificators) return 0;
  const platform::Time at = now.In(zone);
  // Empty until the first match, so a rule with a negative priority can win as well; starting from
  // 0 would shut it out.
  std::optional<std::int64_t> bestPriority;
  std::int64_t discount = 0;
  auto walk = modificators->ForEach([&](std::string_view, std::string_view value) -> Result<void> {
    auto m = platform::json::Decode<Modificator>(value);
    if (!m) return Fail(m.error());
    // One hit in any of the three lists is enough. Only the direct category is compared, not its
    // main category, and option groups count only when the caller passes one.
    const bool named = contains(m->ProductsIds, product.Id) || contains(m->CategoriesIds, product.ProductCategory.Id) ||
                       (optionGroup != nullptr && contains(m->OrderOptionsCategoriesIds, *optionGroup));
    if (named && m->ValidConditions.validAt(at, zone) && (!bestPriority || m->Priority > *bestPriority)) {
      bestPriority = m->Priority;
      discount = m->Discount;
    }
    return {};
  });
  if (!walk) return Fail(walk.error());
  return discount;
}

Result<void> CatalogueStore::CreatePriceLists(const Context& ctx, const platform::List<PriceList>& priceLists,
                                              const std::string& database) {
  return catalogueChanged(update(ctx, "CreatePriceLists", [&](Txn& tx) {
    // The predicate keeps inactive lists out of the store, so the reads need no check of their
    // own.
    return storeById(tx, database, kPriceLists, priceLists, [](const PriceList& l) { return l.IsActive(); });
  }));
}

Result<platform::List<PriceList>> CatalogueStore::GetPriceLists(const Context& ctx, const std::string& database) {
  return view(ctx, "GetPriceLists", [&](Txn& tx) { return decodeAll<PriceList>(tx, {database, kPriceLists}); });
}

Result<void> CatalogueStore::CreatePriceListItems(const Context& ctx, const platform::List<PriceListItem>& items,
                                                  const std::string& database) {
  return catalogueChanged(update(ctx, "CreatePriceListItems", [&](Txn& tx) -> Result<void> {
    auto all = bucketAt(tx, {database, kPriceListItems});
    // Without the items bucket the set does not exist, and the write fails; the reads treat the
    // same state as "no price".
    if (!all) return Fail(InternalErrors::ErrNotFound);
    for (const PriceListItem& item : items) {
      // Each product has a bucket of its own, keyed by ItemId, with its items keyed by their own
      // id. That lets a price be found without scanning the items of other products.
      auto nested = all->CreateBucketIfNotExists(IdKey(item.ItemId));
      if (!nested) return Fail(nested.error());
      if (auto put = putRecord(*nested, IdKey(item.Id), item); !put) return put;
    }
    return {};
  }));
}

Result<std::int64_t> CatalogueStore::GetPriceForProductFromPriceList(const Context& ctx, const std::string& database,
                                                                     const ObjectId& productId) {
  const Moment moment(ctx);
  return view(ctx, "GetPriceForProductFromPriceList", [&](Txn& tx) -> Result<std::int64_t> {
    // Price answers nothing for a product without items and 0 when none of its lists is in force.
    // value_or folds both into 0 for the caller.
    auto price = PriceResolver(tx, database, moment.now, moment.zone).Price(productId);
    if (!price) return Fail(price.error());
    return price->value_or(0);
  });
}

Result<std::map<ObjectId, std::int64_t>> CatalogueStore::GetPricesForProductsFromPriceList(
    const Context& ctx, const std::string& database, const platform::List<ObjectId>& productIds) {
  const Moment moment(ctx);
  return view(ctx, "GetPricesForProductsFromPriceList", [&](Txn& tx) -> Result<std::map<ObjectId, std::int64_t>> {
    // All products are read in one transaction, so the prices come from one state of the
    // catalogue. Products without items are absent from the map, where the single-product
    // operation answers 0.
    auto candidates = ReadPriceCandidates(tx, database, productIds);
    if (!candidates) return Fail(candidates.error());
    return candidates->PricesAt(moment.now, moment.zone);
  });
}

Result<::DB::PriceCandidates> CatalogueStore::GetPriceCandidates(const Context& ctx, const std::string& database,
                                                                 const platform::List<ObjectId>& productIds) {
  // Takes no Moment on purpose of the result: the windows travel with the candidates and are
  // judged by whoever calls PricesAt.
  return view(ctx, "GetPriceCandidates", [&](Txn& tx) { return ReadPriceCandidates(tx, database, productIds); });
}

Result<void> CatalogueStore::CreateModificators(const Context& ctx, const platform::List<Modificator>& modificators,
                                                const std::string& database) {
  return catalogueChanged(update(ctx, "CreateModificators", [&](Txn& tx) {
    return storeById(tx, database, kModificators, modificators, [](const Modificator& m) { return m.IsActive(); });
  }));
}

Result<platform::List<Modificator>> CatalogueStore::GetModificators(const Context& ctx, const std::string& database) {
  return view(ctx, "GetModificators", [&](Txn& tx) { return decodeAll<Modificator>(tx, {database, kModificators}); });
}

// The product (or the option, itself a product) is read first by its own operation, which reports its
// failure; the modificators then in one read transaction.
Result<std::int64_t> CatalogueStore::GetDiscountForProductFromModificator(const Context& ctx,
                                                                          const std::string& database,
                                                                          const ObjectId& productId) {
  auto product = GetProductById(ctx, database, productId);
  // Returning before the view starts keeps a missing product from being reported a second time
  // under this operation's name.
  if (!product) return Fail(product.error());
  return view(ctx, "GetDiscountForProductFromModificator", discountOf(database, *product, nullptr, Moment(ctx)));
}

// The three reads of a new line in one transaction, each judged as its own operation judges it.
Result<::DB::ProductForLine> CatalogueStore::GetProductForLine(const Context& ctx, const std::string& database,
                                                             const ObjectId& productId, bool withPrices) {
  // Price and discount share this one moment.
  const Moment moment(ctx);
  return view(ctx, "GetProductForLine", [&](Txn& tx) -> Result<::DB::ProductForLine> {
    auto product = recordAt<Product>(tx, {database, kProducts}, productId.Hex());
    if (!product) return Fail(product.error());
    ::DB::ProductForLine forLine{std::move(*product)};
    // Without prices the two amounts keep their defaults, 0, and neither price lists nor
    // modificators are read.
    if (!withPrices) return forLine;
    auto price = PriceResolver(tx, database, moment.now, moment.zone).Price(productId);
    if (!price) return Fail(price.error());
    forLine.Price = price->value_or(0);
    // Calls the discount body directly on the open transaction. It must use forLine.Product,
    // because product was moved from above.
    auto discount = discountOf(database, forLine.Product, nullptr, moment)(tx);
    if (!discount) return Fail(discount.error());
    forLine.Discount = *discount;
    return forLine;
  });
}

Result<std::int64_t> CatalogueStore::GetDiscountForOrderOptionFromModificator(const Context& ctx,
                                                                              const std::string& database,
                                                                              const ObjectId& productId,
                                                                              const ObjectId& optionGroupId) {
  auto product = GetProductById(ctx, database, productId);
  if (!product) return Fail(product.error());
  // The address of the parameter is enough here: the view finishes before this function returns.
  return view(ctx, "GetDiscountForOrderOptionFromModificator",
              discountOf(database, *product, &optionGroupId, Moment(ctx)));
}

}  // namespace BoltDB
