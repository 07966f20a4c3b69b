// GetEndpointTimeout: how long one unary call of the cloud service may take, by remote method.
//
// The method is named as the service declares it ("SendDataForExchange"), compared exactly, case
// included; a full method path ("/TarnoEndpointAPI_gRPC.TarnoEndpointAPI_gRPC/SayHelloWorld") is
// accepted too, every occurrence of the service prefix being removed first. A method the table does not
// list gets 30 s. The card-terminal methods wait for a person at the terminal, hence their eleven
// minutes.
//
// Thread safety: a pure function over a constant table.
#pragma once

#include <string_view>

#include "libs/platform/time/duration.h"

namespace CustomTimeout {

inline constexpr std::string_view kServicePrefix = "/TarnoEndpointAPI_gRPC.TarnoEndpointAPI_gRPC/";

platform::Duration GetEndpointTimeout(std::string_view method);

}  // namespace CustomTimeout
