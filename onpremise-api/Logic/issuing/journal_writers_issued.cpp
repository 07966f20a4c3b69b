// Journal writers of issued bills' payments: the open bill paid ("order_paid") and the payment lines of an
// issued bill changed afterwards (any other action, "issued_bill_payment_updated").
#include <string>
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::PaymentTypeOnBill;

// Issued-bill payments journal their amounts only: the tip stays 0 even on a line that carries one.
platform::List<rec::JournalPaymentType> paymentReferences(const platform::List<PaymentTypeOnBill>& lines) {
  auto references = platform::List<rec::JournalPaymentType>::Empty();
  references.reserve(lines.size());
  for (const auto& line : lines) references.push_back({line.PaymentTypeID, line.Name, line.TotalPrice, 0});
  return references;
}

}  // namespace

void Issuing::createJournalIssuedBillPaymentChanged(const platform::Context& outer, const std::string& billUuid,
                                                       const platform::Time& at, std::string_view action,
                                                       const DataStructures::IssuedBill& bill,
                                                       const platform::List<PaymentTypeOnBill>& before) {
  auto span = platform::tracing::StartSpan(outer, "createJournalIssuedBillPaymentChanged", kSpanType);
  const platform::Context& ctx = span.Ctx();
  auto newPayments = paymentReferences(bill.PaymentTypes);
  // Both actions need the register the trigger read, though only a change uses it: without it there is no
  // event at all. The store reported its own failures; the journal adds nothing.
  const auto trigger = journal.journalTrigger(ctx);
  if (!trigger->database || !trigger->cashRegister) return;
  const auto& cashRegister = trigger->cashRegister;

  rec::JournalEventData payload;
  if (action == rec::Journal::OrderPaid) {
    payload = rec::JournalOrderPaidData{bill.UUId, bill.BillBusinessUnitId, bill.BillCashRegisterId,
                                        std::to_string(bill.BillIdentifier), std::move(newPayments)};
  } else {
    // The business unit is this register's, even for a bill another register issued; the register text
    // is the issuing one's, from the bill.
    payload = rec::JournalIssuedBillPaymentUpdatedData{bill.UUId,
                                                       bill.BillIdentifier,
                                                       cashRegister->BusinessUnit.Id,
                                                       bill.BillCashRegisterId,
                                                       paymentReferences(before),
                                                       std::move(newPayments)};
  }
  journal.createJournalEventWithIssuedBillPassedIn(ctx, billUuid, at, action, std::move(payload), bill);
}

}  // namespace Logic
