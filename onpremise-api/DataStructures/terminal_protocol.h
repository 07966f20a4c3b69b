// The messages of the card-terminal protocol: every request is an object with the single key
// "SaleToPOIRequest" and every response one with the single key "SaleToPOIResponse", each holding a
// message header and one request or response body. The outer member is named after the record it holds
// (SaleToPOIReversalRequest, ReconciliationToPOIResponse, ...) while its key is always one of these two.
//
// Keys are written exactly as the member names, upper-case initials included, and every key is always
// written. Amounts are JSON numbers in currency units (double), not the system's fixed-point money:
// convert with CurrencyUnitsFromMoney and MoneyFromCurrencyUnits (card_terminal.h). Time fields are
// texts in the terminal's own layout.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/card_terminal.h"

namespace DataStructures {

// ---- shared parts ----

// Header of every message; POIID is the terminal id.
struct MessageHeader {
  std::string MessageCategory;
  std::string MessageClass;
  std::string MessageType;
  std::string POIID;
  std::string ProtocolVersion;
  std::string SaleID;
  std::string ServiceID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::MessageHeader;
    return Fields(Field<&T::MessageCategory>("MessageCategory"), Field<&T::MessageClass>("MessageClass"),
                  Field<&T::MessageType>("MessageType"), Field<&T::POIID>("POIID"),
                  Field<&T::ProtocolVersion>("ProtocolVersion"), Field<&T::SaleID>("SaleID"),
                  Field<&T::ServiceID>("ServiceID"));
  }
  friend bool operator==(const DataStructures::MessageHeader&, const DataStructures::MessageHeader&) = default;
};

// Kind of payment request ("Normal" for a sale, "Refund" for a refund).
struct PaymentData {
  std::string PaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentData;
    return Fields(Field<&T::PaymentType>("PaymentType"));
  }
  friend bool operator==(const DataStructures::PaymentData&, const DataStructures::PaymentData&) = default;
};

// Amount asked for, in currency units.
struct AmountsReq {
  std::string Currency;
  double RequestedAmount = 0;
  double TipAmount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::AmountsReq;
    return Fields(Field<&T::Currency>("Currency"), Field<&T::RequestedAmount>("RequestedAmount"),
                  Field<&T::TipAmount>("TipAmount"));
  }
  friend bool operator==(const DataStructures::AmountsReq&, const DataStructures::AmountsReq&) = default;
};

struct PaymentTransaction {
  DataStructures::AmountsReq AmountsReq;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTransaction;
    return Fields(Field<&T::AmountsReq>("AmountsReq"));
  }
  friend bool operator==(const DataStructures::PaymentTransaction&, const DataStructures::PaymentTransaction&) = default;
};

// When and under which id the cash register asked (the time as the terminal's text).
struct SaleTransactionID {
  std::string TimeStamp;
  std::string TransactionID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleTransactionID;
    return Fields(Field<&T::TimeStamp>("TimeStamp"), Field<&T::TransactionID>("TransactionID"));
  }
  friend bool operator==(const DataStructures::SaleTransactionID&, const DataStructures::SaleTransactionID&) = default;
};

// The cash register's side of the transaction.
struct SaleData {
  DataStructures::SaleTransactionID SaleTransactionID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleData;
    return Fields(Field<&T::SaleTransactionID>("SaleTransactionID"));
  }
  friend bool operator==(const DataStructures::SaleData&, const DataStructures::SaleData&) = default;
};

// Amount authorised, in currency units.
struct AmountsResp {
  double AuthorizedAmount = 0;
  std::string Currency;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::AmountsResp;
    return Fields(Field<&T::AuthorizedAmount>("AuthorizedAmount"), Field<&T::Currency>("Currency"));
  }
  friend bool operator==(const DataStructures::AmountsResp&, const DataStructures::AmountsResp&) = default;
};

// How the card was read; the masked card number.
struct CardData {
  std::string EntryMode;
  std::string MaskedPan;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CardData;
    return Fields(Field<&T::EntryMode>("EntryMode"), Field<&T::MaskedPan>("MaskedPan"));
  }
  friend bool operator==(const DataStructures::CardData&, const DataStructures::CardData&) = default;
};

// The means used.
struct PaymentInstrumentData {
  DataStructures::CardData CardData;
  std::string PaymentInstrumentType;
  std::string PaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentInstrumentData;
    return Fields(Field<&T::CardData>("CardData"), Field<&T::PaymentInstrumentType>("PaymentInstrumentType"),
                  Field<&T::PaymentType>("PaymentType"));
  }
  friend bool operator==(const DataStructures::PaymentInstrumentData&, const DataStructures::PaymentInstrumentData&) = default;
};

// The slip details of the terminal.
struct ProprietaryTags {
  std::string Aid;
  std::string ApplicationName;
  std::string AuthorizationCode;
  std::string Brand;
  std::string CardPresentationMethod;
  std::string ReceiptDate;
  std::string SequenceNumber;
  bool SignatureRequired = false;
  std::string TerminalID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ProprietaryTags;
    return Fields(Field<&T::Aid>("Aid"), Field<&T::ApplicationName>("ApplicationName"),
                  Field<&T::AuthorizationCode>("AuthorizationCode"), Field<&T::Brand>("Brand"),
                  Field<&T::CardPresentationMethod>("CardPresentationMethod"), Field<&T::ReceiptDate>("ReceiptDate"),
                  Field<&T::SequenceNumber>("SequenceNumber"), Field<&T::SignatureRequired>("SignatureRequired"),
                  Field<&T::TerminalID>("TerminalID"));
  }
  friend bool operator==(const DataStructures::ProprietaryTags&, const DataStructures::ProprietaryTags&) = default;
};

// What the terminal did.
struct PaymentResult {
  DataStructures::AmountsResp AmountsResp;
  DataStructures::PaymentInstrumentData PaymentInstrumentData;
  std::string PaymentType;
  DataStructures::ProprietaryTags ProprietaryTags;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentResult;
    return Fields(Field<&T::AmountsResp>("AmountsResp"), Field<&T::PaymentInstrumentData>("PaymentInstrumentData"),
                  Field<&T::PaymentType>("PaymentType"), Field<&T::ProprietaryTags>("ProprietaryTags"));
  }
  friend bool operator==(const DataStructures::PaymentResult&, const DataStructures::PaymentResult&) = default;
};

// The terminal's transaction time and id; the id is what a reversal refers to.
struct POITransactionID {
  std::string TimeStamp;
  std::string TransactionID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::POITransactionID;
    return Fields(Field<&T::TimeStamp>("TimeStamp"), Field<&T::TransactionID>("TransactionID"));
  }
  friend bool operator==(const DataStructures::POITransactionID&, const DataStructures::POITransactionID&) = default;
};

// The terminal's side of the transaction.
struct POIData {
  DataStructures::POITransactionID POITransactionID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::POIData;
    return Fields(Field<&T::POITransactionID>("POITransactionID"));
  }
  friend bool operator==(const DataStructures::POIData&, const DataStructures::POIData&) = default;
};

// The transaction to reverse.
struct OriginalPOITransaction {
  DataStructures::POITransactionID POITransactionID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::OriginalPOITransaction;
    return Fields(Field<&T::POITransactionID>("POITransactionID"));
  }
  friend bool operator==(const DataStructures::OriginalPOITransaction&, const DataStructures::OriginalPOITransaction&) = default;
};

// Outcome: Result "Success" on success; otherwise ErrorCondition names the failure.
struct Response {
  std::string Result;
  std::string ErrorCondition;
  std::string AdditionalResponse;
  std::string MerchantDisplayOutput;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::Response;
    return Fields(Field<&T::Result>("Result"), Field<&T::ErrorCondition>("ErrorCondition"),
                  Field<&T::AdditionalResponse>("AdditionalResponse"),
                  Field<&T::MerchantDisplayOutput>("MerchantDisplayOutput"));
  }
  friend bool operator==(const DataStructures::Response&, const DataStructures::Response&) = default;
};

// Which receipt copy the terminal printed.
struct PaymentReceipt {
  std::string DocumentQualifier;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentReceipt;
    return Fields(Field<&T::DocumentQualifier>("DocumentQualifier"));
  }
  friend bool operator==(const DataStructures::PaymentReceipt&, const DataStructures::PaymentReceipt&) = default;
};

// Result of a payment.
struct PaymentResponse {
  DataStructures::PaymentResult PaymentResult;
  DataStructures::POIData POIData;
  DataStructures::Response Response;
  DataStructures::SaleData SaleData;
  platform::List<DataStructures::PaymentReceipt> PaymentReceipt;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentResponse;
    return Fields(Field<&T::PaymentResult>("PaymentResult"), Field<&T::POIData>("POIData"),
                  Field<&T::Response>("Response"), Field<&T::SaleData>("SaleData"),
                  Field<&T::PaymentReceipt>("PaymentReceipt"));
  }
  friend bool operator==(const DataStructures::PaymentResponse&, const DataStructures::PaymentResponse&) = default;
};

// One reconciliation total.
struct PaymentTotal {
  double TransactionAmount = 0;
  std::int64_t TransactionCount = 0;
  std::string TransactionType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTotal;
    return Fields(Field<&T::TransactionAmount>("TransactionAmount"), Field<&T::TransactionCount>("TransactionCount"),
                  Field<&T::TransactionType>("TransactionType"));
  }
  friend bool operator==(const DataStructures::PaymentTotal&, const DataStructures::PaymentTotal&) = default;
};

// Reconciliation totals per currency and card kind.
struct TransactionTotal {
  std::string PaymentCurrency;
  std::string PaymentInstrumentType;
  platform::List<DataStructures::PaymentTotal> PaymentTotals;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TransactionTotal;
    return Fields(Field<&T::PaymentCurrency>("PaymentCurrency"),
                  Field<&T::PaymentInstrumentType>("PaymentInstrumentType"),
                  Field<&T::PaymentTotals>("PaymentTotals"));
  }
  friend bool operator==(const DataStructures::TransactionTotal&, const DataStructures::TransactionTotal&) = default;
};

// The acquirer host can be reached.
struct HostStatus {
  bool IsReachableFlag = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::HostStatus;
    return Fields(Field<&T::IsReachableFlag>("IsReachableFlag"));
  }
  friend bool operator==(const DataStructures::HostStatus&, const DataStructures::HostStatus&) = default;
};

// State of the terminal.
struct POIStatus {
  bool CardReaderOKFlag = false;
  bool CommunicationOKFlag = false;
  std::string GlobalStatus;
  bool PEDOKFlag = false;
  bool PoiReady = false;
  bool PrinterOKFlag = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::POIStatus;
    return Fields(Field<&T::CardReaderOKFlag>("CardReaderOKFlag"),
                  Field<&T::CommunicationOKFlag>("CommunicationOKFlag"), Field<&T::GlobalStatus>("GlobalStatus"),
                  Field<&T::PEDOKFlag>("PEDOKFlag"), Field<&T::PoiReady>("PoiReady"),
                  Field<&T::PrinterOKFlag>("PrinterOKFlag"));
  }
  friend bool operator==(const DataStructures::POIStatus&, const DataStructures::POIStatus&) = default;
};

// The sale id of the request whose status is asked.
struct MessageReference {
  std::string SaleID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::MessageReference;
    return Fields(Field<&T::SaleID>("SaleID"));
  }
  friend bool operator==(const DataStructures::MessageReference&, const DataStructures::MessageReference&) = default;
};

// The earlier payment response.
struct RepeatedResponseMessageBody {
  DataStructures::PaymentResponse PaymentResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::RepeatedResponseMessageBody;
    return Fields(Field<&T::PaymentResponse>("PaymentResponse"));
  }
  friend bool operator==(const DataStructures::RepeatedResponseMessageBody&, const DataStructures::RepeatedResponseMessageBody&) = default;
};

// The terminal's copy of the earlier answer.
struct RepeatedMessageResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::RepeatedResponseMessageBody RepeatedResponseMessageBody;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::RepeatedMessageResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"),
                  Field<&T::RepeatedResponseMessageBody>("RepeatedResponseMessageBody"));
  }
  friend bool operator==(const DataStructures::RepeatedMessageResponse&, const DataStructures::RepeatedMessageResponse&) = default;
};

// ---- requests ----

struct PaymentRequest {
  DataStructures::PaymentData PaymentData;
  DataStructures::PaymentTransaction PaymentTransaction;
  DataStructures::SaleData SaleData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentRequest;
    return Fields(Field<&T::PaymentData>("PaymentData"), Field<&T::PaymentTransaction>("PaymentTransaction"),
                  Field<&T::SaleData>("SaleData"));
  }
  friend bool operator==(const DataStructures::PaymentRequest&, const DataStructures::PaymentRequest&) = default;
};

struct SaleToPOIRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::PaymentRequest PaymentRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIRequest;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::PaymentRequest>("PaymentRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPOIRequest&, const DataStructures::SaleToPOIRequest&) = default;
};

// A payment or refund.
struct SaleRequest {
  DataStructures::SaleToPOIRequest SaleToPOIRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleRequest;
    return Fields(Field<&T::SaleToPOIRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::SaleRequest&, const DataStructures::SaleRequest&) = default;
};

struct ReversalRequest {
  DataStructures::OriginalPOITransaction OriginalPOITransaction;
  std::string ReversalReason;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReversalRequest;
    return Fields(Field<&T::OriginalPOITransaction>("OriginalPOITransaction"),
                  Field<&T::ReversalReason>("ReversalReason"));
  }
  friend bool operator==(const DataStructures::ReversalRequest&, const DataStructures::ReversalRequest&) = default;
};

struct SaleToPOIReversalRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::ReversalRequest ReversalRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIReversalRequest;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::ReversalRequest>("ReversalRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPOIReversalRequest&, const DataStructures::SaleToPOIReversalRequest&) = default;
};

struct POIReversalRequest {
  DataStructures::SaleToPOIReversalRequest SaleToPOIReversalRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::POIReversalRequest;
    return Fields(Field<&T::SaleToPOIReversalRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::POIReversalRequest&, const DataStructures::POIReversalRequest&) = default;
};

struct ReconciliationRequest {
  std::string ReconciliationType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationRequest;
    return Fields(Field<&T::ReconciliationType>("ReconciliationType"));
  }
  friend bool operator==(const DataStructures::ReconciliationRequest&, const DataStructures::ReconciliationRequest&) = default;
};

struct ReconciliationToPOIRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::ReconciliationRequest ReconciliationRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationToPOIRequest;
    return Fields(Field<&T::MessageHeader>("MessageHeader"),
                  Field<&T::ReconciliationRequest>("ReconciliationRequest"));
  }
  friend bool operator==(const DataStructures::ReconciliationToPOIRequest&, const DataStructures::ReconciliationToPOIRequest&) = default;
};

struct ReconciliationPOIRequest {
  DataStructures::ReconciliationToPOIRequest ReconciliationToPOIRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationPOIRequest;
    return Fields(Field<&T::ReconciliationToPOIRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::ReconciliationPOIRequest&, const DataStructures::ReconciliationPOIRequest&) = default;
};

struct DiagnosisRequest {
  bool HostDiagnosisFlag = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::DiagnosisRequest;
    return Fields(Field<&T::HostDiagnosisFlag>("HostDiagnosisFlag"));
  }
  friend bool operator==(const DataStructures::DiagnosisRequest&, const DataStructures::DiagnosisRequest&) = default;
};

struct SaleToPoiDiagnosisRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::DiagnosisRequest DiagnosisRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPoiDiagnosisRequest;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::DiagnosisRequest>("DiagnosisRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPoiDiagnosisRequest&, const DataStructures::SaleToPoiDiagnosisRequest&) = default;
};

struct DiagnosisPOIRequest {
  DataStructures::SaleToPoiDiagnosisRequest SaleToPoiDiagnosisRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::DiagnosisPOIRequest;
    return Fields(Field<&T::SaleToPoiDiagnosisRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::DiagnosisPOIRequest&, const DataStructures::DiagnosisPOIRequest&) = default;
};

struct TransactionStatusRequest {
  DataStructures::MessageReference MessageReference;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TransactionStatusRequest;
    return Fields(Field<&T::MessageReference>("MessageReference"));
  }
  friend bool operator==(const DataStructures::TransactionStatusRequest&, const DataStructures::TransactionStatusRequest&) = default;
};

struct SaleToPOITransactionStatusRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::TransactionStatusRequest TransactionStatusRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOITransactionStatusRequest;
    return Fields(Field<&T::MessageHeader>("MessageHeader"),
                  Field<&T::TransactionStatusRequest>("TransactionStatusRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPOITransactionStatusRequest&, const DataStructures::SaleToPOITransactionStatusRequest&) = default;
};

struct SaleToPOIRequestTransactionStatus {
  DataStructures::SaleToPOITransactionStatusRequest SaleToPOITransactionStatusRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIRequestTransactionStatus;
    return Fields(Field<&T::SaleToPOITransactionStatusRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPOIRequestTransactionStatus&, const DataStructures::SaleToPOIRequestTransactionStatus&) = default;
};

// ---- responses ----

struct SaleToPOIResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::PaymentResponse PaymentResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::PaymentResponse>("PaymentResponse"));
  }
  friend bool operator==(const DataStructures::SaleToPOIResponse&, const DataStructures::SaleToPOIResponse&) = default;
};

struct SaleResponse {
  DataStructures::SaleToPOIResponse SaleToPOIResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleResponse;
    return Fields(Field<&T::SaleToPOIResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::SaleResponse&, const DataStructures::SaleResponse&) = default;
};

struct ReversalResponse {
  DataStructures::POIData POIData;
  DataStructures::Response Response;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReversalResponse;
    return Fields(Field<&T::POIData>("POIData"), Field<&T::Response>("Response"));
  }
  friend bool operator==(const DataStructures::ReversalResponse&, const DataStructures::ReversalResponse&) = default;
};

struct SaleToPOIReversalResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::ReversalResponse ReversalResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIReversalResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::ReversalResponse>("ReversalResponse"));
  }
  friend bool operator==(const DataStructures::SaleToPOIReversalResponse&, const DataStructures::SaleToPOIReversalResponse&) = default;
};

struct SaleReversalResponse {
  DataStructures::SaleToPOIReversalResponse SaleToPOIReversalResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleReversalResponse;
    return Fields(Field<&T::SaleToPOIReversalResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::SaleReversalResponse&, const DataStructures::SaleReversalResponse&) = default;
};

struct ReconciliationResponse {
  std::int64_t POIReconciliationID = 0;
  std::string ReconciliationType;
  DataStructures::Response Response;
  platform::List<DataStructures::TransactionTotal> TransactionTotals;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationResponse;
    return Fields(Field<&T::POIReconciliationID>("POIReconciliationID"),
                  Field<&T::ReconciliationType>("ReconciliationType"), Field<&T::Response>("Response"),
                  Field<&T::TransactionTotals>("TransactionTotals"));
  }
  friend bool operator==(const DataStructures::ReconciliationResponse&, const DataStructures::ReconciliationResponse&) = default;
};

struct ReconciliationToPOIResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::ReconciliationResponse ReconciliationResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationToPOIResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"),
                  Field<&T::ReconciliationResponse>("ReconciliationResponse"));
  }
  friend bool operator==(const DataStructures::ReconciliationToPOIResponse&, const DataStructures::ReconciliationToPOIResponse&) = default;
};

struct ReconciliationPOIResponse {
  DataStructures::ReconciliationToPOIResponse ReconciliationToPOIResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationPOIResponse;
    return Fields(Field<&T::ReconciliationToPOIResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::ReconciliationPOIResponse&, const DataStructures::ReconciliationPOIResponse&) = default;
};

struct DiagnosisResponse {
  DataStructures::HostStatus HostStatus;
  DataStructures::POIStatus POIStatus;
  DataStructures::Response Response;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::DiagnosisResponse;
    return Fields(Field<&T::HostStatus>("HostStatus"), Field<&T::POIStatus>("POIStatus"),
                  Field<&T::Response>("Response"));
  }
  friend bool operator==(const DataStructures::DiagnosisResponse&, const DataStructures::DiagnosisResponse&) = default;
};

struct SaleToPoiDiagnosisResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::DiagnosisResponse DiagnosisResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPoiDiagnosisResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::DiagnosisResponse>("DiagnosisResponse"));
  }
  friend bool operator==(const DataStructures::SaleToPoiDiagnosisResponse&, const DataStructures::SaleToPoiDiagnosisResponse&) = default;
};

struct DiagnosisPOIResponse {
  DataStructures::SaleToPoiDiagnosisResponse SaleToPoiDiagnosisResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::DiagnosisPOIResponse;
    return Fields(Field<&T::SaleToPoiDiagnosisResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::DiagnosisPOIResponse&, const DataStructures::DiagnosisPOIResponse&) = default;
};

struct TransactionStatusResponse {
  DataStructures::RepeatedMessageResponse RepeatedMessageResponse;
  DataStructures::Response Response;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TransactionStatusResponse;
    return Fields(Field<&T::RepeatedMessageResponse>("RepeatedMessageResponse"), Field<&T::Response>("Response"));
  }
  friend bool operator==(const DataStructures::TransactionStatusResponse&, const DataStructures::TransactionStatusResponse&) = default;
};

struct SaleToPOITransactionStatusResponse {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::TransactionStatusResponse TransactionStatusResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOITransactionStatusResponse;
    return Fields(Field<&T::MessageHeader>("MessageHeader"),
                  Field<&T::TransactionStatusResponse>("TransactionStatusResponse"));
  }
  friend bool operator==(const DataStructures::SaleToPOITransactionStatusResponse&, const DataStructures::SaleToPOITransactionStatusResponse&) = default;
};

// The member is named after its record, but its key is "SaleToPOIResponse" like every other
// response.
struct SaleTransactionStatusResponse {
  DataStructures::SaleToPOITransactionStatusResponse SaleToPOITransactionStatusResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleTransactionStatusResponse;
    return Fields(Field<&T::SaleToPOITransactionStatusResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::SaleTransactionStatusResponse&, const DataStructures::SaleTransactionStatusResponse&) = default;
};

}  // namespace DataStructures
