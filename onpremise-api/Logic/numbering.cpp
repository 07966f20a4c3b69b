/*
 * Answers a request for an invoice number with a not-available error that names the issuing area;
 * no argument is read.
 */
#include "onpremise-api/Logic/controller.h"

namespace Logic {

platform::Result<std::int64_t> Controller::GetInvoiceNumber(const platform::Context&, const std::string&,
                                                            const platform::ObjectId&) {
  return platform::Fail(Seams::NotAvailable("issuing", "GetInvoiceNumber"));
}

}  // namespace Logic
