// The end-of-day scan: seven sections from one pass over the period's bills and two reads of the open
// bills.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scan.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"

namespace BoltDB {

using DataStructures::EndOfDayTurnover;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using platform::Time;

namespace {

struct namePrice {
  std::string Name;
  std::int64_t Price = 0;
};

struct employeeNamePrice {
  std::string Name;
  std::map<ObjectId, namePrice> Body;
};

// A range of bill numbers of one cash register and numbering. Body keeps the numbers seen, folded into
// their least and greatest whenever it grows past kFoldAt, so that a long period holds two numbers per
// range instead of every bill's.
struct numbering {
  std::string Numbering;
  std::string CashRegister;
  std::vector<std::int64_t> Body;

  static constexpr std::size_t kFoldAt = 64;

  void Add(std::int64_t number) {
    if (Body.size() >= kFoldAt) {
      auto [least, greatest] = MinMax(Body);
      Body = {least, greatest};
    }
    Body.push_back(number);
  }
};

// The numbering key of tax-certified payments; other payments are keyed by their kind code.
constexpr std::int64_t kTaxCertifiedNumbering = -1;

// "%9.9s - %s" of the least and the greatest number.
std::string rangeText(std::int64_t least, std::int64_t greatest) {
  const std::string low = std::to_string(least), high = std::to_string(greatest);
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%9.9s - %s", low.c_str(), high.c_str());
  return std::string(text, static_cast<std::size_t>(n));
}

struct endOfDayTables {
  endOfDayTables(billFilter filter, std::string taxCertified)
      : Filter(std::move(filter)), TaxCertified(std::move(taxCertified)) {}

  billFilter Filter;
  std::string TaxCertified;

  std::map<ObjectId, namePrice> PaymentTotals;
  std::map<ObjectId, DataStructures::PaymentTypeReceiptReversalCount> Counts;
  std::map<std::string, DataStructures::PaymentTypesSeparate> TaxRates;
  std::map<ObjectId, namePrice> Categories;
  std::map<ObjectId, employeeNamePrice> Employees;
  // The ranges in the order their numbering was first met, and where each is, by cash register and key.
  std::vector<numbering> Ranges;
  std::map<std::string, std::map<std::int64_t, std::size_t>, std::less<>> RangeAt;
  bool HasConsumptionTax = false;
  // The payment types already counted on the bill being added (kept to reuse its room).
  std::vector<ObjectId> counted;

  void Add(const IssuedBill& bill) {
    if (!Filter.Takes(bill)) return;
    auto& employee = entryNamed(Employees, bill.Employee.Id, bill.Employee.Name);
    counted.clear();
    for (const PaymentTypeOnBill& payment : bill.PaymentTypes) {
      const ObjectId& id = payment.PaymentTypeID;
      if (std::find(counted.begin(), counted.end(), id) == counted.end()) {
        counted.push_back(id);
        auto [count, fresh] = Counts.try_emplace(id);
        if (fresh) count->second.PaymentType = payment.Name;
        ++(bill.ReversalBill ? count->second.ReversalCount : count->second.ReceiptCount);
      }
      addMoney(entryNamed(PaymentTotals, id, payment.Name).Price, payment.TotalPrice);
      addNumber(bill, payment);
      addMoney(entryNamed(employee.Body, id, payment.Name).Price, payment.TotalPrice);
    }
    for (const IssuedProduct& line : bill.Products) {
      if (line.ConsumptionTaxGroup && !line.ConsumptionTaxGroup->Name.empty()) HasConsumptionTax = true;
      const auto& category = line.ProductCategory;
      addMoney(entryNamed(Categories, category.Id, category.Name).Price, line.TotalPrice);
      auto [rate, fresh] = TaxRates.try_emplace(taxRateKey(line));
      if (fresh) setRates(rate->second, line);
      addLineAmounts(rate->second, line);
    }
  }

  void addNumber(const IssuedBill& bill, const PaymentTypeOnBill& payment) {
    const std::int64_t key = payment.TaxCertification ? kTaxCertifiedNumbering : payment.PaymentType;
    auto registerAt = RangeAt.find(bill.BillCashRegisterId);
    if (registerAt == RangeAt.end()) registerAt = RangeAt.try_emplace(bill.BillCashRegisterId).first;
    auto [at, fresh] = registerAt->second.try_emplace(key, Ranges.size());
    if (fresh) {
      Ranges.push_back({payment.TaxCertification ? TaxCertified : payment.Name, bill.BillCashRegisterId, {}});
    }
    Ranges[at->second].Add(bill.BillIdentifier);
  }

  // The five bill sections, every one a list even when empty, and the other two empty.
  EndOfDayTurnover Sections() const {
    EndOfDayTurnover out;
    out.PaymentTypes = platform::List<DataStructures::TogetherPayments>::Empty();
    for (const auto& [id, total] : PaymentTotals) out.PaymentTypes.push_back({total.Name, total.Price});
    out.ReceiptReversalCounts = platform::List<DataStructures::PaymentTypeReceiptReversalCount>::Empty();
    for (const auto& [id, count] : Counts) out.ReceiptReversalCounts.push_back(count);
    out.VatGroupsTurnover = platform::List<DataStructures::PaymentTypesSeparate>::Empty();
    for (const auto& [key, rate] : TaxRates) out.VatGroupsTurnover.push_back(rate);
    out.CategoriesTurnover = platform::List<DataStructures::CategoriesProducts>::Empty();
    for (const auto& [id, total] : Categories) {
      DataStructures::CategoriesProducts row;
      row.Product = total.Name;
      row.TotalPrice = total.Price;
      out.CategoriesTurnover.push_back(std::move(row));
    }
    out.PaymentTypeEmployeeGroups = platform::List<DataStructures::PaymentTypeTurnoverArray2>::Empty();
    for (const auto& [id, employee] : Employees) {
      DataStructures::PaymentTypeTurnoverArray2 group;
      group.Text = employee.Name;
      group.Body = platform::List<DataStructures::PaymentTypesSeparate>::Empty();
      for (const auto& [paymentTypeId, total] : employee.Body) {
        DataStructures::PaymentTypesSeparate row;
        row.TaxRate = total.Name;
        row.TotalPrice = total.Price;
        group.Body.push_back(std::move(row));
      }
      out.PaymentTypeEmployeeGroups.push_back(std::move(group));
    }
    out.OpenTablesTurnover = platform::List<DataStructures::OpenTable>::Empty();
    out.NumberingTurnover = platform::List<std::string>::Empty();
    return out;
  }

  // Three texts per range: cash register, numbering name, "%9.9s - %s" of its least and greatest number.
  platform::List<std::string> Numbering() const {
    auto out = platform::List<std::string>::Empty();
    for (const numbering& range : Ranges) {
      auto [least, greatest] = MinMax(range.Body);
      out.push_back(range.CashRegister);
      out.push_back(range.Numbering);
      out.push_back(rangeText(least, greatest));
    }
    return out;
  }
};

}  // namespace

// The bill sections come from the fold; the open tables and the bills without a table are two reads of
// their own after it, each reporting its own failure. A failure keeps what came before it, so the record
// is gathered beside the reads' answers, as EndOfDayScan describes.
::DB::EndOfDayScan ReportScansStore::GetEndOfDayTurnover(const Context& ctx, const ObjectId& employeeId,
                                                         const Time& startTime, const Time& endTime,
                                                         const std::string& onpremiseId,
                                                         const std::string& taxCertified) {
  ::DB::EndOfDayScan scan;
  auto done = scanIssuedBills(
      ctx, "GetEndOfDayTurnover", startTime, endTime, endOfDayTables({employeeId, onpremiseId}, taxCertified),
      [&](const Context& spanCtx, const endOfDayTables& tables) -> Result<void> {
        scan.Turnover = tables.Sections();
        scan.HasConsumptionTax = tables.HasConsumptionTax;
        auto tablesOpen = openBills_.GetOpenTables(spanCtx);
        if (!tablesOpen) return platform::Fail(tablesOpen.error());
        for (auto& table : *tablesOpen) {
          if (!table.Hidden) scan.Turnover.OpenTablesTurnover.push_back(std::move(table));
        }
        auto withoutTable = openBills_.GetBillsForTableById(spanCtx, ObjectId());
        if (!withoutTable) return platform::Fail(withoutTable.error());
        if (!withoutTable->empty()) {
          DataStructures::OpenTable loose;
          loose.TableName = "/";
          loose.NumOfBills = static_cast<std::int64_t>(withoutTable->size());
          for (const auto& bill : *withoutTable) addMoney(loose.TotalPrice, bill.TotalPrice);
          scan.Turnover.OpenTablesTurnover.push_back(std::move(loose));
        }
        scan.Turnover.NumberingTurnover = tables.Numbering();
        return {};
      });
  if (!done) scan.Failure = done.error();
  return scan;
}

}  // namespace BoltDB
