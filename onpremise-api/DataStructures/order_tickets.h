// The lines of kitchen and bar tickets: a line to print with its options and course, the line as
// printed, and the lines of one course.
//
// All records use the plain JSON form, every key written unless marked as left out when empty; an absent
// optional value is null. Money has 6 implied decimals, quantities 2.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DataStructures {

// A line to print on a kitchen or bar ticket.
struct ProductToBePrinted {
  platform::ObjectId ProductId;
  std::string Name;
  std::int64_t Quantity = 0;
  std::int64_t Price = 0;
  std::string Notes;
  platform::List<DataStructures::AdditionalOrderOption> AdditionalOrderOptions;
  platform::List<DataStructures::DeletedProductOrderOption> OrderOptions;
  std::optional<DataStructures::CourseMenu> CourseMenu;
  bool Printed = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ProductToBePrinted;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::Name>("name"), Field<&T::Quantity>("quantity"),
                  Field<&T::Price>("price"), Field<&T::Notes>("notes"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::OrderOptions>("order_options"), Field<&T::CourseMenu>("course_menu", OmitEmpty),
                  Field<&T::Printed>("printed"));
  }
  friend bool operator==(const DataStructures::ProductToBePrinted&, const DataStructures::ProductToBePrinted&) = default;
};

// A line as printed.
struct PrintedOrderProduct {
  std::string Product;
  std::int64_t Quantity = 0;
  std::int64_t Price = 0;
  platform::List<std::string> Options;
  std::string Notes;
  std::optional<DataStructures::CourseMenu> CourseMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintedOrderProduct;
    return Fields(Field<&T::Product>("product"), Field<&T::Quantity>("quantity"), Field<&T::Price>("price"),
                  Field<&T::Options>("options"), Field<&T::Notes>("notes"), Field<&T::CourseMenu>("course_menu"));
  }
  friend bool operator==(const DataStructures::PrintedOrderProduct&, const DataStructures::PrintedOrderProduct&) = default;
};

// The lines of one course.
struct CourseMenuPrintout {
  std::string CourseMenu;
  std::string CourseMenuShort;
  std::int64_t CourseMenuIndex = 0;
  platform::List<DataStructures::PrintedOrderProduct> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CourseMenuPrintout;
    return Fields(Field<&T::CourseMenu>("course_menu"), Field<&T::CourseMenuShort>("course_menu_short"),
                  Field<&T::CourseMenuIndex>("course_menu_index"), Field<&T::Products>("products"));
  }
  friend bool operator==(const DataStructures::CourseMenuPrintout&, const DataStructures::CourseMenuPrintout&) = default;
};

}  // namespace DataStructures
