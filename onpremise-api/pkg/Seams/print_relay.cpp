/*
 * Absent form of the relay for remote print jobs: the request is not read, and the call fails as
 * not available.
 */
#include "onpremise-api/pkg/Seams/print_relay.h"

#include "onpremise-api/pkg/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentPrintRelay::SendPrintRequest(const platform::Context&,
                                                          const DataStructures::PrintRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendPrintRequest"));
}

}  // namespace Seams
