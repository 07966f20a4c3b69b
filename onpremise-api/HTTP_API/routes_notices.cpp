#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/notice_file_proxy.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {

// Notices for the acting employee and their files, fetched from the cloud connector. No lock and no
// permission code: what an employee may see is the operations' own filter. "/count" is static and so
// beats "/:id".
RouteGroup ApiServer::noticesRoutes() {
  return {"/notices",
          {},
          {
              Route{http::verb::get, "/", {}, call(&Logic::Backoffice::GetCashRegisterNotices, {500})},
              Route{http::verb::get, "/count", {}, call(&Logic::Backoffice::GetCashRegisterNoticesCount, {500})},
              Route{http::verb::get,
                    "/:id",
                    {},
                    call(&Logic::Backoffice::GetCashRegisterNoticeById,
                         {500, {{InternalErrors::ErrNotFound, 404, "Notice not found"}}},
                         Id{"id", 400, false, "Invalid ID format"})},
              Route{http::verb::get, "/:id/files/:file_id", {}, Custom(NoticeFileProxy(c), {"id", "file_id"})},
          }};
}

}  // namespace HTTP_API
