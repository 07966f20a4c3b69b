// Journal writers of staff actions that belong to no bill.
#include "onpremise-api/Logic/backoffice/backoffice.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"

namespace Logic {

// Records who handed over to whom, along with the table count exactly as the caller gives it. Both
// employees have the same type, so swapped arguments would compile and reverse the transfer.
void Backoffice::createJournalEmployeeTransfer(const platform::Context& ctx, const platform::Time& at,
                                               const DataStructures::Employee& before,
                                               const DataStructures::Employee& after, std::int64_t tablesCount) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEmployeeTransfer", kSpanType);
  CommonLib::DataStructures::JournalEmployeeTransferData payload{before.Id, before.Name, after.Id, after.Name,
                                                                 tablesCount};
  // The zero id and the empty string stand where an event tied to a bill would name it.
  journal.storeJournalEvent(span.Ctx(), at, CommonLib::DataStructures::Journal::EmployeeTransfer, std::move(payload),
                            platform::ObjectId(), "");
}

}  // namespace Logic
