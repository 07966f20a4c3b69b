// Staff and buyers from the cloud, message to record: buyers and buyer lists, employee lists and
// employee time events.
//
// ConvertBuyer (span): `id`, then `predefined_discount_id`, both required (an empty discount id fails:
//   a buyer without a discount comes as 24 zeros); the first failure gives the default record and that
//   error, not reported. A buyer from the cloud is a synced buyer: `SendToCloud` true, `Edited` false.
//   `last_edit_timestamp` is copied as the raw integer; absent payment data gives empty payment data.
// ConvertBuyers (span), ConvertEmployees (span), ConvertEmployeeTimeEvents (no span): one place per
//   message, in order; the first failure stops the list and comes back with it as far as filled.
// ConvertEmployeeTimeEvent (no span): `employee_id` required, a failure reported with CaptureError on
//   the given context and returned with the default record; both times in Unix seconds (also the last
//   edit), read into the machine's zone.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/working_time.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::Buyer> ConvertBuyer(const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Buyer& buyer);

DataConversion::Partial<platform::List<DataStructures::Buyer>> ConvertBuyers(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Buyer>& buyers);

DataConversion::Partial<platform::List<DataStructures::Employee>> ConvertEmployees(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Employee>& employees);

platform::Result<DataStructures::TimeEvent> ConvertEmployeeTimeEvent(const platform::Context& ctx,
                                                                     const TarnoEndpointAPI_gRPC::TimeEvent& event);

DataConversion::Partial<platform::List<DataStructures::TimeEvent>> ConvertEmployeeTimeEvents(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::TimeEvent>& events);

}  // namespace TarnoGrpcToStruct
