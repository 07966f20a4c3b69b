// Cash-ups and packaging records to the cloud, record to message. None of these takes a
// context, opens a span or can fail.
//
// ConvertDepositSpecificationToGrpc: ids as 24 hex digits (the zero id included), every time in Unix
//   milliseconds (a time never set goes out as -62135596800000); the current data is always present and
//   it and every history version go through convertDepositSpecificationDataToGrpc. An expense goes out
//   without `uuid` (the record has none).
// ConvertReturnablePackagingOnBillGrpc: the packaging lines, payments and employee through their own
//   converters, run on a fresh background context since this converter takes none; `timestamp` in
//   seconds, `last_edit_timestamp` in milliseconds; the local sent flag is not sent.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace TarnoStructToGrpc {

TarnoEndpointAPI_gRPC::DepositSpecification ConvertDepositSpecificationToGrpc(
    const DataStructures::DepositSpecification& deposit);

TarnoEndpointAPI_gRPC::DepositSpecificationData convertDepositSpecificationDataToGrpc(
    const DataStructures::DepositSpecificationData& data);

TarnoEndpointAPI_gRPC::ReturnablePackagingOnBill ConvertReturnablePackagingOnBillGrpc(
    const DataStructures::ReturnablePackagingOnBill& packaging);

}  // namespace TarnoStructToGrpc
