// ArchivedBills: the open bill an issued bill was made from, read for the bill's history and for
// reopening it on a table: the store's archived copy while it is kept, else the cloud's.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DB {
class IssuedBills;
class OpenBills;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class IssuedBillsCloud;
}

namespace Logic {

// The remove types an archived bill is stored with (DeletedOrderBill::Type).
inline constexpr std::string_view kRemovedByEmployee = "removed_by_employee";
inline constexpr std::string_view kRemovedBySystem = "removed_by_system";
inline constexpr std::string_view kClosedByEmployee = "closed_by_employee";

class Permissions;

class ArchivedBills {
 public:
  ArchivedBills(Permissions& permissions, DB::OpenBills& openBills, DB::IssuedBills& issuedBills,
                MutexLock::SharedStatus& status, Seams::IssuedBillsCloud& cloud)
      : permissions(permissions), openBills(openBills), issuedBills(issuedBills), status(status), cloud(cloud) {}
  ArchivedBills(const ArchivedBills&) = delete;
  ArchivedBills& operator=(const ArchivedBills&) = delete;

  // The open bill an issued bill was made from: its archived copy, else the cloud's.
  // Staff limited to their own bills are refused another's stored bill (ErrNoPermissionForViewBill); "no
  // connection" while the link is down and the copy must come from the cloud.
  platform::Result<DataStructures::OrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                    const std::string& issuedBillUuid);

 private:
  Permissions& permissions;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  MutexLock::SharedStatus& status;
  Seams::IssuedBillsCloud& cloud;
};

}  // namespace Logic
