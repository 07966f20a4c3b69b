/*
 * Converts one optional packaging line into its message, passing absence through and copying
 * quantity and prices without recalculating them.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/returnable_packaging.h"

#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

std::optional<TarnoEndpointAPI_gRPC::ReturnablePackagingItem> ConvertReturnablePackagingItemGrpc(
    const std::optional<DataStructures::ReturnablePackagingItem>& item) {
  // Must come first, as every line below dereferences the item.
  if (!item) return std::nullopt;
  TarnoEndpointAPI_gRPC::ReturnablePackagingItem out;
  out.set_uuid(item->UUId);
  out.set_returnable_packaging_id(DataConversion::IdToGrpc(item->ReturnablePackagingId));
  out.set_quantity(item->Quantity);
  out.set_price_per_unit(item->PricePerUnit);
  out.set_total_price(item->TotalPrice);
  out.set_returnable_packaging_name(item->ReturnablePackagingName);
  return out;
}

}  // namespace TarnoStructToGrpc
