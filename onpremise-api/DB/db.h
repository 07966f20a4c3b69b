// DB: the one door to the local store, the union of its areas. The business logic, the cloud link, the print
// dispatcher and the error-report tags hold a DB; code that works with one area may take just that
// area's interface. BoltDB implements them all, one class per area.
//
//   schema.h         Schema         the bucket tree, the two catalogue sets and their swap, closing
//   configuration.h  Configuration  installation identity, counters, cash register, configuration
//                                   records, employees, premises, buyers
//   catalogue.h      Catalogue      products, display groups, price lists, modificators, payment types,
//                                   predefined discounts, VAT groups, warehouses
//   open_bills.h     OpenBills      open bills and tables, splits, archives, delivery orders, line and
//                                   packaging-line edits
//   issued_bills.h   IssuedBills    issued bills with their indexes and counters
//   payments.h       Payments       process payments, returnable-packaging records, slips
//   journals.h       Journals       the cash-register and fuel-station journals waiting for the cloud
//   fuel_settlements.h  FuelSettlements  fuel transactions sold on issued bills and not yet cleared
//   report_scans.h   ReportScans    the report sums and lists made from the issued bills of a period
//   staff_time.h     StaffTime      employee time events with their time index, the PIN time log
//   deposit_specifications.h  DepositSpecifications  the daily cash-ups of a catalogue set
//
// Conventions of every operation of every area:
// - The request context comes first: it carries the trace and the endpoint and payload texts of error
//   reports.
// - The answer is a Result: the value (nothing for Result<void>) or the error. The one exception is a
//   read that keeps what it read before a failure; it answers with a Partial (partial.h).
// - Each operation is one transaction with its own trace span, so it is atomic by itself; callers that
//   need several operations to act as one hold their own lock.
// - Records cross by value: reads return fresh copies decoded from the store, writes store a copy.
// - An absent record is InternalErrors::ErrNotFound; listings answer an empty or missing bucket with an
//   empty list.
// - A failure is reported to the error tracker, with the request's breadcrumbs, before it is returned,
//   unless the operation's comment says otherwise: "ErrNotFound unreported" (an absent record is an
//   answer its callers handle) or "unreported" (no failure is reported; the callers report what they
//   need).
// - Operations on a catalogue set take the set's name (`database`), which readers get from
//   GetDatabaseConfig.
//
// Every declared operation is implemented.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/deposit_specifications.h"
#include "onpremise-api/DB/fuel_settlements.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/partial.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DB/staff_time.h"

namespace DB {

// The areas are virtual bases, so that an implementation may be composed of one class per area, each
// inheriting its area's interface: the area class's overrides are then the final ones of the union.
class DB : public virtual Schema,
           public virtual Configuration,
           public virtual Catalogue,
           public virtual OpenBills,
           public virtual IssuedBills,
           public virtual Payments,
           public virtual Journals,
           public virtual ReportScans,
           public virtual StaffTime,
           public virtual DepositSpecifications,
           public virtual FuelSettlements {
 public:
  ~DB() override = default;
};

}  // namespace DB
