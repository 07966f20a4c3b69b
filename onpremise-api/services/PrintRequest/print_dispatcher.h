// PrintDispatcher: the print dispatcher, the one way out of the service for every printout. Its callers build a
// payload message of the printer-service protocol, encode it and hand over the bytes with the local report
// type, the caller's language and the target printer; the dispatcher completes the envelope from the
// store and routes the job.
//
// Print, in this order (the first failure ends it and nothing prints):
//   1. the acting employee's id from the caller's context (the nil id when it has none);
//   2. a context of its own, detached from the caller's deadline and cancellation (a caller that gives up
//      does not stop a print under way), with a deadline of its own (30 s) that bounds everything below;
//   3. the catalogue set in use; every read below goes to it;
//   4. the employee text: empty for a delivery-order ticket (WoltPrintOrder), and no employee is read for
//      it; otherwise the employee is read (a context without an employee fails here with the store's
//      not-found) and the text is the employee's name, or empty when the employee holds permission 103
//      (view all bills);
//   5. the cash register, whose business unit makes the venue block (address: formatBusinessUnitAddress);
//   6. the target printer's record;
//   7. the logo, looked up in the printer's maximum logo size: for a receipt (InvoiceConst) the payload is
//      decoded (an undecodable receipt fails) and the receipt's own logo is taken when its id is a valid,
//      non-nil id and the logo is stored; otherwise, or when that gives no image, the printer's logo when it
//      has one; a logo that can't be found means no logo;
//   8. header and footer: the printer's own, unless the printer belongs to no business unit (nil id): then
//      the business unit's, even when those are empty;
//   9. the envelope: printer block, venue block, the wire report type (FromLocal), the payload unchanged,
//      the language, the employee text;
//  10. the route. Locally when the printer's interface type (as the envelope carries it, 32 bits) is not 0
//      and the printer belongs to this cash register or to none, or when it is 0 and this register is on
//      the local network; otherwise through the cloud.
// Local: the line "Printing on local network", the printer-service client's Print; on success the line
// "fmt done". Cloud: a print request {printer id, local report type, a new UUID, the payload} to the cloud
// link's SendPrintRequest; the envelope is not sent (the owning register builds its own). A failure of
// either path is reported (CaptureError) and answered with InternalErrors::ErrPrintingFailed
// ("Prišlo je do napake pri tiskanju računa"). No retry. Store failures and the receipt's decoding failure
// are returned unchanged and not reported here. A failure the stop caused (the cloud link ends its wait at
// the stop that the caller's context carries, which the print's own context keeps) is not reported, and is
// answered with the same text, marked for the callers above (Seams::PrintFailure).
//
// PrintKnowing is Print for a caller that read some of steps 3 to 6 in its own request already: it takes
// the set's name from the caller, and with it the employee (when it is the acting one), the register and the
// printer (when it is the target one) the caller read, and reads only the rest.
//
// Thread safety: holds no mutable state; Print may run on any number of threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/duration.h"
#include "onpremise-api/foundation/Seams/print_dispatcher.h"

namespace DB {
class DB;
}  // namespace DB
namespace DataStructures {
struct BusinessUnit;
}  // namespace DataStructures
namespace gRPCLogicPrinterService {
class PrinterServiceClient;
}  // namespace gRPCLogicPrinterService
namespace Seams {
class PrintRelay;
}  // namespace Seams

namespace PrintRequest {

// The deadline of one print, store reads included.
inline constexpr std::chrono::seconds kPrintDeadline{30};

class PrintDispatcher final : public Seams::PrintDispatcher {
 public:
  // `relay` is the cloud's print relay (the cloud link). `deadline` is kPrintDeadline but for tests.
  PrintDispatcher(std::shared_ptr<const gRPCLogicPrinterService::PrinterServiceClient> grpcPrintService,
             std::shared_ptr<Seams::PrintRelay> relay, std::shared_ptr<DB::DB> db,
             platform::Duration deadline = kPrintDeadline);

  platform::Result<void> Print(const platform::Context& ctx, const std::string& payload, std::int64_t reportType,
                               const std::string& locale, const platform::ObjectId& printerId) override;
  // Print taking the catalogue set's name, the employee, the register and the printer from `known` where
  // they are the ones steps 3 to 6 would read; the rest is read as Print reads it.
  platform::Result<void> PrintKnowing(const platform::Context& ctx, const std::string& payload,
                                      std::int64_t reportType, const std::string& locale,
                                      const platform::ObjectId& printerId, const Seams::PrintFacts& known) override;

 private:
  std::shared_ptr<const gRPCLogicPrinterService::PrinterServiceClient> grpcPrintService;
  std::shared_ptr<Seams::PrintRelay> relay;
  std::shared_ptr<DB::DB> db;
  const platform::Duration deadline;
};

// The business unit's address on one line: the street, the house number, and the postal code and city
// (joined by a blank and trimmed), each only when not empty, joined by ", ". Nothing gives "".
std::string formatBusinessUnitAddress(const DataStructures::BusinessUnit& businessUnit);

}  // namespace PrintRequest
