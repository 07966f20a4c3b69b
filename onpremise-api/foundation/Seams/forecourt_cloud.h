// ForecourtCloud: the fuel station's state for the cloud, which the forecourt area sends when the
// forecourt changes.
//
// Absent form (AbsentForecourtCloud): the snapshot answers "cloud link: SendDomsGasStationState: not
// available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace CommonLib::DataStructures {
// The fuel station's snapshot for the cloud; defined with the forecourt's records.
struct DomsGasStationState;
}  // namespace CommonLib::DataStructures

namespace Seams {

class ForecourtCloud {
 public:
  virtual ~ForecourtCloud() = default;

  // The fuel station's snapshot; the cloud's reply is not read, a failed call is returned unreported.
  virtual platform::Result<void> SendDomsGasStationState(
      const platform::Context& ctx, const CommonLib::DataStructures::DomsGasStationState& state) = 0;
};

class AbsentForecourtCloud : public virtual ForecourtCloud {
 public:
  platform::Result<void> SendDomsGasStationState(
      const platform::Context& ctx, const CommonLib::DataStructures::DomsGasStationState& state) override;
};

}  // namespace Seams
