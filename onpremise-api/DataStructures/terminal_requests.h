// The requests to the card terminal: payment or refund, reversal, reconciliation, diagnosis and
// transaction status. Every request is an object with the single key "SaleToPOIRequest" holding a
// message header and one request body. The outer member is named after the record it holds
// (SaleToPOIReversalRequest, ...) while its key is always "SaleToPOIRequest".
//
// Keys are written exactly as the member names, upper-case initials included, and every key is always
// written.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <string>

#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/terminal_message_parts.h"

namespace DataStructures {

// Innermost record of a payment or refund. It is reached as SaleRequest, then SaleToPOIRequest,
// then PaymentRequest, and the JSON nests in the same way.
struct PaymentRequest {
  // The type is written with its namespace because the member has the same name. Unqualified, the
  // name would change its meaning inside the struct, which C++ does not allow. The other records
  // here do the same.
  DataStructures::PaymentData PaymentData;
  DataStructures::PaymentTransaction PaymentTransaction;
  DataStructures::SaleData SaleData;

  // The unused template parameter makes this a template, so its body is instantiated only when the
  // function is used. The pointers to members are then formed on a complete type.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentRequest;
    // The order of this list is the order of the keys in the encoded text, which the golden tests
    // compare. The keys are separate literals, so renaming a member does not change the JSON, but
    // changing a literal does.
    return Fields(Field<&T::PaymentData>("PaymentData"), Field<&T::PaymentTransaction>("PaymentTransaction"),
                  Field<&T::SaleData>("SaleData"));
  }
  // Compares member by member. As a friend it leaves the struct an aggregate, so brace
  // initialization by position keeps working; a constructor added here would end that.
  friend bool operator==(const DataStructures::PaymentRequest&, const DataStructures::PaymentRequest&) = default;
};

// Joins the header to a payment body. The other requests have their own record at this level
// because their body has another type and another key.
struct SaleToPOIRequest {
  DataStructures::MessageHeader MessageHeader;
  DataStructures::PaymentRequest PaymentRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIRequest;
    // The header comes before the body in the text, as in the other records of this level.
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
    // Member name and key agree here; in the other outer request records they differ.
    return Fields(Field<&T::SaleToPOIRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::SaleRequest&, const DataStructures::SaleRequest&) = default;
};

// Names the transaction to undo and gives a reason.
struct ReversalRequest {
  // Wraps the id one level deeper: {"OriginalPOITransaction":{"POITransactionID":{...}}}. The
  // golden test sends TransactionID "poi-7", the same id its sale response carries in POIData.
  DataStructures::OriginalPOITransaction OriginalPOITransaction;
  // Plain text that is not checked here; an empty reason is encoded as "". The tests use
  // "MerchantCancel".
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

// Middle level of a reversal: the header plus the reversal body.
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

// The outermost reversal record, the one to encode. Encoding the record inside it would lose the
// "SaleToPOIRequest" wrapper.
struct POIReversalRequest {
  DataStructures::SaleToPOIReversalRequest SaleToPOIReversalRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::POIReversalRequest;
    // The key deliberately differs from the member name. Using the member name as the key would
    // change the message and fail the golden test.
    return Fields(Field<&T::SaleToPOIReversalRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::POIReversalRequest&, const DataStructures::POIReversalRequest&) = default;
};

struct ReconciliationRequest {
  // Has no default besides the empty string, so the caller must set it; the tests send
  // "SaleReconciliation".
  std::string ReconciliationType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReconciliationRequest;
    return Fields(Field<&T::ReconciliationType>("ReconciliationType"));
  }
  friend bool operator==(const DataStructures::ReconciliationRequest&, const DataStructures::ReconciliationRequest&) = default;
};

// Middle level of a reconciliation. Its name has a different word order from the other requests,
// but it never appears in the JSON.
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
    // Maps the reconciliation envelope to the shared outer key, so a receiver tells the requests
    // apart by the body key inside, here "ReconciliationRequest".
    return Fields(Field<&T::ReconciliationToPOIRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::ReconciliationPOIRequest&, const DataStructures::ReconciliationPOIRequest&) = default;
};

struct DiagnosisRequest {
  // The initializer matters: without it, a default-initialized record would hold an indeterminate
  // value, and that would be encoded.
  bool HostDiagnosisFlag = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::DiagnosisRequest;
    return Fields(Field<&T::HostDiagnosisFlag>("HostDiagnosisFlag"));
  }
  friend bool operator==(const DataStructures::DiagnosisRequest&, const DataStructures::DiagnosisRequest&) = default;
};

// Spelled "Poi", unlike the "POI" of its siblings. Code has to use this spelling, while the JSON
// is unaffected.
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
    // The literal uses "POI" in capitals although the member does not; keys are matched by this
    // text.
    return Fields(Field<&T::SaleToPoiDiagnosisRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::DiagnosisPOIRequest&, const DataStructures::DiagnosisPOIRequest&) = default;
};

struct TransactionStatusRequest {
  // Points at the earlier message being asked about. Its SaleID is separate from the one in the
  // header, which belongs to the status request itself: the tests use "s-0" here and "s-1" there.
  DataStructures::MessageReference MessageReference;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TransactionStatusRequest;
    return Fields(Field<&T::MessageReference>("MessageReference"));
  }
  friend bool operator==(const DataStructures::TransactionStatusRequest&, const DataStructures::TransactionStatusRequest&) = default;
};

// Middle level of a status request, holding the header and the reference to the earlier message.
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

// The outermost status request. It is easily confused with SaleToPOITransactionStatusRequest, the
// record it holds, whose name has the same words in another order.
struct SaleToPOIRequestTransactionStatus {
  DataStructures::SaleToPOITransactionStatusRequest SaleToPOITransactionStatusRequest;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::SaleToPOIRequestTransactionStatus;
    // Without this mapping the outer key would not match the other requests; the golden test
    // expects {"SaleToPOIRequest":{"MessageHeader":...,"TransactionStatusRequest":...}}.
    return Fields(Field<&T::SaleToPOITransactionStatusRequest>("SaleToPOIRequest"));
  }
  friend bool operator==(const DataStructures::SaleToPOIRequestTransactionStatus&, const DataStructures::SaleToPOIRequestTransactionStatus&) = default;
};

}  // namespace DataStructures
