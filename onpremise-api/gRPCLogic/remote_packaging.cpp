// The scheduler's minute exchanges and the back office's packaging reports: today's
// cash-ups, one sent packaging movement, the cloud's packaging reports, and the notices
// for the cash registers.
//
// The deposit exchange leaves the store to the business logic, which replaces today's cash-ups with the
// answer in one write. So the whole answer is converted here before it is handed back: a reply that does
// not convert is an error, and the caller then changes nothing.
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/premises_notices.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataConversion::ReportWithBreadcrumbs;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::Result;
using platform::tracing::StartSpan;

// Wraps an id in whichever request message the remote method expects. IdMessage cannot be deduced
// from the argument, so each call names it, and any message with a string-like id field set
// through set_id fits.
template <class IdMessage>
IdMessage idRequest(const platform::ObjectId& id) {
  IdMessage request;
  request.set_id(DataConversion::IdToGrpc(id));
  return request;
}

}  // namespace

// ---- cash-ups ----

Result<void> CloudLink::CreateOrUpdateDepositSpecification(const Context& ctx,
                                                            const pb::DepositSpecification& deposit) {
  auto span = StartSpan(ctx, "CreateOrUpdateDepositSpecification", kSpanType);
  // The caller reports a failure: it also tells the front end that the cloud lacks the cash-up.
  auto reply =
      call(span.Ctx(), "CreateOrUpdateDepositSpecification", &Client::CreateOrUpdateDepositSpecification, deposit);
  // The error goes back as it came. Reporting it here as well would record the same failure twice.
  if (!reply) return Fail(reply.error());
  return {};
}

// Sends the store's cash-ups of today and returns the cloud's list for the same day, converted.
// Nothing is written here; the caller does the replacing.
Result<List<DataStructures::DepositSpecification>> CloudLink::GetDepositSpecificationsArrayGrpc(
    const Context& ctx, const List<DataStructures::DepositSpecification>& today) {
  auto span = StartSpan(ctx, "GetDepositSpecificationsArrayGrpc", kSpanType);
  // Sent also when there are none: the answer is the cloud's list of the day either way.
  pb::DepositSpecifications request;
  // Each cash-up is appended in turn, so the request keeps the order of the list given.
  for (const auto& deposit : today) {
    *request.add_deposit_specifications() = TarnoStructToGrpc::ConvertDepositSpecificationToGrpc(deposit);
  }
  auto reply = call(span.Ctx(), "GetDepositSpecificationsForToday", &Client::GetDepositSpecificationsForToday, request);
  // A failed call must come back as an error and never as an empty list: the caller replaces
  // today's cash-ups with the answer, so an empty list would wipe them.
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // ToResult() turns the outcome of the conversion into either the complete list or an error, so
  // the caller does not receive part of the answer as if it were all of it.
  return TarnoGrpcToStruct::ConvertDepositSpecifications(span.Ctx(), reply->deposit_specifications()).ToResult();
}

// ---- returnable packaging ----

Result<void> CloudLink::AddReturnablePackaging(const Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) {
  auto span = StartSpan(ctx, "AddReturnablePackaging", kSpanType);
  auto reply = call(span.Ctx(), "AddReturnablePackaging", &Client::AddReturnablePackaging,
                    TarnoStructToGrpc::ConvertReturnablePackagingOnBillGrpc(packaging));
  // Unsent, the record goes again with the next packaging push.
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // The record is marked as sent only after the cloud has accepted it. Marked earlier, a record
  // whose call then failed would count as sent and not go again. If the marking itself fails, the
  // caller gets an error although the cloud already has the record, so an error from this method
  // does not prove that the cloud lacks it.
  auto marked = db_->UpdateReturnablePackagingSendToCloud(span.Ctx(), packaging.UUId);
  if (!marked) return Fail(marked.error());
  return {};
}

// This and the five report methods after it share one path: wrap the id, call, report a failed
// call, convert the reply. The first four ask by business unit, the last two by cash register.
// Both ids are plain ObjectIds, so the compiler does not notice if a caller passes the wrong kind.
Result<List<DataStructures::ReturnablePackagingStatus>> CloudLink::GetReturnablePackagingStatuses(
    const Context& ctx, const platform::ObjectId& businessUnitId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingStatuses", kSpanType);
  auto reply = call(span.Ctx(), "GetReturnablePackagingStatuses", &Client::GetReturnablePackagingStatuses,
                    idRequest<pb::BusinessUnitId>(businessUnitId));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // The converter reads the message inside the local reply through a pointer, so the list it
  // returns must not refer back into that message, which is gone once this method returns.
  return TarnoGrpcToStruct::ConvertReturnablePackagingStatuses(&*reply).ToResult();
}

Result<List<DataStructures::ReturnablePackagingStatistics>> CloudLink::GetReturnablePackagingStatistics(
    const Context& ctx, const platform::ObjectId& businessUnitId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingStatistics", kSpanType);
  auto reply = call(span.Ctx(), "GetReturnablePackagingStatistics", &Client::GetReturnablePackagingStatistics,
                    idRequest<pb::BusinessUnitId>(businessUnitId));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // No ToResult() here, unlike for the statuses: this converter's return value is used directly as
  // the result.
  return TarnoGrpcToStruct::ConvertReturnablePackagingStatistics(&*reply);
}

Result<List<DataStructures::ReturnablePackagingForBill>> CloudLink::GetReturnablePackagingsForBill(
    const Context& ctx, const platform::ObjectId& businessUnitId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingsForBill", kSpanType);
  auto reply = call(span.Ctx(), "GetReturnablePackagingsForBill", &Client::GetReturnablePackagingsForBill,
                    idRequest<pb::BusinessUnitId>(businessUnitId));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertReturnablePackagingsForBill(&*reply).ToResult();
}

Result<List<DataStructures::PaymentTypeOnBill>> CloudLink::GetReturnablePackagingPaymentTypes(
    const Context& ctx, const platform::ObjectId& businessUnitId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingPaymentTypes", kSpanType);
  auto reply = call(span.Ctx(), "GetReturnablePackagingPaymentTypes", &Client::GetReturnablePackagingPaymentTypes,
                    idRequest<pb::BusinessUnitId>(businessUnitId));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // This converter takes the context and just the repeated field, where the packaging converters
  // here take the whole message.
  return TarnoGrpcToStruct::ConvertPaymentTypesOnBill(span.Ctx(), reply->payment_types_on_bill()).ToResult();
}

Result<List<DataStructures::ReturnablePackagingDetails>> CloudLink::GetReturnablePackagingDetailsByCashRegisterId(
    const Context& ctx, const platform::ObjectId& cashRegisterId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingDetailsByCashRegisterId", kSpanType);
  // The request type has to be CashRegisterId to match the remote method's signature; the
  // BusinessUnitId used above would not fit.
  auto reply =
      call(span.Ctx(), "GetReturnablePackagingDetailsByCashRegisterId",
           &Client::GetReturnablePackagingDetailsByCashRegisterId, idRequest<pb::CashRegisterId>(cashRegisterId));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertReturnablePackagingDetails(&*reply);
}

Result<List<DataStructures::ReturnablePackagingTurnover>> CloudLink::GetReturnablePackagingByPaymentTypesTurnover(
    const Context& ctx, const platform::ObjectId& cashRegisterId) {
  auto span = StartSpan(ctx, "GetReturnablePackagingByPaymentTypesTurnover", kSpanType);
  auto reply =
      call(span.Ctx(), "GetReturnablePackagingByPaymentTypesTurnover",
           &Client::GetReturnablePackagingByPaymentTypesTurnover, idRequest<pb::CashRegisterId>(cashRegisterId));
  // The failure is returned as an error, so a report that could not be fetched stays distinct from
  // one with no turnover.
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertReturnablePackagingTurnover(&*reply);
}

Result<void> CloudLink::CreateReturnablePackagingIssuedBill(const Context& ctx,
                                                             const DataStructures::IssuedBill& bill) {
  auto span = StartSpan(ctx, "CreateReturnablePackagingIssuedBill", kSpanType);
  auto converted = TarnoStructToGrpc::ConvertIssuedBill(span.Ctx(), bill);
  // A bill that does not convert is never sent. The error goes back without a report from here,
  // and the check must come before *converted is read below.
  if (!converted) return Fail(converted.error());
  auto reply = call(span.Ctx(), "CreateReturnablePackagingIssuedBill", &Client::CreateReturnablePackagingIssuedBill,
                    *converted);
  // Unsent, the bill goes again with the next packaging-bill push.
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // Unlike AddReturnablePackaging, this method marks nothing in the store. Success only tells the
  // caller that the cloud took the bill.
  return {};
}

// ---- notices ----

Result<List<DataStructures::CashRegisterNotice>> CloudLink::GetCashRegisterNoticesArrayGrpc(const Context& ctx) {
  auto span = StartSpan(ctx, "GetCashRegisterNoticesArrayGrpc", kSpanType);
  // The request is empty: no id says whose notices are wanted, in contrast to the packaging
  // reports.
  auto reply = call(span.Ctx(), "GetCashRegisterNotices", &Client::GetCashRegisterNotices, pb::Empty());
  // An error instead of an empty list lets the caller tell a failed call from a cloud that has no
  // notices.
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return TarnoGrpcToStruct::ConvertCashRegisterNotices(span.Ctx(), &*reply);
}

}  // namespace gRPCLogic
