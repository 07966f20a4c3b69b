// Card-terminal payment data and slips.
//
// A card-terminal payment, refund or reversal ends in a slip (PosSlip): what the terminal reported,
// normalised into one record whatever the provider. The slip is stored on its own, printed, sent to
// the cloud, and kept with the payment as PosPaymentData, the "pos" member of the payment-integration
// union (payment_types.h). All records use the plain JSON form; money has 6 implied decimals.
//
// PosTransactionStatus is written as its number and read either as a number or by its cloud name
// (" success " reads as 3; an unknown name as 0).
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/time/time.h"

namespace TarnoEndpointAPI_gRPC {
enum POS_TRANSACTION_STATUS : int;
}

namespace DataStructures {

// Status of a card-terminal transaction, numbered as the cloud's POS_TRANSACTION_STATUS.
enum PosTransactionStatus : std::int32_t {
  PosTransactionStatusUndefined = 0,
  PosTransactionStatusInitiated = 1,
  PosTransactionStatusInProgress = 2,
  PosTransactionStatusSuccess = 3,
  PosTransactionStatusCanceled = 4,
  PosTransactionStatusDeclined = 5,
  PosTransactionStatusReverted = 6,
  PosTransactionStatusExpired = 7,
  PosTransactionStatusFailed = 8,
};

// The cloud enum value of the same number.
TarnoEndpointAPI_gRPC::POS_TRANSACTION_STATUS ToGrpc(PosTransactionStatus status);

// Reads a status from JSON (a number fitting 32 bits, or a cloud name); false with the reader's error
// for any other kind.
bool ReadPosTransactionStatus(platform::json::Reader& r, PosTransactionStatus& status);

}  // namespace DataStructures

template <>
struct platform::json::Codec<DataStructures::PosTransactionStatus> {
  static std::string_view Name() { return "PosTransactionStatus"; }
  static void Write(Writer& w, DataStructures::PosTransactionStatus v) { w.Int(v); }
  static bool Read(Reader& r, DataStructures::PosTransactionStatus& v) {
    return DataStructures::ReadPosTransactionStatus(r, v);
  }
  static bool IsEmpty(DataStructures::PosTransactionStatus v) { return v == 0; }
};

namespace DataStructures {

// Who processed a card payment.
struct PosProviderInfo {
  std::string PosId;
  std::string TransactionId;
  std::string Vendor;
  std::string Provider;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosProviderInfo;
    return Fields(Field<&T::PosId>("pos_id"), Field<&T::TransactionId>("transaction_id"),
                  Field<&T::Vendor>("vendor"), Field<&T::Provider>("provider"));
  }
  friend bool operator==(const PosProviderInfo&, const PosProviderInfo&) = default;
};

struct PosSlipOutcome {
  std::string Uuid;
  std::int64_t TypeOfSlip = 0;
  std::string FailureReason;
  bool SignatureRequired = false;
  PosTransactionStatus Status = PosTransactionStatusUndefined;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosSlipOutcome;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::TypeOfSlip>("type_of_slip"),
                  Field<&T::FailureReason>("failure_reason"), Field<&T::SignatureRequired>("signature_required"),
                  Field<&T::Status>("status"));
  }
  friend bool operator==(const PosSlipOutcome&, const PosSlipOutcome&) = default;
};

struct PosSlipAmounts {
  std::int64_t PaidAmount = 0;
  std::int64_t TotalAmount = 0;
  std::int64_t TipAmount = 0;
  std::string TipAmountType;
  std::string Currency;

  // Negates each amount above 0; zero and negative amounts stay.
  void Reverse();

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosSlipAmounts;
    return Fields(Field<&T::PaidAmount>("paid_amount"), Field<&T::TotalAmount>("total_amount"),
                  Field<&T::TipAmount>("tip_amount"), Field<&T::TipAmountType>("tip_amount_type"),
                  Field<&T::Currency>("currency"));
  }
  friend bool operator==(const PosSlipAmounts&, const PosSlipAmounts&) = default;
};

struct PosCardData {
  std::string Mode;
  std::string PaymentMethod;
  std::string PaymentOption;
  std::string CardType;
  std::string CardNumberMasked;
  std::string AID;
  std::string ApplicationName;
  std::string AuthorizationCode;
  std::string SequenceNumber;

  // Fills an empty Mode with the display mode; nothing else changes.
  void Normalize();
  // First non-empty of Mode, CardType, PaymentOption, PaymentMethod.
  std::string ResolvedDisplayMode() const;
  // First non-empty of PaymentMethod, Mode.
  std::string ResolvedPaymentMethod() const;
  // First non-empty of PaymentOption, Mode.
  std::string ResolvedPaymentOption() const;
  // First non-empty of CardType, Mode, PaymentOption, PaymentMethod.
  std::string ResolvedCardType() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosCardData;
    return Fields(Field<&T::Mode>("mode"), Field<&T::PaymentMethod>("payment_method", OmitEmpty),
                  Field<&T::PaymentOption>("payment_option", OmitEmpty), Field<&T::CardType>("card_type", OmitEmpty),
                  Field<&T::CardNumberMasked>("card_number_masked"), Field<&T::AID>("aid"),
                  Field<&T::ApplicationName>("application_name"), Field<&T::AuthorizationCode>("authorization_code"),
                  Field<&T::SequenceNumber>("sequence_number"));
  }
  friend bool operator==(const PosCardData&, const PosCardData&) = default;
};

struct PosTransactionInfo {
  platform::Time Timestamp;
  std::int64_t BillNumber = 0;
  std::string ServiceId;
  std::string SaleId;
  std::string TerminalId;
  std::string TransactionId;
  std::string Vendor;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosTransactionInfo;
    return Fields(Field<&T::Timestamp>("timestamp"), Field<&T::BillNumber>("bill_number"),
                  Field<&T::ServiceId>("service_id"), Field<&T::SaleId>("sale_id"),
                  Field<&T::TerminalId>("terminal_id"), Field<&T::TransactionId>("transaction_id"),
                  Field<&T::Vendor>("vendor"));
  }
  friend bool operator==(const PosTransactionInfo&, const PosTransactionInfo&) = default;
};

struct PosSlip {
  DataStructures::PosSlipOutcome PosSlipOutcome;
  DataStructures::PosSlipAmounts PosSlipAmounts;
  PosCardData CardData;
  DataStructures::PosTransactionInfo PosTransactionInfo;

  // Normalises the card data, then a TotalAmount of 0 takes PaidAmount, then a PaidAmount of 0 takes
  // TotalAmount.
  void Normalize();

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosSlip;
    return Fields(Field<&T::PosSlipOutcome>("pos_slip_outcome"), Field<&T::PosSlipAmounts>("pos_slip_amounts"),
                  Field<&T::CardData>("card_data"), Field<&T::PosTransactionInfo>("pos_transaction_info"));
  }
  friend bool operator==(const PosSlip&, const PosSlip&) = default;
};

// Card-terminal data of a payment: the provider info's keys stand at the top level, then "slip".
struct PosPaymentData {
  DataStructures::PosProviderInfo PosProviderInfo;
  PosSlip Slip;

  // Normalises the slip, then fills an empty transaction id and vendor on either side (provider info
  // first, from the slip's transaction info; then the slip's, from the provider info).
  void Normalize();
  // Reverse() on the slip's amounts.
  void ReverseAmounts();

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PosPaymentData;
    return Fields(Inline<&T::PosProviderInfo>(), Field<&T::Slip>("slip"));
  }
  friend bool operator==(const PosPaymentData&, const PosPaymentData&) = default;
};

// Normalize() of a record that may be absent.
void Normalize(PosPaymentData* data);

// The payment data after a successful card payment or refund: the slip normalised, PosId the terminal
// id, TransactionId and Vendor from the slip's transaction info, Provider as given.
PosPaymentData NewPosPaymentData(std::string terminalId, std::string provider, PosSlip slip);

// Amounts at the peers that carry JSON numbers in whole currency units (the card terminal, the card
// scheme). CurrencyUnitsFromMoney rounds to 2 decimals, half to even (12500000 gives 12.5).
double CurrencyUnitsFromMoney(std::int64_t amount);
// The nearest 6-decimal amount; a value that is not finite or does not fit fails.
platform::Result<std::int64_t> MoneyFromCurrencyUnits(double units);

// A slip time from the cloud, which sends Unix seconds or Unix milliseconds in the same field: 0 is the
// zero time, an absolute value below 10^12 seconds, anything else milliseconds; in the local zone.
platform::Time PosTimestampFromProtoValue(std::int64_t value);

}  // namespace DataStructures
