// BoltDB::CatalogueStore: the store area DB::Catalogue (DB/catalogue.h) on the shared store (store.h):
// products and display groups, price lists and modificators, payment types, predefined discounts, VAT groups
// and warehouses of a catalogue set, and the catalogue's change number. Its operations are in products.cpp,
// price_lists.cpp, payment_types.cpp, catalogue_version.cpp.
//
// Each operation does what DB/catalogue.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/catalogue.h"

namespace BoltDB {

// The virtual base lets a class that combines several store areas hold a single DB::Catalogue.
// StoreArea is inherited as protected, so the shared store is within reach of the operations but
// not of code that uses this class.
class CatalogueStore : public virtual ::DB::Catalogue, protected StoreArea {
 public:
  // Hands the store on to StoreArea and adds no state of its own. Being explicit, it keeps a Store
  // from turning into a CatalogueStore unnoticed.
  explicit CatalogueStore(Store& store) : StoreArea(store) {}

  // Writers here take the set name last, whereas readers take it straight after the context. The
  // set is always named by the caller, so an operation can address one that is not the current
  // set.
  platform::Result<void> CreateSupergroupDisplayGroups(
      const platform::Context& ctx, const platform::List<DataStructures::SupergroupDisplayGroup>& supergroups,
      const std::string& database) override;
  platform::Result<void> CreateProductDisplayGroups(const platform::Context& ctx,
                                                    const platform::List<DataStructures::DisplayGroup>& groups,
                                                    const std::string& database) override;
  // A result of this kind carries no value, only success or an error, so a caller that drops it
  // cannot tell that the products were not stored.
  platform::Result<void> CreateProducts(const platform::Context& ctx,
                                        const platform::List<DataStructures::Product>& products,
                                        const std::string& database) override;
  platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx,
                                                                        const std::string& database) override;
  // The result is either a Product or an error; there is no separate state for an absent product.
  platform::Result<DataStructures::Product> GetProductById(const platform::Context& ctx, const std::string& database,
                                                           const platform::ObjectId& productId) override;
  // The map is ordered by id, not by productIds, so a caller must look products up by id and not
  // by position.
  platform::Result<std::map<platform::ObjectId, DataStructures::Product>> GetProductsByIds(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  // Takes the same arguments as GetProductById but returns a ProductDisplayGroup, so the two
  // cannot stand in for each other.
  platform::Result<DataStructures::ProductDisplayGroup> GetProductByIdFromDisplayGroup(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId) override;
  // The set name and the barcode are both plain strings side by side, so swapping them compiles.
  // The answer is a record, not a bool, and the Result around it keeps a failed check apart from a
  // completed one.
  platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& database, const std::string& barcode) override;
  platform::Result<void> CreatePriceLists(const platform::Context& ctx,
                                          const platform::List<DataStructures::PriceList>& priceLists,
                                          const std::string& database) override;
  platform::Result<platform::List<DataStructures::PriceList>> GetPriceLists(const platform::Context& ctx,
                                                                            const std::string& database) override;
  // Items are handed over apart from the price lists of CreatePriceLists, so filling a set with
  // prices takes both calls.
  platform::Result<void> CreatePriceListItems(const platform::Context& ctx,
                                              const platform::List<DataStructures::PriceListItem>& items,
                                              const std::string& database) override;
  // The price is a whole number, so no floating-point rounding enters through this interface.
  platform::Result<std::int64_t> GetPriceForProductFromPriceList(const platform::Context& ctx,
                                                                 const std::string& database,
                                                                 const platform::ObjectId& productId) override;
  // Answers for many products in one call. A map holds one entry per id, so asking for three ids
  // of which two are equal gives at most two entries, and a caller must not expect the size to
  // match the request.
  platform::Result<std::map<platform::ObjectId, std::int64_t>> GetPricesForProductsFromPriceList(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  // Takes the same arguments as the call above but returns candidates instead of one number per
  // product. The leading :: starts the look-up of DB at the global namespace, whatever names
  // BoltDB itself declares.
  platform::Result<::DB::PriceCandidates> GetPriceCandidates(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  platform::Result<void> CreateModificators(const platform::Context& ctx,
                                            const platform::List<DataStructures::Modificator>& modificators,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::Modificator>> GetModificators(const platform::Context& ctx,
                                                                                const std::string& database) override;
  // A discount has the same type as a price, so the compiler does not catch one being used in
  // place of the other.
  platform::Result<std::int64_t> GetDiscountForProductFromModificator(const platform::Context& ctx,
                                                                      const std::string& database,
                                                                      const platform::ObjectId& productId) override;
  // The withPrices argument has no default in this declaration, so a caller going through this
  // class has to state the choice.
  platform::Result<::DB::ProductForLine> GetProductForLine(const platform::Context& ctx, const std::string& database,
                                                          const platform::ObjectId& productId,
                                                          bool withPrices) override;
  // Two ids of the same type follow each other, the product first and the option group second; the
  // compiler accepts them in the wrong order.
  platform::Result<std::int64_t> GetDiscountForOrderOptionFromModificator(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId,
      const platform::ObjectId& optionGroupId) override;
  platform::Result<void> CreatePaymentTypes(const platform::Context& ctx,
                                            const platform::List<DataStructures::PaymentType>& paymentTypes,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(const platform::Context& ctx,
                                                                                const std::string& database) override;
  // Needs the set as well as the id, since payment types belong to a set and the id alone does not
  // say which one to read.
  platform::Result<DataStructures::PaymentType> GetPaymentTypeById(const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& paymentTypeId) override;
  // Takes one configuration record, not a list as the other writers of this class do, and
  // GetQuickPaymentTypes returns the same type.
  platform::Result<void> CreateQuickPaymentTypes(const platform::Context& ctx,
                                                 const DataStructures::QuickPaymentTypesConfig& config,
                                                 const std::string& database) override;
  platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(const platform::Context& ctx,
                                                                                 const std::string& database) override;
  platform::Result<void> CreatePredefinedDiscounts(const platform::Context& ctx,
                                                   const platform::List<DataStructures::PredefinedDiscount>& discounts,
                                                   const std::string& database) override;
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx, const std::string& database) override;
  // Returns a single discount or an error, whereas GetPredefinedDiscounts can answer with an empty
  // list.
  platform::Result<DataStructures::PredefinedDiscount> GetPredefinedDiscountById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& discountId) override;
  platform::Result<void> CreateVATGroups(const platform::Context& ctx,
                                         const platform::List<DataStructures::VATGroup>& groups,
                                         const std::string& database) override;
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx,
                                                                          const std::string& database) override;
  platform::Result<void> CreateWarehouses(const platform::Context& ctx,
                                          const platform::List<DataStructures::Warehouse>& warehouses,
                                          const std::string& database) override;
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx,
                                                                            const std::string& database) override;
  // Takes no context and returns a bare number, so it has no way to report a failure. Readers
  // above the store keep records under this number and can go on using them while it is unchanged.
  // A writer of set data must therefore pass its result through catalogueChanged, as
  // CreateCashRegister does, or those readers may go on serving the old record.
  std::uint64_t GetCatalogueVersion() override;
};

}  // namespace BoltDB
