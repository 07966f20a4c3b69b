/*
 * Reads the set's name from the store's configuration on each call, keeping no copy.
 */
#include "onpremise-api/Logic/core/catalogue_set.h"

#include <utility>

#include "onpremise-api/DB/schema.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace Logic {

platform::Result<std::string> CatalogueSet::currentDatabase(const platform::Context& ctx) {
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    // Reported here, so inCatalogue passes the error on without a second report.
    CustomSentry::CaptureError(ctx, config.error());
    return platform::Fail(config.error());
  }
  return std::move(config->CurrentlyUsedDatabase);
}

}  // namespace Logic
