// Small bodies of requests and answers: a token, a login, a tax number, and the issued-bill search with
// its time range.
//
// Keys are those the front ends send, including the odd "employee.name" and "payment_types" in `Filter`.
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

namespace DataStructures {

struct Token {
  std::string Token;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::Token;
    return Fields(Field<&T::Token>("token"));
  }
  friend bool operator==(const DataStructures::Token&, const DataStructures::Token&) = default;
};

struct Login {
  std::string AccessPin;  // a credential: compared, never logged

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Login;
    return Fields(Field<&T::AccessPin>("access_pin"));
  }
  friend bool operator==(const Login&, const Login&) = default;
};

struct TaxNumber {
  std::string TaxNumber;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TaxNumber;
    return Fields(Field<&T::TaxNumber>("tax_number"));
  }
  friend bool operator==(const DataStructures::TaxNumber&, const DataStructures::TaxNumber&) = default;
};

struct Dates {
  platform::Time Start;
  platform::Time End;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Dates;
    return Fields(Field<&T::Start>("start"), Field<&T::End>("end"));
  }
  friend bool operator==(const Dates&, const Dates&) = default;
};

// The body of the issued-bill search.
struct Filter {
  Dates Timestamp;
  platform::ObjectId Employee;
  std::optional<platform::ObjectId> Table;
  std::int64_t ReversalBill = 0;
  platform::ObjectId PaymentType;
  std::string TotalPrice;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Filter;
    return Fields(Field<&T::Timestamp>("timestamp"), Field<&T::Employee>("employee.name"),
                  Field<&T::Table>("table"), Field<&T::ReversalBill>("reversal_bill"),
                  Field<&T::PaymentType>("payment_types"), Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const Filter&, const Filter&) = default;
};

}  // namespace DataStructures
