// The reprint handlers served by both the printout and the printout-preview groups.
#pragma once

#include <string>

#include "onpremise-api/HTTP_API/endpoint.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace HTTP_API {

// A copy of an issued bill with its slips, served by the printout and the printout-preview groups.
inline platform::Result<void> ReprintBill(Logic::Issuing& c, const platform::Context& ctx,
                                          const std::string& billUuid) {
  return PrintedUnlessMissing(c.PrintPrintoutBill(ctx, billUuid, true, false, false));
}

// The informative invoice of an open bill, served by the printout and the printout-preview groups.
inline platform::Result<void> PrintInformativeInvoice(Logic::Issuing& c, const platform::Context& ctx,
                                                      const std::string& billUuid) {
  return PrintedUnlessMissing(c.PrintInformativeInvoice(ctx, billUuid));
}

}  // namespace HTTP_API
