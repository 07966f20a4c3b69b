#include "onpremise-api/Logic/controller.h"

namespace Logic {

// Issued-bill queries fill this in; until then its callers get a clear "not available".
platform::Result<DataStructures::OrderBill> Controller::GetArchivedBillByUuid(const platform::Context&,
                                                                              const std::string&) {
  return platform::Fail(Seams::NotAvailable("issued-bill queries", "GetArchivedBillByUuid"));
}

}  // namespace Logic
