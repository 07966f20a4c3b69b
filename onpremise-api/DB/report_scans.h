// DB::ReportScans: the sums and lists behind the reports, made from the issued bills of a period.
//
// Every scan walks the timestamp index of the issued bills once, in one read transaction, from the time
// key of `startTime` to the time key of `endTime` (both included, keys compared as text, so a bound in
// another zone offset is another text, see time_keys.h), and folds each bill into the call's own tables
// before it reads the next one: what a scan holds grows with the rows it answers, never with the number
// of bills in the period. An index entry whose bill is missing is skipped and reported, as every
// issued-bill read does. A store failure or a bill that does not decode ends the scan: it is reported
// once and returned, and nothing the scan had summed is answered.
//
// Filters: an employee id compares with the Id of a bill's Employee, the zero id taking every employee;
// a cash-register id compares byte for byte with a bill's BillCashRegisterId, the empty text taking
// every register. Reversal bills count with the signs their amounts carry unless a scan says otherwise.
//
// Rows come in no fixed order (the report statistics sort them), except where a comment says so.
// Tax-rate key: the VAT percentage, "|", the consumption-tax percentage or -1 without that tax ("2200|-1").
// Rate labels: a percentage p >= 0 as p / 100 with two decimals and "%" ("9.50%"), "/" for a negative
// one and for a missing consumption tax. Shares of a payment in a bill are hundredths of a percent,
// truncated toward zero, so a third of 3.00 adds 0.9999, not 1.00.
//
// Beyond the scan's own read, the end of day reads the open tables and the open bills without a table,
// and the most-sold list looks its products up in the catalogue, each such read a transaction of its
// own after the walk (so they may see a later state than the bills did), reporting its own failures.
//
// VisitIssuedBills is the walk itself for folds that live above the store: it hands each bill to the
// caller's visitor instead of summing it, and reports only the skipped entries (see its comment);
// VisitIssuedBillsBackward the same walk from the other end.
//
// Thread safety: every operation may be called from any number of threads at once, beside writers.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/report_turnovers.h"

namespace DB {

// The turnover per tax rate and whether any counted line carried a consumption-tax group.
struct CashRegisterTurnoverScan {
  platform::List<DataStructures::CashRegisterTurnover> Rows;
  bool HasConsumptionTax = false;
};

// The end-of-day figures. When a read failed, Failure holds its error and the record holds what came
// before it: nothing (and the flag false) when the bills could not be read; the five bill sections
// without open tables and numbering when the open tables could not be; those and the visible open tables
// when the bills without a table could not be. A record with a Failure is not meant to be printed.
struct EndOfDayScan {
  DataStructures::EndOfDayTurnover Turnover;
  bool HasConsumptionTax = false;
  std::optional<platform::Error> Failure;

  bool Complete() const { return !Failure.has_value(); }
};

class ReportScans {
 public:
  virtual ~ReportScans() = default;

  // ---- turnovers ----

  // One row per tax-rate key of the counted bills (both filters). A bill whose first payment is not
  // tax-certified is left out, a bill without payments counts; the flag is set by any consumption-tax
  // group, whatever it holds.
  virtual platform::Result<CashRegisterTurnoverScan> GetCashRegisterTurnover(const platform::Context& ctx,
                                                                             const platform::ObjectId& employeeId,
                                                                             const platform::Time& startTime,
                                                                             const platform::Time& endTime,
                                                                             const std::string& cashRegisterId) = 0;
  // One group per cash register (named by its id; both filters), one entry per payment type in it with
  // that payment's share of each tax-rate key. A counted bill without payments still makes its group.
  virtual platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onpremiseId) = 0;
  // As GetPaymentTypesTurnover, one group per employee, named by the employee's Name on the first bill.
  virtual platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesEmployeeTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onPremiseId) = 0;
  // One group per payment type (named by the payment's Name on the first bill; employee filter only),
  // holding exactly that payment type's entry.
  virtual platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTogether(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;
  // One entry per product category with a row per (product id, line name): quantities and totals summed,
  // the last non-empty product code kept. Lines of categories outside `allowedCategories` are left out
  // unless `canViewAllCategories`. Employee filter only.
  virtual platform::Result<platform::List<DataStructures::CategoriesTurnover>> GetCategoriesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId,
      const platform::List<platform::ObjectId>& allowedCategories, bool canViewAllCategories,
      const platform::Time& startTime, const platform::Time& endTime) = 0;

  // ---- end of day ----

  // The seven sections of the end-of-day report (both filters); after a good read of the bills each is
  // a list, empty when it has nothing. A bill counts once per payment type on it (as a receipt or as a
  // reversal), its totals once per payment. Bill-number ranges are per cash register and numbering
  // (`taxCertified` names the one of tax-certified payments, else the kind code's, named by its first
  // payment), as triples of texts in the order their numbering was first met. The flag is set by a
  // consumption-tax group with a non-empty name. The open tables leave hidden ones out; one "/" row sums
  // the open bills without a table when there are any. Failures: EndOfDayScan. Reports only the failure
  // of its own walk: the two open-bill reads report theirs.
  virtual EndOfDayScan GetEndOfDayTurnover(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                           const platform::Time& startTime, const platform::Time& endTime,
                                           const std::string& onpremiseId, const std::string& taxCertified) = 0;

  // ---- bill lists (employee filter only; one row per bill, in index order) ----

  // Reversal bills, with the absolute value of their total.
  virtual platform::Result<platform::List<DataStructures::ReversalBillsTurnover>> GetReversalBillsTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;
  // Bills other than reversals that carry a titled note (even one with two empty texts): "title | text",
  // the delimiter only when both are set.
  virtual platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;
  // Bills other than reversals with an invoice note, the note unchanged.
  virtual platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithInvoiceNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;
  // Bills whose DiscountValue is above 0, reversals included.
  virtual platform::Result<platform::List<DataStructures::BillsWithDiscounts>> GetBillsWithDiscounts(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;
  // Bills with a payment whose tip is above 0, with the tip of the first such payment.
  virtual platform::Result<platform::List<DataStructures::BillsWithTips>> GetBillsWithTips(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) = 0;

  // ---- tips (note the order: the period first; both filters) ----

  // Tips other than 0 summed per employee (named by the PrintName on the first bill with a tip) and
  // payment type (named by the first payment's Name); negative tips lower the sums, a zero sum stays.
  virtual platform::Result<platform::List<DataStructures::TipPrintouts>> GetTipAmountTurnover(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& employeeId, const std::string& onpremiseId) = 0;
  // The same per cash register, named by its id.
  virtual platform::Result<platform::List<DataStructures::TipCashRegisterPrintouts>>
  GetTipAmountByCashRegistersTurnover(const platform::Context& ctx, const platform::Time& startTime,
                                      const platform::Time& endTime, const platform::ObjectId& employeeId,
                                      const std::string& onpremiseId) = 0;

  // ---- most sold ----

  // Per employee (every bill counts, no filters), one line per product id and line name: the first
  // line's fields with the quantity summed and cut to whole pieces toward zero, TotalPrice those pieces
  // times the first line's PricePerItem, and ProductCode from the catalogue set `database` ("/" for the
  // zero id or a product that cannot be read). Rows by quantity, largest first; employees by name in
  // byte order.
  virtual platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> GetMostSoldProductByEmployee(
      const platform::Context& ctx, const std::string& database, const platform::Time& startTime,
      const platform::Time& endTime) = 0;

  // ---- the bills one by one ----

  // Calls visit(bill) for each bill of the period of `employeeId` (the zero id: every employee), in index
  // order, each decoded once and the visitor's to keep or drop before the next is read. A failure ends the
  // walk after the visitor has seen the bills before it: the caller drops what it had gathered.
  // Unreported (the skipped index entries are still reported): its callers report what they need.
  // REQUIRES: `visit` makes no store call (it runs inside the walk's read transaction).
  virtual platform::Result<void> VisitIssuedBills(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                                  const platform::Time& startTime, const platform::Time& endTime,
                                                  const std::function<void(DataStructures::IssuedBill&&)>& visit) = 0;
  // VisitIssuedBills backward, from the period's last index key to its first, for a caller that answers
  // the bills newest first. Before the first bill, in the same transaction, reserve(bytes) is called once
  // with the stored size of every bill of the period (all employees'), the room their texts take.
  // REQUIRES: neither callback makes a store call.
  virtual platform::Result<void> VisitIssuedBillsBackward(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::function<void(std::size_t)>& reserve,
      const std::function<void(DataStructures::IssuedBill&&)>& visit) = 0;
};

}  // namespace DB
