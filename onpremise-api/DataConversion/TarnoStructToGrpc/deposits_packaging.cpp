/*
 * Copies cash-up records and packaging records field by field into their protobuf messages. The
 * deposit converter fills the outer message itself and hands the current data and each history
 * version to one shared data converter, so both take the same shape on the wire. The packaging
 * converter instead relies on the item, payment and employee converters of sibling modules. No
 * state is kept between calls; each message is built locally and returned by value.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"

#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/employees.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/payment_types.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/returnable_packaging.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;
using DataConversion::IdToGrpc;
using DataConversion::TimeToMillis;

msg::DepositSpecification ConvertDepositSpecificationToGrpc(const DataStructures::DepositSpecification& deposit) {
  msg::DepositSpecification out;
  out.set_id(IdToGrpc(deposit.Id));
  out.set_status(deposit.Status);
  *out.mutable_data() = convertDepositSpecificationDataToGrpc(deposit.Data);
  // Versions are appended in record order, so entry k of the history is data_history(k) in the
  // message.
  for (const auto& version : deposit.DataHistory) {
    *out.add_data_history() = convertDepositSpecificationDataToGrpc(version);
  }
  // This stamp belongs to the specification as a whole; each data version carries a stamp of its
  // own, which the data converter writes.
  const auto& stamp = deposit.ModificationInfo;
  out.set_created_at(TimeToMillis(stamp.CreatedAt));
  out.set_created_by(IdToGrpc(stamp.CreatedBy));
  out.set_last_edited_at(TimeToMillis(stamp.LastEditedAt));
  out.set_last_edited_by(IdToGrpc(stamp.LastEditedBy));
  out.set_business_unit_id(IdToGrpc(deposit.BusinessUnitId));
  return out;
}

msg::DepositSpecificationData convertDepositSpecificationDataToGrpc(const DataStructures::DepositSpecificationData& data) {
  msg::DepositSpecificationData out;
  out.set_start_amount(data.StartAmount);
  for (const auto& expense : data.Expenses) {
    auto* e = out.add_expenses();
    e->set_name(expense.Name);
    e->set_amount(expense.Amount);
    e->set_timestamp(TimeToMillis(expense.Timestamp));
  }
  for (const auto& amount : data.FinalAmounts) {
    auto* a = out.add_final_amounts();
    a->set_payment_type_id(IdToGrpc(amount.PaymentTypeId));
    a->set_payment_type_name(amount.PaymentTypeName);
    a->set_amount(amount.Amount);
    a->set_current_actual_amount(amount.CurrentActualAmount);
    a->set_timestamp(TimeToMillis(amount.Timestamp));
  }
  out.set_changed_index(data.ChangedIndex);
  out.set_finalization_index(data.FinalizationIndex);
  const auto& stamp = data.ModificationInfo;
  out.set_created_at(TimeToMillis(stamp.CreatedAt));
  out.set_created_by(IdToGrpc(stamp.CreatedBy));
  out.set_last_edited_at(TimeToMillis(stamp.LastEditedAt));
  out.set_last_edited_by(IdToGrpc(stamp.LastEditedBy));
  out.set_start_amount_entered(data.StartAmountEntered);
  return out;
}

msg::ReturnablePackagingOnBill ConvertReturnablePackagingOnBillGrpc(const DataStructures::ReturnablePackagingOnBill& packaging) {
  const platform::Context ctx = platform::Context::Background();
  msg::ReturnablePackagingOnBill out;
  for (const auto& item : packaging.ReturnablePackaging) {
    // An item for which the converter yields nothing adds no entry, so the message can hold fewer
    // lines than the record.
    if (auto line = ConvertReturnablePackagingItemGrpc(item)) *out.add_returnable_packaging_item() = std::move(*line);
  }
  *out.mutable_payment_type() = ConvertPaymentTypesOnBill(ctx, packaging.PaymentType);
  out.set_total_price(packaging.TotalPrice);
  out.set_uuid(packaging.UUId);
  *out.mutable_employee() = ConvertEmployee(ctx, packaging.Employee);
  out.set_bill_uuid(packaging.BillUUId);
  out.set_type(packaging.Type);
  // The two times differ in unit: 12:00:00.750 goes out here as the whole second 12:00:00, while
  // the edit time below keeps its milliseconds. Swapping the helpers would put a value off by a
  // factor of 1000.
  out.set_timestamp(DataConversion::TimeToSeconds(packaging.Timestamp));
  out.set_last_edit_timestamp(TimeToMillis(packaging.LastEditTimestamp));
  return out;
}

}  // namespace TarnoStructToGrpc
