// CatalogueRefresh: the full download of the catalogue from the cloud into the spare catalogue set, and
// what the download learned that the store does not say at once (whether a right is limited in time).
// The link area starts the download; the tab engine asks the flag.
//
// Absent form (AbsentCatalogueRefresh): the download answers "cloud link: RefreshDatabase: not
// available"; no right is limited in time.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/values.h"

namespace Seams {

class CatalogueRefresh {
 public:
  virtual ~CatalogueRefresh() = default;

  // The full catalogue download into the spare set and its swap: the labels of the data sets that failed.
  // It runs on a context of its own (at most 150 s); `ctx` is not used. A download already running makes
  // it fail at once with InternalErrors::ErrAlreadyInProgress.
  virtual platform::Result<platform::List<std::string>> RefreshDatabase(const platform::Context& ctx) = 0;
  // Whether some employee's "edit_ordered_products" right is limited in time.
  virtual bool TimeLimitedPermissionEnabled() = 0;
};

class AbsentCatalogueRefresh : public virtual CatalogueRefresh {
 public:
  platform::Result<platform::List<std::string>> RefreshDatabase(const platform::Context& ctx) override;
  bool TimeLimitedPermissionEnabled() override;
};

}  // namespace Seams
