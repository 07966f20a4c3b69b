/*
 * Builds the GET routes that report on the installation's registration and its cloud link. Most
 * routes bind a Logic::Link operation directly; the sync and adoption checks yield a bare bool, so
 * small adapters wrap it in a one-field struct whose JsonFields gives the JSON its name. Each
 * route hands 500 to call as its error status.
 */
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/link/link.h"

namespace HTTP_API {
namespace {

// {"status": bool}
struct SyncStatusAnswer {
  bool Status = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&SyncStatusAnswer::Status>("status"));
  }
};

// {"adopted": bool}
struct AdoptedAnswer {
  bool Adopted = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&AdoptedAnswer::Adopted>("adopted"));
  }
};

platform::Result<SyncStatusAnswer> syncStatus(Logic::Link& c, const platform::Context& ctx) {
  return SyncStatusAnswer{c.CheckSyncStatus(ctx)};
}

// A failed check passes its error on instead of reading as "adopted": false, so callers can tell
// "not adopted" from "could not find out".
platform::Result<AdoptedAnswer> adopted(Logic::Link& c, const platform::Context& ctx) {
  auto answer = c.CheckIfAdopted(ctx);
  if (!answer) return platform::Fail(answer.error());
  return AdoptedAnswer{*answer};
}

}  // namespace

// The installation's registration and the state of its cloud link.

RouteGroup ApiServer::connectionStatusRoutes() {
  return {"/check_connection",
          {},
          {
              Route{http::verb::get, "/", {}, call(&Logic::Link::CheckConnectionStatus, {500})},
              Route{http::verb::get, "/sync", {}, call(syncStatus, {500})},
          }};
}

RouteGroup ApiServer::registrationRoutes() {
  return {"/register",
          {},
          {
              Route{http::verb::get, "/name", {}, call(&Logic::Link::GetOnPremiseName, {500})},
              Route{http::verb::get, "/check", {}, call(adopted, {500})},
              Route{http::verb::get, "/refresh-data", {}, call(&Logic::Link::RefreshData, {500})},
          }};
}

}  // namespace HTTP_API
