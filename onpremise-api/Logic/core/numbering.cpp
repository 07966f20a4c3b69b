// Bill numbering: which counter numbers a bill, chosen by the payment type that numbers it. The counter
// itself (yearly restart, one write per number) is GetCounter's.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/span_type.h"

namespace Logic {

platform::Result<std::int64_t> Counters::GetInvoiceNumber(const platform::Context& outer, const std::string& database,
                                                          const platform::ObjectId& paymentTypeId) {
  auto span = platform::tracing::StartSpan(outer, "GetInvoiceNumber", kSpanType);
  auto counter = invoiceCounter(span.Ctx(), database, paymentTypeId);
  if (!counter) return platform::Fail(counter.error());
  return GetCounterForYear(span.Ctx(), counter->Year, counter->Type, counter->Key);
}

platform::Result<Counters::CounterIdentity> Counters::invoiceCounter(const platform::Context& ctx,
                                                                     const std::string& database,
                                                                     const platform::ObjectId& paymentTypeId) {
  auto paymentType = catalogue.GetPaymentTypeById(ctx, database, paymentTypeId);
  if (!paymentType) return platform::Fail(paymentType.error());
  return invoiceCounter(*paymentType);
}

Counters::CounterIdentity Counters::invoiceCounter(const DataStructures::PaymentType& paymentType) const {
  const std::string year = counterYear();
  // Fiscal bills form one sequence whatever pays them, so a tax-certified type's own numbering
  // key only shows in the printed identifier, never in the number.
  if (paymentType.TaxCertification) return CounterIdentity{year, CounterTypeInvoice, "default"};
  const std::string& key = paymentType.CustomNumberingKey;
  return CounterIdentity{year, paymentType.PaymentType,
                         paymentType.UseCustomNumbering && !key.empty() ? key : std::string("default")};
}

}  // namespace Logic
