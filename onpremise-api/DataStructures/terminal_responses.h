// The card terminal's responses: to a payment or refund, a reversal, a reconciliation, a diagnosis and a
// transaction-status request. Every response is an object with the single key "SaleToPOIResponse"
// holding a message header and one response body. The outer member is named after the record it holds
// (SaleToPOIReversalResponse, ReconciliationToPOIResponse, ...) while its key is always
// "SaleToPOIResponse".
//
// Keys are written exactly as the member names, upper-case initials included, and every key is always
// written.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/terminal_message_parts.h"

namespace DataStructures {

// Joins the header to a payment response. A payment response can also arrive inside a
// transaction-status reply, under RepeatedResponseMessageBody, so code that reads payment results
// may meet it on either path.
struct SaleToPOIResponse {
  // The type needs its namespace because the member shares its name; without it the name would
  // change meaning within the struct, which C++ forbids.
  DataStructures::MessageHeader MessageHeader;
  DataStructures::PaymentResponse PaymentResponse;

  // Being a template, the function is instantiated only when used, at which point the struct is
  // complete and its member pointers can be formed.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIResponse;
    // Sets the key order for encoding. Decoding does not depend on it: the tests read a reply
    // whose keys come in another order.
    return Fields(Field<&T::MessageHeader>("MessageHeader"), Field<&T::PaymentResponse>("PaymentResponse"));
  }
  friend bool operator==(const DataStructures::SaleToPOIResponse&, const DataStructures::SaleToPOIResponse&) = default;
};

// Outermost record for the reply to a payment or refund. If the reply lacks the
// "SaleToPOIResponse" key, the members simply keep their empty defaults.
struct SaleResponse {
  DataStructures::SaleToPOIResponse SaleToPOIResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleResponse;
    return Fields(Field<&T::SaleToPOIResponse>("SaleToPOIResponse"));
  }
  // Compares the whole tree of nested records, and amounts held as doubles are compared exactly,
  // without tolerance.
  friend bool operator==(const DataStructures::SaleResponse&, const DataStructures::SaleResponse&) = default;
};

// Has the same POIData and Response parts as a payment response but no PaymentResult, so no
// amounts are read from a reversal reply.
struct ReversalResponse {
  DataStructures::POIData POIData;
  // Holds the outcome. Result is text, "Success" in the tests, and stays empty when the reply has
  // no such key, so an empty Result must not be taken for success.
  DataStructures::Response Response;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReversalResponse;
    return Fields(Field<&T::POIData>("POIData"), Field<&T::Response>("Response"));
  }
  friend bool operator==(const DataStructures::ReversalResponse&, const DataStructures::ReversalResponse&) = default;
};

// Middle level of a reversal reply: the header plus the reversal body.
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

// The reply that goes with POIReversalRequest, although the two names do not follow one pattern.
struct SaleReversalResponse {
  DataStructures::SaleToPOIReversalResponse SaleToPOIReversalResponse;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleReversalResponse;
    // The key is the shared one, not the member name. A reply is therefore not recognizable by its
    // outer key; the caller picks the record type that fits the request it sent.
    return Fields(Field<&T::SaleToPOIReversalResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::SaleReversalResponse&, const DataStructures::SaleReversalResponse&) = default;
};

struct ReconciliationResponse {
  // A JSON number, unlike the transaction ids in these messages, which are text. The tests read 77
  // from an unquoted number. A missing key leaves 0.
  std::int64_t POIReconciliationID = 0;
  std::string ReconciliationType;
  DataStructures::Response Response;
  // Stays null when the key is missing, so check the size before indexing. Each entry has its own
  // list of PaymentTotals: the tests read one EUR entry for "Card" with 3 debit transactions
  // adding up to 100.25.
  platform::List<DataStructures::TransactionTotal> TransactionTotals;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationResponse;
    // All four keys are optional when decoding: the tests read a reply without
    // "ReconciliationType", which stays empty.
    return Fields(Field<&T::POIReconciliationID>("POIReconciliationID"),
                  Field<&T::ReconciliationType>("ReconciliationType"), Field<&T::Response>("Response"),
                  Field<&T::TransactionTotals>("TransactionTotals"));
  }
  friend bool operator==(const DataStructures::ReconciliationResponse&, const DataStructures::ReconciliationResponse&) = default;
};

// Middle level of a reconciliation reply; the header may be missing from the input and then
// decodes to empty strings.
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
    // Maps the envelope to the shared outer key, so the totals are reached through
    // ReconciliationToPOIResponse.ReconciliationResponse.
    return Fields(Field<&T::ReconciliationToPOIResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::ReconciliationPOIResponse&, const DataStructures::ReconciliationPOIResponse&) = default;
};

// Keeps the state of the host and the state of the terminal apart from the outcome of the
// diagnosis itself.
struct DiagnosisResponse {
  DataStructures::HostStatus HostStatus;
  // Its flags start as false, so after decoding, a flag the terminal did not send looks the same
  // as one it sent as false.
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

// Written with "Poi", unlike most names here, but the spelling does not reach the JSON.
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
    // The literal has "POI" in capitals while the member has "Poi"; copying the member name here
    // would stop replies from being read.
    return Fields(Field<&T::SaleToPoiDiagnosisResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::DiagnosisPOIResponse&, const DataStructures::DiagnosisPOIResponse&) = default;
};

// Carries two outcomes: Response belongs to the status query, and the repeated message holds the
// earlier transaction's own response. A successful query therefore does not mean that the payment
// succeeded.
struct TransactionStatusResponse {
  // For a payment the path goes on through RepeatedResponseMessageBody.PaymentResponse. When the
  // key is missing this is an empty record, not an error, so check its contents before using the
  // amounts.
  DataStructures::RepeatedMessageResponse RepeatedMessageResponse;
  DataStructures::Response Response;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TransactionStatusResponse;
    // The repeated message is written before Response, whichever order the input had.
    return Fields(Field<&T::RepeatedMessageResponse>("RepeatedMessageResponse"), Field<&T::Response>("Response"));
  }
  friend bool operator==(const DataStructures::TransactionStatusResponse&, const DataStructures::TransactionStatusResponse&) = default;
};

// Middle level of a status reply. Its header belongs to this reply, not to the earlier message
// repeated in the body.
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
    // A test guards this literal: input keyed "SaleToPOITransactionStatusResponse" still decodes
    // without error but leaves SaleID empty, so a wrong key here would lose replies silently.
    return Fields(Field<&T::SaleToPOITransactionStatusResponse>("SaleToPOIResponse"));
  }
  friend bool operator==(const DataStructures::SaleTransactionStatusResponse&, const DataStructures::SaleTransactionStatusResponse&) = default;
};

}  // namespace DataStructures
