#include "onpremise-api/HTTP_API/controller.h"

namespace HTTP_API {

// HTML previews of the reports, and three routes that print instead (served as in "/printout"). Rows of
// other groups of work take their places as those are built (shown in brackets).
RouteGroup Controller::printoutPreviewRoutes() {
  return {"/printout_preview",
          {},
          {
              Route{http::verb::get, "/informative_invoice/:bill_uuid",
                    {checkPermissions(119)},
                    call(PrintInformativeInvoice, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/print/:bill_uuid", {}, call(ReprintBill, {500}, Text{"bill_uuid"})},
              Use{checkPermissions(200)},
              // ["/end_of_day_turnover/:date_start/:date_end" to "/stock/:type"]
              Route{http::verb::get, "/test_printout", {}, call(&Logic::Core::GetTestPrintout, {500})},
              // ["/reconciliation/:type" to "/open_tables", Use 210, the four tip routes]
          }};
}

}  // namespace HTTP_API
