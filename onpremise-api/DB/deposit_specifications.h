// DB::DepositSpecifications: the daily cash-ups of a catalogue set. Each record
// lives in the set's sub-bucket "deposit_specification" under the key
//   <business day of its created_at> "_" <created_by, 24 hex digits> "_" <business_unit_id, 24 hex digits>
// so one employee has one cash-up per business day and business unit, and a day's records lie together.
// The business day is BusinessDayKey of the set's cash register (its closing time and zone); when the set
// has no readable cash register, the plain calendar date of the time in its own offset. "Today" is the
// business day of the store's clock (the machine's unless a test sets one) at the moment of the operation.
//
// Callers may assume:
// - An operation that needs a day reads the set's cash register first, in a read of its own (which reports
//   its own failure and is then no failure of the operation), and then runs its one transaction.
// - A record of today is found by employee only when its own created_at lies in today's business day
//   too; records of earlier days stay stored and are reached only by id.
// - Reads of today's records skip records that do not decode; a read by employee returns that failure.
// - Records go with their catalogue set when the sets are swapped.
// - A write that fails leaves the store as it was.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each (after the cash-register read), failures reported (ErrNotFound included)
// unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/deposit_specification.h"

namespace DB {

class DepositSpecifications {
 public:
  virtual ~DepositSpecifications() = default;

  // Stores the record under its key, replacing what is there; the stored copy's last_edited_at is now
  // (the caller's record is left as it is).
  virtual platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const std::string& database,
      const DataStructures::DepositSpecification& record) = 0;
  // Stores each record of the cloud's list under its own key, as received (last_edited_at included), in
  // one write: all of them or none.
  virtual platform::Result<void> CreateDepositSpecifications(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& records,
      const std::string& database) = 0;
  // Today's record of the employee in the business unit; ErrNotFound when there is none or when its
  // created_at lies in another business day.
  virtual platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationByEmployeeId(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& employeeId,
      const platform::ObjectId& businessUnitId) = 0;
  // The first record in key order, of any day, whose id is `id`; ErrNotFound when none is.
  virtual platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& id) = 0;
  // Today's records in key order; an empty list when there are none.
  virtual platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database) = 0;
  // Deletes today's record of the employee in the business unit; a missing one is no error. Unreported.
  virtual platform::Result<void> DeleteDepositSpecification(const platform::Context& ctx, const std::string& database,
                                                            const platform::ObjectId& employeeId,
                                                            const platform::ObjectId& businessUnitId) = 0;
  // Deletes every record stored under today's day, undecodable ones included.
  virtual platform::Result<void> DeleteDepositSpecificationsForToday(const platform::Context& ctx,
                                                                     const std::string& database) = 0;
  // Today's decodable records, deleted in the same write; undecodable ones stay stored.
  virtual platform::Result<platform::List<DataStructures::DepositSpecification>>
  GetAndDeleteDepositSpecificationsForToday(const platform::Context& ctx, const std::string& database) = 0;
  // The minute exchange's one write: today's records give way to the cloud's list `received`, except
  // those saved since `sent` was read (the snapshot the exchange sent to the cloud). A stored record is
  // replaced when it is exactly as `sent` holds it under its key, or when it no longer decodes; a record
  // that `sent` lacks or holds in another version was saved during the exchange and is kept, and the
  // cloud's record for its key is not stored over it (the next exchange carries it up). Every other
  // record of `received` is stored under its own key as received. Records of other days are left alone,
  // as by DeleteDepositSpecificationsForToday.
  virtual platform::Result<void> ReplaceDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::DepositSpecification>& sent,
      const platform::List<DataStructures::DepositSpecification>& received) = 0;
};

}  // namespace DB
