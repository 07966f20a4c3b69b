// DB::IssuedBills: the issued bills, the fiscal records of the installation: stored when issued here or
// merged from the cloud, read by printed number, time range, reversal parent and sync state, summed per
// tax rate, changed only where a change after issue is allowed, and removed when dated in the future or
// past retention once synced.
//
// Each bill is stored under its UUID with its timestamp, identifier, reversal-parent and unsynced
// entries and counted once in "count", "reversal_count" and "unsynced_count", all in the same
// transaction, so the counters match the stored bills. An index entry whose bill record is missing is
// skipped and reported, so that one lost record does not fail every read over its range.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DB {

class IssuedBills {
 public:
  virtual ~IssuedBills() = default;

  // Stores a bill issued here; one not yet sent to the cloud is marked unsynced. A bill whose UUID is
  // stored already is written over (its entries and counters follow), never counted twice.
  virtual platform::Result<void> CreateIssuedBill(const platform::Context& ctx,
                                                  const DataStructures::IssuedBill& bill) = 0;
  // Builds a bill from the number it is given: the bill with that number and everything made from it
  // (its fiscal code), or the failure.
  using NumberedBill = std::function<platform::Result<DataStructures::IssuedBill>(std::int64_t number)>;
  // Numbers and stores a bill issued here in one write: the counter (year, type, key) hands out its next
  // number as NextCounterValue does, `complete` makes the bill of that number, and the bill is stored as
  // CreateIssuedBill stores it; the stored bill is answered. A failure of `complete` writes nothing and
  // uses up no number; it is returned unreported (`complete` reports what it must). The store runs
  // `complete` inside its write and may run it again for the same number when it retries the write: it
  // must give the same bill each time and change nothing else.
  virtual platform::Result<DataStructures::IssuedBill> CreateNumberedIssuedBill(const platform::Context& ctx,
                                                                                const std::string& year,
                                                                                std::int64_t type,
                                                                                const std::string& key,
                                                                                const NumberedBill& complete) = 0;
  // Merges the cloud's bills in one transaction: a new one is stored and counted (never unsynced); a
  // stored one takes the received changeable fields only when the received ChangeIndex is at least the
  // stored one, takes fiscal codes it lacks, and never loses its confirmation.
  virtual platform::Result<void> CreateIssuedBills(const platform::Context& ctx,
                                                   const platform::List<DataStructures::IssuedBill>& bills) = 0;
  // ErrNotFound when absent. ErrNotFound unreported.
  virtual platform::Result<DataStructures::IssuedBill> GetIssuedBillById(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  // The bills of one printed number (the group name, upper case, as the caller gives it) in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& group) = 0;
  virtual platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context& ctx) = 0;
  virtual platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context& ctx) = 0;
  virtual platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context& ctx) = 0;

  // Bills whose timestamp key lies between the keys of `start` and `end` (each in its own zone, both
  // included, compared as text), in key order. An index entry whose bill is missing is skipped and
  // reported.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsInRange(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end) = 0;
  // The same range, only the bills of `employeeId` (the zero id: every employee), newest first.
  // Unreported (the skipped index entries are still reported).
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsSortedInRange(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& start,
      const platform::Time& end) = 0;
  // The reversal of the bill `parentUuid` as a list of one; an empty list when there is none.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context& ctx, const std::string& parentUuid) = 0;
  // The bills issued from the open bill or delivery order `originalUuid` (their OriginalUUId), in UUID
  // order; an empty list when there are none or `originalUuid` is empty. A scan of every stored bill,
  // reading only two fields of those that do not match.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByOriginalUuid(
      const platform::Context& ctx, const std::string& originalUuid) = 0;
  // Unsynced bills older than `olderThan` (now minus their Timestamp), in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetUnsentIssuedBillsForFURS(
      const platform::Context& ctx, platform::Duration olderThan) = 0;
  // The bill's lines summed per VAT group, in no particular order.
  virtual platform::Result<platform::List<DataStructures::Tax>> GetTax(const platform::Context& ctx,
                                                                       const std::string& uuid) = 0;
  // The bill's lines summed per VAT rate and consumption-tax rate, in no particular order.
  virtual platform::Result<platform::List<DataStructures::Tax>> GetConsumptionTax(const platform::Context& ctx,
                                                                                  const std::string& uuid) = 0;
  // Writes the codes into the bill's fiscal data (when it has some) and confirms the bill.
  virtual platform::Result<DataStructures::IssuedBill> SetFiscalizationConfirmation(
      const platform::Context& ctx, const std::string& uuid, const platform::Map<std::string>& data) = 0;
  virtual platform::Result<void> SetSubsequentSendOnIssuedBill(const platform::Context& ctx,
                                                               const std::string& uuid) = 0;
  // Marks the bill sent and takes it off the unsynced list; a bill already sent is returned unchanged.
  virtual platform::Result<DataStructures::IssuedBill> SetSendToCloud(const platform::Context& ctx,
                                                                      const std::string& uuid) = 0;
  // The cloud's answer to a bill sent for signing, in one write: `subsequent` marks it for subsequent
  // submission, `sent` as SetSendToCloud does, and `fiscal` merges as SetFiscalizationConfirmation does.
  // Answers the bill as it is stored once marked, for a caller that goes on with it (prints it). Nothing
  // to mark is no write at all: the bill is read and answered as it is.
  virtual platform::Result<DataStructures::IssuedBill> MarkIssuedBillConfirmation(
      const platform::Context& ctx, const std::string& uuid, bool subsequent, bool sent,
      const std::optional<platform::Map<std::string>>& fiscal) = 0;
  virtual platform::Result<void> UpdateCopyNumber(const platform::Context& ctx, const std::string& uuid) = 0;
  virtual platform::Result<void> UpdateIssuedBillPayments(
      const platform::Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments,
      const std::string& uuid) = 0;
  virtual platform::Result<void> UpdateIssuedBillBuyer(const platform::Context& ctx, const std::string& uuid,
                                                       const DataStructures::BuyerOnBill& buyer) = 0;
  // ErrNotFound when absent. ErrNotFound unreported.
  virtual platform::Result<void> UpdateIssuedBillInvoiceNote(const platform::Context& ctx, const std::string& uuid,
                                                             const std::string& note,
                                                             const platform::Time& editedAt) = 0;
  // Removes every bill whose timestamp key is not below the key of `cutOff`, with its entries, except
  // unsynced bills, which stay listed and counted.
  virtual platform::Result<void> DeleteAllFutureBills(const platform::Context& ctx, const platform::Time& cutOff) = 0;
  // The retention purge: removes, oldest key first, at most `limit` bills whose timestamp key is below
  // the key of `threshold`, keeping unsynced ones; returns the number removed.
  virtual platform::Result<std::int64_t> DeleteSyncedBillsOlderThan(const platform::Context& ctx,
                                                                    const platform::Time& threshold,
                                                                    std::int64_t limit) = 0;
};

}  // namespace DB
