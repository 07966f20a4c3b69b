/*
 * Sends one print job per call over a channel built for that call alone. Print checks the texts
 * first, so a refused envelope costs no connection, then dials, carries the context's deadline
 * over and makes one blocking call. Channel, stub, call context and reply are all locals of Print,
 * which lets calls on several threads run side by side without a lock.
 */
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"

#include <grpc/grpc.h>
#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.grpc.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/CommonLib/gRPC/dialling.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/tracing/tracer.h"

namespace gRPCLogicPrinterService {
namespace {

platform::Result<std::shared_ptr<grpc::Channel>> dial() {
  const char* target = std::getenv(kTargetVariable);
  if (target == nullptr || *target == '\0') {
    return platform::Fail(std::string("dialling the printer service: ") + kTargetVariable + " is not set");
  }
  grpc::ChannelArguments arguments;
  // Subchannels of the global pool would be shared with other channels to the same address.
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  gRPCDialling::SettleBeforeDialling();
  // Creating a channel does not connect yet: gRPC does that when the first call needs it. A
  // printer service that is down therefore passes here and shows up later as the status of the
  // call.
  auto channel = grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), arguments);
  if (channel == nullptr) return platform::Fail(std::string("dialling the printer service at ") + target);
  return channel;
}

// The context's deadline on the system clock that gRPC takes.
void boundBy(const platform::Context& ctx, grpc::ClientContext& call) {
  if (auto deadline = ctx.Deadline()) {
    // The two clocks have different epochs, so the time left is carried over, not the time point:
    // with 300 ms left, the call gets the system clock's now plus 300 ms. A deadline already past
    // gives a negative rest and so a time in the past, and the call ends with DEADLINE_EXCEEDED.
    const auto left = *deadline - std::chrono::steady_clock::now();
    call.set_deadline(std::chrono::system_clock::now() +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(left));
  }
}

}  // namespace

platform::Result<void> PrinterServiceClient::Print(const platform::Context& ctx, const PrintService::PrintRequest& request) const {
  auto span = platform::tracing::StartSpan(ctx, "Print", "gRPCLogicPrinterService");
  // gRPC would send texts that are not UTF-8 after a log line, for the printer service to refuse.
  if (auto checked = PrinterService_gRPC::CheckTexts(request); !checked) return checked;
  auto channel = dial();
  if (!channel) {
    platform::sentry::CaptureException(channel.error());
    return platform::Fail(channel.error());
  }
  auto stub = PrintService::Print::NewStub(*channel);
  grpc::ClientContext call;
  boundBy(span.Ctx(), call);
  PrintService::ResponseStatus reply;
  if (grpc::Status status = stub->Print(&call, request, &reply); !status.ok()) {
    return platform::Fail(Tarno_gRPC::StatusError(status));
  }
  return {};
}

}  // namespace gRPCLogicPrinterService
