// FromLocal: the wire payload kind (PrintService::ReportType) of a local report type.
//
// The service numbers its kinds of printout itself (DataStructures: InvoiceConst = 0 ... OrderNumberSlip-
// Printout = 39); print requests carry those numbers, also through the cloud, and only the envelope that
// goes to the printer service carries the wire number. The two numberings differ in more than an offset
// (the inventory sheet, the slip, working time and the tip printouts sit elsewhere on the wire), so the
// translation is a table. A local type outside 0..39 becomes InvalidPrintout (0); the job still goes out.
//
// Thread safety: a pure function.
#pragma once

#include <cstdint>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"

namespace PrintRequestReportType {

PrintService::ReportType FromLocal(std::int64_t localReportType);

}  // namespace PrintRequestReportType
