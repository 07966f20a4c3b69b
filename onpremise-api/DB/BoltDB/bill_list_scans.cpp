// Bill-list scans (reversals, notes, invoice notes, discounts, tips) and the tip sums per employee and
// per cash register.
#include <map>
#include <string>
#include <utility>

#include "onpremise-api/DB/BoltDB/report_scan.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::IssuedBillsWithNotes;
using DataStructures::TipObject;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using platform::Time;

namespace {

// A list of at most one row per bill: RowFor(bill, rows) appends the bill's row when it belongs in the list.
template <class Row, class RowOf>
struct billListTables {
  // Set from positional braces: the employee id first, the cash register second. listTables leaves
  // the second empty, so these lists take bills from every register.
  billFilter Filter;
  RowOf RowFor;
  platform::List<Row> Rows;

  // Runs per bill, and rows keep the order in which bills arrive, since nothing sorts them
  // afterwards. The filter comes first, so RowFor sees only bills of the wanted employee.
  void Add(const IssuedBill& bill) {
    if (Filter.Takes(bill)) RowFor(bill, Rows);
  }
};

// The tables of a list with the employee filter.
template <class Row, class RowOf>
auto listTables(const ObjectId& employeeId, RowOf rowOf) {
  // Row has to be named by the caller, while the lambda's type is deduced; a lambda type cannot be
  // written out.
  return billListTables<Row, RowOf>{{employeeId, {}}, std::move(rowOf), {}};
}

// The finishing step that the five lists hand to scanIssuedBills. It has the same shape as the
// lambdas of the tip sums, hence the unused context.
template <class Tables>
Result<decltype(Tables::Rows)> rowsOf(const Context&, Tables& tables) {
  // Moves the rows out instead of copying them, so the tables have nothing more to give after this
  // call.
  return std::move(tables.Rows);
}

// "title | description", the delimiter only when both are set.
std::string noteText(const DataStructures::BillNote& note) {
  // Title "T" with description "D" gives "T | D", "T" alone gives "T", and two empty parts give an
  // empty text.
  const char* delimiter = !note.Title.empty() && !note.Description.empty() ? " | " : "";
  return note.Title + delimiter + note.Description;
}

// Shared by the note and the invoice-note list, which differ in where the text comes from. The
// values go in by position, so they must follow the member order of IssuedBillsWithNotes.
IssuedBillsWithNotes noteRow(const IssuedBill& bill, std::string note) {
  return {bill.Employee.Name, bill.TotalPrice, bill.Timestamp, std::move(note), billNumberText(bill)};
}

// The magnitude of an amount; the lowest amount, which has no positive counterpart, stays as it is.
std::int64_t absoluteAmount(std::int64_t amount) {
  // The subtraction is done unsigned, where wrapping is defined; negating the lowest amount as a
  // signed number would overflow. For -12'500'000 the cast gives 2^64 - 12'500'000, and 0 minus
  // that wraps round to 12'500'000.
  return amount < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(amount)) : amount;
}

// A group of tips: its name and one TipObject per payment type.
struct tipGroup {
  std::string Name;
  // Keyed by the payment type's id and not its name, so payments with one id but different names
  // share one sum.
  std::map<ObjectId, TipObject> Tips;
};

// The tip sums, grouped as Grouping says; a group is made by its first tip.
template <class Grouping>
struct tipTables {
  billFilter Filter;
  // An ordered map, so Printouts lists the groups by key and not by name.
  std::map<typename Grouping::Key, tipGroup> Groups;

  void Add(const IssuedBill& bill) {
    if (!Filter.Takes(bill)) return;
    for (const auto& payment : bill.PaymentTypes) {
      // Zero is skipped before the group is looked up, so a bill without tips makes no group.
      // Negative tips go on and lower the sum, unlike in GetBillsWithTips.
      if (payment.TipAmount == 0) continue;
      auto& group = entryNamed(Groups, Grouping::KeyOf(bill), Grouping::NameOf(bill));
      auto [tip, freshTip] = group.Tips.try_emplace(payment.PaymentTypeID);
      // The first payment met names the entry. If "Gotovina" comes first and "Cash" follows under
      // the same id, the sum is listed as "Gotovina".
      if (freshTip) tip->second.PaymentType = payment.Name;
      // A sum that comes back to zero keeps its entry: -1'000'000 and then 1'000'000 is listed as
      // 0.
      addMoney(tip->second.Amount, payment.TipAmount);
    }
  }

  // One Out per group, its name in the member `Name` and its rows in PaymentTypes.
  template <class Out, auto Name>
  platform::List<Out> Printouts() const {
    platform::List<Out> out;
    for (const auto& [key, group] : Groups) {
      Out row;
      // Name is a pointer to member, which lets one function fill EmployeeName in one output type
      // and CashRegister in the other.
      row.*Name = group.Name;
      // The rows of a group come in payment type id order; the id itself is dropped and the name
      // inside the tip stands for it.
      for (const auto& [id, tip] : group.Tips) row.PaymentTypes.push_back(tip);
      out.push_back(std::move(row));
    }
    return out;
  }
};

}  // namespace

Result<platform::List<DataStructures::ReversalBillsTurnover>> ReportScansStore::GetReversalBillsTurnover(
    const Context& ctx, const ObjectId& employeeId, const Time& startTime, const Time& endTime) {
  using Row = DataStructures::ReversalBillsTurnover;
  auto tables = listTables<Row>(employeeId, [](const IssuedBill& bill, platform::List<Row>& rows) {
    if (bill.ReversalBill) {
      // Reversal totals may be stored negative; the list shows the magnitude, so -12'500'000
      // appears as 12'500'000.
      rows.push_back({bill.Employee.Name, absoluteAmount(bill.TotalPrice), bill.Timestamp, billNumberText(bill)});
    }
  });
  return scanIssuedBills(ctx, "GetReversalBillsTurnover", startTime, endTime, tables, rowsOf<decltype(tables)>);
}

Result<platform::List<IssuedBillsWithNotes>> ReportScansStore::GetIssuedBillsWithNotes(const Context& ctx,
                                                                                       const ObjectId& employeeId,
                                                                                       const Time& startTime,
                                                                                       const Time& endTime) {
  auto tables =
      listTables<IssuedBillsWithNotes>(employeeId, [](const IssuedBill& bill, platform::List<IssuedBillsWithNotes>& rows) {
        // Tests that a note is present, not that it has text: a bill whose title and description
        // are both empty still gets a row with an empty note. Reversals are left out even when
        // they carry a note.
        if (!bill.ReversalBill && bill.BillNote) rows.push_back(noteRow(bill, noteText(*bill.BillNote)));
      });
  return scanIssuedBills(ctx, "GetIssuedBillsWithNotes", startTime, endTime, tables, rowsOf<decltype(tables)>);
}

Result<platform::List<IssuedBillsWithNotes>> ReportScansStore::GetIssuedBillsWithInvoiceNotes(
    const Context& ctx, const ObjectId& employeeId, const Time& startTime, const Time& endTime) {
  auto tables =
      listTables<IssuedBillsWithNotes>(employeeId, [](const IssuedBill& bill, platform::List<IssuedBillsWithNotes>& rows) {
        // An invoice note is a plain string, so here empty means none and gives no row, unlike the
        // optional BillNote.
        if (!bill.ReversalBill && !bill.InvoiceNote.empty()) rows.push_back(noteRow(bill, bill.InvoiceNote));
      });
  return scanIssuedBills(ctx, "GetIssuedBillsWithInvoiceNotes", startTime, endTime, tables,
                         rowsOf<decltype(tables)>);
}

Result<platform::List<DataStructures::BillsWithDiscounts>> ReportScansStore::GetBillsWithDiscounts(
    const Context& ctx, const ObjectId& employeeId, const Time& startTime, const Time& endTime) {
  using Row = DataStructures::BillsWithDiscounts;
  auto tables = listTables<Row>(employeeId, [](const IssuedBill& bill, platform::List<Row>& rows) {
    // Reversals are not excluded, so a reversal with a positive discount is listed too. Zero and
    // negative discounts give no row.
    if (bill.DiscountValue > 0) rows.push_back({bill.Employee.Name, bill.DiscountValue, billNumberText(bill)});
  });
  return scanIssuedBills(ctx, "GetBillsWithDiscounts", startTime, endTime, tables, rowsOf<decltype(tables)>);
}

Result<platform::List<DataStructures::BillsWithTips>> ReportScansStore::GetBillsWithTips(const Context& ctx,
                                                                                         const ObjectId& employeeId,
                                                                                         const Time& startTime,
                                                                                         const Time& endTime) {
  using Row = DataStructures::BillsWithTips;
  auto tables = listTables<Row>(employeeId, [](const IssuedBill& bill, platform::List<Row>& rows) {
    // One row per bill: the first tipped payment's tip.
    for (const auto& payment : bill.PaymentTypes) {
      if (payment.TipAmount <= 0) continue;
      rows.push_back({bill.Employee.Name, payment.TipAmount, billNumberText(bill), bill.Timestamp});
      // Ends the work on this bill at the first positive tip: tips of 0, 2'000'000 and 1'000'000
      // give a single row of 2'000'000.
      return;
    }
  });
  return scanIssuedBills(ctx, "GetBillsWithTips", startTime, endTime, tables, rowsOf<decltype(tables)>);
}

Result<platform::List<DataStructures::TipPrintouts>> ReportScansStore::GetTipAmountTurnover(
    const Context& ctx, const Time& startTime, const Time& endTime, const ObjectId& employeeId,
    const std::string& onpremiseId) {
  using Tables = tipTables<byEmployee<&DataStructures::Employee::PrintName>>;
  // Here the cash register part of the filter is set, from onpremiseId. An empty employee id or
  // register does not narrow the scan, and when both are given a bill must match both.
  return scanIssuedBills(ctx, "GetTipAmountTurnover", startTime, endTime, Tables{{employeeId, onpremiseId}, {}},
                         [](const Context&, const Tables& tables) -> Result<platform::List<DataStructures::TipPrintouts>> {
                           return tables.template Printouts<DataStructures::TipPrintouts, &DataStructures::TipPrintouts::EmployeeName>();
                         });
}

Result<platform::List<DataStructures::TipCashRegisterPrintouts>> ReportScansStore::GetTipAmountByCashRegistersTurnover(
    const Context& ctx, const Time& startTime, const Time& endTime, const ObjectId& employeeId,
    const std::string& onpremiseId) {
  using Tables = tipTables<byCashRegister>;
  using Out = DataStructures::TipCashRegisterPrintouts;
  // Same filter and sums as GetTipAmountTurnover; the grouping key is what differs, so one
  // employee's tips on two registers fall into two groups.
  return scanIssuedBills(ctx, "GetTipAmountByCashRegistersTurnover", startTime, endTime,
                         Tables{{employeeId, onpremiseId}, {}},
                         [](const Context&, const Tables& tables) -> Result<platform::List<Out>> {
                           return tables.template Printouts<Out, &Out::CashRegister>();
                         });
}

}  // namespace BoltDB
