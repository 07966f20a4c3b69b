// UnfakedCatalogue: DB::Catalogue (products, display groups, price lists, modificators, payment types,
// predefined discounts, VAT groups, warehouses) with every operation answering "fake store: <operation>: not
// faked" (unfaked.h). Tests derive from it and override what the code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "onpremise-api/DB/catalogue.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// No operation here calls another, so overriding one leaves the rest failing: a test that
// overrides GetProducts still gets the error from GetProductById, and CreateProducts never feeds
// GetProducts. The exception to the errors is GetCatalogueVersion, which returns a plain 0; a test
// that changes its catalogue midway must override it too if the code under test compares versions.
class UnfakedCatalogue : public DB::Catalogue {
 public:
  // The parameters are unnamed because none is read; the answer is the same for whatever is passed
  // in.
  platform::Result<void> CreateSupergroupDisplayGroups(const platform::Context&,
                                                       const platform::List<DataStructures::SupergroupDisplayGroup>&,
                                                       const std::string&) override {
    // The literal is what names the operation in the error text, and nothing ties it to the method
    // at compile time. When a method is copied or renamed, change it by hand, or a failing test
    // will point at the wrong operation.
    return unfaked("CreateSupergroupDisplayGroups");
  }
  // The Create operations take their data before the string, while the Get operations take the
  // string right after the context. Mark a test's version with override: with a different
  // parameter order it would otherwise compile as a new function, and calls through DB::Catalogue
  // would still land here.
  platform::Result<void> CreateProductDisplayGroups(const platform::Context&,
                                                    const platform::List<DataStructures::DisplayGroup>&,
                                                    const std::string&) override {
    return unfaked("CreateProductDisplayGroups");
  }
  // Fails for an empty list as well, so code that writes even when it has nothing to store is
  // noticed.
  platform::Result<void> CreateProducts(const platform::Context&, const platform::List<DataStructures::Product>&,
                                        const std::string&) override {
    return unfaked("CreateProducts");
  }
  // A failed result instead of an empty list, so the caller cannot take a missing fake for a store
  // without display groups.
  platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(const platform::Context&,
                                                                                         const std::string&) override {
    return unfaked("GetProductDisplayGroups");
  }
  platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context&, const std::string&) override {
    // The value from unfaked converts to Result<void> and to results of each type used here, so a
    // new operation needs no helper of its own.
    return unfaked("GetSupergroupDisplayGroups");
  }
  platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context&,
                                                                        const std::string&) override {
    return unfaked("GetProducts");
  }
  // The error reports a missing fake, not a missing product. A test of the not-found path has to
  // override this and return the failure it wants handled.
  platform::Result<DataStructures::Product> GetProductById(const platform::Context&, const std::string&,
                                                           const platform::ObjectId&) override {
    return unfaked("GetProductById");
  }
  // Does not fall back on GetProductById, so code that looks products up in batches needs this one
  // overridden even when the single lookup is faked.
  platform::Result<std::map<platform::ObjectId, DataStructures::Product>> GetProductsByIds(
      const platform::Context&, const std::string&, const platform::List<platform::ObjectId>&) override {
    return unfaked("GetProductsByIds");
  }
  // The result is a ProductDisplayGroup, not a Product as from GetProductById, so one override
  // cannot simply forward to the other.
  platform::Result<DataStructures::ProductDisplayGroup> GetProductByIdFromDisplayGroup(
      const platform::Context&, const std::string&, const platform::ObjectId&) override {
    return unfaked("GetProductByIdFromDisplayGroup");
  }
  // Two strings stand side by side, so the compiler will not notice if an override takes them in
  // the wrong order; follow the declaration in DB::Catalogue.
  platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context&, const std::string&, const std::string&) override {
    return unfaked("CheckIfProductWithBarcodeExists");
  }
  platform::Result<void> CreatePriceLists(const platform::Context&, const platform::List<DataStructures::PriceList>&,
                                          const std::string&) override {
    return unfaked("CreatePriceLists");
  }
  platform::Result<platform::List<DataStructures::PriceList>> GetPriceLists(const platform::Context&,
                                                                            const std::string&) override {
    return unfaked("GetPriceLists");
  }
  // Separate from CreatePriceLists: code that writes both lists and items needs both overridden.
  platform::Result<void> CreatePriceListItems(const platform::Context&,
                                              const platform::List<DataStructures::PriceListItem>&,
                                              const std::string&) override {
    return unfaked("CreatePriceListItems");
  }
  // Failing matters for a plain number: a default of 0 would pass for a real price and could let a
  // wrong total through a test.
  platform::Result<std::int64_t> GetPriceForProductFromPriceList(const platform::Context&, const std::string&,
                                                                 const platform::ObjectId&) override {
    return unfaked("GetPriceForProductFromPriceList");
  }
  platform::Result<std::map<platform::ObjectId, std::int64_t>> GetPricesForProductsFromPriceList(
      const platform::Context&, const std::string&, const platform::List<platform::ObjectId>&) override {
    return unfaked("GetPricesForProductsFromPriceList");
  }
  // One of three price reads, beside the single and the batch lookup above. Override the one the
  // code under test calls; faking another has no effect on it.
  platform::Result<DB::PriceCandidates> GetPriceCandidates(const platform::Context&, const std::string&,
                                                           const platform::List<platform::ObjectId>&) override {
    return unfaked("GetPriceCandidates");
  }
  platform::Result<void> CreateModificators(const platform::Context&,
                                            const platform::List<DataStructures::Modificator>&,
                                            const std::string&) override {
    return unfaked("CreateModificators");
  }
  platform::Result<platform::List<DataStructures::Modificator>> GetModificators(const platform::Context&,
                                                                                const std::string&) override {
    return unfaked("GetModificators");
  }
  // As with prices, an error is returned because 0 would look like a valid answer, namely no
  // discount.
  platform::Result<std::int64_t> GetDiscountForProductFromModificator(const platform::Context&, const std::string&,
                                                                      const platform::ObjectId&) override {
    return unfaked("GetDiscountForProductFromModificator");
  }
  // The last parameter is a bare bool without a name here; an override has to take its meaning
  // from DB::Catalogue.
  platform::Result<DB::ProductForLine> GetProductForLine(const platform::Context&, const std::string&,
                                                         const platform::ObjectId&, bool) override {
    return unfaked("GetProductForLine");
  }
  // Two ObjectIds in a row: swapping them in an override still compiles, so check their order
  // against the base class.
  platform::Result<std::int64_t> GetDiscountForOrderOptionFromModificator(const platform::Context&, const std::string&,
                                                                          const platform::ObjectId&,
                                                                          const platform::ObjectId&) override {
    return unfaked("GetDiscountForOrderOptionFromModificator");
  }
  platform::Result<void> CreatePaymentTypes(const platform::Context&,
                                            const platform::List<DataStructures::PaymentType>&,
                                            const std::string&) override {
    return unfaked("CreatePaymentTypes");
  }
  platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(const platform::Context&,
                                                                                const std::string&) override {
    return unfaked("GetPaymentTypes");
  }
  // Independent of GetPaymentTypes; a test that fakes the list and then looks up one entry by id
  // has to override both.
  platform::Result<DataStructures::PaymentType> GetPaymentTypeById(const platform::Context&, const std::string&,
                                                                   const platform::ObjectId&) override {
    return unfaked("GetPaymentTypeById");
  }
  // Takes one configuration object, unlike the neighbouring Create operations, which take lists.
  platform::Result<void> CreateQuickPaymentTypes(const platform::Context&,
                                                 const DataStructures::QuickPaymentTypesConfig&,
                                                 const std::string&) override {
    return unfaked("CreateQuickPaymentTypes");
  }
  // Fails instead of returning a default-constructed configuration, which a caller could mistake
  // for stored settings.
  platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(const platform::Context&,
                                                                                 const std::string&) override {
    return unfaked("GetQuickPaymentTypes");
  }
  platform::Result<void> CreatePredefinedDiscounts(const platform::Context&,
                                                   const platform::List<DataStructures::PredefinedDiscount>&,
                                                   const std::string&) override {
    return unfaked("CreatePredefinedDiscounts");
  }
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context&, const std::string&) override {
    return unfaked("GetPredefinedDiscounts");
  }
  // The same holds as for payment types: overriding the list of discounts does not make this
  // lookup work.
  platform::Result<DataStructures::PredefinedDiscount> GetPredefinedDiscountById(const platform::Context&,
                                                                                 const std::string&,
                                                                                 const platform::ObjectId&) override {
    return unfaked("GetPredefinedDiscountById");
  }
  platform::Result<void> CreateVATGroups(const platform::Context&, const platform::List<DataStructures::VATGroup>&,
                                         const std::string&) override {
    return unfaked("CreateVATGroups");
  }
  // Code that needs VAT groups only as a side step, such as when computing totals, stops here with
  // a named error, which shows the test what else it must provide.
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context&,
                                                                          const std::string&) override {
    return unfaked("GetVATGroups");
  }
  platform::Result<void> CreateWarehouses(const platform::Context&, const platform::List<DataStructures::Warehouse>&,
                                          const std::string&) override {
    return unfaked("CreateWarehouses");
  }
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context&,
                                                                            const std::string&) override {
    return unfaked("GetWarehouses");
  }
  // Not a store read that can fail: an unfaked catalogue never changes.
  std::uint64_t GetCatalogueVersion() override { return 0; }
};

}  // namespace fake_store
