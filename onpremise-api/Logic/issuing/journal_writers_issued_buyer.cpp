// Journal writer of the buyer changed on an issued bill.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tab_journal.h"

namespace Logic {

namespace rec = CommonLib::DataStructures;
using platform::Context;

// Files one event for a buyer change under the bill's OriginalUUId, the uuid of the open bill it
// came from, while the payload names the issued bill by its own UUId. Both buyers pass through
// journalBuyerReference as optionals, so a buyer added or removed is journalled as well as one
// replaced by another.
void Issuing::createJournalIssuedBillBuyerUpdated(const Context& ctx, const DataStructures::IssuedBill& bill,
                                                     const platform::Time& at, const std::optional<DataStructures::BuyerOnBill>& before,
                                                     const std::optional<DataStructures::BuyerOnBill>& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalIssuedBillBuyerUpdated", kSpanType);
  journal.createJournalEventWithIssuedBillPassedIn(
      span.Ctx(), bill.OriginalUUId, at, rec::Journal::IssuedBillBuyerUpdated,
      rec::JournalIssuedBillBuyerUpdatedData{bill.UUId, journalBuyerReference(before),
                                             journalBuyerReference(after)},
      bill);
}

}  // namespace Logic
