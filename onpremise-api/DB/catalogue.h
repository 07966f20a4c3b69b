// DB::Catalogue: what can be sold and how it is paid, per catalogue set: products with their display
// groups and supergroups, price lists with their items, modificators (automatic discounts), payment
// types and the quick-payment buttons, predefined discounts, VAT groups and warehouses. A catalogue
// download writes them into the spare set, and the schema's swap then makes that set current.
//
// Callers may assume: a writer stores its whole list or nothing, and leaves records under other ids as
// they were; prices and discounts are the answers that hold at the moment of the call in the cash
// register's zone; the readers shape their answers for the order screens as each comment says.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/register_settings.h"

namespace DB {

// What the price of some products is chosen from, decoded from a catalogue set: each product's price-list
// items in key order (item id), for every product that has the nested bucket of items (an empty one
// included), and the stored price lists those items name. A product missing from Items has no price; a
// list missing from Lists was never stored (it was inactive), so its items are no candidates.
struct PriceCandidates {
  struct Item {
    std::int64_t Price = 0;
    platform::ObjectId PriceListId;
  };
  struct PriceList {
    std::int64_t Priority = 0;
    DataStructures::ValidConditions ValidConditions;
  };
  std::map<platform::ObjectId, std::vector<Item>> Items;
  std::map<platform::ObjectId, PriceList> Lists;

  // The price rule: among the product's items whose list is stored and valid at `now` in `zone`, the one
  // of the highest priority (signed), the first in key order among equal priorities; 0 when none is;
  // nothing for a product without items.
  std::optional<std::int64_t> PriceAt(const platform::ObjectId& product, const platform::Time& now,
                                      const platform::Zone& zone) const {
    auto items = Items.find(product);
    if (items == Items.end()) return std::nullopt;
    const platform::Time at = now.In(zone);
    std::optional<std::int64_t> bestPriority;
    std::int64_t price = 0;
    for (const Item& item : items->second) {
      auto list = Lists.find(item.PriceListId);
      if (list == Lists.end() || (bestPriority && list->second.Priority <= *bestPriority)) continue;
      if (!list->second.ValidConditions.validAt(at, zone)) continue;
      bestPriority = list->second.Priority;
      price = item.Price;
    }
    return price;
  }
  // PriceAt of every product that has items.
  std::map<platform::ObjectId, std::int64_t> PricesAt(const platform::Time& now, const platform::Zone& zone) const {
    std::map<platform::ObjectId, std::int64_t> prices;
    for (const auto& [product, items] : Items) prices.emplace(product, *PriceAt(product, now, zone));
    return prices;
  }
};

// What GetProductForLine answers: a product and the price and discount a new line of it takes now.
struct ProductForLine {
  DataStructures::Product Product;
  std::int64_t Price = 0;     // money, 6 implied decimals
  std::int64_t Discount = 0;  // hundredths of a percent
};

class Catalogue {
 public:
  virtual ~Catalogue() = default;

  // Catalogue writers (the full refresh): each record of the list is stored under its id in list order,
  // replacing what that key held, all or nothing; records under other ids stay. ErrNotFound when the set
  // is missing.
  virtual platform::Result<void> CreateSupergroupDisplayGroups(
      const platform::Context& ctx, const platform::List<DataStructures::SupergroupDisplayGroup>& supergroups,
      const std::string& database) = 0;
  virtual platform::Result<void> CreateProductDisplayGroups(const platform::Context& ctx,
                                                            const platform::List<DataStructures::DisplayGroup>& groups,
                                                            const std::string& database) = 0;
  virtual platform::Result<void> CreateProducts(const platform::Context& ctx,
                                                const platform::List<DataStructures::Product>& products,
                                                const std::string& database) = 0;
  // Display groups by order_index, each without its disabled entries and their entries without disabled
  // option items; entries keep their stored order.
  virtual platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(
      const platform::Context& ctx, const std::string& database) = 0;
  // Supergroups by order_index, their display groups by order_index and filtered as above.
  virtual platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx, const std::string& database) = 0;
  // Every product in id order, disabled ones too.
  virtual platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx,
                                                                                const std::string& database) = 0;
  virtual platform::Result<DataStructures::Product> GetProductById(const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& productId) = 0;
  // The products among `productIds` that are stored; a missing set gives an empty map. Unreported.
  virtual platform::Result<std::map<platform::ObjectId, DataStructures::Product>> GetProductsByIds(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) = 0;
  // The first entry of that id in the display groups in id order, as stored (disabled parts included);
  // an entry with every field zero, and no error, when no group holds it.
  virtual platform::Result<DataStructures::ProductDisplayGroup> GetProductByIdFromDisplayGroup(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId) = 0;
  // The product whose barcode is exactly `barcode` (the greatest id among several); none for an empty text.
  virtual platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& database, const std::string& barcode) = 0;

  // Price lists and modificators: the writers store only active records. Prices are money with 6 implied
  // decimals, discounts hundredths of a percent; both are the answer that holds now in the cash register's
  // zone (from the request context; the machine's zone when it holds none): the valid candidate of the
  // highest priority wins, the first in id order among equal priorities, and 0 when none is valid.
  virtual platform::Result<void> CreatePriceLists(const platform::Context& ctx,
                                                  const platform::List<DataStructures::PriceList>& priceLists,
                                                  const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PriceList>> GetPriceLists(const platform::Context& ctx,
                                                                                    const std::string& database) = 0;
  // Items are kept per product (item_id), whatever their list.
  virtual platform::Result<void> CreatePriceListItems(const platform::Context& ctx,
                                                      const platform::List<DataStructures::PriceListItem>& items,
                                                      const std::string& database) = 0;
  virtual platform::Result<std::int64_t> GetPriceForProductFromPriceList(const platform::Context& ctx,
                                                                         const std::string& database,
                                                                         const platform::ObjectId& productId) = 0;
  // One transaction for all; a product without any price-list item has no entry, one whose lists are
  // not valid now has 0.
  virtual platform::Result<std::map<platform::ObjectId, std::int64_t>> GetPricesForProductsFromPriceList(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) = 0;
  // What the prices of `productIds` are chosen from (PriceCandidates), in one transaction, for a reader
  // that judges them at moments of its own: GetPricesForProductsFromPriceList answers its PricesAt now.
  // A missing set, price_list_items or price_lists bucket gives no candidates.
  virtual platform::Result<PriceCandidates> GetPriceCandidates(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) = 0;
  virtual platform::Result<void> CreateModificators(const platform::Context& ctx,
                                                    const platform::List<DataStructures::Modificator>& modificators,
                                                    const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::Modificator>> GetModificators(
      const platform::Context& ctx, const std::string& database) = 0;
  // A modificator applies when it names the product or its category; ErrNotFound for an unknown product.
  virtual platform::Result<std::int64_t> GetDiscountForProductFromModificator(const platform::Context& ctx,
                                                                              const std::string& database,
                                                                              const platform::ObjectId& productId) = 0;
  // A product as a new line takes it, in one transaction: the product (ErrNotFound when unknown) and,
  // with `withPrices`, the price and the discount that GetPriceForProductFromPriceList and
  // GetDiscountForProductFromModificator answer (0 and 0 without).
  virtual platform::Result<ProductForLine> GetProductForLine(const platform::Context& ctx,
                                                             const std::string& database,
                                                             const platform::ObjectId& productId,
                                                             bool withPrices) = 0;
  // The same for an option (itself a product) chosen from group `optionGroupId`, which a modificator may
  // also name.
  virtual platform::Result<std::int64_t> GetDiscountForOrderOptionFromModificator(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId,
      const platform::ObjectId& optionGroupId) = 0;

  // Payment types, quick payment types, predefined discounts, VAT groups and warehouses. Listings are in
  // id order; by-id reads and an absent quick-payment configuration give ErrNotFound.
  virtual platform::Result<void> CreatePaymentTypes(const platform::Context& ctx,
                                                    const platform::List<DataStructures::PaymentType>& paymentTypes,
                                                    const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<DataStructures::PaymentType> GetPaymentTypeById(const platform::Context& ctx,
                                                                           const std::string& database,
                                                                           const platform::ObjectId& paymentTypeId) = 0;
  // Replaces the one quick-payment configuration of the set.
  virtual platform::Result<void> CreateQuickPaymentTypes(const platform::Context& ctx,
                                                         const DataStructures::QuickPaymentTypesConfig& config,
                                                         const std::string& database) = 0;
  // Its payment types ordered by sort_index.
  virtual platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreatePredefinedDiscounts(
      const platform::Context& ctx, const platform::List<DataStructures::PredefinedDiscount>& discounts,
      const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<DataStructures::PredefinedDiscount> GetPredefinedDiscountById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& discountId) = 0;
  virtual platform::Result<void> CreateVATGroups(const platform::Context& ctx,
                                                 const platform::List<DataStructures::VATGroup>& groups,
                                                 const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx,
                                                                                  const std::string& database) = 0;
  virtual platform::Result<void> CreateWarehouses(const platform::Context& ctx,
                                                  const platform::List<DataStructures::Warehouse>& warehouses,
                                                  const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx,
                                                                                    const std::string& database) = 0;
  // The catalogue's change number: it changes after every write that may have changed a record of a
  // catalogue set or the sets' names (the writers above, the set's cash register and floor plan, a set's
  // drop and set-up, the swap), before the write returns. A reader that keeps what it decoded under the number it
  // read before reading may use it for as long as the number stays the same. The number belongs to this process (only the process
  // that holds the file writes it). No transaction, so it neither fails nor reports: the one exception to
  // the store's conventions.
  virtual std::uint64_t GetCatalogueVersion() = 0;
};

}  // namespace DB
