// Records of the two payment services reached over HTTP with JSON bodies: the cashless wallet (a guest
// pays from a wallet identified by an RFID tag) and the card scheme (a guest pays with a scheme card
// code); the front-end bodies that start such payments and refunds; the slip of a wallet or
// card-scheme transaction; and the room-charge records sent to the cloud.
//
// All records use the plain JSON form with the keys exactly as listed (mixed case where the services
// use it). Money is an int64_t with 6 implied decimals, also in the wallet's messages; the card
// scheme's amounts are JSON numbers in whole currency units (double), converted with
// CurrencyUnitsFromMoney and MoneyFromCurrencyUnits (card_terminal.h) where the service is called.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// ---- front-end request bodies ----

// Pay the open bill from the wallet of this RFID tag.
struct KastrelCashlessIntegration {
  std::string BillUuid;
  platform::ObjectId PaymentTypeId;
  std::string Rfid;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = KastrelCashlessIntegration;
    return Fields(Field<&T::BillUuid>("bill_uuid"), Field<&T::PaymentTypeId>("payment_type_id"),
                  Field<&T::Rfid>("rfid"));
  }
  friend bool operator==(const KastrelCashlessIntegration&, const KastrelCashlessIntegration&) = default;
};

// Give back a wallet payment, as the front end holds it.
struct KastrelCashlessIntegrationRefund {
  ProcessPaymentsFrontend PaymentType;
  platform::ObjectId PaymentTypeId;
  std::string Rfid;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = KastrelCashlessIntegrationRefund;
    return Fields(Field<&T::PaymentType>("payment_type"), Field<&T::PaymentTypeId>("payment_type_id"),
                  Field<&T::Rfid>("rfid"));
  }
  friend bool operator==(const KastrelCashlessIntegrationRefund&, const KastrelCashlessIntegrationRefund&) = default;
};

// Pay the open bill with this card-scheme card.
struct MojeKarteIntegration {
  std::string BillUuid;
  platform::ObjectId PaymentTypeId;
  std::string CardCode;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteIntegration;
    return Fields(Field<&T::BillUuid>("bill_uuid"), Field<&T::PaymentTypeId>("payment_type_id"),
                  Field<&T::CardCode>("card_code"));
  }
  friend bool operator==(const MojeKarteIntegration&, const MojeKarteIntegration&) = default;
};

// Give back a card-scheme payment.
struct MojeKarteIntegrationRefund {
  ProcessPaymentsFrontend PaymentType;
  platform::ObjectId PaymentTypeId;
  std::string CardCode;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteIntegrationRefund;
    return Fields(Field<&T::PaymentType>("payment_type"), Field<&T::PaymentTypeId>("payment_type_id"),
                  Field<&T::CardCode>("card_code"));
  }
  friend bool operator==(const MojeKarteIntegrationRefund&, const MojeKarteIntegrationRefund&) = default;
};

// ---- cashless wallet service ----

// Body of a charge or a fund (top-up).
struct KastrelCashlessLedgerRequest {
  std::string Rfid;
  std::string ValueType;
  std::int64_t Amount = 0;
  std::string ExternalId;
  std::string IdempotencyKey;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = KastrelCashlessLedgerRequest;
    return Fields(Field<&T::Rfid>("rfid"), Field<&T::ValueType>("value_type"), Field<&T::Amount>("amount"),
                  Field<&T::ExternalId>("external_id", OmitEmpty), Field<&T::IdempotencyKey>("idempotency_key"));
  }
  friend bool operator==(const KastrelCashlessLedgerRequest&, const KastrelCashlessLedgerRequest&) = default;
};

// Body of a reversal of an earlier wallet transaction.
struct KastrelCashlessReverseRequest {
  std::string TransactionId;
  std::string ExternalId;
  std::string IdempotencyKey;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = KastrelCashlessReverseRequest;
    return Fields(Field<&T::TransactionId>("transaction_id"), Field<&T::ExternalId>("external_id", OmitEmpty),
                  Field<&T::IdempotencyKey>("idempotency_key"));
  }
  friend bool operator==(const KastrelCashlessReverseRequest&, const KastrelCashlessReverseRequest&) = default;
};

// Balance of one value type (6 implied decimals, compared directly with payment amounts).
struct KastrelCashlessBalance {
  std::string ValueType;
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&KastrelCashlessBalance::ValueType>("value_type"),
                  Field<&KastrelCashlessBalance::Amount>("amount"));
  }
  friend bool operator==(const KastrelCashlessBalance&, const KastrelCashlessBalance&) = default;
};

// Reply to a charge, fund or reversal.
struct KastrelCashlessLedgerResult {
  std::string TransactionId;
  KastrelCashlessBalance Balance;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&KastrelCashlessLedgerResult::TransactionId>("transaction_id"),
                  Field<&KastrelCashlessLedgerResult::Balance>("balance"));
  }
  friend bool operator==(const KastrelCashlessLedgerResult&, const KastrelCashlessLedgerResult&) = default;
};

// Reply to a balance query.
struct KastrelCashlessBalancesResult {
  platform::List<KastrelCashlessBalance> Balances;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&KastrelCashlessBalancesResult::Balances>("balances"));
  }
  friend bool operator==(const KastrelCashlessBalancesResult&, const KastrelCashlessBalancesResult&) = default;
};

// The "error" object of a wallet error reply.
struct KastrelCashlessError {
  std::int64_t Code = 0;
  std::string Message;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&KastrelCashlessError::Code>("code"), Field<&KastrelCashlessError::Message>("message"));
  }
  friend bool operator==(const KastrelCashlessError&, const KastrelCashlessError&) = default;
};

// Error body of a wallet reply with a status other than 200.
struct KastrelCashlessErrorResponse {
  KastrelCashlessError Error;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&KastrelCashlessErrorResponse::Error>("error"));
  }
  friend bool operator==(const KastrelCashlessErrorResponse&, const KastrelCashlessErrorResponse&) = default;
};

// ---- card-scheme service ----

// The merchant and device ids of the payment type's scheme settings; Id is always 1.
struct MojeKarteHeader {
  std::int64_t MerchantID = 0;
  std::int64_t DeviceID = 0;
  std::int64_t Id = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteHeader;
    return Fields(Field<&T::MerchantID>("merchantID"), Field<&T::DeviceID>("deviceID"), Field<&T::Id>("id"));
  }
  friend bool operator==(const MojeKarteHeader&, const MojeKarteHeader&) = default;
};

// Amount in currency units with 2 decimals (negated for a reversal); Pin is sent empty.
struct MojeKartePayment {
  std::string CcNo;
  std::string Pin;
  double Amount = 0;
  std::string RefId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKartePayment;
    return Fields(Field<&T::CcNo>("ccNo"), Field<&T::Pin>("pin"), Field<&T::Amount>("amount"),
                  Field<&T::RefId>("refId"));
  }
  friend bool operator==(const MojeKartePayment&, const MojeKartePayment&) = default;
};

struct MojeKarteRequest {
  MojeKarteHeader Header;
  MojeKartePayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteRequest::Header>("header"), Field<&MojeKarteRequest::Payment>("payment"));
  }
  friend bool operator==(const MojeKarteRequest&, const MojeKarteRequest&) = default;
};

// Body of a payment or reversal.
struct MojeKarteCaptureRequest {
  MojeKarteRequest Request;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteCaptureRequest::Request>("request"));
  }
  friend bool operator==(const MojeKarteCaptureRequest&, const MojeKarteCaptureRequest&) = default;
};

struct MyCardsInfoPayment {
  std::string CcNo;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MyCardsInfoPayment::CcNo>("ccNo"));
  }
  friend bool operator==(const MyCardsInfoPayment&, const MyCardsInfoPayment&) = default;
};

struct MojeKarteInfoRequest {
  MojeKarteHeader Header;
  MyCardsInfoPayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteInfoRequest::Header>("header"), Field<&MojeKarteInfoRequest::Payment>("payment"));
  }
  friend bool operator==(const MojeKarteInfoRequest&, const MojeKarteInfoRequest&) = default;
};

// Body of a balance query.
struct MojeKarteInfoCapture {
  MojeKarteInfoRequest Request;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteInfoCapture::Request>("request"));
  }
  friend bool operator==(const MojeKarteInfoCapture&, const MojeKarteInfoCapture&) = default;
};

// The "result" object of a card-scheme reply: the header echoed and the reply's payment part.
template <class PaymentPart>
struct MojeKarteResult {
  MojeKarteHeader Header;
  PaymentPart Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteResult::Header>("header"), Field<&MojeKarteResult::Payment>("payment"));
  }
  friend bool operator==(const MojeKarteResult&, const MojeKarteResult&) = default;
};

// Reply to a payment or reversal.
struct MojeKarteCaptureResponse {
  struct PaymentResult {
    std::int64_t ResultCode = 0;
    std::int64_t RefID = 0;

    template <int = 0>
    static constexpr auto JsonFields() {
      using namespace platform::json;
      return Fields(Field<&PaymentResult::ResultCode>("result_code"), Field<&PaymentResult::RefID>("refID"));
    }
    friend bool operator==(const PaymentResult&, const PaymentResult&) = default;
  };

  MojeKarteResult<PaymentResult> Result;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteCaptureResponse::Result>("result"));
  }
  friend bool operator==(const MojeKarteCaptureResponse&, const MojeKarteCaptureResponse&) = default;
};

// Reply to a balance query; AmountAvailable in currency units.
struct MojeKarteInfoResponse {
  struct PaymentResult {
    std::int64_t ResultCode = 0;
    double AmountAvailable = 0;
    std::string DateAvailable;

    template <int = 0>
    static constexpr auto JsonFields() {
      using namespace platform::json;
      return Fields(Field<&PaymentResult::ResultCode>("result_code"),
                    Field<&PaymentResult::AmountAvailable>("amount_available"),
                    Field<&PaymentResult::DateAvailable>("date_available"));
    }
    friend bool operator==(const PaymentResult&, const PaymentResult&) = default;
  };

  MojeKarteResult<PaymentResult> Result;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteInfoResponse::Result>("result"));
  }
  friend bool operator==(const MojeKarteInfoResponse&, const MojeKarteInfoResponse&) = default;
};

// ---- slip ----

// Slip of a card-scheme or wallet transaction. TypeOfSlip: 0 payment, 1 refund or reversal.
struct MojeKarteSlip {
  std::string Uuid;
  std::int64_t Amount = 0;
  std::int64_t CardBalance = 0;
  std::int64_t TypeOfSlip = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteSlip;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::Amount>("amount"), Field<&T::CardBalance>("card_balance"),
                  Field<&T::TypeOfSlip>("type_of_slip"));
  }
  friend bool operator==(const MojeKarteSlip&, const MojeKarteSlip&) = default;
};

// ---- room charge ----

// One bill line charged to a hotel room. Quantity in hundredths, TaxRate in hundredths of a percent.
struct Charge {
  std::string Text;
  platform::Time ServiceDateTime;
  std::int64_t PriceSingle = 0;
  std::int64_t Quantity = 0;
  std::string Currency;
  std::int64_t TaxRate = 0;
  DataStructures::AdditionalData AdditionalData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Charge;
    return Fields(Field<&T::Text>("text"), Field<&T::ServiceDateTime>("service_date_time"),
                  Field<&T::PriceSingle>("price_single"), Field<&T::Quantity>("quantity"),
                  Field<&T::Currency>("currency"), Field<&T::TaxRate>("tax_rate"),
                  Field<&T::AdditionalData>("additional_data"));
  }
  friend bool operator==(const Charge&, const Charge&) = default;
};

// A bill charged to a hotel room; CustomerId is this installation's client id as 24 hex digits.
struct ChargeRequest {
  std::string RoomName;
  std::string CustomerId;
  std::string AccountId;
  platform::List<Charge> Charges;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ChargeRequest;
    return Fields(Field<&T::RoomName>("room_name"), Field<&T::CustomerId>("customer_id"),
                  Field<&T::AccountId>("account_id"), Field<&T::Charges>("charges"));
  }
  friend bool operator==(const ChargeRequest&, const ChargeRequest&) = default;
};

}  // namespace DataStructures
