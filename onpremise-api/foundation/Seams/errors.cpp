/*
 * Builds the absence errors and tells which failures mean the cloud can't be reached.
 */
#include "onpremise-api/foundation/Seams/errors.h"

#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"

namespace Seams {

platform::Error NotAvailable(std::string_view collaborator, std::string_view operation) {
  std::string where(collaborator);
  where.append(": ").append(operation);
  // Wrapped rather than made new, so that CloudUnreachable still finds ErrNotAvailable through Is.
  return platform::Error::Wrap(ErrNotAvailable, where);
}

bool CloudUnreachable(const platform::Error& err) {
  return err.Is(ErrNotAvailable) || err.Is(Tarno_gRPC::CodeError(grpc::StatusCode::UNAVAILABLE));
}

}  // namespace Seams
