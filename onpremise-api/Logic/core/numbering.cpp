// Bill numbering: which counter numbers a bill, chosen by the payment type that numbers it. The counter
// itself (yearly restart, one write per number) is GetCounter's.
#include "onpremise-api/Logic/core/core.h"

namespace Logic {

platform::Result<std::int64_t> Core::GetInvoiceNumber(const platform::Context& outer, const std::string& database,
                                                            const platform::ObjectId& paymentTypeId) {
  auto span = platform::tracing::StartSpan(outer, "GetInvoiceNumber", kSpanType);
  auto paymentType = db->GetPaymentTypeById(span.Ctx(), database, paymentTypeId);
  if (!paymentType) return platform::Fail(paymentType.error());
  // Fiscal bills form one sequence whatever pays them, so a tax-certified type's own numbering
  // key only shows in the printed identifier, never in the number.
  if (paymentType->TaxCertification) return GetCounter(span.Ctx(), CounterTypeInvoice, "default");
  // GetCounter takes an empty key as "default".
  const std::string key = paymentType->UseCustomNumbering ? paymentType->CustomNumberingKey : std::string();
  return GetCounter(span.Ctx(), paymentType->PaymentType, key);
}

}  // namespace Logic
