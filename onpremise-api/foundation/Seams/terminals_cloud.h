// TerminalsCloud: the card terminal that the cloud drives, as the cloud payment provider uses it: the
// check of the integration's configuration, and a payment, a refund and a revert on the terminal.
//
// One call each with the link's metadata and the method's deadline; the reply as it comes, unjudged.
// Without a client of the cloud service each fails with ErrNoConnection; a failed call is returned
// unreported (the caller reports).
//
// Absent form (AbsentTerminalsCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

// The cloud messages these calls carry. Only declared here: the generated schema header is very large,
// and the units that build or read these messages include it themselves.
namespace TarnoEndpointAPI_gRPC {
class Confirmation;
class PosData;
class PosIntegrationPaymentRequest;
class PosIntegrationRefundRequest;
class PosIntegrationRevertRequest;
}  // namespace TarnoEndpointAPI_gRPC

namespace Seams {

class TerminalsCloud {
 public:
  virtual ~TerminalsCloud() = default;

  virtual platform::Result<TarnoEndpointAPI_gRPC::Confirmation> TestPosIntegrationConfig(
      const platform::Context& ctx) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationPayment(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest& request) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRefund(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest& request) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRevert(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest& request) = 0;
};

class AbsentTerminalsCloud : public virtual TerminalsCloud {
 public:
  platform::Result<TarnoEndpointAPI_gRPC::Confirmation> TestPosIntegrationConfig(const platform::Context& ctx) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationPayment(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest& request) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRefund(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest& request) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRevert(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest& request) override;
};

}  // namespace Seams
