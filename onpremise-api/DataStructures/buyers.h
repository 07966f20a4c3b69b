// Buyers with their payment data, the buyer search request, and buyer replacements with the issued
// bills whose buyer they swap.
//
// Keys are those the stored files, the cloud and the front ends use.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

struct BuyerPaymentData {
  std::string BIC;
  std::string TRR;
  bool IsPublicFundsUser = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerPaymentData;
    return Fields(Field<&T::BIC>("bic"), Field<&T::TRR>("trr"), Field<&T::IsPublicFundsUser>("is_public_funds_user"));
  }
  friend bool operator==(const BuyerPaymentData&, const BuyerPaymentData&) = default;
};

struct Buyer {
  platform::ObjectId Id;
  std::string Name;
  std::string Address;
  std::string Country;
  std::int64_t Type = 0;
  std::string TaxNumber;
  platform::ObjectId PredefinedDiscountId;
  std::string AdditionalInfo;
  bool SendToCloud = false;
  bool Edited = false;
  std::int64_t LastEditTimestamp = 0;  // as the cloud sends it
  bool Deleted = false;
  BuyerPaymentData PaymentData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Buyer;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Address>("address"),
                  Field<&T::Country>("country"), Field<&T::Type>("type"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::PredefinedDiscountId>("predefined_discount_id"),
                  Field<&T::AdditionalInfo>("additional_info"), Field<&T::SendToCloud>("send_to_cloud"),
                  Field<&T::Edited>("edited"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::Deleted>("deleted", OmitEmpty), Field<&T::PaymentData>("payment_data"));
  }
  friend bool operator==(const Buyer&, const Buyer&) = default;
};

struct BuyerSearch {
  std::string SearchString;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerSearch;
    return Fields(Field<&T::SearchString>("search_string"));
  }
  friend bool operator==(const BuyerSearch&, const BuyerSearch&) = default;
};

struct BuyerMigration {
  platform::ObjectId Id;
  Buyer OldBuyer;
  Buyer NewBuyer;
  platform::List<std::string> SwapIssuedBillUUIDs;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerMigration;
    return Fields(Field<&T::Id>("id"), Field<&T::OldBuyer>("old_buyer"), Field<&T::NewBuyer>("new_buyer"),
                  Field<&T::SwapIssuedBillUUIDs>("swap_issued_bill_uuids"));
  }
  friend bool operator==(const BuyerMigration&, const BuyerMigration&) = default;
};

}  // namespace DataStructures
