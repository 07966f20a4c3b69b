/*
 * Fails both sending passes at once without looking at the journals; each error names its own
 * pass, which tells the two apart.
 */
#include "onpremise-api/foundation/Seams/journals_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentJournalsCloud::SyncJournalEvents(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncJournalEvents"));
}
platform::Result<void> AbsentJournalsCloud::SyncGasStationJournalEvents(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncGasStationJournalEvents"));
}

}  // namespace Seams
