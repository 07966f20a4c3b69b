/*
 * Fails the time request, so that no number can be mistaken for a clock reading.
 */
#include "onpremise-api/foundation/Seams/cloud_clock.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<std::int64_t> AbsentCloudClock::GetServerTime(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetServerTime"));
}

}  // namespace Seams
