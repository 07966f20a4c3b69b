// Price candidates and modificator-discount resolution inside one transaction of a catalogue set.
//
// A product's price: its price-list items are the nested bucket of price_list_items named by the
// product, their lists those stored in price_lists; DB::PriceCandidates::PriceAt holds the rule that
// chooses among them at an instant. A list absent from price_lists (never written because it was
// inactive) makes its items no candidates.
//
// A modificator discount: modificators in key order are candidates when they name the product, else its
// category, else (for an option only) the option group it was chosen from, and their window holds at
// `now`; the highest priority wins, ties again to the first in key order.
//
// Priorities compare as signed numbers. `now` and `zone` are taken by the caller once per operation (the
// cash register's zone from the request context), so every candidate of one answer is judged at the same
// instant.
//
// Thread safety: as the transaction they are given.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace BoltDB {

// The item of a price list as the resolution reads it: the stored PriceListItem gives the price and the
// list's id, its other keys are ignored. The list itself is decoded apart, once per resolver.
struct PriceListItemWithList {
  std::int64_t Price = 0;
  platform::ObjectId PriceListId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PriceListItemWithList;
    return Fields(Field<&T::Price>("price"), Field<&T::PriceListId>("price_list_id"));
  }
  friend bool operator==(const PriceListItemWithList&, const PriceListItemWithList&) = default;
};

// The price candidates (DB::PriceCandidates) of `products` in set `database`: each product's items in key
// order and every stored list they name, each list decoded once. A failed decode of an item or of a
// named list fails the read.
platform::Result<::DB::PriceCandidates> ReadPriceCandidates(platform::kv::Txn& tx, std::string_view database,
                                                            const platform::List<platform::ObjectId>& products);

// Prices products of one set at one instant, one product at a time.
class PriceResolver {
 public:
  PriceResolver(platform::kv::Txn& tx, std::string_view database, platform::Time now, platform::Zone zone)
      : tx_(tx), database_(database), now_(now), zone_(zone) {}

  // The product's price now; nothing when the set, price_list_items or price_lists is missing or the
  // product has no items at all; 0 when it has items but no list of theirs applies now.
  platform::Result<std::optional<std::int64_t>> Price(const platform::ObjectId& product) {
    auto candidates = ReadPriceCandidates(tx_, database_, platform::List<platform::ObjectId>{product});
    if (!candidates) return platform::Fail(candidates.error());
    return candidates->PriceAt(product, now_, zone_);
  }

 private:
  platform::kv::Txn& tx_;
  std::string_view database_;
  platform::Time now_;
  platform::Zone zone_;
};

// The modificator discount now of `product`, or of an option (itself the product) chosen from
// `optionGroup` when one is given. 0 when no modificator applies or the set or bucket is missing.
platform::Result<std::int64_t> ModificatorDiscount(platform::kv::Txn& tx, std::string_view database,
                                                   const DataStructures::Product& product,
                                                   const platform::ObjectId* optionGroup, const platform::Time& now,
                                                   const platform::Zone& zone);

}  // namespace BoltDB
