// STAND-INS: see standins.h; this file goes when the owners' converters are merged in.
#include "onpremise-api/pkg/DataConversion/TarnoStructToGrpc/standins.h"

#include "libs/CommonLib/pkg/Enums/payment_integration_type.h"
#include "libs/platform/tracing/tracer.h"

namespace TarnoStructToGrpc::standin {

namespace msg = TarnoEndpointAPI_gRPC;
using DataConversion::IdToGrpc;

namespace {

// Writes into a message the caller already holds. Even a right with zero type and zero limit ends
// up present, because obtaining the pointer through a mutable_ accessor creates the submessage.
void convertTimeLimitDetail(const DataStructures::TimeLimitedPermission& right, msg::TimeLimitedPermission* out) {
  out->set_type(right.Type);
  out->set_time_limit(right.TimeLimit);
}

}  // namespace

msg::Employee ConvertEmployee(const platform::Context& ctx, const DataStructures::Employee& employee) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertEmployee", DataConversion::SpanTypeStructToGrpc);
  msg::Employee out;
  out.set_id(IdToGrpc(employee.Id));
  out.set_name(employee.Name);
  out.set_access_pin(employee.AccessPIN);
  out.set_print_name(employee.PrintName);
  out.set_tax_number(employee.TaxNumber);
  out.set_language(employee.Language);
  out.set_color(employee.Color);
  out.set_is_employee_foreign(employee.IsEmployeeForeign);
  const auto& group = employee.EmployeePermissionGroup;
  // The pointer belongs to `out` and must not be freed or kept beyond it. Taking it marks the
  // group as present, whatever values follow.
  auto* groupOut = out.mutable_employee_permission_group();
  groupOut->set_id(IdToGrpc(group.Id));
  groupOut->set_name(group.Name);
  DataConversion::CopyListToGrpc(group.Permissions, groupOut->mutable_permissions());
  DataConversion::IdsToGrpc(group.EnabledCategories, groupOut->mutable_enabled_categories());
  const auto& rights = group.TimeLimitedPermissions;
  auto* rightsOut = groupOut->mutable_time_limited_permissions();
  // Source and target are paired by name on each line, and all five share the same types, so a
  // crossed pair would compile unnoticed.
  convertTimeLimitDetail(rights.ReversalBills, rightsOut->mutable_reversal_bills());
  convertTimeLimitDetail(rights.DeleteOrder, rightsOut->mutable_delete_order());
  convertTimeLimitDetail(rights.EditOrderedProducts, rightsOut->mutable_edit_ordered_products());
  convertTimeLimitDetail(rights.ChangeBuyer, rightsOut->mutable_change_buyer());
  convertTimeLimitDetail(rights.ChangePaymentType, rightsOut->mutable_change_payment_type());
  return out;
}

// The context is unnamed because nothing here reads it; unlike ConvertEmployee, this opens no
// span. An empty list gives an empty repeated field.
DataConversion::Repeated<msg::PaymentTypeOnBill> ConvertPaymentTypesOnBill(
    const platform::Context&, const platform::List<DataStructures::PaymentTypeOnBill>& payments) {
  DataConversion::Repeated<msg::PaymentTypeOnBill> out;
  for (const auto& payment : payments) {
    // Add appends a blank message owned by `out` and returns a pointer to it, so the payment at
    // index 1 of the list becomes message 1.
    auto* m = out.Add();
    m->set_payment_type_id(IdToGrpc(payment.PaymentTypeID));
    m->set_name(payment.Name);
    m->set_use_custom_numbering(payment.UseCustomNumbering);
    m->set_custom_numbering_key(payment.CustomNumberingKey);
    m->set_tax_certification(payment.TaxCertification);
    m->set_payment_type(payment.PaymentType);
    m->set_total_price(payment.TotalPrice);
    m->set_open_cash_drawer(payment.OpenCashDrawer);
    m->set_tip_amount(payment.TipAmount);
    m->set_hidden(payment.Hidden);
    m->set_payment_uuid(payment.PaymentUuid);
    m->set_dont_include_in_turnover(payment.DontIncludeInTurnover);
    // The mutable_ call creates the fiscalization submessage for every payment, so a receiver
    // cannot use its presence to tell whether a label was set.
    m->mutable_fiscalization_data()->set_croatia_payment_type_label(payment.FiscalizationData.CroatiaPaymentTypeLabel);
    // Unlike payment_type, which is set directly, the integration type is mapped through its enum
    // helper.
    m->set_integration_type(CommonLib::Enums::PaymentTypeIntegrationProviders::ToGrpc(payment.IntegrationType));
  }
  return out;
}

std::optional<msg::ReturnablePackagingItem> ConvertReturnablePackagingItemGrpc(
    const std::optional<DataStructures::ReturnablePackagingItem>& item) {
  // This must come before any `item->` access, since dereferencing an empty optional is undefined
  // behaviour.
  if (!item) return std::nullopt;
  msg::ReturnablePackagingItem out;
  out.set_uuid(item->UUId);
  out.set_returnable_packaging_id(IdToGrpc(item->ReturnablePackagingId));
  out.set_quantity(item->Quantity);
  out.set_price_per_unit(item->PricePerUnit);
  // The total is copied, not worked out from the two values above: quantity 3 at 50 with a stored
  // total of 140 is sent as 140.
  out.set_total_price(item->TotalPrice);
  out.set_returnable_packaging_name(item->ReturnablePackagingName);
  return out;
}

}  // namespace TarnoStructToGrpc::standin
