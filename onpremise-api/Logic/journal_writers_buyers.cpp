// Journal writers of buyers on bills: a buyer put on or taken off an open bill, and a buyer changed on
// an issued bill.
#include "onpremise-api/Logic/operations.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::BuyerOnBill;
using platform::Context;

// The cloud reads an absent buyer as a reference with every field empty, never as null.
rec::JournalBuyerData buyerReference(const std::optional<BuyerOnBill>& buyer) {
  if (!buyer) return {};
  return {buyer->Id, buyer->Name, buyer->TaxNumber, buyer->Address, buyer->Country};
}

}  // namespace

void Operations::createJournalOrderBuyerUpdated(const Context& ctx, const std::string& billUuid,
                                                const platform::Time& at, std::string_view action,
                                                const std::optional<BuyerOnBill>& before,
                                                const std::optional<BuyerOnBill>& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderBuyerUpdated", kSpanType);
  core.createJournalEvent(span.Ctx(), billUuid, at, action,
                     rec::JournalOrderBuyerUpdatedData{buyerReference(before), buyerReference(after)});
}

void Operations::createJournalOrderBuyerDeleted(const Context& ctx, const std::string& billUuid,
                                                const platform::Time& at, const std::optional<BuyerOnBill>& before) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderBuyerDeleted", kSpanType);
  core.createJournalEvent(span.Ctx(), billUuid, at, rec::Journal::OrderBuyerDeleted,
                     rec::JournalOrderBuyerUpdatedData{buyerReference(before), std::nullopt});
}

void Operations::createJournalIssuedBillBuyerUpdated(const Context& ctx, const DataStructures::IssuedBill& bill,
                                                     const platform::Time& at, const std::optional<BuyerOnBill>& before,
                                                     const std::optional<BuyerOnBill>& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalIssuedBillBuyerUpdated", kSpanType);
  core.createJournalEventWithIssuedBillPassedIn(
      span.Ctx(), bill.OriginalUUId, at, rec::Journal::IssuedBillBuyerUpdated,
      rec::JournalIssuedBillBuyerUpdatedData{bill.UUId, buyerReference(before), buyerReference(after)}, bill);
}

}  // namespace Logic
