// PrintRelay: a print job for a printer that belongs to another cash register, which the cloud relays to
// that register. The print dispatcher sends through it what it may not print locally.
//
// Absent form (AbsentPrintRelay): the job answers "cloud link: SendPrintRequest: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/report.h"

namespace Seams {

class PrintRelay {
 public:
  virtual ~PrintRelay() = default;

  // One call that reaches the cloud within its deadline or fails, reported.
  virtual platform::Result<void> SendPrintRequest(const platform::Context& ctx,
                                                  const DataStructures::PrintRequest& request) = 0;
};

class AbsentPrintRelay : public virtual PrintRelay {
 public:
  platform::Result<void> SendPrintRequest(const platform::Context& ctx,
                                          const DataStructures::PrintRequest& request) override;
};

}  // namespace Seams
