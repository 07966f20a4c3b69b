// The small reference sets of a catalogue set: payment types, the quick-payment buttons, predefined
// discounts, VAT groups and warehouses.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/catalogue_lists.h"
#include "onpremise-api/DB/BoltDB/catalogue_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::PaymentType;
using DataStructures::PredefinedDiscount;
using DataStructures::QuickPaymentTypesConfig;
using DataStructures::VATGroup;
using DataStructures::Warehouse;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::kv::Txn;

Result<void> CatalogueStore::CreatePaymentTypes(const Context& ctx, const platform::List<PaymentType>& paymentTypes,
                                                const std::string& database) {
  return update(ctx, "CreatePaymentTypes",
                [&](Txn& tx) { return storeById(tx, database, kPaymentTypes, paymentTypes); });
}

Result<platform::List<PaymentType>> CatalogueStore::GetPaymentTypes(const Context& ctx, const std::string& database) {
  // The list comes in id order, not by SortIndex, and inactive types are included. An unknown set
  // gives an empty list, whereas the read by id below fails with ErrNotFound.
  return view(ctx, "GetPaymentTypes", [&](Txn& tx) { return decodeAll<PaymentType>(tx, {database, kPaymentTypes}); });
}

Result<PaymentType> CatalogueStore::GetPaymentTypeById(const Context& ctx, const std::string& database,
                                                       const ObjectId& id) {
  return view(ctx, "GetPaymentTypeById", [&](Txn& tx) {
    // The key is the id's hexadecimal text, the form the lists are stored under. ErrNotFound is
    // reported here too, as the default policy applies.
    return recordAt<PaymentType>(tx, {database, kPaymentTypes}, id.Hex());
  });
}

Result<void> CatalogueStore::CreateQuickPaymentTypes(const Context& ctx, const QuickPaymentTypesConfig& config,
                                                     const std::string& database) {
  return update(ctx, "CreateQuickPaymentTypes", [&](Txn& tx) {
    // The whole configuration is one record whose key repeats the bucket's name, so each call
    // replaces the last. It holds full copies of the payment types, so a later CreatePaymentTypes
    // does not change them.
    return writeAt(tx, {database, kQuickPaymentTypes}, kQuickPaymentTypes, config);
  });
}

Result<QuickPaymentTypesConfig> CatalogueStore::GetQuickPaymentTypes(const Context& ctx, const std::string& database) {
  auto config = view(ctx, "GetQuickPaymentTypes", [&](Txn& tx) {
    return recordAt<QuickPaymentTypesConfig>(tx, {database, kQuickPaymentTypes}, kQuickPaymentTypes);
  });
  // The sort below reaches into the configuration, so a failed read has to leave first.
  if (!config) return config;
  // Sorts the decoded copy after the transaction has ended; the stored order stays as given.
  // Stored as cash (3), card (1), voucher (2), the list is answered as card, voucher, cash. The
  // sort is stable, so types with equal SortIndex keep their stored order.
  std::stable_sort(config->PaymentTypes.begin(), config->PaymentTypes.end(),
                   [](const PaymentType& a, const PaymentType& b) { return a.SortIndex < b.SortIndex; });
  return config;
}

Result<void> CatalogueStore::CreatePredefinedDiscounts(const Context& ctx,
                                                       const platform::List<PredefinedDiscount>& discounts,
                                                       const std::string& database) {
  return update(ctx, "CreatePredefinedDiscounts",
                [&](Txn& tx) { return storeById(tx, database, kPredefinedDiscounts, discounts); });
}

Result<platform::List<PredefinedDiscount>> CatalogueStore::GetPredefinedDiscounts(const Context& ctx,
                                                                                  const std::string& database) {
  return view(ctx, "GetPredefinedDiscounts", [&](Txn& tx) {
    return decodeAll<PredefinedDiscount>(tx, {database, kPredefinedDiscounts});
  });
}

Result<PredefinedDiscount> CatalogueStore::GetPredefinedDiscountById(const Context& ctx, const std::string& database,
                                                                     const ObjectId& id) {
  return view(ctx, "GetPredefinedDiscountById", [&](Txn& tx) {
    return recordAt<PredefinedDiscount>(tx, {database, kPredefinedDiscounts}, id.Hex());
  });
}

Result<void> CatalogueStore::CreateVATGroups(const Context& ctx, const platform::List<VATGroup>& groups,
                                             const std::string& database) {
  // An unknown set is refused with ErrNotFound, though GetVATGroups answers the same set with an
  // empty list. Callers cannot take an empty list as proof that the set exists.
  return update(ctx, "CreateVATGroups", [&](Txn& tx) { return storeById(tx, database, kVATGroups, groups); });
}

Result<platform::List<VATGroup>> CatalogueStore::GetVATGroups(const Context& ctx, const std::string& database) {
  return view(ctx, "GetVATGroups", [&](Txn& tx) { return decodeAll<VATGroup>(tx, {database, kVATGroups}); });
}

Result<void> CatalogueStore::CreateWarehouses(const Context& ctx, const platform::List<Warehouse>& warehouses,
                                              const std::string& database) {
  // An empty list succeeds and leaves the stored warehouses in place, so this call cannot be used
  // to clear them.
  return update(ctx, "CreateWarehouses", [&](Txn& tx) { return storeById(tx, database, kWarehouses, warehouses); });
}

Result<platform::List<Warehouse>> CatalogueStore::GetWarehouses(const Context& ctx, const std::string& database) {
  return view(ctx, "GetWarehouses", [&](Txn& tx) { return decodeAll<Warehouse>(tx, {database, kWarehouses}); });
}

}  // namespace BoltDB
