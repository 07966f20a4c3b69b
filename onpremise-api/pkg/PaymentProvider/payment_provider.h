// PaymentProvider: the card terminal as the business logic drives it. Exactly one provider serves a cash
// register at a time; which one is chosen from the register's terminal configuration by the business
// logic, and the choice is replaced as a whole (a request uses the provider before or after a change,
// never a mixture).
//
// Each operation takes the request context first. A provider that fails returns the error; results are
// values owned by the caller.
//
// Thread safety: implementations may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/terminal_protocol.h"

namespace PaymentProvider {

class PaymentProvider {
 public:
  virtual ~PaymentProvider() = default;

  virtual platform::Result<void> GetDiagnosis(const platform::Context& ctx) = 0;
  virtual platform::Result<DataStructures::ReconciliationPOIResponse> GetPoSReconciliation(
      const platform::Context& ctx, const std::string& reconciliationType) = 0;
  virtual platform::Result<DataStructures::SaleTransactionStatusResponse> GetTransactionData(
      const platform::Context& ctx, const std::string& transactionUUID) = 0;
  virtual platform::Result<DataStructures::PosSlip> SendPaymentToPoS(const platform::Context& ctx,
                                                                     const DataStructures::CardPaymentRequest& request) = 0;
  virtual platform::Result<DataStructures::PosSlip> SendRefundToPoS(const platform::Context& ctx,
                                                                    const DataStructures::CardPaymentRequest& request) = 0;
  virtual platform::Result<DataStructures::PosSlip> SendReversalToPoS(
      const platform::Context& ctx, const DataStructures::CardPaymentRequest& request) = 0;
};

}  // namespace PaymentProvider
