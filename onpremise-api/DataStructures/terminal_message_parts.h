// The parts that the card-terminal protocol's messages are built from: the message header, the amounts
// asked for and authorised, the cash register's and the terminal's transaction ids, the payment result
// with its card data and slip details, the outcome of a request, the reconciliation totals, the state of
// the terminal and its host, and the earlier answer that a status request gets back. The requests and
// responses themselves are in terminal_requests.h and terminal_responses.h.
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

namespace DataStructures {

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

}  // namespace DataStructures
