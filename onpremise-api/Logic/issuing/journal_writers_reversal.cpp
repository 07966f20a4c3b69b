// Journal writer of reversal bills ("issued_bill_reversed").
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {

namespace rec = CommonLib::DataStructures;

void Issuing::createJournalIssuedBillReversed(const platform::Context& outer, const platform::Time& at,
                                                 const DataStructures::IssuedBill& reversal) {
  auto span = platform::tracing::StartSpan(outer, "createJournalIssuedBillReversed", kSpanType);
  // The cloud reads these two the other way round from what their names say: "reversed" is the new
  // reversal bill, "new" the bill it cancels. The names stay as the cloud knows them.
  rec::JournalIssuedBillReversedData payload{reversal.UUId, reversal.ParentId, reversal.ReversalBillReason};
  journal.createJournalEventWithIssuedBillPassedIn(span.Ctx(), reversal.OriginalUUId, at,
                                                   rec::Journal::IssuedBillReversed, std::move(payload), reversal);
}

}  // namespace Logic
