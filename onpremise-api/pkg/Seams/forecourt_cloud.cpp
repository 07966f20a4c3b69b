/*
 * Absent form of the forecourt's cloud push: the snapshot is not read, and the caller gets a
 * not-available error.
 */
#include "onpremise-api/pkg/Seams/forecourt_cloud.h"

#include "onpremise-api/pkg/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentForecourtCloud::SendDomsGasStationState(
    const platform::Context&, const CommonLib::DataStructures::DomsGasStationState&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendDomsGasStationState"));
}

}  // namespace Seams
