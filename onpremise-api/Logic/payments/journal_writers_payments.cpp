// Journal writers of the split payments of open bills ("order_process_payment_created" and
// "order_process_payment_deleted").
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/payments/payments.h"

namespace Logic {
namespace rec = CommonLib::DataStructures;

// Both name the payment type as the catalogue set in use has it; when the set or the type can't be read
// the event is not written and nobody is told: the payment itself is already stored.
void Payments::createJournalOrderProcessPaymentAdded(const platform::Context& outer, const std::string& billUuid,
                                                       const platform::Time& at,
                                                       const platform::ObjectId& paymentTypeId, std::int64_t amount) {
  auto span = platform::tracing::StartSpan(outer, "createJournalOrderProcessPaymentAdded", kSpanType);
  auto config = schema.GetDatabaseConfig(span.Ctx());
  if (!config) return;
  auto type = catalogue.GetPaymentTypeById(span.Ctx(), config->CurrentlyUsedDatabase, paymentTypeId);
  if (!type) return;
  journal.createJournalEvent(span.Ctx(), billUuid, at, rec::Journal::OrderProcessPaymentCreated,
                             rec::JournalPaymentType{type->Id, type->Name, amount, 0});
}

void Payments::createJournalOrderProcessPaymentDeleted(const platform::Context& outer, const std::string& billUuid,
                                                         const platform::Time& at,
                                                         const platform::ObjectId& paymentTypeId, std::int64_t amount) {
  auto span = platform::tracing::StartSpan(outer, "createJournalOrderProcessPaymentDeleted", kSpanType);
  auto config = schema.GetDatabaseConfig(span.Ctx());
  if (!config) return;
  auto type = catalogue.GetPaymentTypeById(span.Ctx(), config->CurrentlyUsedDatabase, paymentTypeId);
  if (!type) return;
  journal.createJournalEvent(span.Ctx(), billUuid, at, rec::Journal::OrderProcessPaymentDeleted,
                             rec::JournalPaymentType{type->Id, type->Name, amount, 0});
}

}  // namespace Logic
