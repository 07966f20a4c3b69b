// Products, display groups and supergroups of a catalogue set: stored as the refresh gives them, read
// filtered and ordered for the order screens, by id, and by barcode.
#include <algorithm>

#include "onpremise-api/DB/BoltDB/catalogue_lists.h"
#include "onpremise-api/DB/BoltDB/catalogue_store.h"
#include "onpremise-api/DB/BoltDB/catalogue_version.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::BarcodeProductCheckResult;
using DataStructures::DisplayGroup;
using DataStructures::Product;
using DataStructures::ProductDisplayGroup;
using DataStructures::SupergroupDisplayGroup;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::kv::Txn;

namespace {

// Removes the disabled elements in place, keeping the order of the others; a list never filled stays
// never filled, an emptied one is written as [].
template <class T>
void dropDisabled(platform::List<T>& list) {
  // remove_if moves the kept elements to the front and returns where they end; erase then cuts off
  // the tail, without which the list would keep its old length.
  list.erase(std::remove_if(list.begin(), list.end(), [](const T& e) { return e.Disabled; }), list.end());
}

// What the order screens are shown of a display group: its enabled entries with their enabled options.
void keepOffered(DisplayGroup& group) {
  for (ProductDisplayGroup& entry : group.Products) {
    // An option group whose options are all disabled stays, with an empty list.
    for (auto& optionGroup : entry.OrderOptionGroups) dropDisabled(optionGroup.OrderOptionItems);
  }
  // The display group itself stays too, even when no entry is left in it.
  dropDisabled(group.Products);
}

// Sorts ascending, so a negative index comes first. The sort is stable: elements with equal
// OrderIndex stay in the order they came in, which is id order for records from decodeAll and
// stored order for the groups inside a supergroup.
template <class Groups>
void sortByOrderIndex(Groups& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.OrderIndex < b.OrderIndex; });
}

}  // namespace

// The display groups are held inside each supergroup's record, apart from those under
// kProductDisplayGroups, so writing one of the two lists does not update the other.
Result<void> CatalogueStore::CreateSupergroupDisplayGroups(const Context& ctx,
                                                           const platform::List<SupergroupDisplayGroup>& supergroups,
                                                           const std::string& database) {
  return catalogueChanged(update(ctx, "CreateSupergroupDisplayGroups", [&](Txn& tx) {
    return storeById(tx, database, kSupergroupDisplayGroups, supergroups);
  }));
}

Result<void> CatalogueStore::CreateProductDisplayGroups(const Context& ctx, const platform::List<DisplayGroup>& groups,
                                                        const std::string& database) {
  return catalogueChanged(update(ctx, "CreateProductDisplayGroups", [&](Txn& tx) {
    return storeById(tx, database, kProductDisplayGroups, groups);
  }));
}

Result<void> CatalogueStore::CreateProducts(const Context& ctx, const platform::List<Product>& products,
                                            const std::string& database) {
  return catalogueChanged(
      update(ctx, "CreateProducts", [&](Txn& tx) { return storeById(tx, database, kProducts, products); }));
}

// Filtering and sorting work on the decoded list, not on the stored records, which keep their
// disabled entries for GetProductByIdFromDisplayGroup to find.
Result<platform::List<DisplayGroup>> CatalogueStore::GetProductDisplayGroups(const Context& ctx,
                                                                             const std::string& database) {
  auto groups = view(ctx, "GetProductDisplayGroups", [&](Txn& tx) {
    return decodeAll<DisplayGroup>(tx, {database, kProductDisplayGroups});
  });
  // A failed read has no list to work on, so it must return before the dereference below. A
  // missing bucket is no failure: decodeAll answers it with an empty list, which passes through
  // both steps unchanged.
  if (!groups) return groups;
  for (DisplayGroup& group : *groups) keepOffered(group);
  sortByOrderIndex(*groups);
  return groups;
}

Result<platform::List<SupergroupDisplayGroup>> CatalogueStore::GetSupergroupDisplayGroups(const Context& ctx,
                                                                                          const std::string& database) {
  auto supergroups = view(ctx, "GetSupergroupDisplayGroups", [&](Txn& tx) {
    return decodeAll<SupergroupDisplayGroup>(tx, {database, kSupergroupDisplayGroups});
  });
  if (!supergroups) return supergroups;
  for (SupergroupDisplayGroup& supergroup : *supergroups) {
    for (DisplayGroup& group : supergroup.DisplayGroups) keepOffered(group);
    sortByOrderIndex(supergroup.DisplayGroups);
  }
  sortByOrderIndex(*supergroups);
  return supergroups;
}

// Nothing is filtered here: disabled products and options come back as stored, in id order.
Result<platform::List<Product>> CatalogueStore::GetProducts(const Context& ctx, const std::string& database) {
  return view(ctx, "GetProducts", [&](Txn& tx) { return decodeAll<Product>(tx, {database, kProducts}); });
}

// Unlike in the listings, a missing set is a failure here, the same ErrNotFound as a missing
// product.
Result<Product> CatalogueStore::GetProductById(const Context& ctx, const std::string& database, const ObjectId& id) {
  return view(ctx, "GetProductById", [&](Txn& tx) { return recordAt<Product>(tx, {database, kProducts}, id.Hex()); });
}

// Its callers price whole catalogues and handle a failure themselves, so it is returned unreported.
Result<std::map<ObjectId, Product>> CatalogueStore::GetProductsByIds(const Context& ctx, const std::string& database,
                                                                     const platform::List<ObjectId>& ids) {
  return view(
      ctx, "GetProductsByIds",
      [&](Txn& tx) -> Result<std::map<ObjectId, Product>> {
        // Keyed by id, so an id asked for twice gives one entry.
        std::map<ObjectId, Product> products;
        auto bucket = bucketAt(tx, {database, kProducts});
        if (!bucket) return products;
        for (const ObjectId& id : ids) {
          auto stored = bucket->Get(IdKey(id));
          // An unknown id is no error; the caller learns of it only from the key missing in the
          // map.
          if (!stored) continue;
          auto product = platform::json::Decode<Product>(*stored);
          // One undecodable record among those asked for discards the whole map; records not asked
          // for are not decoded.
          if (!product) return Fail(product.error());
          products[id] = std::move(*product);
        }
        return products;
      },
      Reports::None);
}

// Display groups are keyed by their own ids, not by their products, so the lookup walks them in id
// order and returns the first matching entry, disabled or not, with all its options. A product
// listed in groups 1 and 2 is answered from group 1.
Result<ProductDisplayGroup> CatalogueStore::GetProductByIdFromDisplayGroup(const Context& ctx,
                                                                           const std::string& database,
                                                                           const ObjectId& id) {
  return view(ctx, "GetProductByIdFromDisplayGroup", [&](Txn& tx) -> Result<ProductDisplayGroup> {
    auto bucket = bucketAt(tx, {database, kProductDisplayGroups});
    if (!bucket) return ProductDisplayGroup();
    auto cursor = bucket->OpenCursor();
    for (auto stored = cursor.First(); stored; stored = cursor.Next()) {
      // Decoding stops at the match, so an undecodable group fails the lookup only when it comes
      // before that match.
      auto group = platform::json::Decode<DisplayGroup>(stored->Value);
      if (!group) return Fail(group.error());
      for (ProductDisplayGroup& entry : group->Products) {
        if (entry.Id == id) return std::move(entry);
      }
    }
    // No match is a success holding a default entry, so callers must tell it by its content, not
    // by the result.
    return ProductDisplayGroup();
  });
}

Result<BarcodeProductCheckResult> CatalogueStore::CheckIfProductWithBarcodeExists(const Context& ctx,
                                                                                  const std::string& database,
                                                                                  const std::string& barcode) {
  return view(ctx, "CheckIfProductWithBarcodeExists", [&](Txn& tx) -> Result<BarcodeProductCheckResult> {
    BarcodeProductCheckResult result;
    // An empty text is no barcode: it would otherwise match every product that has none.
    if (barcode.empty()) return result;
    auto bucket = bucketAt(tx, {database, kProducts});
    if (!bucket) return result;
    // Every product is looked at, so among equal barcodes the greatest id wins.
    auto walked = bucket->ForEach([&](std::string_view, std::string_view value) -> Result<void> {
      // The walk does not stop at a match, so one undecodable product fails the check even after
      // the barcode was found.
      auto product = platform::json::Decode<Product>(value);
      if (!product) return Fail(product.error());
      // The comparison is exact: case and surrounding spaces count. A later match overwrites both
      // fields of an earlier one.
      if (product->Barcode == barcode) result = {.ProductExists = true, .Product = std::move(*product)};
      return {};
    });
    if (!walked) return Fail(walked.error());
    return result;
  });
}

}  // namespace BoltDB
