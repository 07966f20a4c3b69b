// Stock per product and group, and the ingredients that a bill's products used, each with the rows of
// its printout.
//
// All records use the plain JSON form, every key written; the ingredient rows for printouts are written
// under their member names. Quantities have 2 implied decimals.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

// Stock of one product.
struct StockItems {
  std::string ProductCode;
  std::string Name;
  std::int64_t Stock = 0;
  std::string Unit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockItems;
    return Fields(Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"), Field<&T::Stock>("stock"),
                  Field<&T::Unit>("unit"));
  }
  friend bool operator==(const DataStructures::StockItems&, const DataStructures::StockItems&) = default;
};

// Stock of one group.
struct StockGroup {
  std::string Name;
  platform::List<DataStructures::StockItems> Items;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockGroup;
    return Fields(Field<&T::Name>("name"), Field<&T::Items>("items"));
  }
  friend bool operator==(const DataStructures::StockGroup&, const DataStructures::StockGroup&) = default;
};

// A stock row with the stock already as text.
struct StockItems2 {
  std::string ProductCode;
  std::string Name;
  std::string Stock;
  std::string Unit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockItems2;
    return Fields(Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"), Field<&T::Stock>("stock"),
                  Field<&T::Unit>("unit"));
  }
  friend bool operator==(const DataStructures::StockItems2&, const DataStructures::StockItems2&) = default;
};

// A titled block of stock rows for printouts.
struct StockArray2 {
  std::string Text;
  platform::List<DataStructures::StockItems2> Body;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockArray2;
    return Fields(Field<&T::Text>("text"), Field<&T::Body>("body"));
  }
  friend bool operator==(const DataStructures::StockArray2&, const DataStructures::StockArray2&) = default;
};

// An ingredient used by a bill's products.
struct BillDetailsIngredient {
  std::string Name;
  std::string CategoryName;
  std::int64_t TotalQuantity = 0;
  std::string PackagingUnit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::BillDetailsIngredient;
    return Fields(Field<&T::Name>("name"), Field<&T::CategoryName>("category_name"),
                  Field<&T::TotalQuantity>("total_quantity"), Field<&T::PackagingUnit>("packaging_unit"));
  }
  friend bool operator==(const DataStructures::BillDetailsIngredient&, const DataStructures::BillDetailsIngredient&) = default;
};

// The same row for printouts.
struct PrintBillDetailIngredients {
  std::string Name;
  std::string CategoryName;
  std::int64_t TotalQty = 0;
  std::string PackagingUnit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintBillDetailIngredients;
    return Fields(Field<&T::Name>("Name", NoTag), Field<&T::CategoryName>("CategoryName", NoTag),
                  Field<&T::TotalQty>("TotalQty", NoTag), Field<&T::PackagingUnit>("PackagingUnit", NoTag));
  }
  friend bool operator==(const DataStructures::PrintBillDetailIngredients&, const DataStructures::PrintBillDetailIngredients&) = default;
};

}  // namespace DataStructures
