// Remote operations that the business logic asks the cloud directly, one call each, nothing stored.
#include "onpremise-api/gRPCLogic/controller.h"
#include "onpremise-api/pkg/DataConversion/frame.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

// STAND-IN for TarnoGrpcToStruct::ConvertCashRegisterStatus, which comes with the conversion of the
// register's records; replace this with it when both are in. The flag as it comes, the time from Unix
// seconds; never fails.
DataStructures::CashRegisterStatus convertCashRegisterStatusStandIn(const platform::Context& ctx,
                                                                    const pb::cashRegisterStatus& status) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCashRegisterStatus", DataConversion::SpanTypeGrpcToStruct);
  return DataStructures::CashRegisterStatus{status.disabled(), DataConversion::TimeFromSeconds(status.timestamp())};
}

}  // namespace

platform::Result<DataStructures::CashRegisterStatus> Controller::GetCashRegisterStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterStatus", kSpanType);
  auto reply = call(span.Ctx(), "GetCashRegisterStatus", &Client::GetCashRegisterStatus, pb::Empty());
  if (!reply) return platform::Fail(reply.error());
  return convertCashRegisterStatusStandIn(span.Ctx(), *reply);
}

platform::Result<std::int64_t> Controller::GetServerTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetServerTime", kSpanType);
  auto reply = call(span.Ctx(), "GetServerTime", &Client::GetServerTime, pb::Empty());
  if (!reply) return platform::Fail(reply.error());
  return reply->time();
}

}  // namespace gRPCLogic
