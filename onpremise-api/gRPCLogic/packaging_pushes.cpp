// Returnable packaging to the cloud, and the split-payment exchange that nothing calls yet.
//
// A packaging push sends everything unsent in one request and only then marks what it carried, so a
// record is never marked without having reached the cloud; a marking that fails part-way leaves the rest
// for the next push, which may bring the cloud a record twice.
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/process_payments.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/process_payments.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataConversion::ReportWithBreadcrumbs;
using platform::Context;
using platform::Fail;
using platform::Result;

}  // namespace

// Both pushes take their unsent records from db_, convert them to one protobuf message, send it
// through call and then mark the records one by one by UUId. The first step that fails ends the
// method with its error. Errors from call pass through ReportWithBreadcrumbs first, while store
// errors are returned as they came. The payment exchange uses no store: its caller supplies the
// list and gets the cloud's entries back, converted.
Result<void> CloudLink::SyncReturnablePackaging(const Context& ctx) {
  auto unsent = db_->GetAllReturnablePackagings(ctx);
  if (!unsent) return Fail(unsent.error());
  pb::ReturnablePackagingObject request;
  for (const auto& packaging : *unsent) {
    *request.add_returnable_packaging() = TarnoStructToGrpc::ConvertReturnablePackagingOnBillGrpc(packaging);
  }
  // An empty list is not filtered out: the request still goes, and the loop below then marks
  // nothing.
  auto sent = call(ctx, "SendReturnablePackaging", &Client::SendReturnablePackaging, request);
  if (!sent) return Fail(ReportWithBreadcrumbs(ctx, sent.error()));
  // Walks the list read before the call. Reading it again here could mark a record added meanwhile
  // that the request never carried.
  for (const auto& packaging : *unsent) {
    if (auto marked = db_->UpdateReturnablePackagingSendToCloud(ctx, packaging.UUId); !marked) {
      return Fail(marked.error());
    }
  }
  return {};
}

Result<void> CloudLink::SyncReturnablePackagingIssuedBills(const Context& ctx) {
  auto unsent = db_->GetAllReturnablePackagingIssuedBills(ctx);
  if (!unsent) return Fail(unsent.error());
  // One bill that does not convert stops the whole push before its request, so the convertible
  // ones stay unsent too.
  auto converted = TarnoStructToGrpc::ConvertIssuedBills(ctx, *unsent);
  if (!converted) return Fail(converted.error());
  pb::ReturnablePackagingIssuedBills request;
  *request.mutable_returnable_packaging_issued_bills() = std::move(*converted->mutable_issuedbills());
  auto sent = call(ctx, "SendReturnablePackagingIssuedBills", &Client::SendReturnablePackagingIssuedBills, request);
  if (!sent) return Fail(ReportWithBreadcrumbs(ctx, sent.error()));
  // If marking u2 of u1, u2, u3 fails, u1 stays marked and the next push carries u2 and u3.
  for (const auto& bill : *unsent) {
    if (auto marked = db_->UpdateReturnablePackagingIssuedBillSendToCloud(ctx, bill.UUId); !marked) {
      return Fail(marked.error());
    }
  }
  return {};
}

Result<platform::List<DataStructures::ProcessPayments>> CloudLink::SyncProcessPayments(
    const Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) {
  auto span = platform::tracing::StartSpan(ctx, "SyncProcessPayments", kSpanType);
  auto converted = TarnoStructToGrpc::ConvertProcessPayments(span.Ctx(), payments);
  if (!converted.Ok()) return Fail(ReportWithBreadcrumbs(span.Ctx(), converted.Err));
  pb::ProcessPayments request;
  *request.mutable_bill_payment_types() = std::move(converted.Value);
  auto reply = call(span.Ctx(), "SyncProcessPayments", &Client::SyncProcessPayments, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // A reply without entries is a success that yields a null list, not an error.
  if (reply->bill_payment_types().empty()) return platform::List<DataStructures::ProcessPayments>();
  // A single unconvertible entry, such as a malformed payment id, fails the whole answer, though
  // the cloud has already handled the request.
  return TarnoGrpcToStruct::ConvertProcessPayments(span.Ctx(), reply->bill_payment_types()).ToResult();
}

}  // namespace gRPCLogic
