// Journal writers of the buyer register. Their events belong to no table and no bill; they gather the
// common fields themselves and drop their failures unreported.
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using platform::Context;

// Both writers build their payload through this one function, so the buyer before and after a
// change is recorded with the same five fields. The values are positional, so their order has to
// match that of JournalBuyerData.
rec::JournalBuyerData buyerRecord(const DataStructures::Buyer& buyer) {
  return {buyer.Id, buyer.Name, buyer.TaxNumber, buyer.Address, buyer.Country};
}

}  // namespace

// Shared last step of both writers: it takes the common fields from prepareJournalEventData, then
// lays the caller's time, action and payload over them. It returns void, so a caller can't tell
// whether the event was written.
void Backoffice::storeUnreportedJournalEvent(const Context& ctx, const platform::Time& at, std::string_view action,
                                             rec::JournalEventData payload) {
  auto event = journal.prepareJournalEventData(ctx, platform::ObjectId());
  // When the preparation fails nothing is written, and the buyer operation that called carries on.
  if (!event) return;
  // Set after the preparation, so the event carries the time the caller passed, whatever the
  // preparation put there.
  event->Timestamp = at;
  event->Action = std::string(action);
  event->Data = std::move(payload);
  (void)journals.CreateCashRegisterJournalEvent(ctx, *event);
}

void Backoffice::createJournalBuyerCreated(const Context& ctx, const platform::Time& at,
                                           const DataStructures::Buyer& buyer) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalBuyerCreated", kSpanType);
  // A new buyer has no earlier state, so the first half is nullopt. The payload type is the one
  // updates use; the action tells the two events apart.
  storeUnreportedJournalEvent(span.Ctx(), at, rec::Journal::BuyerCreated,
                              rec::JournalOrderBuyerUpdatedData{std::nullopt, buyerRecord(buyer)});
}

void Backoffice::createJournalBuyerUpdated(const Context& ctx, const platform::Time& at,
                                           const DataStructures::Buyer& before, const DataStructures::Buyer& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalBuyerUpdated", kSpanType);
  // The state before the change goes first and the new one second. Both have the same type, so
  // swapping them would compile and record the change backwards.
  storeUnreportedJournalEvent(span.Ctx(), at, rec::Journal::BuyerUpdated,
                              rec::JournalOrderBuyerUpdatedData{buyerRecord(before), buyerRecord(after)});
}

}  // namespace Logic
