// What the payment operations on bills share: the values of the payment in progress that the front ends
// poll, and the bill's split payments as the front ends read them.
//
// Thread safety: constants and a pure function.
#pragma once

#include <cstdint>

#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace Logic {

// The status of the payment in progress: idle until an operation starts, then the stage it has reached.
inline constexpr std::int64_t PaymentStatusIdle = -1;
inline constexpr std::int64_t PaymentStatusStarted = 0;
inline constexpr std::int64_t PaymentStatusReversalStarted = 1;
inline constexpr std::int64_t PaymentStatusRefundInProgress = 2;
inline constexpr std::int64_t PaymentStatusSucceeded = 3;
inline constexpr std::int64_t PaymentStatusFailed = 4;

// The idle payment in progress: no operation, the nil payment type.
inline DataStructures::PaymentInProgress IdlePayment() { return {PaymentStatusIdle, platform::ObjectId().Hex()}; }

// The bill's records as the front ends read them: a bill without any still answers an empty array.
inline platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> paymentsOnBill(
    platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> payments) {
  if (payments && payments->empty()) return platform::List<DataStructures::ProcessPaymentsFrontend>::Empty();
  return payments;
}

}  // namespace Logic
