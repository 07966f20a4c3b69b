// Journal writers of returnable packaging handed back without a bill.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/delivery/delivery.h"

namespace Logic {

namespace rec = CommonLib::DataStructures;

// Turns a packaging return into its journal payload and stores that as one event.
// ReturnReturnablePackaging starts the writer after the record is stored and hands it a copy, so
// the payload shows the final uuid and type, not the front end's.
rec::JournalReturnablePackagingReturnedData Delivery::returnablePackagingOnBillToJournalData(
    const DataStructures::ReturnablePackagingOnBill& packaging) {
  rec::JournalReturnablePackagingReturnedData data;
  data.UUID = packaging.UUId;
  data.Type = packaging.Type;
  data.PaymentTypes = platform::List<rec::JournalPaymentType>::Empty();
  for (const auto& payment : packaging.PaymentType) {
    // The first payment already carries the summed deposit here, because the caller overwrites its
    // TotalPrice before taking the copy. Later payments keep their amounts as sent.
    data.PaymentTypes.push_back({payment.PaymentTypeID, payment.Name, payment.TotalPrice, payment.TipAmount});
  }
  data.ReturnablePackagingItems = platform::List<rec::JournalReturnablePackagingItem>::Empty();
  for (const auto& item : packaging.ReturnablePackaging) {
    // Quantity stays in hundredths, so 200 in the journal means two pieces.
    data.ReturnablePackagingItems.push_back(
        {item.UUId, item.ReturnablePackagingId.Hex(), item.Quantity, item.ReturnablePackagingName});
  }
  return data;
}

void Delivery::createJournalReturnablePackagingReturned(const platform::Context& ctx, const platform::Time& at,
                                                          const DataStructures::ReturnablePackagingOnBill& packaging) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalReturnablePackagingReturned", kSpanType);
  journal.storeJournalEvent(span.Ctx(), at, rec::Journal::ReturnablePackagingReturned,
                            returnablePackagingOnBillToJournalData(packaging), platform::ObjectId(), "");
}

}  // namespace Logic
