// Values the cash-up tests share, at the logic and over HTTP: three payment types with their catalogue
// names, the drawer's settings (cash, then card and cash and card again, so repeats show), and issued
// bills paid with them.
//
// Thread safety: plain values and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"

namespace deposit_fixture {

inline const platform::ObjectId kCash = *platform::ObjectId::FromHex("0000000000000000000000c1");
inline const platform::ObjectId kCard = *platform::ObjectId::FromHex("0000000000000000000000c2");
inline const platform::ObjectId kVoucher = *platform::ObjectId::FromHex("0000000000000000000000c3");

inline constexpr std::int64_t kEuro = 1000000;

// Cash "Gotovina", card "Kartica", voucher "Bon".
inline platform::List<DataStructures::PaymentType> PaymentTypes() {
  platform::List<DataStructures::PaymentType> types;
  for (const auto& [id, name] : {std::pair{kCash, "Gotovina"}, {kCard, "Kartica"}, {kVoucher, "Bon"}}) {
    DataStructures::PaymentType type;
    type.Id = id;
    type.Name = name;
    types.push_back(type);
  }
  return types;
}

// The drawer holds cash; card and cash are shown at closing, card listed twice.
inline DataStructures::DepositSpecificationConfig Settings(bool enabled, bool lockSubmitted = false) {
  DataStructures::DepositSpecificationConfig config = DataStructures::DepositSpecificationConfig::GetEmpty();
  config.Enabled = enabled;
  config.DisableEditingSubmittedDepositSpecification = lockSubmitted;
  config.DepositSpecificationPaymentType = {kCash, "always"};
  config.PaymentTypesToShowAtClosing = {{kCard, "never"}, {kCash, "never"}, {kCard, "never"}};
  return config;
}

struct Payment {
  platform::ObjectId Type;
  std::int64_t Euros = 0;
  std::string Name = {};  // as the bill names the type; empty: no name on the bill
};

// Issued bill number `number` of `employee` at `at` in the business unit with code `unitCode`.
inline DataStructures::IssuedBill PaidBill(std::int64_t number, const platform::ObjectId& employee,
                                           const platform::Time& at, const std::vector<Payment>& payments,
                                           const std::string& unitCode = "PE1") {
  DataStructures::IssuedBill bill;
  bill.UUId = "bill-" + std::to_string(number);
  bill.BillIdentifier = number;
  bill.BillBusinessUnitId = unitCode;
  bill.Employee.Id = employee;
  bill.Timestamp = at;
  for (const auto& paid : payments) {
    DataStructures::PaymentTypeOnBill payment;
    payment.PaymentTypeID = paid.Type;
    payment.Name = paid.Name;
    payment.TotalPrice = paid.Euros * kEuro;
    bill.PaymentTypes.push_back(payment);
  }
  return bill;
}

}  // namespace deposit_fixture
