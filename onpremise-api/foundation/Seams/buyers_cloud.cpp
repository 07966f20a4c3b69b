/*
 * Refuses each buyer call with an error that names the operation, without reading the buyer, edit
 * stamp, page token or tax number passed in. Four methods return it as a failed Result; the
 * creation returns a plain struct and carries the error in a field.
 */
#include "onpremise-api/foundation/Seams/buyers_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

CreatedBuyer AbsentBuyersCloud::CreateBuyerGrpc(const platform::Context&, const DataStructures::Buyer&) {
  // The braces fill CreatedBuyer in field order, Buyer and then Err, so reordering the struct
  // breaks this line.
  return {{}, NotAvailable(kCloudLink, "CreateBuyerGrpc")};
}
platform::Result<DataStructures::Buyer> AbsentBuyersCloud::UpdateBuyerGrpc(const platform::Context&,
                                                                           const DataStructures::Buyer&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateBuyerGrpc"));
}
platform::Result<BuyersDeltaPage> AbsentBuyersCloud::GetBuyersDeltaPageGrpc(const platform::Context&, std::int64_t,
                                                                            const std::string&) {
  // An empty page with an empty token would read as the last page.
  return platform::Fail(NotAvailable(kCloudLink, "GetBuyersDeltaPageGrpc"));
}
platform::Result<DataStructures::Buyer> AbsentBuyersCloud::GetBuyerData(const platform::Context&, const std::string&) {
  // Must be an error: an empty buyer without one means the cloud holds none under that number.
  return platform::Fail(NotAvailable(kCloudLink, "GetBuyerData"));
}
platform::Result<platform::List<DataStructures::UjpRecipient>> AbsentBuyersCloud::GetUjpRecipients(
    const platform::Context&, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetUjpRecipients"));
}

}  // namespace Seams
