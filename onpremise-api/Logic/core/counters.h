// Counters: the numbering counters of the store as the business logic takes numbers from them, and
// which counter numbers a bill.
//
// Counters are (year, type, key) triples in the store; each hands out 1, 2, 3, ... and the store
// advances it in one write, so concurrent callers never get the same number. No number is used up on an
// error. The year is the machine's clock's unless the caller names another.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DB {
class Catalogue;
class Configuration;
}  // namespace DB

namespace Logic {

class Clock;

class Counters {
 public:
  Counters(DB::Configuration& configuration, DB::Catalogue& catalogue, const Clock& clock)
      : configuration(configuration), catalogue(catalogue), clock(clock) {}
  Counters(const Counters&) = delete;
  Counters& operator=(const Counters&) = delete;

  // Counter types and their keys: bill numbers under "default"; end-of-day copy numbers under the business
  // date as day.month.year; order numbers under the business date as year-month-day (and its year);
  // card-terminal transaction numbers under "pos_integration_numbering". A payment type without tax
  // certification numbers its bills under its own kind and numbering key.
  static constexpr std::int64_t CounterTypeInvoice = -1;
  static constexpr std::int64_t CounterTypeEndOfDay = -2;
  static constexpr std::int64_t CounterTypeOrderNumber = -3;
  static constexpr std::int64_t CounterTypePosIntegration = -999;

  // The next number of the counter (current year of the machine's clock, type, key); an empty key means
  // "default". Only the store's errors, returned as they come.
  platform::Result<std::int64_t> GetCounter(const platform::Context& ctx, std::int64_t type, const std::string& key);
  platform::Result<std::int64_t> GetCounterForYear(const platform::Context& ctx, const std::string& year,
                                                   std::int64_t type, const std::string& key);
  // The counters' year of now: the machine's clock's, four digits.
  std::string counterYear() const;
  // The next bill number of the numbering the payment type uses: one shared sequence for every
  // tax-certified type, else the type's kind with its custom key ("default" when off or empty).
  platform::Result<std::int64_t> GetInvoiceNumber(const platform::Context& ctx, const std::string& database,
                                                  const platform::ObjectId& paymentTypeId);
  // The counter GetInvoiceNumber would take the payment type's next number from, for a caller that
  // takes it in a write of its own: the year of the machine's clock, the type and the key ("default"
  // for none). The payment type's read failure is returned.
  struct CounterIdentity {
    std::string Year;
    std::int64_t Type = 0;
    std::string Key;
  };
  platform::Result<CounterIdentity> invoiceCounter(const platform::Context& ctx, const std::string& database,
                                                   const platform::ObjectId& paymentTypeId);
  // The same for the payment type as its caller read it from the catalogue set in use.
  CounterIdentity invoiceCounter(const DataStructures::PaymentType& paymentType) const;
  // The counter of order numbers of the business day that starts at `businessDayStart`: its year and
  // its date as year-month-day, both read in the time's own zone.
  static std::pair<std::string, std::string> orderNumberCounterIdentity(const platform::Time& businessDayStart);
  // The order number for a new bill ("#" + prefix + 01..99, counted per business day); empty and no
  // counter moved when the business unit numbers no orders.
  platform::Result<std::string> allocateOrderNumber(const platform::Context& ctx,
                                                    const DataStructures::CashRegisterWithBusinessUnit& cashRegister);

 private:
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  const Clock& clock;
};

}  // namespace Logic
