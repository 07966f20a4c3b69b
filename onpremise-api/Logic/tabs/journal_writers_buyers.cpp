// Journal writers of buyers on open bills: a buyer put on or taken off.
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::BuyerOnBill;
using platform::Context;

}  // namespace

// The cloud reads an absent buyer as a reference with every field empty, never as null.
rec::JournalBuyerData journalBuyerReference(const std::optional<BuyerOnBill>& buyer) {
  if (!buyer) return {};
  return {buyer->Id, buyer->Name, buyer->TaxNumber, buyer->Address, buyer->Country};
}

void TabJournal::createJournalOrderBuyerUpdated(const Context& ctx, const JournalBill& bill,
                                                const platform::Time& at, std::string_view action,
                                                const std::optional<BuyerOnBill>& before,
                                                const std::optional<BuyerOnBill>& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderBuyerUpdated", kSpanType);
  journal.createJournalEvent(
      span.Ctx(), bill, at, action,
      rec::JournalOrderBuyerUpdatedData{journalBuyerReference(before), journalBuyerReference(after)});
}

void TabJournal::createJournalOrderBuyerDeleted(const Context& ctx, const JournalBill& bill,
                                                const platform::Time& at, const std::optional<BuyerOnBill>& before) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderBuyerDeleted", kSpanType);
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::OrderBuyerDeleted,
                     rec::JournalOrderBuyerUpdatedData{journalBuyerReference(before), std::nullopt});
}


}  // namespace Logic
