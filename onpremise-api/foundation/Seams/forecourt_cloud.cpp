/*
 * Fails the snapshot at once without reading the state, so the header's forward declaration of its
 * type is enough.
 */
#include "onpremise-api/foundation/Seams/forecourt_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentForecourtCloud::SendDomsGasStationState(
    const platform::Context&, const CommonLib::DataStructures::DomsGasStationState&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendDomsGasStationState"));
}

}  // namespace Seams
