/*
 * Checks the summary against a table of cases: line() builds each input from bare numbers, and
 * rows() reduces the result to plain values that compare whole, order included.
 */
#include "onpremise-api/DataStructures/tax_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace DataStructures {
namespace {

// The consumption rate alone decides whether the line gets a consumption tax group; without it the
// consumption amount is ignored.
IssuedProduct line(std::int64_t vatRate, std::int64_t net, std::int64_t vat, std::optional<std::int64_t> consumptionRate = {},
                   std::int64_t consumption = 0) {
  IssuedProduct product;
  product.VATGroup.Percentage = vatRate;
  product.VATGroup.TaxAmount = vat;
  product.TotalPriceWithoutVat = net;
  if (consumptionRate) {
    VATGroupWithTaxAmount group;
    group.Percentage = *consumptionRate;
    group.TaxAmount = consumption;
    product.ConsumptionTaxGroup = group;
  }
  return product;
}

struct Row {
  std::int64_t rate, net, vat, gross;
  bool hasConsumption;
  std::int64_t consumptionRate, consumption;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const platform::List<Tax>& taxes) {
  std::vector<Row> out;
  for (const auto& t : taxes) {
    // The braces fill Row by position, so this order must follow its member order; two swapped
    // integers would still compile.
    out.push_back({t.TaxPercentage, t.Net, t.TaxAmount, t.Gross, t.HasConsumptionTax, t.ConsumptionTaxPercentage,
                   t.ConsumptionTaxAmount});
  }
  return out;
}

// The last case keeps two rows for VAT rate 2200, and its second row's gross is 100 + 22 + 5 =
// 127.
TEST(ConsumptionTaxSummary, OneRowPerPairOfRatesInKeyOrder) {
  struct Case {
    const char* name;
    platform::List<IssuedProduct> lines;
    std::vector<Row> want;
  } cases[] = {
      {"no lines", {}, {}},
      {"lines of one rate are summed", {line(2200, 100, 22), line(2200, 200, 44)}, {{2200, 300, 66, 366, false, 0, 0}}},
      // A free line still has its row: the receipt's summary covers lines the receipt leaves off.
      {"a free line of its own rate", {line(2200, 100, 22), line(950, 0, 0)},
       {{2200, 100, 22, 122, false, 0, 0}, {950, 0, 0, 0, false, 0, 0}}},
      {"a consumption tax splits a rate and adds to the gross",
       {line(2200, 100, 22), line(2200, 100, 22, 500, 5)},
       {{2200, 100, 22, 122, false, 0, 0}, {2200, 100, 22, 127, true, 500, 5}}},
  };
  // A failed EXPECT_EQ lets the loop go on, so the name tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(rows(ConsumptionTaxSummary(c.lines)), c.want) << c.name;
}

}  // namespace
}  // namespace DataStructures
