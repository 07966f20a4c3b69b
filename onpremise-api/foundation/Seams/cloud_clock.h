// CloudClock: the cloud's clock, which the register settings compare with the local one.
//
// Absent form (AbsentCloudClock): the clock answers "cloud link: GetServerTime: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <cstdint>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace Seams {

class CloudClock {
 public:
  virtual ~CloudClock() = default;

  // The cloud's clock in Unix milliseconds.
  virtual platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx) = 0;
};

class AbsentCloudClock : public virtual CloudClock {
 public:
  platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx) override;
};

}  // namespace Seams
