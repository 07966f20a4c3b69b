// The unary call path of the cloud link (CloudLink::call): the client and the generated protocol that the
// units of this folder need to make and read calls, kept out of cloud_link.h so that the units that only
// hold or drive a CloudLink (start-up, the business logic's tests) do not parse them.
//
// Only the cloud link's own units include this header.
//
// Thread safety: as CloudLink::call (cloud_link.h): any thread; a call keeps the client it started with.
#pragma once

#include <grpcpp/client_context.h>

#include <string_view>

#include "libs/CommonLib/gRPC/Tarno_gRPC/client.h"
#include "libs/platform/context/context.h"
#include "libs/platform/context/stop.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {

template <class Reply, class Request>
platform::Result<Reply> CloudLink::call(const platform::Context& ctx, std::string_view method,
                                        platform::Result<Reply> (Tarno_gRPC::TarnoEndpointAPIGRPCClient::*op)(
                                            grpc::ClientContext&, const Request&),
                                        const Request& request) {
  auto current = link_.load();
  if (!current) return platform::Fail(notDialled());
  grpc::ClientContext context;
  auto span = stampCall(ctx, method, current->token, context);
  // A caller that gives up (its context cancelled, or its stop come: a request at the server's stop) ends
  // the call in flight, and hears the cloud's Cancelled at once instead of waiting for the deadline.
  const auto cancel = [&context] { context.TryCancel(); };
  const platform::PeerWaitEnd ends = endsAtTheStop(method) ? platform::OnPeerWaitEnd(ctx, cancel)
                                                           : platform::PeerWaitEnd{ctx.OnCancel(cancel), {}};
  auto reply = ((*current->client).*op)(context, request);
  if (!reply) afterFailedCall(span.Ctx(), reply.error());
  return reply;
}

}  // namespace gRPCLogic
