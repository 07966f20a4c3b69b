// CloudPaymentProvider: the provider of a cash register whose terminal the cloud drives. Payments,
// refunds and reversals go to the cloud as one call each through the cloud link (its metadata and the
// method's deadline: 5 s for the diagnosis, 660 s for the others); the cloud's answer becomes the slip
// as it comes, unjudged: whether the terminal approved is the slip's Status, which the caller tests.
//
// Times go out as Unix milliseconds rounded down. A refund or reversal without a terminal transaction id
// makes no call. Every failure is reported and answered with a failed slip; while the link has no client
// of the cloud service the failure is "no connection". Reconciliations and transaction-status queries are
// not offered by the cloud. Nothing is retried.
//
// Thread safety: no mutable state; any number of calls may run at once.
#pragma once

#include <cstdint>
#include <memory>

#include "onpremise-api/foundation/Seams/terminals_cloud.h"
#include "onpremise-api/services/PaymentProvider/payment_provider.h"

namespace TarnoEndpointAPI_gRPC {
class PosData;
}  // namespace TarnoEndpointAPI_gRPC

namespace Cloud {

class CloudPaymentProvider final : public PaymentProvider::PaymentProvider {
 public:
  explicit CloudPaymentProvider(std::shared_ptr<Seams::TerminalsCloud> grpcLogic);

  platform::Result<void> GetDiagnosis(const platform::Context& ctx) override;
  platform::Result<DataStructures::ReconciliationPOIResponse> GetPoSReconciliation(
      const platform::Context& ctx, const std::string& reconciliationType) override;
  platform::Result<DataStructures::SaleTransactionStatusResponse> GetTransactionData(
      const platform::Context& ctx, const std::string& transactionUUID) override;
  ::PaymentProvider::SlipResult SendPaymentToPoS(const platform::Context& ctx,
                                                 const DataStructures::CardPaymentRequest& request) override;
  ::PaymentProvider::SlipResult SendRefundToPoS(const platform::Context& ctx,
                                                const DataStructures::CardPaymentRequest& request) override;
  ::PaymentProvider::SlipResult SendReversalToPoS(const platform::Context& ctx,
                                                  const DataStructures::CardPaymentRequest& request) override;

 private:
  const std::shared_ptr<Seams::TerminalsCloud> grpcLogic_;
};

std::shared_ptr<CloudPaymentProvider> NewCloudPaymentProvider(std::shared_ptr<Seams::TerminalsCloud> grpcLogic);

// The slip of a cloud reply (none: nullptr) to `request`: the request's values first, then the reply's
// non-empty ones (the slip's transaction info over the reply's own ids), then the slip completed.
DataStructures::PosSlip convertPosDataToSlip(const TarnoEndpointAPI_gRPC::PosData* reply,
                                             const DataStructures::CardPaymentRequest& request,
                                             std::int64_t defaultType);
// The slip of a request that got no answer: the request's values, `type`, the error's text as reason.
DataStructures::PosSlip buildFailedSlip(const DataStructures::CardPaymentRequest& request, std::int64_t type,
                                        const platform::Error& err);

}  // namespace Cloud
