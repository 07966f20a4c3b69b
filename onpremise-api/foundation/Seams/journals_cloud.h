// JournalsCloud: the sending passes of the two journals (the cash register's and the fuel station's),
// which the business logic's journal frame starts after it wrote events.
//
// Absent form (AbsentJournalsCloud): every pass answers "cloud link: <operation>: not available", so
// every event stays pending.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace Seams {

class JournalsCloud {
 public:
  virtual ~JournalsCloud() = default;

  // One sending pass over the pending events of the cash-register journal, or of the fuel-station
  // journal (JournalSync, with the link's call of SendJournalEvents or SendGasStationJournalEvents). Events
  // the cloud has not confirmed stay pending; while the link cannot send, every event does.
  virtual platform::Result<void> SyncJournalEvents(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) = 0;
};

class AbsentJournalsCloud : public virtual JournalsCloud {
 public:
  platform::Result<void> SyncJournalEvents(const platform::Context& ctx) override;
  platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) override;
};

}  // namespace Seams
