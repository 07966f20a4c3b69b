// The local delivery-order bill kept per platform order: its lines with their chosen options, each
// carrying the platform's description of the order, line or option it stands for (delivery_orders.h).
//
// Plain JSON form: keys in field order, every key written. Money has 6 implied decimals and line
// quantities 2; a duration is a JSON number of nanoseconds.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/delivery_orders.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DataStructures {

// One chosen option of a line: its local product and option group, prices, the platform's option
// and a validity flag from the cloud.
struct WoltProductOrderOptionBill {
  platform::ObjectId ProductId;
  platform::ObjectId GroupId;
  std::string Name;
  std::int64_t TotalPrice = 0;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t PricePerItemWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t PricePerItemWithoutDiscount = 0;
  bool IgnoreOnReceipt = false;
  std::int64_t Quantity = 0;
  platform::Time Timestamp;
  DataStructures::WoltOption WoltMetadataOption;
  bool IsValid = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltProductOrderOptionBill;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::GroupId>("group_id"), Field<&T::Name>("name"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::Price>("price"), Field<&T::Discount>("discount"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::PricePerItemWithoutVat>("price_per_item_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::PricePerItemWithoutDiscount>("price_per_item_without_discount"),
                  Field<&T::IgnoreOnReceipt>("ignore_on_receipt"), Field<&T::Quantity>("quantity"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::WoltMetadataOption>("wolt_metadata_option"),
                  Field<&T::IsValid>("is_valid"));
  }
  friend bool operator==(const DataStructures::WoltProductOrderOptionBill&, const DataStructures::WoltProductOrderOptionBill&) = default;
};

// One line of a delivery-order bill. OriginalPrice is the line's price as first received: lines are
// joined only when product, name and this price agree.
struct WoltOrderProducts {
  DataStructures::ProductOnBill Product;
  std::string ProductUuid;
  std::int64_t Quantity = 0;
  std::string Notes;
  platform::List<DataStructures::WoltProductOrderOptionBill> SelectedOptions;
  std::int64_t TotalPrice = 0;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t PricePerItemWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t PricePerItemWithoutDiscount = 0;
  bool Printed = false;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  platform::List<DataStructures::AdditionalOrderOption> AdditionalOrderOptions;
  DataStructures::WoltItem WoltMetadataProduct;
  bool IsValid = false;
  std::int64_t OriginalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrderProducts;
    return Fields(Field<&T::Product>("product"), Field<&T::ProductUuid>("product_uuid"),
                  Field<&T::Quantity>("quantity"), Field<&T::Notes>("notes"),
                  Field<&T::SelectedOptions>("selected_options"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Price>("price"), Field<&T::Discount>("discount"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::PricePerItemWithoutVat>("price_per_item_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::PricePerItemWithoutDiscount>("price_per_item_without_discount"),
                  Field<&T::Printed>("printed"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::WoltMetadataProduct>("wolt_metadata_product"), Field<&T::IsValid>("is_valid"),
                  Field<&T::OriginalPrice>("original_price"));
  }
  friend bool operator==(const DataStructures::WoltOrderProducts&, const DataStructures::WoltOrderProducts&) = default;
};

// The local bill of one platform order. A bill with IsValid false is not issued.
struct WoltOrderBill {
  std::string Uuid;
  std::string WoltId;
  platform::List<DataStructures::WoltOrderProducts> Products;
  std::int64_t Discount = 0;
  std::int64_t TotalPrice = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t DiscountValue = 0;
  std::string Notes;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  std::int64_t DeliveryFee = 0;
  DataStructures::WoltOrder WoltMetadataOrderBill;
  platform::Duration PreorderDuration;
  bool UpdatedAfterAccept = false;
  bool IsValid = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WoltOrderBill;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::WoltId>("wolt_id"), Field<&T::Products>("products"),
                  Field<&T::Discount>("discount"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::DiscountValue>("discount_value"), Field<&T::Notes>("notes"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::DeliveryFee>("delivery_fee"),
                  Field<&T::WoltMetadataOrderBill>("wolt_metadata_order_bill"),
                  Field<&T::PreorderDuration>("preorder_duration"),
                  Field<&T::UpdatedAfterAccept>("updated_after_accept"), Field<&T::IsValid>("is_valid"));
  }
  friend bool operator==(const DataStructures::WoltOrderBill&, const DataStructures::WoltOrderBill&) = default;
};

}  // namespace DataStructures
