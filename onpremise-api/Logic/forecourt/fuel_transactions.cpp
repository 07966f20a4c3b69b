// A buffered pump transaction becomes a fuel line of an open bill. The line must sell exactly the
// transaction: its total is the money due, and a transaction is sold once (not on two open bills, not
// again while an issued bill that sold it waits for its clear).
#include <utility>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/fuel_settlements.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/forecourt/fuel_lines.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

// The unit price of a line of `quantity` hundredths whose total must be `moneyDue`: `price` when it gives
// the money due to the cent, else the money due spread over the quantity (6 decimals, half to even).
std::int64_t linePrice(std::int64_t price, std::int64_t quantity, std::int64_t moneyDue) {
  // A quantity is counted in hundredths and a price in millionths, so their product is divided by
  // 100 to get a total in millionths. For 35.12 units at 1.459 this is 1459000 * 3512 / 100 =
  // 51240080, which rounds to 51.24; if 51.24 is the money due, the listed price stays. The
  // 128-bit product keeps large factors from overflowing.
  if (fuel_lines::ToCent(static_cast<__int128>(price) * quantity / 100) == fuel_lines::ToCent(moneyDue)) return price;
  // The spread price for 10.00 over 3.00 units is 10000000 * 100 / 300 = 3333333 with remainder
  // 100, so 3.333333, and three units of that round back to 10.00. The quantity must be at least 1
  // here, which Read ensures for CollectFuelPumpTransaction.
  const __int128 numerator = static_cast<__int128>(moneyDue) * 100;
  __int128 quotient = numerator / quantity;
  const __int128 remainder = numerator % quantity;
  const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  // Division truncates toward zero, so a negative amount is rounded by stepping down. On an exact
  // half the quotient moves to the even neighbour: 3000000 / 128 is 23437 remainder 64 and becomes
  // 23438, while 1000000 / 128 is 7812 remainder 64 and stays.
  if (twice > quantity || (twice == quantity && quotient % 2 != 0)) quotient += numerator < 0 ? -1 : 1;
  return static_cast<std::int64_t>(quotient);
}

}  // namespace

namespace fuel_lines {

// Takes 128 bits so that callers can pass a product directly, but narrows before rounding: the
// amount itself has to fit in 64 bits.
std::int64_t ToCent(__int128 amount) {
  return NumberRounding::RoundToNDecimalsInt(static_cast<std::int64_t>(amount), 2);
}

// A line without a transaction id isn't a fuel line from a pump, and gives nullopt. The ids are
// stored as JSON strings by CollectFuelPumpTransaction, so they are decoded here rather than
// compared as raw text.
std::optional<LineIds> Ids(const DataStructures::OrderProducts& line) {
  auto transaction = line.CustomData.find(std::string(DataStructures::CustomDataDomsTransactionId));
  if (transaction == line.CustomData.end()) return std::nullopt;
  LineIds ids;
  ids.TransactionId = platform::json::Decode<std::string>(transaction->second.text);
  if (auto pump = line.CustomData.find(std::string(DataStructures::CustomDataDomsFuelPumpId));
      pump != line.CustomData.end()) {
    // Keeps a line that has no pump entry apart from one whose pump id is an empty string.
    ids.HasPumpKey = true;
    ids.FuelPumpId = platform::json::Decode<std::string>(pump->second.text);
  }
  return ids;
}

Result<Amounts> Read(const DOMS::Decimals& decimals, const std::string& volumeRaw, const std::string& moneyRaw) {
  auto volume = Decimal::Parse(decimals.FormatVolume(volumeRaw));
  auto money = Decimal::Parse(decimals.FormatMoney(moneyRaw));
  // A volume under one hundredth would become quantity 0, by which linePrice would then divide. It
  // is refused together with figures that don't parse.
  if (!volume || !money || *volume < kOneHundredth) return Fail(InternalErrors::ErrFuelPumpTransactionUnsellable);
  // The integer division drops what lies beyond hundredths: 35.127 becomes 3512. The money due is
  // kept as it is, and linePrice makes up the difference in the unit price.
  return Amounts{*volume / kOneHundredth, *money};
}

}  // namespace fuel_lines

// A bill that can't be read is returned as an error and not as false, so a failed read can't lead
// the caller to add the transaction a second time.
Result<bool> Forecourt::isFuelTransactionAlreadyOnOrderBill(const Context& outer, const std::string& fuelPumpId,
                                                            const std::string& transactionId,
                                                            const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "isFuelTransactionAlreadyOnOrderBill", kSpanType);
  auto bill = openBills.GetBillById(span.Ctx(), billUuid);
  if (!bill) return Fail(bill.error());
  for (const auto& line : bill->Products) {
    if (fuel_lines::Sells(line, fuelPumpId, transactionId)) return true;
  }
  return false;
}

// An empty bill without an error means nothing was added: there is no client, the integration is
// off, the transaction isn't buffered, or this bill already has it. Errors are kept for conflicts,
// failed reads and transactions that can't be sold. The checks that guard against a double sale
// come before the line is added.
Result<OrderBill> Forecourt::CollectFuelPumpTransaction(const Context& outer, const std::string& fuelPumpId,
                                                        const std::string& transactionId, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "CollectFuelPumpTransaction", kSpanType);
  const Context& ctx = span.Ctx();
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(ctx)) return OrderBill();
  std::optional<DOMS::TransactionBufferEntry> entry;
  for (auto& buffered : client->Transactions(fuelPumpId)) {
    if (buffered.TransSeqNo == transactionId) entry = std::move(buffered);
  }
  if (!entry) return OrderBill();

  auto already = isFuelTransactionAlreadyOnOrderBill(ctx, fuelPumpId, transactionId, billUuid);
  if (!already) return Fail(already.error());
  // Repeating the request for the same bill is harmless: no second line is added and no error is
  // raised.
  if (*already) return OrderBill();
  auto open = openBills.GetAllOpenBills(ctx);
  if (!open) return Fail(open.error());
  for (const auto& other : *open) {
    // The target bill was checked above, where a hit is a quiet no-op; on another bill the same
    // hit is an error.
    if (other.UUId == billUuid) continue;
    for (const auto& line : other.Products) {
      if (fuel_lines::Sells(line, fuelPumpId, transactionId)) return Fail(InternalErrors::ErrFuelPumpTransactionOnAnotherBill);
    }
  }
  // An issued bill is no longer covered by the search of open bills. Until the pump transaction is
  // cleared, its settlement record is what blocks a second sale.
  auto pending = fuelSettlements.GetFuelSettlements(ctx);
  if (!pending) return Fail(pending.error());
  for (const auto& record : *pending) {
    if (record.FuelPumpId == fuelPumpId && record.TransSeqNo == transactionId) {
      return Fail(InternalErrors::ErrFuelPumpTransactionAwaitingClear);
    }
  }

  auto mapping = getDOMSProductMapping(ctx);
  if (!mapping) return Fail(mapping.error());
  // The mapping is held in a local because product refers into it, down to the journal event at
  // the end.
  const ProductMapping products = mapping->value_or(ProductMapping());
  auto mapped = products.find(entry->GradeID);
  if (mapped == products.end()) return Fail(InternalErrors::ErrGasProductNotFoundOrMapped);
  const DataStructures::Product& product = mapped->second;

  auto amounts = fuel_lines::Read(client->Decimals(), entry->VolumeRaw, entry->MoneyDueRaw);
  if (!amounts) return Fail(amounts.error());
  auto price = getFuelPriceByGradeId(ctx, entry->GradeID);
  if (!price) return Fail(price.error());

  DataStructures::OptionsWithAdditionalOptions options;
  // The grade's own price comes first, with the mapped product's catalogue price as the fallback
  // when the grade has none. Either one gives way to the spread price if it would miss the money
  // due.
  options.Price = linePrice(price->value_or(product.Price), amounts->Quantity, amounts->Money);
  options.NoPredefinedPrice = true;
  options.RequiredQuantityInput = true;
  options.Quantity = amounts->Quantity;
  // These two entries are what identifies the line later. Without them the duplicate checks above
  // couldn't recognise the transaction on a bill.
  options.CustomData[std::string(DataStructures::CustomDataDomsTransactionId)] =
      platform::RawJSON(*platform::json::Encode(transactionId));
  options.CustomData[std::string(DataStructures::CustomDataDomsFuelPumpId)] =
      platform::RawJSON(*platform::json::Encode(fuelPumpId));
  auto added = tabs.AddItemToBill(ctx, billUuid, product.Id, std::move(options));
  if (!added) return Fail(added.error());

  // Started after the line has been added, so a refused or failed collection leaves no event; the
  // event carries the new line's uuid.
  startGasStationJournalEvent(ctx, fuelPumpId, billUuid,
                              CommonLib::DataStructures::GasStationJournal::FuelProductAddedToOrder,
                              CommonLib::DataStructures::JournalProductData{added->ItemUuid, product.Id, product.Name});
  return std::move(added->Bill);
}

}  // namespace Logic
