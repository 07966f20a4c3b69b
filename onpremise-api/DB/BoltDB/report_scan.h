// The steps every report scan shares (internal to BoltDB; the contract is DB/report_scans.h).
//
// A scan is a fold: its tables (a value with `void Add(const IssuedBill&)`, holding the filters and the
// sums of one call) take the bills of the period one by one inside one read transaction
// (walkIssuedBillsInRange), and its finish turns them into the answer after the transaction has ended,
// where it may make reads of its own. ReportScansStore::scanIssuedBills is that shape: the operation's
// span, the fold, then the finish. The fold's failure is reported by the fold, once, and the tables it
// had filled are dropped; the reads of a finish are store operations that report their own. So every
// scan runs under Reports::None and nothing is reported twice.
//
// The rest are the rules that several scans apply alike: the filters, the tax-rate key and rate labels,
// the bill number text, the share of a payment in its bill, and the money sums. Products and quotients
// of amounts are taken in 128 bits and sums wrap as the two's-complement sums they are, so that no stored
// value, however large, makes signed overflow.
//
// Thread safety: plain functions and values; a fold runs on the calling thread inside its transaction.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/issued_bills_range.h"
#include "onpremise-api/DB/BoltDB/operation.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace BoltDB {

// The bills of [start, end] folded into a copy of `empty`, in one read transaction. A failure is
// reported on `ctx` and returned, and the partial tables are gone with it; entries without their bill are
// reported as skipped under `operation`.
template <class Tables>
platform::Result<Tables> foldIssuedBills(platform::kv::Env& env, const platform::Context& ctx,
                                         std::string_view operation, const platform::Time& start,
                                         const platform::Time& end, const Tables& empty) {
  missingBills missing;
  auto folded = transact(env, Access::Read, [&](platform::kv::Txn& tx) -> platform::Result<Tables> {
    Tables tables = empty;
    auto walked =
        walkIssuedBillsInRange(tx, start, end, missing, [&](DataStructures::IssuedBill&& bill) { tables.Add(bill); });
    if (!walked) return platform::Fail(walked.error());
    return tables;
  });
  if (!folded) CustomSentry::CaptureError(ctx, folded.error());
  missing.Report(ctx, operation);
  return folded;
}

// The operation `operation`: its span, the fold of the period into `tables`, then finish(spanCtx,
// tables), whose Result is the answer. A failed fold answers with its error.
template <class Tables, class Finish>
auto ReportScansStore::scanIssuedBills(const platform::Context& ctx, std::string_view operation,
                                       const platform::Time& start, const platform::Time& end, const Tables& tables,
                                       Finish&& finish) {
  using Answer = std::invoke_result_t<Finish&, const platform::Context&, Tables&>;
  return traced(ctx, operation, Reports::None, [&](const platform::Context& spanCtx) -> Answer {
    auto folded = foldIssuedBills(file(), spanCtx, operation, start, end, tables);
    if (!folded) return platform::Fail(folded.error());
    return finish(spanCtx, *folded);
  });
}

// Which bills a scan counts: those of `Employee` (the zero id: every employee) and of the cash register
// `CashRegister` (empty: every register).
struct billFilter {
  platform::ObjectId Employee;
  std::string CashRegister;

  bool Takes(const DataStructures::IssuedBill& bill) const {
    return (Employee.IsZero() || bill.Employee.Id == Employee) &&
           (CashRegister.empty() || bill.BillCashRegisterId == CashRegister);
  }
};

// The entry of `table` under `key`; a new one takes `name` as its Name.
template <class Table>
auto& entryNamed(Table& table, const typename Table::key_type& key, const std::string& name) {
  auto [it, fresh] = table.try_emplace(key);
  if (fresh) it->second.Name = name;
  return it->second;
}

// How the grouped scans group their bills: the key of a bill's group, and the name that the group's
// first bill gives it.
struct byCashRegister {
  using Key = std::string;
  static const Key& KeyOf(const DataStructures::IssuedBill& bill) { return bill.BillCashRegisterId; }
  static const std::string& NameOf(const DataStructures::IssuedBill& bill) { return bill.BillCashRegisterId; }
};
// Groups named by the employee's Name or PrintName.
template <std::string DataStructures::Employee::*Name>
struct byEmployee {
  using Key = platform::ObjectId;
  static const Key& KeyOf(const DataStructures::IssuedBill& bill) { return bill.Employee.Id; }
  static const std::string& NameOf(const DataStructures::IssuedBill& bill) { return bill.Employee.*Name; }
};

// sum += amount, wrapping instead of overflowing.
inline void addMoney(std::int64_t& sum, std::int64_t amount) {
  sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) + static_cast<std::uint64_t>(amount));
}

// The percentage of a line's consumption tax, -1 without one; and its amount, 0 without one.
inline std::int64_t consumptionPercentage(const DataStructures::IssuedProduct& line) {
  return line.ConsumptionTaxGroup ? line.ConsumptionTaxGroup->Percentage : -1;
}
inline std::int64_t consumptionAmount(const DataStructures::IssuedProduct& line) {
  return line.ConsumptionTaxGroup ? line.ConsumptionTaxGroup->TaxAmount : 0;
}

// "<VAT percentage>|<consumption percentage or -1>".
std::string taxRateKey(const DataStructures::IssuedProduct& line);

// "22.00%" for 2200, "/" for a negative percentage.
std::string rateLabel(std::int64_t percentage);

// "<business unit>-<cash register>-<number>", as printed on the bill.
std::string billNumberText(const DataStructures::IssuedBill& bill);

// payment × 10000 ÷ bill in hundredths of a percent, truncated toward zero; 0 for a bill of 0. A share
// beyond the 64-bit range (a payment far above its bill) stops at the range's end.
std::int64_t paymentShare(std::int64_t payment, std::int64_t bill);

// share × amount ÷ 10000, truncated toward zero.
std::int64_t shareOfAmount(std::int64_t share, std::int64_t amount);

// pieces × price, kept to 64 bits as a wrapping product.
std::int64_t timesPrice(std::int64_t pieces, std::int64_t price);

// The rate fields of a new row, taken from the line that makes it. Rows name the consumption percentage
// ConsumptionRateProcent (cash-register rows) or ConsumptionRatePercentage (the others).
template <class Row>
void setRates(Row& row, const DataStructures::IssuedProduct& line) {
  row.TaxRate = rateLabel(line.VATGroup.Percentage);
  row.TaxRateProcent = line.VATGroup.Percentage;
  row.ConsumptionRate = rateLabel(consumptionPercentage(line));
  if constexpr (requires { row.ConsumptionRateProcent; }) {
    row.ConsumptionRateProcent = consumptionPercentage(line);
  } else {
    row.ConsumptionRatePercentage = consumptionPercentage(line);
  }
}

// Adds a line's amounts to a tax-rate row: its total, its net, its VAT and its consumption tax.
template <class Row>
void addLineAmounts(Row& row, const DataStructures::IssuedProduct& line) {
  addMoney(row.TotalPrice, line.TotalPrice);
  addMoney(row.Net, line.TotalPriceWithoutVat);
  addMoney(row.Tax, line.VATGroup.TaxAmount);
  addMoney(row.Consumption, consumptionAmount(line));
}

// Adds one payment's share of `bill` to the payment type's accumulator, per tax-rate key of the bill's
// lines, and returns it for the caller to store back.
DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap calculatePaymentTypeTurnoverMap(
    const DataStructures::IssuedBill& bill, const DataStructures::PaymentTypeOnBill& payment,
    DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap accumulator);

// The least and the greatest number of a list.
// REQUIRES: `numbers` is not empty.
std::pair<std::int64_t, std::int64_t> MinMax(std::span<const std::int64_t> numbers);

}  // namespace BoltDB
