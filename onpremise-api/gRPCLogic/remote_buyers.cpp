// Buyers in the cloud: creation, update, the lookup by tax number, and the change of an issued bill's buyer.
//
// The cloud answers creation and the buyer change with a confirmation whose `error` is 0 for success. Any
// other value is taken as a refusal: a code the cloud adds later must not pass for an accepted buyer or a
// changed bill, which would mark a buyer sent that the cloud never took. Only the refusal value 1 comes
// with the cloud's record of the buyer ("Buyer already exists"), which the business logic swaps in for its
// own; for the other codes no record is handed on, so the business logic keeps its buyer unchanged.
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/staff_buyers.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataStructures::Buyer;
using DataStructures::IssuedBill;
using DataConversion::ReportWithBreadcrumbs;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::tracing::StartSpan;

// The refusal value of a confirmation that carries the cloud's own record.
constexpr std::int64_t kConfirmationRefused = 1;

}  // namespace

Seams::CreatedBuyer CloudLink::CreateBuyerGrpc(const Context& ctx, const Buyer& buyer) {
  auto span = StartSpan(ctx, "CreateBuyerGrpc", kSpanType);
  auto reply =
      call(span.Ctx(), "CreateNewBuyer", &Client::CreateNewBuyer, TarnoStructToGrpc::ConvertBuyer(span.Ctx(), buyer));
  if (!reply) return {{}, ReportWithBreadcrumbs(span.Ctx(), reply.error())};
  if (reply->error() == 0) return {};
  // A refusal is the cloud's answer, not a fault here: the caller judges it, so it goes unreported.
  if (reply->error() != kConfirmationRefused) return {{}, platform::Error::New(reply->message())};
  auto cloudBuyer = TarnoGrpcToStruct::ConvertBuyer(span.Ctx(), reply->buyer());
  if (!cloudBuyer) return {{}, ReportWithBreadcrumbs(span.Ctx(), cloudBuyer.error())};
  return {std::move(*cloudBuyer), platform::Error::New(reply->message())};
}

Result<Buyer> CloudLink::UpdateBuyerGrpc(const Context& ctx, const Buyer& buyer) {
  auto span = StartSpan(ctx, "UpdateBuyerGrpc", kSpanType);
  auto reply =
      call(span.Ctx(), "UpdateBuyer", &Client::UpdateBuyer, TarnoStructToGrpc::ConvertBuyer(span.Ctx(), buyer));
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // An empty reply fails on its empty id: the caller stores what comes back, and a buyer without an id
  // must not take the place of its edit.
  auto updated = TarnoGrpcToStruct::ConvertBuyer(span.Ctx(), *reply);
  if (!updated) return Fail(ReportWithBreadcrumbs(span.Ctx(), updated.error()));
  return updated;
}

Result<Buyer> CloudLink::GetBuyerData(const Context& ctx, const std::string& taxNumber) {
  auto span = StartSpan(ctx, "GetBuyerData", kSpanType);
  pb::BuyerTax request;
  request.set_tax_number(taxNumber);
  auto reply = call(span.Ctx(), "GetBuyerData", &Client::GetBuyerData, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // A non-zero code, like an empty reply, says that the cloud holds no buyer under this tax number.
  if (reply->error() != 0 || !reply->has_buyer()) return Buyer{};
  auto found = TarnoGrpcToStruct::ConvertBuyer(span.Ctx(), reply->buyer());
  if (!found) return Fail(ReportWithBreadcrumbs(span.Ctx(), found.error()));
  return found;
}

Result<IssuedBill> CloudLink::ChangeBuyerGrpc(const Context& ctx, const std::string& issuedBillUuid,
                                               const platform::ObjectId& buyerId) {
  auto span = StartSpan(ctx, "ChangeBuyerGrpc", kSpanType);
  pb::ChangeBuyerRequest request;
  request.set_uuid(issuedBillUuid);
  request.set_buyer_id(DataConversion::IdToGrpc(buyerId));
  auto reply = call(span.Ctx(), "ChangeBuyerOnIssuedBill", &Client::ChangeBuyerOnIssuedBill, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  if (reply->error() != 0) return Fail(ReportWithBreadcrumbs(span.Ctx(), platform::Error::New(reply->message())));
  // A reply without a bill fails here on its empty id.
  auto bill = TarnoGrpcToStruct::ConvertIssuedBillGrpc(span.Ctx(), reply->issuedbill());
  if (!bill) return Fail(ReportWithBreadcrumbs(span.Ctx(), bill.error()));
  if (auto stored = db_->CreateIssuedBills(span.Ctx(), platform::List<IssuedBill>{*bill}); !stored) {
    return Fail(stored.error());
  }
  return bill;
}

}  // namespace gRPCLogic
