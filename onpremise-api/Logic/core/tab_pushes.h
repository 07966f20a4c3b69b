// TabPushes: every change to open bills, tables, issued bills and split payments goes to the cloud right
// after it is stored, so the other registers of the business unit learn of it.
//
// A push never takes the caller's context: it runs on a fresh one with a deadline of its own, so it
// outlives the request. While the cloud is not connected, or the register's own enable_sync is off, a push
// is skipped as a success (an issued bill and an invoice note go whenever connected). A failed push is
// neither retried nor queued; the next sync round catches up. No lock is taken.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace TarnoEndpointAPI_gRPC {
class ProcessPaymentType;
}
namespace DB {
class Configuration;
class Schema;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class TabPushesCloud;
}

namespace Logic {

// The payload of a tab push; the edit type names the kind it must be: an open bill ("updateTab",
// "deleteTab"), an open table ("updateTable"), a table id as 24 hexadecimal digits ("deleteTable"), an
// issued bill ("issuedBill") or a split-payment message of the cloud protocol ("process_payment").
struct TableIdText {
  std::string Hex;
};
using TabPushPayload =
    std::variant<DataStructures::OrderBill, DataStructures::OpenTable, TableIdText, DataStructures::IssuedBill,
                 std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>>;

class TabPushes {
 public:
  TabPushes(DB::Schema& schema, DB::Configuration& configuration, MutexLock::SharedStatus& status,
            Seams::TabPushesCloud& cloud)
      : schema(schema), configuration(configuration), status(status), cloud(cloud) {}
  TabPushes(const TabPushes&) = delete;
  TabPushes& operator=(const TabPushes&) = delete;

  // Pushes the payload as `editType` (deadline 60 s): bills, tables and issued bills as their JSON
  // records, the table id as a JSON string, the split-payment message in its binary encoding. A payload
  // of another kind than the edit type names is an encoding failure, reported except for "updateTab".
  platform::Result<void> SyncOpenTabBill(TabPushPayload payload, std::string_view editType);
  // Sends the archived bill alone, as a list of one (deadline 15 s); store failures end it silently, a
  // failed call is reported.
  void syncArchivedBillToCloud(DataStructures::DeletedOrderBill bill);
  // Pushes an issued bill's new invoice note with its edit time in whole seconds (deadline 60 s).
  platform::Result<void> SyncIssuedBillInvoiceNote(const std::string& issuedBillUuid, const std::string& invoiceNote,
                                                   const platform::Time& lastEditTimestamp);
  // SyncOpenTabBill as a background task; returns at once. While the cloud is not connected no task is
  // started: it would skip the push anyway. Inside an edit's one write the task starts once the write has
  // reached the disk (OneWrite::afterWrite).
  void startTabPush(TabPushPayload payload, std::string_view editType);

 private:
  DB::Schema& schema;
  DB::Configuration& configuration;
  MutexLock::SharedStatus& status;
  Seams::TabPushesCloud& cloud;
};

}  // namespace Logic
