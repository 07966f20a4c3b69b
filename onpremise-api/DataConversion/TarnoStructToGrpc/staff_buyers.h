// Staff and buyers to the cloud, record to message: the buyer and the employee time event. Neither can
// fail.
//
// ConvertBuyer (span): ids as 24 hex digits (a buyer without a discount sends 24 zeros); the last edit
//   and the deleted flag are not sent (0 and false whatever the record holds), nor are the local sync
//   flags; the payment data is always present.
// ConvertEmployeeTimeEvent (no context): both times in Unix seconds, the last edit too; a time never set
//   goes out as -62135596800.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/working_time.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::Buyer ConvertBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer);

TarnoEndpointAPI_gRPC::TimeEvent ConvertEmployeeTimeEvent(const DataStructures::TimeEvent& event);

}  // namespace TarnoStructToGrpc
