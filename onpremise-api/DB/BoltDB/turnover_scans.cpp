// Turnover scans: per tax rate, per payment type (per cash register, per employee, all together) and per
// product category.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "onpremise-api/DB/BoltDB/report_scan.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"

namespace BoltDB {

using DataStructures::CategoriesProducts;
using DataStructures::CashRegisterTurnover;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap;
using DataStructures::PaymentTypesGroupTurnover;
using DataStructures::PaymentTypesTurnover;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using platform::Time;

namespace {

// Folds bills into one row per tax-rate key. Bills dropped by the filter or by the first-payment
// check touch neither Rows nor HasConsumptionTax, so the flag speaks only for bills that are
// counted.
struct cashRegisterTables {
  billFilter Filter;
  std::map<std::string, CashRegisterTurnover> Rows;
  bool HasConsumptionTax = false;

  void Add(const IssuedBill& bill) {
    if (!Filter.Takes(bill)) return;
    // Only the first payment decides: a bill that is not numbered in the fiscal sequence is left out.
    if (!bill.PaymentTypes.empty() && !bill.PaymentTypes.front().TaxCertification) return;
    for (const IssuedProduct& line : bill.Products) {
      // The presence of the group counts, not its rate: a consumption tax of 0 % sets the flag
      // too.
      if (line.ConsumptionTaxGroup) HasConsumptionTax = true;
      // The first line of a key makes the row and sets its rates; later lines only add amounts.
      // Two lines of 2'000'000 and 1'000'000 at the same rates end as one row of 3'000'000.
      auto [it, fresh] = Rows.try_emplace(taxRateKey(line));
      if (fresh) setRates(it->second, line);
      addLineAmounts(it->second, line);
    }
  }
};

// The payment types of one group (one cash register, one employee, or every bill for the together scan).
using paymentTypeTable = std::map<ObjectId, PaymentTypesCashRegisterTurnOverTurnoverMap>;

// Adds every payment of the bill to its payment type's accumulator in `table`; `named` gives a new
// accumulator the payment's name.
void addPayments(paymentTypeTable& table, const IssuedBill& bill, bool named) {
  // Runs once per payment, not once per payment type: a type used twice on a bill, with 1'000'000
  // and 2'000'000, reaches the same accumulator twice and its Sum becomes 3'000'000.
  for (const auto& payment : bill.PaymentTypes) {
    auto [it, fresh] = table.try_emplace(payment.PaymentTypeID);
    // Only a fresh accumulator is named, so a type whose payments carry different names keeps the
    // first one met.
    if (fresh && named) it->second.PaymentTypeName = payment.Name;
    // Sum takes the whole payment, while the tax-rate rows get the bill's shares worked out by the
    // call below. The two need not agree: a payment of 1'000'000 on a bill of 3'000'000 can leave
    // rows of 666'600 and 333'300, which make 999'900.
    addMoney(it->second.Sum, payment.TotalPrice);
    // The accumulator is moved into the call and replaced by its result, so whatever is added to
    // it has to be added before or after this statement, not in between.
    it->second = calculatePaymentTypeTurnoverMap(bill, payment, std::move(it->second));
  }
}

// Keeps the rows and the sum and drops the row keys. PaymentTypeName is not carried over; the
// together scan reads it from the accumulator itself.
PaymentTypesTurnover turnoverOf(const PaymentTypesCashRegisterTurnOverTurnoverMap& accumulator) {
  PaymentTypesTurnover turnover;
  for (const auto& [key, row] : accumulator.PaymentTypeCashRegister) turnover.PaymentTypes.push_back(row);
  turnover.Sum = accumulator.Sum;
  return turnover;
}

// A group of the per-register and per-employee scans.
struct paymentTypeGroup {
  std::string Name;
  paymentTypeTable PaymentTypes;
};

// Collects payments per group, where Grouping supplies the key type, the key of a bill and the
// name shown for it. Groups are told apart by key, so two groups that happen to share a name stay
// two rows.
template <class Grouping>
struct groupedPaymentTables {
  billFilter Filter;
  std::map<typename Grouping::Key, paymentTypeGroup> Groups;

  void Add(const IssuedBill& bill) {
    if (!Filter.Takes(bill)) return;
    // A bill without payments still makes its group; the first bill of a group names it.
    addPayments(entryNamed(Groups, Grouping::KeyOf(bill), Grouping::NameOf(bill)).PaymentTypes, bill, false);
  }

  // Gives the groups in key order, not in order of name. A group whose bills had no payments still
  // gives a row, with an empty PaymentTypes list.
  platform::List<PaymentTypesGroupTurnover> Rows() const {
    platform::List<PaymentTypesGroupTurnover> out;
    for (const auto& [key, group] : Groups) {
      PaymentTypesGroupTurnover row;
      row.GroupName = group.Name;
      for (const auto& [id, accumulator] : group.PaymentTypes) row.PaymentTypes.push_back(turnoverOf(accumulator));
      out.push_back(std::move(row));
    }
    return out;
  }
};

// One table for all bills, with the payment type as the only division. A bill without payments
// leaves no trace here, unlike in the grouped scans, where it still makes its group.
struct togetherPaymentTables {
  billFilter Filter;
  paymentTypeTable PaymentTypes;

  void Add(const IssuedBill& bill) {
    if (Filter.Takes(bill)) addPayments(PaymentTypes, bill, true);
  }
};

// Id and name together make a row: a product sold under a new name starts a second row, and two
// products of the same name stay apart. The defaulted comparison orders by ProductId first, then
// by Name, and that is the order of the rows within a category.
struct productKey {
  ObjectId ProductId;
  std::string Name;
  friend auto operator<=>(const productKey&, const productKey&) = default;
};

struct categoryEntry {
  std::string Name;
  std::map<productKey, CategoriesProducts> Products;
};

// Folds bill lines into categories and, within them, products. All overrides Allowed; with All
// false and Allowed empty no line is taken and the result is empty.
struct categoryTables {
  billFilter Filter;
  std::set<ObjectId> Allowed;
  bool All = false;
  std::map<ObjectId, categoryEntry> Categories;

  void Add(const IssuedBill& bill) {
    if (!Filter.Takes(bill)) return;
    for (const IssuedProduct& line : bill.Products) {
      const auto& category = line.ProductCategory;
      // Decided line by line, so a bill may give some of its lines and not others. The check comes
      // before the category entry is made, so a category that is not allowed does not show up even
      // as an empty one.
      if (!All && !Allowed.contains(category.Id)) continue;
      auto& entry = entryNamed(Categories, category.Id, category.Name);
      auto [row, freshRow] = entry.Products.try_emplace(productKey{line.ProductId, line.Name});
      if (freshRow) row->second.Product = line.Name;
      // Codes are not part of the row's key. The row keeps the last non-empty one in the order the
      // bills are scanned: "K1", "K2", "" leaves "K2".
      if (!line.ProductCode.empty()) row->second.ProductCode = line.ProductCode;
      // Four lines of quantity 100 and price 2'000'000 end as 400 and 8'000'000.
      addMoney(row->second.Quantity, line.Quantity);
      addMoney(row->second.TotalPrice, line.TotalPrice);
    }
  }
};

}  // namespace

Result<::DB::CashRegisterTurnoverScan> ReportScansStore::GetCashRegisterTurnover(const Context& ctx,
                                                                                 const ObjectId& employeeId,
                                                                                 const Time& startTime,
                                                                                 const Time& endTime,
                                                                                 const std::string& cashRegisterId) {
  // The scan folds the bills of the period into the tables, and the closing function turns the
  // tables into the answer. The inner braces fill the filter: employee first, then cash register.
  return scanIssuedBills(ctx, "GetCashRegisterTurnover", startTime, endTime,
                         cashRegisterTables{{employeeId, cashRegisterId}, {}, false},
                         [](const Context&, cashRegisterTables& tables) -> Result<::DB::CashRegisterTurnoverScan> {
                           ::DB::CashRegisterTurnoverScan scan;
                           // Rows leave in the order of their tax-rate keys, and the map is left
                           // with moved-from values, so nothing may read it afterwards.
                           for (auto& [key, row] : tables.Rows) scan.Rows.push_back(std::move(row));
                           scan.HasConsumptionTax = tables.HasConsumptionTax;
                           return scan;
                         });
}

Result<platform::List<PaymentTypesGroupTurnover>> ReportScansStore::GetPaymentTypesTurnover(
    const Context& ctx, const ObjectId& employeeId, const Time& startTime, const Time& endTime,
    const std::string& onpremiseId) {
  return scanIssuedBills(ctx, "GetPaymentTypesTurnover", startTime, endTime,
                         groupedPaymentTables<byCashRegister>{{employeeId, onpremiseId}, {}},
                         [](const Context&, const groupedPaymentTables<byCashRegister>& tables)
                             -> Result<platform::List<PaymentTypesGroupTurnover>> { return tables.Rows(); });
}

Result<platform::List<PaymentTypesGroupTurnover>> ReportScansStore::GetPaymentTypesEmployeeTurnover(
    const Context& ctx, const ObjectId& employeeId, const Time& startTime, const Time& endTime,
    const std::string& onPremiseId) {
  // The same tables as the per-register scan with another Grouping: the employee's Name labels the
  // group, and the cash register still narrows the bills.
  return scanIssuedBills(ctx, "GetPaymentTypesEmployeeTurnover", startTime, endTime,
                         groupedPaymentTables<byEmployee<&DataStructures::Employee::Name>>{{employeeId, onPremiseId}, {}},
                         [](const Context&, const groupedPaymentTables<byEmployee<&DataStructures::Employee::Name>>& tables)
                             -> Result<platform::List<PaymentTypesGroupTurnover>> { return tables.Rows(); });
}

Result<platform::List<PaymentTypesGroupTurnover>> ReportScansStore::GetPaymentTypesTogether(const Context& ctx,
                                                                                            const ObjectId& employeeId,
                                                                                            const Time& startTime,
                                                                                            const Time& endTime) {
  // There is no cash register to choose, so that part of the filter stays empty and only the
  // employee narrows the bills.
  return scanIssuedBills(
      ctx, "GetPaymentTypesTogether", startTime, endTime, togetherPaymentTables{{employeeId, {}}, {}},
      [](const Context&, togetherPaymentTables& tables) -> Result<platform::List<PaymentTypesGroupTurnover>> {
        platform::List<PaymentTypesGroupTurnover> out;
        for (const auto& [id, accumulator] : tables.PaymentTypes) {
          PaymentTypesGroupTurnover group;
          group.GroupName = accumulator.PaymentTypeName;
          // Each payment type becomes a group of its own with exactly one turnover in it, so
          // callers get the same shape as from the grouped scans.
          group.PaymentTypes.push_back(turnoverOf(accumulator));
          out.push_back(std::move(group));
        }
        return out;
      });
}

Result<platform::List<DataStructures::CategoriesTurnover>> ReportScansStore::GetCategoriesTurnover(
    const Context& ctx, const ObjectId& employeeId, const platform::List<ObjectId>& allowedCategories,
    bool canViewAllCategories, const Time& startTime, const Time& endTime) {
  // The braces follow the order of the members (Filter, Allowed, All, Categories), so moving a
  // member means changing this line too. Turning the list into a set drops repeated ids.
  categoryTables tables{{employeeId, {}}, {allowedCategories.begin(), allowedCategories.end()}, canViewAllCategories, {}};
  return scanIssuedBills(
      ctx, "GetCategoriesTurnover", startTime, endTime, tables,
      [](const Context&, categoryTables& folded) -> Result<platform::List<DataStructures::CategoriesTurnover>> {
        platform::List<DataStructures::CategoriesTurnover> out;
        for (auto& [id, entry] : folded.Categories) {
          DataStructures::CategoriesTurnover category;
          category.Category = std::move(entry.Name);
          for (auto& [key, row] : entry.Products) category.Products.push_back(std::move(row));
          out.push_back(std::move(category));
        }
        return out;
      });
}

}  // namespace BoltDB
