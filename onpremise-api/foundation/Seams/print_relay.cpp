/*
 * Fails each print job at once with the not-available error naming SendPrintRequest, reading
 * neither the context nor the request.
 */
#include "onpremise-api/foundation/Seams/print_relay.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentPrintRelay::SendPrintRequest(const platform::Context&,
                                                          const DataStructures::PrintRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendPrintRequest"));
}

}  // namespace Seams
