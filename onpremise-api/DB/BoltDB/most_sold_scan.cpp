// The most-sold products of each employee over a period.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/DB/BoltDB/report_scan.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::MostSoldProductByEmployee;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using platform::Time;

namespace {

struct employeeProducts {
  std::string Name;
  // By "<product id in hex>|<line name>": the first such line, its quantity the sum of all of them.
  std::map<std::string, IssuedProduct> Products;
};

struct mostSoldTables {
  std::map<ObjectId, employeeProducts> Employees;

  // Adds one bill's lines to its employee's products. The key joins product id and line name, so
  // one product sold under two names gives two rows, and lines with a zero id are kept apart by
  // their names.
  void Add(const IssuedBill& bill) {
    auto& employee = entryNamed(Employees, bill.Employee.Id, bill.Employee.Name);
    for (const IssuedProduct& line : bill.Products) {
      std::string key = line.ProductId.Hex();
      key += '|';
      key += line.Name;
      auto [it, fresh] = employee.Products.try_emplace(std::move(key), line);
      // Only the quantity grows here; price, notes and the other fields stay those of the first
      // line met, so the order in which bills are added decides them.
      if (!fresh) addMoney(it->second.Quantity, line.Quantity);
    }
  }
};

}  // namespace

// The catalogue look-ups come after the walk, one read each; a product met again within the call is
// not read again.
Result<platform::List<MostSoldProductByEmployee>> ReportScansStore::GetMostSoldProductByEmployee(
    const Context& ctx, const std::string& database, const Time& startTime, const Time& endTime) {
  return scanIssuedBills(
      ctx, "GetMostSoldProductByEmployee", startTime, endTime, mostSoldTables{},
      [&](const Context& spanCtx, mostSoldTables& tables) -> Result<platform::List<MostSoldProductByEmployee>> {
        std::map<ObjectId, std::string> codes;
        // The reference handed out stays valid while later products are added, because std::map
        // does not move its entries. A failed look-up is remembered as "/" too, whereas a product
        // found without a code gives an empty text.
        auto codeOf = [&](const ObjectId& id) -> const std::string& {
          auto known = codes.find(id);
          if (known != codes.end()) return known->second;
          auto product = catalogue_.GetProductById(spanCtx, database, id);
          return codes.try_emplace(id, product ? product->ProductCode : "/").first->second;
        };
        platform::List<MostSoldProductByEmployee> out;
        for (auto& [id, employee] : tables.Employees) {
          MostSoldProductByEmployee row;
          row.Id = id;
          row.EmployeeName = std::move(employee.Name);
          for (auto& [key, line] : employee.Products) {
            // Dividing after the summing keeps the fractions: lines of 150 and 150 give 300 / 100
            // = 3, where dividing each first would give 1 + 1 = 2.
            line.Quantity /= 100;  // whole pieces, toward zero
            line.TotalPrice = timesPrice(line.Quantity, line.PricePerItem);
            line.ProductCode = line.ProductId.IsZero() ? "/" : codeOf(line.ProductId);
            row.Products.push_back(std::move(line));
          }
          // Equal quantities keep the map's key order: product id in hex, then line name.
          std::stable_sort(row.Products.begin(), row.Products.end(),
                           [](const IssuedProduct& a, const IssuedProduct& b) { return a.Quantity > b.Quantity; });
          out.push_back(std::move(row));
        }
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.EmployeeName < b.EmployeeName; });
        return out;
      });
}

}  // namespace BoltDB
