// PrinterServiceClient: the client of the local printer service. Print sends one envelope with the remote method
// "/PrintService.Print/Print" and answers whether the call went through; the reply's status text means
// nothing to this service and is not read.
//
// Every call dials anew: the target is read from PRINT_SERVICE_CONNECTOR_GRPC at each call (no default;
// unset or empty fails at once, before any network work), the transport is plain text, and the channel
// keeps its connections to itself (a local subchannel pool), so no connection outlives a call or is shared
// between calls. An envelope with a text that is not UTF-8 is refused before dialling
// (PrinterService_gRPC::CheckTexts). The call is bounded by the context's deadline, if it has one; there
// is no retry. A call that cannot reach the printer service fails as soon as gRPC knows (no waiting for
// the service to come up). A failed dial is reported to the error tracker here, without request
// breadcrumbs; a failed call is only returned, as the gRPC status error of Tarno_gRPC/status.h.
//
// One instance serves the print dispatcher and the cloud link's relayed jobs.
//
// Thread safety: stateless; Print may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

// Callers that build a job include the generated printer-service header themselves; this one only names it.
namespace PrintService {
class PrintRequest;
}  // namespace PrintService

namespace gRPCLogicPrinterService {

// The environment variable that names the printer service ("host:port" or any gRPC target).
inline constexpr const char* kTargetVariable = "PRINT_SERVICE_CONNECTOR_GRPC";

class PrinterServiceClient {
 public:
  platform::Result<void> Print(const platform::Context& ctx, const PrintService::PrintRequest& request) const;
};

}  // namespace gRPCLogicPrinterService
