#include "onpremise-api/HTTP_API/controller.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace HTTP_API {

// The open bills: opening them, adding products and changing lines and notes. Every route holds the sync
// lock for the whole request; the titled note, line options and packaging sub-paths ("/notes",
// "/bill_options", "/buyers") are fixed segments, which win over a bill uuid in the same place.
RouteGroup Controller::billsRoutes() {
  using L = Logic::Controller;
  auto locked = [this] { return HandlersChain{LockParalelExecution()}; };
  return {"/bills",
          {},
          {
              Route{http::verb::get, "/:table_id/new", locked(), call(&L::CreateBill, {422}, Id{"table_id"})},
          }};
}

}  // namespace HTTP_API
