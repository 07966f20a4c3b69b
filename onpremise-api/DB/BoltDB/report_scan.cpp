// The rules the report scans share: keys, labels, bill numbers, shares and the payment-type accumulator.
#include "onpremise-api/DB/BoltDB/report_scan.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace BoltDB {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using DataStructures::PaymentTypesCashRegisterTurnOverTurnoverMap;

namespace {

// The value narrowed to 64 bits modulo 2^64, as a 64-bit product or sum would have wrapped.
std::int64_t wrapped(__int128 value) { return static_cast<std::int64_t>(value); }

}  // namespace

// Rows are told apart by raw percentages and not by tax group ids, so two VAT groups with the same
// rate share a row. The -1 for a line without consumption tax keeps "2200|-1" apart from "2200|0",
// a tax of zero percent.
std::string taxRateKey(const IssuedProduct& line) {
  std::string key = std::to_string(line.VATGroup.Percentage);
  key += '|';
  key += std::to_string(consumptionPercentage(line));
  return key;
}

std::string rateLabel(std::int64_t percentage) {
  if (percentage < 0) return "/";
  // Hundredths of a percent are exact in decimals: no floating point between the number and its text.
  char text[32];
  // Negative values have already returned, so quotient and remainder are both non-negative: 950
  // splits into 9 and 50, and 5 into 0 and 05. The longest text takes 21 characters, so nothing is
  // cut and n is the whole length.
  const int n = std::snprintf(text, sizeof text, "%lld.%02lld%%", static_cast<long long>(percentage / 100),
                              static_cast<long long>(percentage % 100));
  return std::string(text, static_cast<std::size_t>(n));
}

std::string billNumberText(const IssuedBill& bill) {
  std::string text;
  // The extra 22 are the two dashes and up to 20 characters for a 64-bit number with its sign.
  text.reserve(bill.BillBusinessUnitId.size() + bill.BillCashRegisterId.size() + 22);
  text.append(bill.BillBusinessUnitId).append("-").append(bill.BillCashRegisterId).append("-");
  text.append(std::to_string(bill.BillIdentifier));
  return text;
}

std::int64_t paymentShare(std::int64_t payment, std::int64_t bill) {
  if (bill == 0) return 0;
  // Multiplying before dividing keeps four digits of the ratio: 1'000'000 of 3'000'000 gives 3333.
  const __int128 share = static_cast<__int128>(payment) * 10000 / bill;
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min(), highest = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp<__int128>(share, lowest, highest));
}

std::int64_t shareOfAmount(std::int64_t share, std::int64_t amount) {
  return wrapped(static_cast<__int128>(share) * amount / 10000);
}

std::int64_t timesPrice(std::int64_t pieces, std::int64_t price) {
  return wrapped(static_cast<__int128>(pieces) * price);
}

PaymentTypesCashRegisterTurnOverTurnoverMap calculatePaymentTypeTurnoverMap(
    const IssuedBill& bill, const PaymentTypeOnBill& payment, PaymentTypesCashRegisterTurnOverTurnoverMap accumulator) {
  const std::int64_t share = paymentShare(payment.TotalPrice, bill.TotalPrice);
  for (const IssuedProduct& line : bill.Products) {
    // Lines with the same rates fall into one row, and a later payment passed with the same
    // accumulator adds to the rows already there.
    auto [it, fresh] = accumulator.PaymentTypeCashRegister.try_emplace(taxRateKey(line));
    DataStructures::PaymentTypeObject& row = it->second;
    if (fresh) {
      row.PaymentType = payment.Name;
      setRates(row, line);
    }
    // Unlike the name and rates, which stay those of the first line, the ids are overwritten by
    // each line, so the last one decides.
    row.VatGroupId = line.VATGroup.Id;
    row.ConsumptionGroupId = line.ConsumptionTaxGroup ? line.ConsumptionTaxGroup->Id : platform::ObjectId();
    row.PaymentTypeId = payment.PaymentTypeID;
    // Every line is truncated by itself, so the rows may add up to slightly less than the payment.
    addMoney(row.Net, shareOfAmount(share, line.TotalPriceWithoutVat));
    addMoney(row.TotalPrice, shareOfAmount(share, line.TotalPrice));
    addMoney(row.Tax, shareOfAmount(share, line.VATGroup.TaxAmount));
    addMoney(row.Consumption, shareOfAmount(share, consumptionAmount(line)));
  }
  return accumulator;
}

std::pair<std::int64_t, std::int64_t> MinMax(std::span<const std::int64_t> numbers) {
  // The results are iterators, so the numbers are copied out before returning.
  auto [least, greatest] = std::minmax_element(numbers.begin(), numbers.end());
  return {*least, *greatest};
}

}  // namespace BoltDB
