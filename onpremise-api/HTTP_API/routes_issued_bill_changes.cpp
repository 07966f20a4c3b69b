#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// {"invoice_note": text}: the new note of an issued bill.
struct IssuedInvoiceNoteBody {
  std::string InvoiceNote;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssuedInvoiceNoteBody::InvoiceNote>("invoice_note"));
  }
};

Result<DataStructures::IssuedBill> updateInvoiceNote(Logic::Issuing& c, const Context& ctx,
                                                     const std::string& billUuid, IssuedInvoiceNoteBody body) {
  return c.UpdateInvoiceNoteOnIssuedBill(ctx, billUuid, body.InvoiceNote);
}

}  // namespace

// Corrections of an issued bill's payments and invoice note. Both hold the sync lock before the permission
// is checked, so a refusal also waits its turn behind a running issue or reversal.
RouteRows ApiServer::issuedBillChangeRows() {
  auto guarded = [this] {
    return HandlersChain{LockParallelExecution(), checkPermissions(DataStructures::PermissionIssuedBills)};
  };
  RouteRows rows;
  rows.emplace_back(Route{http::verb::patch, "/issued_bills/update_payments", guarded(),
                          call(&Logic::Issuing::UpdatePaymentIssuedBills, {500},
                               Body<DataStructures::IssuedBill>{Payload::Spaces})});
  rows.emplace_back(Route{http::verb::patch, "/issued_bills/invoice_note/:bill_uuid", guarded(),
                          call(updateInvoiceNote, {422}, Text{"bill_uuid"}, Body<IssuedInvoiceNoteBody>{})});
  return rows;
}

}  // namespace HTTP_API
