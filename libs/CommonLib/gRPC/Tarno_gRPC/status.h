// Errors of calls to the cloud: a gRPC status carried as a platform::Error without losing its code.
//
// The client returns the status that the transport or the cloud gave, unchanged in substance: the error's
// message is "rpc error: code = <Code> desc = <message>" and the error Is() the named error of its code, so
// callers test for a kind of failure by identity (err.Is(CodeError(grpc::StatusCode::DEADLINE_EXCEEDED)))
// and read the code back with StatusCodeOf. Two more named errors belong to the command stream.
//
// Thread safety: all functions may be called from any thread; the named errors are immutable.
#pragma once

#include <grpcpp/support/status_code_enum.h>

#include <string_view>

#include "libs/platform/errors/error.h"

// Only the code enumeration is needed here; the status class stays out of the many units that merely
// name these errors.
namespace grpc {
class Status;
}  // namespace grpc

namespace Tarno_gRPC {

// The named error of a status code (one per code; OK has one too, but no call fails with it).
const platform::Error& CodeError(grpc::StatusCode code);

// The error of a failed call. REQUIRES: !status.ok().
platform::Error StatusError(const grpc::Status& status);

// The status code of an error made by StatusError; UNKNOWN for any other error.
grpc::StatusCode StatusCodeOf(const platform::Error& err);

// The canonical name of a code as gRPC spells it in texts ("DeadlineExceeded", "Unavailable").
std::string_view StatusCodeName(grpc::StatusCode code);

// Receiving on the command stream found the plain end of the stream: the cloud closed it with OK.
extern const platform::Error ErrEndOfStream;

// Sending on the command stream failed because the stream is over or its sending side is closed; the next
// receive tells how the stream ended.
extern const platform::Error ErrStreamClosed;

}  // namespace Tarno_gRPC
