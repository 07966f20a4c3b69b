/*
 * Turns one packaging message into a record, parsing its id before any other field is copied, so a
 * failure never comes with a half-filled record.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/returnable_packaging.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::ReturnablePackagingItem>> ConvertReturnablePackagingItem(
    const TarnoEndpointAPI_gRPC::ReturnablePackagingItem* item) {
  // This counts as success: callers must test the Result for an error first, then the optional for
  // a record.
  if (item == nullptr) return std::nullopt;
  auto id = DataConversion::IdFromGrpc(item->returnable_packaging_id());
  if (!id) return platform::Fail(id.error());
  DataStructures::ReturnablePackagingItem out;
  out.UUId = item->uuid();
  out.ReturnablePackagingId = *id;
  out.ReturnablePackagingName = item->returnable_packaging_name();
  out.Quantity = item->quantity();
  out.PricePerUnit = item->price_per_unit();
  out.TotalPrice = item->total_price();
  return out;
}

}  // namespace TarnoGrpcToStruct
