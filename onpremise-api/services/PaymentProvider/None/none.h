// None: the provider of a cash register without a card terminal. Every operation fails with
// ErrNotImplemented ("not implemented") and reports nothing.
//
// Thread safety: stateless; safe from any number of threads.
#pragma once

#include "onpremise-api/services/PaymentProvider/payment_provider.h"

namespace None {

// One object shared by every file that includes this header, because the variable is inline;
// without that, each including file would have its own constant.
inline const platform::Error ErrNotImplemented = platform::Error::New("not implemented");

// Lets the business logic hold a provider even where there is no terminal, so that it needs no
// null check before a call. The arguments are ignored, hence unnamed: a complete request fails
// just like an empty one.
class None final : public PaymentProvider::PaymentProvider {
 public:
  platform::Result<void> GetDiagnosis(const platform::Context&) override { return platform::Fail(ErrNotImplemented); }
  platform::Result<DataStructures::ReconciliationPOIResponse> GetPoSReconciliation(const platform::Context&,
                                                                                  const std::string&) override {
    // The Result carries the error in place of a value, so the caller must test it before reading
    // a response.
    return platform::Fail(ErrNotImplemented);
  }
  platform::Result<DataStructures::SaleTransactionStatusResponse> GetTransactionData(const platform::Context&,
                                                                                    const std::string&) override {
    return platform::Fail(ErrNotImplemented);
  }
  ::PaymentProvider::SlipResult SendPaymentToPoS(const platform::Context&,
                                                 const DataStructures::CardPaymentRequest&) override {
    // Fills SlipResult in its declared order, an empty slip and then the error, so Ok() is false
    // and there is no slip worth keeping.
    return {{}, ErrNotImplemented};
  }
  ::PaymentProvider::SlipResult SendRefundToPoS(const platform::Context&,
                                                const DataStructures::CardPaymentRequest&) override {
    return {{}, ErrNotImplemented};
  }
  ::PaymentProvider::SlipResult SendReversalToPoS(const platform::Context&,
                                                  const DataStructures::CardPaymentRequest&) override {
    return {{}, ErrNotImplemented};
  }
};

}  // namespace None
