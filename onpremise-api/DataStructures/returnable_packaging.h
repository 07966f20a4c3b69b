// Returnable packaging: its types and the installation's settings, the packaging issued or returned with
// a bill and its lines, the state per cash register, and the cloud's statistics and turnover figures.
//
// Keys are those the stored files, the cloud and the front ends use; quantities of packaging lines are
// hundredths, amounts have 6 implied decimals.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// One kind of packaging as the settings list it. Price has 6 implied decimals, so the test's crate
// at 3000000 costs 3.00 per unit. The same Id reappears as ReturnablePackagingId in the bill lines
// below, which also carry a copy of the name and the price per unit.
struct ReturnablePackagingType {
  platform::ObjectId Id;
  std::string PackagingTypeCode;
  std::string ReturnablePackagingName;
  std::int64_t Price = 0;  // deposit per unit
  std::string Color;
  // May be unset. The key is still written then, as "vat_group":null, so a reader must accept null
  // here. ReturnablePackagingStatistics holds the group by value instead and writes an object.
  std::optional<VATGroup> VatGroup;

  // The unused template parameter makes this a template, so its body is instantiated only where
  // the JSON fields are actually asked for. The expected texts in staff_test.cpp list the keys in
  // the order given here, so moving or renaming an entry changes the stored and sent form. A new
  // member also needs its own entry, otherwise it is left out of the JSON without a compile error.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingType;
    return Fields(Field<&T::Id>("id"), Field<&T::PackagingTypeCode>("packaging_type_code"),
                  Field<&T::ReturnablePackagingName>("returnable_packaging_name"), Field<&T::Price>("price"),
                  Field<&T::Color>("color"), Field<&T::VatGroup>("vat_group"));
  }
  // The defaulted comparison covers the members in declaration order and picks up a new member by
  // itself, unlike JsonFields.
  friend bool operator==(const ReturnablePackagingType&, const ReturnablePackagingType&) = default;
};

struct ReturnablePackagingConfiguration {
  bool ReturnablePackagingEnabled = false;
  // A default-constructed platform::List is null and is written as null, while List::Empty() is
  // written as []. A configuration that never had its list assigned therefore differs in JSON from
  // one with an empty list.
  platform::List<ReturnablePackagingType> ReturnablePackagings;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingConfiguration;
    return Fields(Field<&T::ReturnablePackagingEnabled>("returnable_packaging_enabled"),
                  Field<&T::ReturnablePackagings>("returnable_packagings"));
  }
  friend bool operator==(const ReturnablePackagingConfiguration&, const ReturnablePackagingConfiguration&) = default;
};

// One packaging line of a movement. The total is stored beside quantity and unit price, and
// nothing here recomputes it, so whoever changes one must keep the three in step. In the test, 200
// hundredths are 2 units, and 2 x 3000000 gives a TotalPrice of 6000000.
struct ReturnablePackagingItem {
  std::string UUId;
  platform::ObjectId ReturnablePackagingId;
  std::string ReturnablePackagingName;
  std::int64_t Quantity = 0;  // hundredths
  std::int64_t PricePerUnit = 0;
  std::int64_t TotalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingItem;
    return Fields(Field<&T::UUId>("uuid"), Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::ReturnablePackagingName>("returnable_packaging_name"), Field<&T::Quantity>("quantity"),
                  Field<&T::PricePerUnit>("price_per_unit"), Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const ReturnablePackagingItem&, const ReturnablePackagingItem&) = default;
};

// One movement of packaging tied to a bill, either an issue or a return as told by Type. UUId
// identifies the movement itself and BillUUId the bill it belongs to. TotalPrice is a stored
// figure beside the lines, so it has to be set along with them.
struct ReturnablePackagingOnBill {
  platform::List<ReturnablePackagingItem> ReturnablePackaging;
  platform::List<PaymentTypeOnBill> PaymentType;
  std::int64_t TotalPrice = 0;
  std::string UUId;
  std::string BillUUId;
  // A plain string that starts empty and is not checked here, so a misspelt value is accepted and
  // written as it stands.
  std::string Type;  // "issued_returnable_packaging" or "returned_returnable_packaging"
  // The type is qualified because the member has the same name. An unqualified "Employee Employee"
  // would change what the name means inside the struct, which C++ does not allow.
  DataStructures::Employee Employee;
  platform::Time Timestamp;
  // Left unset, a time is written as "0001-01-01T00:00:00Z" and not as null.
  platform::Time LastEditTimestamp;
  // Starts false and is part of the JSON, so the flag travels with the record.
  bool SentToCloud = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingOnBill;
    return Fields(Field<&T::ReturnablePackaging>("returnable_packaging"), Field<&T::PaymentType>("payment_type"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::UUId>("uuid"), Field<&T::BillUUId>("bill_uuid"),
                  Field<&T::Type>("type"), Field<&T::Employee>("employee"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::LastEditTimestamp>("last_edit_timestamp"), Field<&T::SentToCloud>("sent_to_cloud"));
  }
  friend bool operator==(const ReturnablePackagingOnBill&, const ReturnablePackagingOnBill&) = default;
};

// Issued and returned counts for one packaging. They are kept apart and no field holds the
// difference: with 5 issued and 2 returned, a reader has to work out the 3 still out. Both are
// neighbours of the same type, so swapping their declarations would still compile and silently
// exchange the values wherever the struct is built by position, as the tests do.
struct ReturnablePackagingForBill {
  std::string PackagingTypeCode;
  std::string Name;
  std::int64_t PricePerItem = 0;
  platform::ObjectId ReturnablePackagingId;
  std::int64_t TotalNumberOfIssuedReturnablePackaging = 0;
  std::int64_t TotalNumberOfReturnedReturnablePackaging = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingForBill;
    return Fields(Field<&T::PackagingTypeCode>("packaging_type_code"), Field<&T::Name>("name"),
                  Field<&T::PricePerItem>("price_per_item"),
                  Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::TotalNumberOfIssuedReturnablePackaging>("total_number_of_issued_returnable_packaging"),
                  Field<&T::TotalNumberOfReturnedReturnablePackaging>("total_number_of_returned_returnable_packaging"));
  }
  friend bool operator==(const ReturnablePackagingForBill&, const ReturnablePackagingForBill&) = default;
};

// Issued and returned counts for one cash register, with the register's name as text and its
// status as a flag.
struct ReturnablePackagingStatus {
  platform::ObjectId Id;
  std::string CashRegister;
  bool CashRegisterStatus = false;
  std::int64_t Issued = 0;
  std::int64_t Returned = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingStatus;
    return Fields(Field<&T::Id>("id"), Field<&T::CashRegister>("cash_register"),
                  Field<&T::CashRegisterStatus>("cash_register_status"), Field<&T::Issued>("issued"),
                  Field<&T::Returned>("returned"));
  }
  friend bool operator==(const ReturnablePackagingStatus&, const ReturnablePackagingStatus&) = default;
};

struct ReturnablePackagingStatistics {
  platform::ObjectId ProductId;
  std::string PackagingTypeCode;
  std::string Name;
  std::int64_t TotalNumberOfReturnablePackaging = 0;
  std::int64_t TotalNumberOfIssuedReturnablePackaging = 0;
  std::int64_t TotalNumberOfReturnedReturnablePackaging = 0;
  // A floating-point figure among integer counts, so it can hold a fraction such as the test's
  // 59.5. The defaulted equality compares it exactly, and a NaN would make a record unequal to
  // itself.
  double AvailableReturnablePackaging = 0;
  std::int64_t ReturnablePackagingToClean = 0;
  std::int64_t PricePerItem = 0;
  // Not optional, so a group object is written even when nothing was assigned.
  VATGroup VatGroup;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingStatistics;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::PackagingTypeCode>("packaging_type_code"),
                  Field<&T::Name>("name"),
                  Field<&T::TotalNumberOfReturnablePackaging>("total_number_of_returnable_packaging"),
                  Field<&T::TotalNumberOfIssuedReturnablePackaging>("total_number_of_issued_returnable_packaging"),
                  Field<&T::TotalNumberOfReturnedReturnablePackaging>("total_number_of_returned_returnable_packaging"),
                  Field<&T::AvailableReturnablePackaging>("available_returnable_packaging"),
                  Field<&T::ReturnablePackagingToClean>("returnable_packaging_to_clean"),
                  Field<&T::PricePerItem>("price_per_item"), Field<&T::VatGroup>("vat_group"));
  }
  friend bool operator==(const ReturnablePackagingStatistics&, const ReturnablePackagingStatistics&) = default;
};

// A packaging's name and price with its payment types. PaymentTypes starts as a null list and is
// written as null until it is assigned.
struct ReturnablePackagingDetails {
  std::string Name;
  std::int64_t Price = 0;
  platform::List<PaymentTypeDetails> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingDetails;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::PaymentTypes>("payment_types"));
  }
  friend bool operator==(const ReturnablePackagingDetails&, const ReturnablePackagingDetails&) = default;
};

// One payment type's share of a packaging's turnover. In the test, Name is the payment type, and 3
// issued at 3000000 give a TotalIssuedPrice of 9000000. IssuedQty is thus in whole units there,
// not in the hundredths that ReturnablePackagingItem uses.
struct ReturnablePackagingByPaymentType {
  std::string Name;
  std::int64_t Price = 0;
  std::int64_t TotalIssuedPrice = 0;
  std::int64_t IssuedQty = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingByPaymentType;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::TotalIssuedPrice>("total_issued_price"),
                  Field<&T::IssuedQty>("issued_qty"));
  }
  friend bool operator==(const ReturnablePackagingByPaymentType&, const ReturnablePackagingByPaymentType&) = default;
};

// Turnover of one packaging: here Name and Price belong to the packaging, while the Name inside
// each Packaging entry belongs to a payment type.
struct ReturnablePackagingTurnover {
  std::string Name;
  std::int64_t Price = 0;
  platform::List<ReturnablePackagingByPaymentType> Packaging;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingTurnover;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::Packaging>("packaging"));
  }
  friend bool operator==(const ReturnablePackagingTurnover&, const ReturnablePackagingTurnover&) = default;
};

}  // namespace DataStructures
