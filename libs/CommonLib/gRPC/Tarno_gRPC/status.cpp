#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"

#include <grpcpp/support/status.h>

#include <array>
#include <string>

namespace Tarno_gRPC {
namespace {

// Codes 0 to 16 as gRPC defines them; the names are those gRPC uses in status texts.
constexpr std::array<std::string_view, 17> kCodeNames = {
    "OK",       "Canceled",          "Unknown",         "InvalidArgument", "DeadlineExceeded", "NotFound",
    "AlreadyExists", "PermissionDenied", "ResourceExhausted", "FailedPrecondition", "Aborted",
    "OutOfRange", "Unimplemented",    "Internal",        "Unavailable",     "DataLoss",         "Unauthenticated",
};

// A named error per code. Its own message is empty, so wrapping it adds nothing to the text of the
// wrapping error while keeping the identity that Is() looks for.
const std::array<platform::Error, kCodeNames.size()>& codeErrors() {
  static const auto errors = [] {
    std::array<platform::Error, kCodeNames.size()> all;
    for (auto& e : all) e = platform::Error::New("");
    // A call this side cancelled is also its caller's doing (platform::ErrCallCanceled), still without text.
    all[static_cast<size_t>(grpc::StatusCode::CANCELLED)] = platform::Error::Wrap(platform::ErrCallCanceled, "");
    return all;
  }();
  return errors;
}

size_t codeIndex(grpc::StatusCode code) {
  auto i = static_cast<size_t>(code);
  return i < kCodeNames.size() ? i : static_cast<size_t>(grpc::StatusCode::UNKNOWN);
}

}  // namespace

const platform::Error ErrEndOfStream = platform::Error::New("end of the command stream");
const platform::Error ErrStreamClosed = platform::Error::New("the command stream is closed for sending");

const platform::Error& CodeError(grpc::StatusCode code) { return codeErrors()[codeIndex(code)]; }

std::string_view StatusCodeName(grpc::StatusCode code) {
  auto i = static_cast<size_t>(code);
  return i < kCodeNames.size() ? kCodeNames[i] : std::string_view("Unknown");
}

platform::Error StatusError(const grpc::Status& status) {
  std::string text = "rpc error: code = ";
  text += StatusCodeName(status.error_code());
  text += " desc = ";
  text += status.error_message();
  return platform::Error::Wrap(CodeError(status.error_code()), text);
}

grpc::StatusCode StatusCodeOf(const platform::Error& err) {
  const auto& errors = codeErrors();
  for (size_t i = 0; i < errors.size(); ++i) {
    if (err.Is(errors[i])) return static_cast<grpc::StatusCode>(i);
  }
  return grpc::StatusCode::UNKNOWN;
}

}  // namespace Tarno_gRPC
