#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"

namespace Logic {

// The receipts and slips of issued bills are built with the printouts; until then their callers get a
// clear "not available" (issuing answers it as its print failure).
platform::Result<void> Controller::PrintPrintoutBill(const platform::Context&, const std::string&, bool, bool, bool) {
  return platform::Fail(Seams::NotAvailable("receipts and slips", "PrintPrintoutBill"));
}

platform::Result<void> Controller::PrintReturnablePackaging(const platform::Context&,
                                                            const DataStructures::ReturnablePackagingOnBill&,
                                                            std::int64_t, std::int64_t) {
  return platform::Fail(Seams::NotAvailable("receipts and slips", "PrintReturnablePackaging"));
}

void Controller::PrintOrderNumberSlipForPaidBill(const platform::Context& ctx, const std::string&) {
  CustomSentry::CaptureError(ctx, Seams::NotAvailable("receipts and slips", "PrintOrderNumberSlipForPaidBill"));
}

}  // namespace Logic
