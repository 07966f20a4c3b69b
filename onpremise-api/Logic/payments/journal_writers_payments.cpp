// Journal writers of the split payments of open bills ("order_process_payment_created" and
// "order_process_payment_deleted").
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace Logic {
namespace rec = CommonLib::DataStructures;

// Both name the payment type as the catalogue set named at the trigger has it; when the set's name or the
// type can't be read the event is not written and nobody is told: the payment itself is already stored.
void Payments::createJournalOrderProcessPayment(const platform::Context& ctx, const JournalBill& bill,
                                                const platform::Time& at, std::string_view action,
                                                const platform::ObjectId& paymentTypeId, std::int64_t amount) {
  const auto trigger = journal.journalTrigger(ctx);
  if (!trigger->database) return;
  auto type = catalogue.GetPaymentTypeById(ctx, *trigger->database, paymentTypeId);
  if (!type) return;
  journal.createJournalEvent(ctx, bill, at, action, rec::JournalPaymentType{type->Id, type->Name, amount, 0});
}

void Payments::createJournalOrderProcessPaymentAdded(const platform::Context& outer, const JournalBill& bill,
                                                       const platform::Time& at,
                                                       const platform::ObjectId& paymentTypeId, std::int64_t amount) {
  auto span = platform::tracing::StartSpan(outer, "createJournalOrderProcessPaymentAdded", kSpanType);
  createJournalOrderProcessPayment(span.Ctx(), bill, at, rec::Journal::OrderProcessPaymentCreated, paymentTypeId,
                                   amount);
}

void Payments::createJournalOrderProcessPaymentDeleted(const platform::Context& outer, const JournalBill& bill,
                                                         const platform::Time& at,
                                                         const platform::ObjectId& paymentTypeId, std::int64_t amount) {
  auto span = platform::tracing::StartSpan(outer, "createJournalOrderProcessPaymentDeleted", kSpanType);
  createJournalOrderProcessPayment(span.Ctx(), bill, at, rec::Journal::OrderProcessPaymentDeleted, paymentTypeId,
                                   amount);
}

}  // namespace Logic
