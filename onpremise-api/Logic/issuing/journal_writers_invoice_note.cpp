// Journal writer of an issued bill's invoice note changed after issue. It shares the action of the open
// bill's note change, so the journal reads both as one kind of edit of the same bill.
#include <string>
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {

void Issuing::createJournalIssuedBillInvoiceNoteUpdated(const platform::Context& outer,
                                                           const DataStructures::IssuedBill& bill,
                                                           const platform::Time& at, const std::string& before,
                                                           const std::string& after) {
  auto span = platform::tracing::StartSpan(outer, "createJournalIssuedBillInvoiceNoteUpdated", kSpanType);
  CommonLib::DataStructures::JournalEventData payload =
      CommonLib::DataStructures::JournalOrderInvoiceNotesUpdatedData{before, after};
  journal.createJournalEventWithIssuedBillPassedIn(span.Ctx(), bill.OriginalUUId, at,
                                                   CommonLib::DataStructures::Journal::OrderInvoiceNotesUpdated,
                                                   std::move(payload), bill);
}

}  // namespace Logic
