// STAND-INS, to be removed when the owners' converters are merged in.
//
// The packaging record that goes to the cloud carries an employee, payments and packaging lines, whose
// converters belong to the staff, payment and bill conversions being written beside this code. Until
// they are here, the converters below stand in for them, in namespace `standin` so that no caller keeps
// using one by accident: removing these two files turns every `standin::` call into a compile error
// at the place to switch to the owner's converter of the same name.
//
// What they do, as far as the packaging record relies on it (none can fail):
//   - ConvertEmployee: id as hex, texts and flag copied, the permission group always present with its
//     id, name, permission codes and enabled categories, no enabled payment types, and all five
//     time-limited rights always present.
//   - ConvertPaymentTypesOnBill: one message per payment, in order, with the payment type's id, texts,
//     amounts and flags, the fiscal label and the integration type; the integration payloads are left
//     to the owner's converter.
//   - ConvertReturnablePackagingItemGrpc: no message for no line; otherwise the id as hex and the rest
//     copied.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/pkg/DataConversion/frame.h"

namespace TarnoStructToGrpc::standin {

TarnoEndpointAPI_gRPC::Employee ConvertEmployee(const platform::Context& ctx, const DataStructures::Employee& employee);

DataConversion::Repeated<TarnoEndpointAPI_gRPC::PaymentTypeOnBill> ConvertPaymentTypesOnBill(
    const platform::Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments);

std::optional<TarnoEndpointAPI_gRPC::ReturnablePackagingItem> ConvertReturnablePackagingItemGrpc(
    const std::optional<DataStructures::ReturnablePackagingItem>& item);

}  // namespace TarnoStructToGrpc::standin
