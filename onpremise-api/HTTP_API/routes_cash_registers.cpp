#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/link/link.h"

namespace HTTP_API {
namespace {

// {"last_sync_time": time}
struct LastSyncTimeAnswer {
  platform::Time LastSyncTime;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&LastSyncTimeAnswer::LastSyncTime>("last_sync_time"));
  }
};

// {"cash_register_status": bool}
struct CashRegisterStatusAnswer {
  bool CashRegisterStatus = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&CashRegisterStatusAnswer::CashRegisterStatus>("cash_register_status"));
  }
};

platform::Result<CashRegisterStatusAnswer> cashRegisterStatus(Logic::Link& c, const platform::Context& ctx) {
  auto disabled = c.GetCashRegisterStatus(ctx);
  if (!disabled) return platform::Fail(disabled.error());
  return CashRegisterStatusAnswer{*disabled};
}

platform::Result<LastSyncTimeAnswer> lastSyncTime(Logic::RegisterSettings& c, const platform::Context& ctx) {
  return LastSyncTimeAnswer{c.GetCashRegisterLastSyncTime(ctx)};
}

}  // namespace

// The cash register, whether the cloud has disabled it, and the installation's life.
RouteGroup ApiServer::cashRegisterRoutes() {
  using L = Logic::RegisterSettings;
  const Failures fails{500};
  return {"/cash_registers",
          {},
          {
              // Answered without the card terminal's password, as every answer (answer_secrets.h).
              Route{http::verb::get, "/", {}, call(&L::GetCashRegister, fails)},
              Route{http::verb::get, "/cash_register_status", {}, call(cashRegisterStatus, fails)},
              Route{http::verb::get, "/last_sync_time", {}, call(lastSyncTime, fails)},
              Route{http::verb::get, "/deleted", {}, call(&L::GetCashRegisterDeleted, fails)},
              // Removes the store and ends the service: only a known employee may ask for it.
              Route{http::verb::post, "/reset", {requireEmployee()}, call(&L::ResetCashRegister, fails)},
          }};
}

RouteGroup ApiServer::serverTimeRoutes() {
  return {"/server_time", {}, {Route{http::verb::get, "/", {}, call(&Logic::RegisterSettings::GetServerTime, {500})}}};
}

}  // namespace HTTP_API
