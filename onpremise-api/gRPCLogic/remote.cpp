// Remote operations that the business logic asks the cloud directly, one call each, nothing stored.
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_settings.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

}  // namespace

// Asks the cloud for this register's status and for its clock, each with one empty request under
// its own tracing span. Both pass the span's context on to `call`, return a failed call's error as
// the result, and otherwise hand back only what the reply holds.
platform::Result<DataStructures::CashRegisterStatus> CloudLink::GetCashRegisterStatus(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterStatus", kSpanType);
  auto reply = call(span.Ctx(), "GetCashRegisterStatus", &Client::GetCashRegisterStatus, pb::Empty());
  if (!reply) return platform::Fail(reply.error());
  // The conversion's result is the method's result, so a reply that does not convert comes back as
  // an error as well.
  return TarnoGrpcToStruct::ConvertCashRegisterStatus(span.Ctx(), *reply);
}

platform::Result<std::int64_t> CloudLink::GetServerTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetServerTime", kSpanType);
  auto reply = call(span.Ctx(), "GetServerTime", &Client::GetServerTime, pb::Empty());
  if (!reply) return platform::Fail(reply.error());
  return reply->time();
}

}  // namespace gRPCLogic
