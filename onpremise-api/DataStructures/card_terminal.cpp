/*
 * Turns what a card terminal or the cloud reports into consistent payment records, and converts
 * statuses, money and times at those boundaries. Normalisation runs inwards first: the payment
 * record has its slip normalised, the slip its card data, and only then fills its own gaps. The
 * functions share no state. Normalize and Reverse change the record they are called on, and a
 * second run changes nothing more.
 */
#include "onpremise-api/DataStructures/card_terminal.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"

namespace DataStructures {

// A plain cast, so it holds only while both enums use the same numbers; a number without a name,
// such as -3, passes through unchanged.
TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS ToGrpc(PosTransactionStatus status) {
  return static_cast<TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS>(status);
}

namespace {

// Both conditions are needed: "2147483648" sets ec, while "3.5" and "1e2" parse as 3 and 1 without
// an error and are caught only because end stops before the end of the text.
bool fitsInt32(std::string_view number, std::int32_t& out) {
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), out);
  return ec == std::errc() && end == number.data() + number.size();
}

std::string trimmedUpper(std::string_view text) {
  // The cast matters because isspace and toupper have undefined behaviour for a negative char,
  // which a UTF-8 byte can be.
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Takes pointers so that only the chosen text is copied; the order of the list is the priority.
std::string firstNonEmpty(std::initializer_list<const std::string*> texts) {
  for (const std::string* t : texts) {
    if (!t->empty()) return *t;
  }
  return {};
}

// With one side set, both end up equal; two different non-empty texts stay as they are, and two
// empty ones stay empty.
void fillEmpty(std::string& a, std::string& b) {
  if (a.empty()) a = b;
  if (b.empty()) b = a;
}

}  // namespace

bool ReadPosTransactionStatus(platform::json::Reader& r, PosTransactionStatus& status) {
  if (r.TryNull()) return true;
  const platform::json::Kind kind = r.Peek();
  if (kind == platform::json::Kind::Number) {
    std::string_view number;
    if (!r.ReadNumberText(number)) return false;
    std::int32_t value = 0;
    // Anything but a whole number that fits is refused the way a text field refuses a number.
    if (!fitsInt32(number, value)) return r.TypeError("number", "string");
    // No check against the named statuses: 42 is kept as 42, whereas an unknown name below becomes
    // 0.
    status = static_cast<PosTransactionStatus>(value);
    return true;
  }
  std::string name;
  if (!r.ReadString(name)) return false;
  TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS value{};
  // The generated parser matches names exactly, so the text is trimmed and upper-cased first:
  // "\tReverted\n" becomes "REVERTED" and gives 6.
  status = TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS_Parse(trimmedUpper(name), &value)
               ? static_cast<PosTransactionStatus>(value)
               : PosTransactionStatusUndefined;
  return true;
}

void PosSlipAmounts::Reverse() {
  for (std::int64_t* amount : {&PaidAmount, &TotalAmount, &TipAmount}) {
    // Skipping negatives makes a repeated call harmless: 500 becomes -500 and stays there.
    if (*amount > 0) *amount = -*amount;
  }
}

std::string PosCardData::ResolvedDisplayMode() const {
  return firstNonEmpty({&Mode, &CardType, &PaymentOption, &PaymentMethod});
}
std::string PosCardData::ResolvedPaymentMethod() const { return firstNonEmpty({&PaymentMethod, &Mode}); }
std::string PosCardData::ResolvedPaymentOption() const { return firstNonEmpty({&PaymentOption, &Mode}); }
std::string PosCardData::ResolvedCardType() const {
  return firstNonEmpty({&CardType, &Mode, &PaymentOption, &PaymentMethod});
}

void PosCardData::Normalize() {
  if (Mode.empty()) Mode = ResolvedDisplayMode();
}

void PosSlip::Normalize() {
  CardData.Normalize();
  // Zero counts as not reported. Paid 0 and total 1700000 skip this line and are evened out by the
  // next; two zeros stay zero.
  if (PosSlipAmounts.TotalAmount == 0) PosSlipAmounts.TotalAmount = PosSlipAmounts.PaidAmount;
  if (PosSlipAmounts.PaidAmount == 0) PosSlipAmounts.PaidAmount = PosSlipAmounts.TotalAmount;
}

void PosPaymentData::Normalize() {
  Slip.Normalize();
  fillEmpty(PosProviderInfo.TransactionId, Slip.PosTransactionInfo.TransactionId);
  fillEmpty(PosProviderInfo.Vendor, Slip.PosTransactionInfo.Vendor);
}

void PosPaymentData::ReverseAmounts() { Slip.PosSlipAmounts.Reverse(); }

void Normalize(PosPaymentData* data) {
  if (data != nullptr) data->Normalize();
}

PosPaymentData NewPosPaymentData(std::string terminalId, std::string provider, PosSlip slip) {
  // Must come before slip is moved into the result below; the transaction id and vendor are copied
  // out of it in between.
  slip.Normalize();
  PosPaymentData data;
  data.PosProviderInfo.PosId = std::move(terminalId);
  data.PosProviderInfo.TransactionId = slip.PosTransactionInfo.TransactionId;
  data.PosProviderInfo.Vendor = slip.PosTransactionInfo.Vendor;
  data.PosProviderInfo.Provider = std::move(provider);
  data.Slip = std::move(slip);
  return data;
}

platform::Time PosTimestampFromProtoValue(std::int64_t value) {
  if (value == 0) return platform::Time();
  constexpr std::int64_t kMillisFrom = 1'000'000'000'000;
  // The limit read as milliseconds lies in September 2001, so millisecond values from earlier
  // dates after 1970 are taken as seconds.
  if (value > -kMillisFrom && value < kMillisFrom) return platform::Time::Unix(value, 0, platform::Zone::Local());
  return platform::Time::UnixMilli(value, platform::Zone::Local());
}

double CurrencyUnitsFromMoney(std::int64_t amount) {
  // The rounded text reads back as the double nearest to the 2-decimal value, so 12.5 stays 12.5.
  const std::string text = NumberRounding::Round(amount);
  double units = 0;
  std::from_chars(text.data(), text.data() + text.size(), units);
  return units;
}

platform::Result<std::int64_t> MoneyFromCurrencyUnits(double units) {
  // Rounds before the cast, which would otherwise cut a product just under a whole number down by
  // one.
  const double scaled = std::round(units * 1e6);
  // 2^63 is exactly representable; anything from it on (or not finite) does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // The test precedes the cast because converting a double outside the int64 range is undefined.
  // The lower bound is strict since -2^63 itself fits.
  if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit) {
    return platform::Fail("amount out of range");
  }
  return static_cast<std::int64_t>(scaled);
}

}  // namespace DataStructures
