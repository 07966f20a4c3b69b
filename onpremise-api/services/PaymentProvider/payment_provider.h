// PaymentProvider: the card terminal as the business logic drives it. Exactly one provider serves a cash
// register at a time; which one is chosen from the register's terminal configuration by the business
// logic, and the choice is replaced as a whole (a request uses the provider before or after a change,
// never a mixture).
//
// Each operation takes the request context first. A provider that fails returns the error; results are
// values owned by the caller. The three sending operations answer a SlipResult: the slip and the error
// together, since a refused refund still has a slip worth keeping.
//
// Thread safety: implementations may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/terminal_responses.h"

namespace PaymentProvider {

// The slip of a payment, refund or reversal and the error, if any; a failure may come with a slip (a
// refused transaction) or with an empty one (nothing reached the terminal).
struct SlipResult {
  DataStructures::PosSlip Slip;
  platform::Error Err;

  bool Ok() const { return Err.Empty(); }
};

class PaymentProvider {
 public:
  virtual ~PaymentProvider() = default;

  virtual platform::Result<void> GetDiagnosis(const platform::Context& ctx) = 0;
  virtual platform::Result<DataStructures::ReconciliationPOIResponse> GetPoSReconciliation(
      const platform::Context& ctx, const std::string& reconciliationType) = 0;
  virtual platform::Result<DataStructures::SaleTransactionStatusResponse> GetTransactionData(
      const platform::Context& ctx, const std::string& transactionUUID) = 0;
  virtual SlipResult SendPaymentToPoS(const platform::Context& ctx,
                                      const DataStructures::CardPaymentRequest& request) = 0;
  virtual SlipResult SendRefundToPoS(const platform::Context& ctx,
                                     const DataStructures::CardPaymentRequest& request) = 0;
  virtual SlipResult SendReversalToPoS(const platform::Context& ctx,
                                       const DataStructures::CardPaymentRequest& request) = 0;
};

}  // namespace PaymentProvider
