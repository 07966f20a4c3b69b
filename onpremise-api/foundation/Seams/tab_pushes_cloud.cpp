/*
 * Refuses both pushes at once with an error naming the operation; the payload and the bills are
 * neither read nor kept.
 */
#include "onpremise-api/foundation/Seams/tab_pushes_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

using platform::Fail;
using platform::Result;

// Fails whatever the edit type, so a caller never takes a dropped record for an accepted one.
Result<void> AbsentTabPushesCloud::SendDataForExchange(const platform::Context&, const std::string&,
                                                       std::string_view) {
  return Fail(NotAvailable(kCloudLink, "SendDataForExchange"));
}
Result<void> AbsentTabPushesCloud::SyncDeletedBillData(const platform::Context&,
                                                       const platform::List<DataStructures::DeletedOrderBill>&) {
  return Fail(NotAvailable(kCloudLink, "SyncDeletedBillData"));
}

}  // namespace Seams
