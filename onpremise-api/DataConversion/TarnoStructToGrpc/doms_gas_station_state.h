// The fuel station's state snapshot, record to message: the cloud's DomsGasStationState with its grades
// and pumps, in their order. Times go out as Unix milliseconds, the last error's time only when one is
// recorded; a grade's product id as 24 hexadecimal digits only when the grade is mapped; a pump's error,
// running fuelling and totals only when it has them. The business unit, the register's id and the
// synced-at time stay home. Never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/DataStructures/doms_gas_station_state.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::DomsGasStationState ConvertDomsGasStationState(
    const CommonLib::DataStructures::DomsGasStationState& state);
TarnoEndpointAPI_gRPC::DomsPump domsPumpToGrpc(const CommonLib::DataStructures::DomsPump& pump);

}  // namespace TarnoStructToGrpc
