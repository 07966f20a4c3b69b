/*
 * Fails the catalogue download without touching the spare set, and answers the permission question
 * with a fixed value.
 */
#include "onpremise-api/foundation/Seams/catalogue_refresh.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<platform::List<std::string>> AbsentCatalogueRefresh::RefreshDatabase(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "RefreshDatabase"));
}
// A bool has no room for an error, so callers just see no limit.
bool AbsentCatalogueRefresh::TimeLimitedPermissionEnabled() { return false; }

}  // namespace Seams
