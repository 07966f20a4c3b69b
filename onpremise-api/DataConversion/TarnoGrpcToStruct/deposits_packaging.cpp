/*
 * Turns deposit and returnable packaging messages into the structs the on-premise side works with.
 * Three kinds of result show what can go wrong: a single record with ids gives a value or an
 * error, a list of such records gives the entries together with an error, and lists without ids
 * convert in full and cannot fail. Deposits are more tolerant inside: a history version or final
 * amount that does not read is dropped while the deposit itself survives. List functions that take
 * a pointer answer a null message with an empty list.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::TimeFromMillis;

namespace {

// The reports' lists are present even when the cloud sends no entries: the front ends get [].
template <class Rec, class Msg, class F>
DataConversion::Partial<platform::List<Rec>> appendEach(const DataConversion::Repeated<Msg>& messages, F&& convert) {
  // The list is marked as filled after the conversion and whatever its outcome, so the result is a
  // present list even if the very first entry fails. The error travels in the same object, so
  // callers must check it besides the list.
  auto out = AppendUntilFailure<Rec>(messages, std::forward<F>(convert));
  out.Value.MarkFilled();
  return out;
}

}  // namespace

// Checks the ids one after another and returns the first error, so nothing is filled in until all
// of them and the current data have been read. Ids pass through ReportedPlainly here, unlike those
// of the packaging converters below.
platform::Result<ds::DepositSpecification> ConvertDepositSpecification(const platform::Context& ctx,
                                                                       const msg::DepositSpecification& deposit) {
  auto id = ReportedPlainly(IdFromGrpc(deposit.id()));
  if (!id) return platform::Fail(id.error());
  auto createdBy = ReportedPlainly(IdFromGrpc(deposit.created_by()));
  if (!createdBy) return platform::Fail(createdBy.error());
  auto lastEditedBy = ReportedPlainly(IdFromGrpc(deposit.last_edited_by()));
  if (!lastEditedBy) return platform::Fail(lastEditedBy.error());
  // The business unit takes the optional reading, the other three ids the strict one. An error
  // from either still fails the whole deposit.
  auto businessUnitId = ReportedPlainly(DataConversion::OptionalIdFromGrpc(deposit.business_unit_id()));
  if (!businessUnitId) return platform::Fail(businessUnitId.error());
  // The current data is required: if it does not convert, the deposit fails, whereas the same
  // failure in the history only costs that version.
  auto data = convertDepositSpecificationDataFromGrpc(ctx, deposit.data());
  if (!data) return platform::Fail(data.error());

  ds::DepositSpecification out;
  out.Id = *id;
  out.BusinessUnitId = *businessUnitId;
  out.Status = deposit.status();
  out.Data = std::move(*data);
  // Marked before the loop, so a deposit without history, or with no readable version, still has a
  // present, empty list.
  out.DataHistory.MarkFilled();
  for (const auto& version : deposit.data_history()) {
    // A version that does not read was reported by the data rule; the others still count.
    if (auto converted = convertDepositSpecificationDataFromGrpc(ctx, version)) {
      // Leaving a version out closes the gap: if the second of three does not read, the third ends
      // up at index 1. Positions here therefore need not match those in the message.
      out.DataHistory.push_back(std::move(*converted));
    }
  }
  // Filled by position: created at, created by, last edited at, last edited by. Both times arrive
  // in milliseconds.
  out.ModificationInfo = {TimeFromMillis(deposit.created_at()), *createdBy,
                          TimeFromMillis(deposit.last_edited_at()), *lastEditedBy};
  return out;
}

// Serves both the current data and each history version. It fails only on the two editor ids; a
// bad entry in its lists does not make it fail, and what a failure means is left to the caller.
platform::Result<ds::DepositSpecificationData> convertDepositSpecificationDataFromGrpc(
    const platform::Context&, const msg::DepositSpecificationData& data) {
  auto createdBy = ReportedPlainly(IdFromGrpc(data.created_by()));
  if (!createdBy) return platform::Fail(createdBy.error());
  auto lastEditedBy = ReportedPlainly(IdFromGrpc(data.last_edited_by()));
  if (!lastEditedBy) return platform::Fail(lastEditedBy.error());

  ds::DepositSpecificationData out;
  out.Expenses.MarkFilled();
  for (const auto& expense : data.expenses()) {
    // Expenses carry no id, so none can be dropped and the list keeps the length and order of the
    // message.
    out.Expenses.push_back({expense.name(), expense.amount(), TimeFromMillis(expense.timestamp())});
  }
  out.FinalAmounts.MarkFilled();
  for (const auto& amount : data.final_amounts()) {
    auto paymentTypeId = ReportedPlainly(IdFromGrpc(amount.payment_type_id()));
    // An amount whose payment type id does not read is left out and the loop goes on, so the list
    // can be shorter than the one in the message. The error is not passed to the caller.
    if (!paymentTypeId) continue;
    out.FinalAmounts.push_back({*paymentTypeId, amount.payment_type_name(), amount.amount(),
                                amount.current_actual_amount(), TimeFromMillis(amount.timestamp())});
  }
  out.StartAmount = data.start_amount();
  out.StartAmountEntered = data.start_amount_entered();
  out.ChangedIndex = data.changed_index();
  out.FinalizationIndex = data.finalization_index();
  out.ModificationInfo = {TimeFromMillis(data.created_at()), *createdBy, TimeFromMillis(data.last_edited_at()),
                          *lastEditedBy};
  return out;
}

DataConversion::Partial<platform::List<ds::DepositSpecification>> ConvertDepositSpecifications(
    const platform::Context& ctx, const DataConversion::Repeated<msg::DepositSpecification>& specifications) {
  // The lambda passes the context along, since the list helper hands over only the message. This
  // goes straight to ConvertEach and not through appendEach, so the list is not marked as filled
  // here.
  return DataConversion::ConvertEach<ds::DepositSpecification>(
      specifications, [&](const msg::DepositSpecification& s) { return ConvertDepositSpecification(ctx, s); });
}

platform::Result<ds::ReturnablePackagingConfiguration> ConvertReturnablePackagingConfiguration(
    const msg::ReturnablePackagingConfig* config) {
  // A null configuration is read as the default message, which means packaging is disabled and the
  // list of types is empty.
  const auto& message = config != nullptr ? *config : msg::ReturnablePackagingConfig::default_instance();
  auto types = ConvertReturnablePackagingItems(message.returnable_packagings());
  // The list converter may return some types along with its error, but those are discarded: a
  // configuration is delivered with all its types or not at all.
  if (!types.Ok()) return platform::Fail(std::move(types.Err));
  return ds::ReturnablePackagingConfiguration{message.returnable_packaging_enabled(), std::move(types.Value)};
}

// Each type needs a readable id and a VAT group that converts; the first error of either kind
// becomes the error of that entry.
DataConversion::Partial<platform::List<ds::ReturnablePackagingType>> ConvertReturnablePackagingItems(
    const DataConversion::Repeated<msg::ReturnablePackaging>& packagings) {
  return appendEach<ds::ReturnablePackagingType>(
      packagings, [](const msg::ReturnablePackaging& packaging) -> platform::Result<ds::ReturnablePackagingType> {
        auto id = IdFromGrpc(packaging.id());
        if (!id) return platform::Fail(id.error());
        // An unset protobuf message field reads as a default instance, so the has_ flag is passed
        // along to let an absent group be told from an empty one.
        auto group = ConvertVatGroup(PresentOrNull(packaging.has_vat_group(), packaging.vat_group()));
        if (!group) return platform::Fail(group.error());
        return ds::ReturnablePackagingType{*id,         packaging.packaging_type_code(), packaging.name(),
                                           packaging.price(), packaging.color(),         std::move(*group)};
      });
}

platform::Result<ds::ReturnablePackagingStatus> ConvertReturnablePackagingStatus(
    const msg::ReturnablePackagingStatus& status) {
  auto id = IdFromGrpc(status.id());
  if (!id) return platform::Fail(id.error());
  // Only the status's own id is parsed; the cash register is copied as it was sent and cannot
  // cause an error.
  return ds::ReturnablePackagingStatus{*id, status.cash_register(), status.cash_register_status(), status.issued(),
                                       status.returned()};
}

DataConversion::Partial<platform::List<ds::ReturnablePackagingStatus>> ConvertReturnablePackagingStatuses(
    const msg::ReturnablePackagingStatuses* statuses) {
  // The second member is a default error, so an absent message counts as a list with nothing in it
  // and not as a failure.
  if (statuses == nullptr) return {platform::List<ds::ReturnablePackagingStatus>::Empty(), {}};
  return DataConversion::ConvertEach<ds::ReturnablePackagingStatus>(statuses->statuses(),
                                                                    ConvertReturnablePackagingStatus);
}

ds::ReturnablePackagingStatistics ConvertReturnablePackagingStatistic(const msg::ReturnablePackagingStatistic& statistic) {
  ds::ReturnablePackagingStatistics out;
  out.PackagingTypeCode = statistic.packaging_type_code();
  out.Name = statistic.name();
  out.TotalNumberOfReturnablePackaging = statistic.total_number_of_returnable_packaging();
  out.TotalNumberOfIssuedReturnablePackaging = statistic.total_number_of_issued_returnable_packaging();
  out.TotalNumberOfReturnedReturnablePackaging = statistic.total_number_of_returned_returnable_packaging();
  // The one figure here that is converted explicitly to a double; the others are assigned as they
  // come.
  out.AvailableReturnablePackaging = static_cast<double>(statistic.available_returnable_packaging());
  out.ReturnablePackagingToClean = statistic.returnable_packaging_to_clean();
  return out;
}

// The entries hold no ids to parse, so a plain list is enough and callers have no error to check.
platform::List<ds::ReturnablePackagingStatistics> ConvertReturnablePackagingStatistics(
    const msg::ReturnablePackagingStatistics* statistics) {
  if (statistics == nullptr) return platform::List<ds::ReturnablePackagingStatistics>::Empty();
  return ConvertAllPresent<ds::ReturnablePackagingStatistics>(statistics->statistics(), ConvertReturnablePackagingStatistic);
}

ds::PaymentTypeDetails ConvertPaymentTypeDetail(const msg::PaymentTypeDetails& detail) {
  // Filled by position, so the order must follow the struct's members; two swapped amounts of the
  // same type would still compile.
  return {detail.name(),         detail.issued(),         detail.returned(),
          detail.total_issued(), detail.total_returned(), detail.difference()};
}

platform::List<ds::PaymentTypeDetails> ConvertPaymentTypesDetails(
    const DataConversion::Repeated<msg::PaymentTypeDetails>& details) {
  return ConvertAllPresent<ds::PaymentTypeDetails>(details, ConvertPaymentTypeDetail);
}

ds::ReturnablePackagingDetails ConvertReturnablePackagingDetail(const msg::ReturnablePackagingDetail& detail) {
  // Nests one list in another: each packaging entry brings its own payment types, converted by the
  // function above.
  return {detail.name(), detail.price(), ConvertPaymentTypesDetails(detail.payment_types())};
}

platform::List<ds::ReturnablePackagingDetails> ConvertReturnablePackagingDetails(const msg::ReturnablePackagingDetails* details) {
  if (details == nullptr) return platform::List<ds::ReturnablePackagingDetails>::Empty();
  return ConvertAllPresent<ds::ReturnablePackagingDetails>(details->details(), ConvertReturnablePackagingDetail);
}

ds::ReturnablePackagingByPaymentType ConvertReturnablePackagingByPaymentType(
    const msg::ReturnablePackagingByPaymentType& entry) {
  ds::ReturnablePackagingByPaymentType out;
  out.Name = entry.name();
  out.IssuedQty = entry.issued_qty();
  out.TotalIssuedPrice = entry.total_issued_price();
  return out;
}

// Used for the inner list of a turnover entry, which is why it takes the repeated field itself and
// needs no null check.
platform::List<ds::ReturnablePackagingByPaymentType> ConvertReturnablePackagingByPaymentTypesGrpc(
    const DataConversion::Repeated<msg::ReturnablePackagingByPaymentType>& entries) {
  return ConvertAllPresent<ds::ReturnablePackagingByPaymentType>(entries, ConvertReturnablePackagingByPaymentType);
}

ds::ReturnablePackagingTurnover ConvertReturnablePackagingTurnoverItemGrpc(const msg::ReturnablePackagingTurnover& turnover) {
  return {turnover.name(), turnover.price(), ConvertReturnablePackagingByPaymentTypesGrpc(turnover.packaging())};
}

// The outermost step for turnovers: each entry goes through the item converter, which in turn
// converts its payment types.
platform::List<ds::ReturnablePackagingTurnover> ConvertReturnablePackagingTurnover(
    const msg::ReturnablePackagingTurnovers* turnovers) {
  if (turnovers == nullptr) return platform::List<ds::ReturnablePackagingTurnover>::Empty();
  return ConvertAllPresent<ds::ReturnablePackagingTurnover>(turnovers->returnable_packaging_turnover(),
                                                     ConvertReturnablePackagingTurnoverItemGrpc);
}

platform::Result<ds::ReturnablePackagingForBill> ConvertReturnablePackagingForBill(
    const msg::ReturnablePackagingForBill& packaging) {
  // Read first although it is the fourth member of the struct, so that a bad id returns before
  // anything is built.
  auto id = IdFromGrpc(packaging.returnable_packaging_id());
  if (!id) return platform::Fail(id.error());
  return ds::ReturnablePackagingForBill{packaging.packaging_type_code(),
                                        packaging.name(),
                                        packaging.price_per_item(),
                                        *id,
                                        packaging.total_number_of_issued_returnable_packaging(),
                                        packaging.total_number_of_returned_returnable_packaging()};
}

DataConversion::Partial<platform::List<ds::ReturnablePackagingForBill>> ConvertReturnablePackagingsForBill(
    const msg::ReturnablePackagingsForBill* packagings) {
  if (packagings == nullptr) return {platform::List<ds::ReturnablePackagingForBill>::Empty(), {}};
  // Going through appendEach keeps the list present when the bill has no packaging, the same
  // result as for a null message.
  return appendEach<ds::ReturnablePackagingForBill>(packagings->returnable_packagings_for_bill(),
                                                    ConvertReturnablePackagingForBill);
}

}  // namespace TarnoGrpcToStruct
