/*
 * Folds the lines into a map holding one running Tax per pair of rates, then copies the map's
 * values out in key order; no lines give an empty list.
 */
#include "onpremise-api/DataStructures/tax_summary.h"

#include <map>
#include <string>

namespace DataStructures {

platform::List<Tax> ConsumptionTaxSummary(const platform::List<IssuedProduct>& lines) {
  std::map<std::string, Tax> sums;
  for (const auto& line : lines) {
    const auto& vat = line.VATGroup;
    const auto& consumption = line.ConsumptionTaxGroup;
    // Keys compare as text, not as numbers: "2200 - " sorts before "950 - ", and a VAT rate
    // without consumption tax sorts before the same rate with one.
    std::string key = std::to_string(vat.Percentage) + " - ";
    if (consumption) key += std::to_string(consumption->Percentage);
    auto [it, fresh] = sums.try_emplace(std::move(key));
    Tax& tax = it->second;
    if (fresh) {
      tax.TaxPercentage = vat.Percentage;
      if (consumption) {
        tax.HasConsumptionTax = true;
        tax.ConsumptionTaxPercentage = consumption->Percentage;
      }
    }
    if (consumption) tax.ConsumptionTaxAmount += consumption->TaxAmount;
    tax.Net += line.TotalPriceWithoutVat;
    tax.Gross += line.TotalPriceWithoutVat + vat.TaxAmount + (consumption ? consumption->TaxAmount : 0);
    tax.TaxAmount += vat.TaxAmount;
  }
  platform::List<Tax> out;
  for (auto& [key, tax] : sums) out.push_back(tax);
  return out;
}

}  // namespace DataStructures
