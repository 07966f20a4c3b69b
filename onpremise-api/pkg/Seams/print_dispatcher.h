// PrintDispatcher: the seam through which every printout leaves the business logic (its implementation
// is the dispatcher of package PrintRequest, which prints locally or through the cloud).
//
// Absent form (AbsentPrintDispatcher()): every printout answers "print dispatcher: Print: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"

namespace Seams {

class PrintDispatcher {
 public:
  virtual ~PrintDispatcher() = default;
  // Prints `payload` (an encoded printer-service message) as local report type `reportType` on
  // `printerId`, locally or through the cloud.
  virtual platform::Result<void> Print(const platform::Context& ctx, const std::string& payload,
                                       std::int64_t reportType, const std::string& language,
                                       const platform::ObjectId& printerId) = 0;
};

std::shared_ptr<PrintDispatcher> AbsentPrintDispatcher();

}  // namespace Seams
