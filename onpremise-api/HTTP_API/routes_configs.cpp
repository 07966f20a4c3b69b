/*
 * Builds the route group under "/configs", where each row is a GET tied to a method of the logic
 * area that owns the setting: register settings, back office, payments, tabs or price timing. The
 * rows read no path values and no body, so a request carries nothing but its path into the logic.
 * The version alone passes through a local adapter, because it has to be wrapped in an object
 * first.
 */
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/price_timing.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace HTTP_API {
namespace {

// {"version": text}
struct VersionAnswer {
  std::string Version;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&VersionAnswer::Version>("version"));
  }
};

// Wraps the bare version text so that the front end gets {"version": text}. An error is passed on
// unchanged, which leaves the choice of status to the route's failure set.
platform::Result<VersionAnswer> version(Logic::RegisterSettings& c, const platform::Context& ctx) {
  auto v = c.GetCashRegisterVersion(ctx);
  if (!v) return platform::Fail(v.error());
  return VersionAnswer{std::move(*v)};
}

}  // namespace

// The settings of this installation's cash register. Rows of other groups of work take their places as
// those are built: "/deposit_specification" after the
// integrations, "/table_color" last.
RouteGroup ApiServer::configsRoutes() {
  using L = Logic::RegisterSettings;
  // One failure set serves every row: 500 with no error singled out for another status, so a
  // setting that can't be read is never answered as 404.
  const Failures fails{500};
  return {"/configs",
          {},
          {
              Route{http::verb::get, "/web_config", {}, call(&L::GetWebConfig, fails)},
              Route{http::verb::get, "/printer_config", {}, call(&L::GetPrinterConfig, fails)},
              Route{http::verb::get, "/cash_register_config", {}, call(&L::GetCashRegisterConfig, fails)},
              Route{http::verb::get, "/cash_register_version", {}, call(version, fails)},
              Route{http::verb::get, "/tip_configuration", {}, call(&L::GetTipConfiguration, fails)},
              Route{http::verb::get, "/resvo", {}, call(&Logic::Backoffice::GetResvoConfiguration, fails)},
              Route{http::verb::get, "/course_menu_configuration", {}, call(&L::GetCourseMenuConfiguration, fails)},
              Route{http::verb::get, "/quick_payment_types", {}, call(&Logic::Payments::GetQuickPaymentTypes, fails)},
              Route{http::verb::get, "/integrations_config", {},
                    call(&Logic::Backoffice::GetIntegrationsConfig, fails)},
              Route{http::verb::get, "/table_color", {}, call(&Logic::Tabs::GetTableColorConfiguration, fails)},

              Route{http::verb::get, "/next_prices_update_timestamp", {},
                    call(&Logic::PriceTiming::GetNextPricesUpdateTimestamp, fails)},

              Route{http::verb::get, "/deposit_specification", {},
                    call(&Logic::Backoffice::GetDepositSpecificationConfiguration, fails)},
          }};
}

}  // namespace HTTP_API
