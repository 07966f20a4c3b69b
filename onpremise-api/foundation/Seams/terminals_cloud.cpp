/*
 * Fails the configuration check and the three terminal operations at once, before reading any
 * request, so no payment, refund or revert starts from here.
 */
#include "onpremise-api/foundation/Seams/terminals_cloud.h"

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

// The Results here need the complete Confirmation and PosData types, which the seam header only
// declares; the generated header above supplies them.
platform::Result<TarnoEndpointAPI_gRPC::Confirmation> AbsentTerminalsCloud::TestPosIntegrationConfig(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "TestPosIntegrationConfig"));
}
// An error, not a default PosData, so the caller gets no reply it could take for the terminal's
// answer.
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentTerminalsCloud::HandlePosIntegrationPayment(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationPayment"));
}
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentTerminalsCloud::HandlePosIntegrationRefund(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationRefund"));
}
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentTerminalsCloud::HandlePosIntegrationRevert(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationRevert"));
}

}  // namespace Seams
