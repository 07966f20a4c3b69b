// What the printout and the printout-preview groups share: the reprint handlers, the readings of their
// enumerated path parameters and the answers of the schedule routes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "onpremise-api/HTTP_API/endpoint.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/Seams/seams.h"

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

// A print type other than these two words is refused before anything is read or printed.
inline const platform::Error ErrWrongPrintType = platform::Error::New("Wrong print type");

// ":type" of a print-type route: "cash_register" (only this register's bills) gives true, "business_unit"
// (every register of the business unit) false; any other text is ErrWrongPrintType.
inline platform::Result<bool> PrintOnlyForThisCashRegister(std::string_view type) {
  if (type == "cash_register") return true;
  if (type == "business_unit") return false;
  return platform::Fail(ErrWrongPrintType);
}

// ":type" of the stock routes: "current" is the current stock (1), any other word the stock on the day (0).
inline std::int64_t StockType(std::string_view type) { return type == "current" ? 1 : 0; }

// ":type" of the reconciliation routes: "sale_reconciliation" is the intermediate closure, any other word
// the acquirer's (total) closure.
inline std::string ReconciliationType(std::string_view type) {
  return type == "sale_reconciliation" ? "SaleReconciliation" : "AcquirerReconciliation";
}

// abortEmployeeSchedule: the cloud link's "no connection" is 503, any other failure 500.
inline const Failures kScheduleFailures{500, {{Seams::ErrNoConnection, 503}}};

}  // namespace HTTP_API
