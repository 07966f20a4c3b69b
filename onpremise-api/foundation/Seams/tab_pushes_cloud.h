// TabPushesCloud: changes of the open tabs sent to the cloud for the other cash registers of the business
// unit, each one call that reaches the cloud within its deadline or fails, reported. Nothing is queued
// or retried here: the periodic sync sends every open bill, table and split payment again. When to push
// (deadlines, the register's enable_sync, the link's connection) is the caller's business.
//
// Absent form (AbsentTabPushesCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace Seams {

class TabPushesCloud {
 public:
  virtual ~TabPushesCloud() = default;

  // One changed record for the other cash registers, on the exchange call; `editType` ("updateTab",
  // "deleteTable", "issuedBill", ...) names its command type. Success means the cloud accepted it.
  virtual platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                                     std::string_view editType) = 0;
  // Archived (removed or closed) open bills, in one call.
  virtual platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                                     const platform::List<DataStructures::DeletedOrderBill>& bills) = 0;
};

class AbsentTabPushesCloud : public virtual TabPushesCloud {
 public:
  platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                             std::string_view editType) override;
  platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                             const platform::List<DataStructures::DeletedOrderBill>& bills) override;
};

}  // namespace Seams
