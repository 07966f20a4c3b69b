// TabPushes: every change to open bills, tables, issued bills and split payments goes to the cloud right
// after it is stored, so the other registers of the business unit learn of it.
//
// A push never takes the caller's context: it runs on a fresh one with a deadline of its own, so it
// outlives the request. While the cloud is not connected, or the register's own enable_sync is off, a push
// is skipped as a success (an issued bill and an invoice note go whenever connected). A failed push is
// not retried; the next sync round catches up.
//
// Pushes started in the background (startTabPush) reach the cloud in the order they were started: one
// background task sends them one after another. Each is a change of a record that the cloud passes on to
// the other registers, so a later state overtaking an earlier one (a deleted payment arriving before its
// new total) would leave them with the earlier state until the next sync round. A push still waiting when
// its 60 s have passed is dropped unsent, as its deadline would have failed it; the sync round catches up.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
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
  // SyncOpenTabBill in the background, after every push started before it; returns at once. While the
  // cloud is not connected nothing is queued: the push would be skipped anyway. Inside an edit's one write
  // the push is queued once the write has reached the disk (OneWrite::afterWrite).
  void startTabPush(TabPushPayload payload, std::string_view editType);

 private:
  struct QueuedPush {
    TabPushPayload payload;
    std::string editType;
    std::chrono::steady_clock::time_point deadline;
  };

  platform::Result<void> push(TabPushPayload payload, std::string_view editType,
                              std::chrono::steady_clock::time_point deadline);
  void enqueue(QueuedPush queued);
  // The sender: sends the queued pushes in order until none is left.
  void sendQueued();

  DB::Schema& schema;
  DB::Configuration& configuration;
  MutexLock::SharedStatus& status;
  Seams::TabPushesCloud& cloud;

  std::mutex queueMu;
  std::deque<QueuedPush> queue;  // GUARDED_BY(queueMu)
  bool sending = false;          // GUARDED_BY(queueMu): a sender task runs and will take what is queued
};

}  // namespace Logic
