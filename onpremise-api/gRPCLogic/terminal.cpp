// The calls of the card terminal that the cloud drives: one call each through the call path.
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

}  // namespace

// Each names its remote method once: the span, the deadline and the call all take it from here.
#define TERMINAL_CALL(method, request)                                         \
  auto span = platform::tracing::StartSpan(ctx, #method, kSpanType);          \
  if (!link_.load()) return platform::Fail(Seams::ErrNoConnection);           \
  return call(span.Ctx(), #method, &Client::method, request)

platform::Result<pb::Confirmation> CloudLink::TestPosIntegrationConfig(const platform::Context& ctx) {
  TERMINAL_CALL(TestPosIntegrationConfig, pb::Empty());
}

platform::Result<pb::PosData> CloudLink::HandlePosIntegrationPayment(const platform::Context& ctx,
                                                                      const pb::PosIntegrationPaymentRequest& request) {
  TERMINAL_CALL(HandlePosIntegrationPayment, request);
}

platform::Result<pb::PosData> CloudLink::HandlePosIntegrationRefund(const platform::Context& ctx,
                                                                     const pb::PosIntegrationRefundRequest& request) {
  TERMINAL_CALL(HandlePosIntegrationRefund, request);
}

platform::Result<pb::PosData> CloudLink::HandlePosIntegrationRevert(const platform::Context& ctx,
                                                                     const pb::PosIntegrationRevertRequest& request) {
  TERMINAL_CALL(HandlePosIntegrationRevert, request);
}

#undef TERMINAL_CALL

}  // namespace gRPCLogic
