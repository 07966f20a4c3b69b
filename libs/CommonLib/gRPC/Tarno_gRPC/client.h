// Client of the cloud service TarnoEndpointAPI_gRPC.
//
// TarnoEndpointAPIGRPCClient has one operation per method of the service, named as the method. A unary
// operation sends its request once to "/TarnoEndpointAPI_gRPC.TarnoEndpointAPI_gRPC/<Method>", waits for the
// reply and returns it (a fresh message the caller owns), or returns the status that the transport or the
// cloud gave as an error (see status.h) and no reply. The client adds nothing to a call: no metadata, no
// deadline, no retry, no compression; it neither retries nor reports errors. Metadata, deadline and
// cancellation come with the grpc::ClientContext that the caller (the cloud link) prepares per call, and
// transport security, keepalive and message size limits with the channel it dials. A ClientContext serves
// one call only.
//
// ExchangeData opens the command stream and returns it without sending anything; the cloud speaks first.
// A blocking gRPC stream learns that the cloud cannot be reached only when it first receives, so such a
// failure arrives as the error of the first Recv.
//
// Thread safety: a client may be shared by any number of threads; unary calls run concurrently over the one
// channel. A stream allows one receiving thread and, beside it, one sending thread at a time (CloseSend
// counts as sending); Send and CloseSend serialise themselves, Recv must not be called concurrently with
// itself.
#pragma once

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include <memory>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/methods.h"
#include "libs/platform/errors/error.h"

namespace Tarno_gRPC {

namespace pb = ::TarnoEndpointAPI_gRPC;

// The system's side of one ExchangeData stream: it sends CommandFinishedResponse and receives CommandRequest.
class ExchangeDataStream {
 public:
  virtual ~ExchangeDataStream() = default;

  // Sends one reply. Fails with ErrStreamClosed when the stream is over or CloseSend was called; the stream
  // is not closed by a failed send.
  virtual platform::Result<void> Send(const pb::CommandFinishedResponse& reply) = 0;

  // Blocks for the next command. When the stream is over it fails, every time it is called from then on,
  // with ErrEndOfStream for the plain end (the cloud closed it with OK) or with the status that ended it.
  virtual platform::Result<pb::CommandRequest> Recv() = 0;

  // Tells the cloud that no more replies will come; receiving goes on until the cloud ends the stream.
  virtual platform::Result<void> CloseSend() = 0;

  // The call's context: TryCancel() on it ends the stream from this side.
  virtual grpc::ClientContext& Context() = 0;
};

class TarnoEndpointAPIGRPCClient {
 public:
  virtual ~TarnoEndpointAPIGRPCClient() = default;

#define TARNO_DECLARE_UNARY(method, request, reply) \
  virtual platform::Result<pb::reply> method(grpc::ClientContext& context, const pb::request& req) = 0;
  TARNO_ENDPOINT_API_UNARY_METHODS(TARNO_DECLARE_UNARY)
#undef TARNO_DECLARE_UNARY

  // Opens the command stream on `context`, which the stream keeps for its whole life.
  virtual platform::Result<std::unique_ptr<ExchangeDataStream>> ExchangeData(
      std::unique_ptr<grpc::ClientContext> context) = 0;
};

// The client over one channel; it holds the channel and nothing else. The cloud link makes a new one each
// time it dials and hands out the current one.
std::shared_ptr<TarnoEndpointAPIGRPCClient> NewTarnoEndpointAPIGRPCClient(
    std::shared_ptr<grpc::ChannelInterface> channel);

}  // namespace Tarno_gRPC
