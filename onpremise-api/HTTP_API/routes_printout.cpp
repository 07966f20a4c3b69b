#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// Printouts on the register's printer; every route answers a bare status. No route takes the sync lock.
// Rows of other groups of work take their places as those are built (shown in brackets); the permission
// middleware rows reach only the routes after them.
RouteGroup Controller::printoutRoutes() {
  return {"/printout",
          {},
          {
              Route{http::verb::get, "/informative_invoice/:bill_uuid",
                    {checkPermissions(119)},
                    call(PrintInformativeInvoice, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/print/:bill_uuid", {}, call(ReprintBill, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/beep", {}, call(&Logic::Issuing::PrinterBeep, {500})},
              Use{checkPermissions(200)},
              // ["/end_of_day_turnover/:date_start/:date_end" to "/employees_time/:date_start/:date_end"]
              Route{http::verb::get, "/test_printout", {}, call(&Logic::Core::GetTestPrintout, {500})},
              // ["/payment_types_together/:date_start/:date_end" to "/all_employees_schedule/:week_start",
              //  Use 210, the six tip routes]
          }};
}

}  // namespace HTTP_API
