// Bills charged to a hotel room: the request and its charges, record to message. Each converter opens a
// span named after itself (type "DataConversion"); none can fail.
//
// ConvertChargeRequest: room name, customer and account copied, the charges by ConvertCharges.
// ConvertCharges: one message per charge, in order (none for none).
// ConvertCharge: service time in Unix seconds; the unit price, the quantity and the tax rate are signed
//   in the record and unsigned on the wire, and go over bit for bit (a negative quantity arrives as
//   itself plus 2^64); the extra data always present.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/wallet.h"

namespace DataConversion {

TarnoEndpointAPI_gRPC::ChargeRequest ConvertChargeRequest(const platform::Context& ctx,
                                                          const DataStructures::ChargeRequest& request);

Repeated<TarnoEndpointAPI_gRPC::Charge> ConvertCharges(const platform::Context& ctx,
                                                       const platform::List<DataStructures::Charge>& charges);

TarnoEndpointAPI_gRPC::Charge ConvertCharge(const platform::Context& ctx, const DataStructures::Charge& charge);

}  // namespace DataConversion
