// Issued bills to and from the cloud: the single bill sent for fiscalisation, the own-consumption bill, the
// lookup by code, the page-by-page downloads of the other registers' bills, and the push of changed bills.
//
// The downloads move their marks (last sync time, last sync id) only after a page's bills are merged, so a
// page that fails to convert or to merge is asked for again by the next download instead of being skipped.
// A full page is followed by another only when it moved the mark forward; a cloud that keeps answering
// the same full page would otherwise be asked the same question forever.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "libs/platform/json/codec.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using DataStructures::ConfirmationIssuedBill;
using DataStructures::IssuedBill;
using DataConversion::ReportWithBreadcrumbs;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::tracing::StartSpan;

// The cloud's page size: a page of exactly this many bills means that another one follows.
constexpr std::size_t kFullPage = 1000;

}  // namespace

Seams::SentIssuedBill CloudLink::SendIssuedBill(const Context& ctx, const IssuedBill& bill) {
  auto span = StartSpan(ctx, "SendIssuedBill", kSpanType);
  auto message = TarnoStructToGrpc::ConvertIssuedBill(span.Ctx(), bill);
  if (!message) return {ConfirmationIssuedBill::Failed(), message.error()};
  auto reply = call(span.Ctx(), "SendBillV2", &Client::SendBillV2, *message);
  if (!reply) return {ConfirmationIssuedBill::Failed(), ReportWithBreadcrumbs(span.Ctx(), reply.error())};

  ConfirmationIssuedBill confirmation;
  if (!reply->fiscalizationdata().empty()) {
    auto data = platform::json::Decode<platform::Map<std::string>>(reply->fiscalizationdata());
    if (!data) return {ConfirmationIssuedBill::Failed(), ReportWithBreadcrumbs(span.Ctx(), data.error())};
    confirmation.FiscalizationData = std::move(*data);
  }
  // The cloud's own verdict, whatever its code: the caller tells it apart from a failed call by the error.
  confirmation.Error = reply->error();
  confirmation.Message = reply->message();
  return {std::move(confirmation), platform::Error()};
}

Result<IssuedBill> CloudLink::SendBillOwnConsumption(const Context& ctx, const IssuedBill& bill) {
  auto span = StartSpan(ctx, "SendBillOwnConsumption", kSpanType);
  auto message = TarnoStructToGrpc::ConvertIssuedBill(span.Ctx(), bill);
  if (!message) return Fail(message.error());
  auto reply = call(span.Ctx(), "SendBillOwnConsumptionV2", &Client::SendBillOwnConsumptionV2, *message);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // A refusal is the cloud's answer, not a fault here: its text goes to the caller unreported.
  if (reply->error() != 0) return Fail(reply->message());
  // An absent bill reads as the empty message, which fails on its empty id.
  return TarnoGrpcToStruct::ConvertIssuedBillGrpc(span.Ctx(), reply->issuedbill());
}

Result<platform::List<IssuedBill>> CloudLink::GetIssuedBillsByCodeFromCloud(const Context& ctx,
                                                                              const std::string& billCode) {
  auto span = StartSpan(ctx, "GetIssuedBillsByCodeFromCloud", kSpanType);
  pb::BillCode request;
  request.set_bill_code(billCode);
  auto reply = call(span.Ctx(), "GetIssuedBillsByCode", &Client::GetIssuedBillsByCode, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  // The converter reports its own failure.
  return TarnoGrpcToStruct::ConvertIssuedBillsGrpc(span.Ctx(), reply->issuedbills()).ToResult();
}

Result<DataStructures::OrderBill> CloudLink::GetBillByUUID(const Context& ctx, const std::string& issuedBillUuid) {
  auto span = StartSpan(ctx, "GetBillByUUID", kSpanType);
  pb::BillUUID request;
  request.set_uuid(issuedBillUuid);
  auto reply = call(span.Ctx(), "GetBillByUUID", &Client::GetBillByUUID, request);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  auto bill = TarnoGrpcToStruct::ConvertOpenTab(span.Ctx(), *reply);
  if (!bill) return Fail(ReportWithBreadcrumbs(span.Ctx(), bill.error()));
  return bill;
}

Result<void> CloudLink::GetBillsFromOtherCashRegisters(const Context& ctx, platform::Time since) {
  auto span = StartSpan(ctx, "GetBillsFromOtherCashRegisters", kSpanType);
  std::int64_t from = DataConversion::TimeToSeconds(since);
  for (;;) {
    pb::SyncCashRegisterBill request;
    request.set_timestamp(from);
    auto reply = call(span.Ctx(), "GetUpdatedBillsFromCloud", &Client::GetUpdatedBillsFromCloud, request);
    if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
    if (reply->issuedbills().empty()) return {};

    auto bills = TarnoGrpcToStruct::ConvertIssuedBillsGrpc(span.Ctx(), reply->issuedbills());
    if (!bills.Ok()) return Fail(ReportWithBreadcrumbs(span.Ctx(), std::move(bills.Err)));
    if (auto merged = db_->CreateIssuedBills(span.Ctx(), bills.Value); !merged) return Fail(merged.error());

    const bool full = static_cast<std::size_t>(reply->issuedbills().size()) == kFullPage;
    if (full && reply->timestamp() <= from) {
      return Fail(ReportWithBreadcrumbs(span.Ctx(), platform::Error::New(
                                           "GetUpdatedBillsFromCloud: a full page did not move the timestamp past " +
                                           std::to_string(from) + " (the cloud answered " +
                                           std::to_string(reply->timestamp()) + "); the download stops")));
    }
    // Only now that the page is in the store may the next download start after it.
    auto marked = db_->UpdateCashRegisterLastSyncTime(span.Ctx(), DataConversion::TimeFromSeconds(reply->timestamp()));
    if (!marked) return Fail(marked.error());
    if (!full) return {};
    from = reply->timestamp();
  }
}

Result<void> CloudLink::GetBillsFromOtherCashRegistersById(const Context& ctx, const platform::ObjectId& lastId) {
  auto span = StartSpan(ctx, "GetBillsFromOtherCashRegistersById", kSpanType);
  platform::ObjectId after = lastId;
  for (;;) {
    pb::SyncCashRegisterBillId request;
    request.set_id(DataConversion::IdToGrpc(after));
    auto reply = call(span.Ctx(), "GetUpdatedBillsFromCloudById", &Client::GetUpdatedBillsFromCloudById, request);
    if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
    if (reply->issuedbills().empty()) return {};

    auto bills = TarnoGrpcToStruct::ConvertIssuedBillsGrpc(span.Ctx(), reply->issuedbills());
    if (!bills.Ok()) return Fail(ReportWithBreadcrumbs(span.Ctx(), std::move(bills.Err)));
    if (auto merged = db_->CreateIssuedBills(span.Ctx(), bills.Value); !merged) return Fail(merged.error());

    const IssuedBill& last = bills.Value.back();
    const bool full = bills.Value.size() == kFullPage;
    if (full && !(last.Id > after)) {
      return Fail(ReportWithBreadcrumbs(
          span.Ctx(), platform::Error::New("GetUpdatedBillsFromCloudById: a full page did not move the id past " +
                                           after.Hex() + " (its last bill is " + last.Id.Hex() +
                                           "); the download stops")));
    }
    // Marks only after the merge, as in the download by time. A converted bill carries the zero time as
    // its last edit; the full refresh stores the current time once the whole download succeeded.
    if (auto marked = db_->UpdateCashRegisterLastSyncId(span.Ctx(), last.Id); !marked) return Fail(marked.error());
    if (auto marked = db_->UpdateCashRegisterLastSyncTime(span.Ctx(), last.LastEditTimestamp); !marked) {
      return Fail(marked.error());
    }
    if (!full) return {};
    after = last.Id;
  }
}

Result<void> CloudLink::SendUpdatedBills(const Context& ctx, platform::Time since) {
  auto span = StartSpan(ctx, "SendUpdatedBills", kSpanType);
  auto bills = db_->GetIssuedBillsInRange(span.Ctx(), since, platform::Time::Now());
  if (!bills) return Fail(bills.error());
  auto message = TarnoStructToGrpc::ConvertIssuedBills(span.Ctx(), *bills);
  if (!message) return Fail(ReportWithBreadcrumbs(span.Ctx(), message.error()));
  // Sent also when empty; the reply's content is not judged.
  auto reply = call(span.Ctx(), "SendUpdatedBillsV2", &Client::SendUpdatedBillsV2, *message);
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  return {};
}

Result<void> CloudLink::GetBillsFromCloud(const Context& ctx) {
  auto span = StartSpan(ctx, "GetBillsFromCloud", kSpanType);
  auto reply = call(span.Ctx(), "GetBillsFromCloud", &Client::GetBillsFromCloud, pb::Empty());
  if (!reply) return Fail(ReportWithBreadcrumbs(span.Ctx(), reply.error()));
  auto bills = TarnoGrpcToStruct::ConvertIssuedBillsGrpc(span.Ctx(), reply->issuedbills());
  if (!bills.Ok()) return Fail(ReportWithBreadcrumbs(span.Ctx(), std::move(bills.Err)));
  return db_->CreateIssuedBills(span.Ctx(), bills.Value);
}

}  // namespace gRPCLogic
