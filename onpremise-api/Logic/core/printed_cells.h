// The cell tables of printed bills (receipts of issued bills and informative invoices): the line table and
// the tax summary as texts, with a letter per distinct VAT rate and a digit per distinct consumption-tax rate
// in the order the printed lines meet them, so a line and its tax row carry the same label. Labels and the
// consumption-tax columns are for tax payers only.
//
// Thread safety: a PrintedCells belongs to the one printout being built; the free functions are pure.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/DataStructures/issued_bill.h"

namespace Logic {

// Texts of report cells: texts as they are, integers in decimal, doubles with two decimals and every
// ".00" removed (12.00 gives "12"); values of any other kind are left out.
std::vector<std::string> convertToStringArray(std::span<const std::any> values);

// The key under which a rate combination's label is remembered; the store's tax rows are matched
// against it, so the two spellings must stay the same.
inline std::string taxKey(std::int64_t vatPercentage, bool hasConsumptionTax, std::int64_t consumptionPercentage) {
  std::string key = std::to_string(vatPercentage);
  if (hasConsumptionTax) {
    key += std::to_string(consumptionPercentage);
  } else {
    key += " does not have consumption tax";
  }
  return key;
}

// Letters by distinct VAT rate and digits by distinct consumption-tax rate, in the order the printed
// lines meet them.
class TaxLabels {
 public:
  // The line's label, remembered for its rate combination.
  std::string LabelOf(const DataStructures::IssuedProduct& line) {
    std::string label(1, letterOf(line.VATGroup.Percentage));
    const bool hasConsumption = line.ConsumptionTaxGroup.has_value();
    const std::int64_t consumptionPercentage = hasConsumption ? line.ConsumptionTaxGroup->Percentage : 0;
    if (hasConsumption) label += digitOf(consumptionPercentage);
    byKey_[taxKey(line.VATGroup.Percentage, hasConsumption, consumptionPercentage)] = label;
    return label;
  }

  // Empty when no printed line carried the combination.
  std::string Remembered(const std::string& key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? std::string() : found->second;
  }

 private:
  char letterOf(std::int64_t percentage) {
    auto [at, fresh] = letters_.try_emplace(percentage, 0);
    if (fresh) at->second = static_cast<char>(64 + static_cast<int>(letters_.size()));
    return at->second;
  }
  char digitOf(std::int64_t percentage) {
    auto [at, fresh] = digits_.try_emplace(percentage, 0);
    if (fresh) at->second = static_cast<char>(48 + static_cast<int>(digits_.size()));
    return at->second;
  }

  std::map<std::int64_t, char> letters_;
  std::map<std::int64_t, char> digits_;
  std::map<std::string, std::string> byKey_;
};

class PrintedCells {
 public:
  PrintedCells(bool discountColumn, bool isTaxPayer) : discountColumn_(discountColumn), isTaxPayer_(isTaxPayer) {}

  // Whether the line table has a discount column: some line was sold below its undiscounted total.
  static bool DiscountColumn(const platform::List<DataStructures::IssuedProduct>& lines) {
    for (const auto& line : lines) {
      if (line.TotalPriceWithoutDiscount - line.TotalPrice > 0) return true;
    }
    return false;
  }

  // Name, quantity, unit price (2 to 6 decimals), the discount when the column shows, total and label.
  void AddLine(std::string name, const DataStructures::IssuedProduct& line) {
    cells_.emplace_back(std::move(name));
    cells_.emplace_back(hundredths(line.Quantity));
    cells_.emplace_back(NumberRounding::RoundToFullPrecision(line.PricePerItemWithoutDiscount));
    if (discountColumn_) {
      const std::int64_t discount = line.TotalPriceWithoutDiscount - line.TotalPrice;
      cells_.emplace_back(discount > 0 ? NumberRounding::Round(discount) : std::string());
    }
    cells_.emplace_back(NumberRounding::Round(line.TotalPrice));
    std::string label;
    if (isTaxPayer_) {
      label = labels_.LabelOf(line);
      if (line.ConsumptionTaxGroup) hasConsumptionTax_ = true;
    }
    cells_.emplace_back(std::move(label));
  }

  // One tax-summary row, labelled as the lines of its rates were ("" when no printed line had them). Add
  // the rows after every line: whether the consumption-tax columns show depends on the lines.
  void AddTaxRow(std::int64_t vatPercentage, bool hasConsumptionTax, std::int64_t consumptionPercentage,
                 std::int64_t net, std::int64_t taxAmount, std::int64_t consumptionTaxAmount, std::int64_t gross) {
    cells_.emplace_back(labels_.Remembered(taxKey(vatPercentage, hasConsumptionTax, consumptionPercentage)));
    cells_.emplace_back(hundredths(vatPercentage));
    if (hasConsumptionTax_) cells_.emplace_back(hundredths(consumptionPercentage));
    cells_.emplace_back(NumberRounding::Round(net));
    cells_.emplace_back(NumberRounding::Round(taxAmount));
    if (hasConsumptionTax_) cells_.emplace_back(NumberRounding::Round(consumptionTaxAmount));
    cells_.emplace_back(NumberRounding::Round(gross));
  }

  // Whether a printed line of a tax payer carried a consumption tax.
  bool HasConsumptionTax() const { return hasConsumptionTax_; }

  // The cells added since the last move, as texts, appended to `out`.
  void MoveTo(google::protobuf::RepeatedPtrField<std::string>* out) {
    for (auto& text : convertToStringArray(cells_)) out->Add(std::move(text));
    cells_.clear();
  }

 private:
  // Quantities are hundredths and rates hundredths of a percent; both print as plain numbers.
  static double hundredths(std::int64_t value) { return static_cast<double>(value) / 100.0; }

  bool discountColumn_;
  bool isTaxPayer_;
  bool hasConsumptionTax_ = false;
  TaxLabels labels_;
  std::vector<std::any> cells_;
};

}  // namespace Logic
