/*
 * Checks that the terminal messages keep their exact JSON form. The request test fills the five
 * outer request records and compares each encoding with fixed text in which only the body differs
 * after the shared header. The response tests go both ways: they decode replies and read the
 * nested members, then encode filled records and compare the text. Key names and key order are
 * therefore both under test, so reordering a field list breaks a comparison even when the data is
 * unchanged.
 */
#include "onpremise-api/DataStructures/terminal_message_parts.h"
#include "onpremise-api/DataStructures/terminal_requests.h"
#include "onpremise-api/DataStructures/terminal_responses.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/golden_json_test.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;

// Must match what header("Payment") encodes to, value for value. It is a std::string so that the
// raw literals around it can be joined with +.
const std::string kHeader = R"({"MessageCategory":"Payment","MessageClass":"Service","MessageType":"Request",)"
                            R"("POIID":"T1","ProtocolVersion":"3.1","SaleID":"s-1","ServiceID":"42"})";

// Fills MessageHeader by position, so a reordered member would put values under the wrong keys
// without a compile error, as all the values are text.
MessageHeader header(std::string category) { return {std::move(category), "Service", "Request", "T1", "3.1", "s-1", "42"}; }

TEST(TerminalRequests, EveryRequestStandsUnderSaleToPOIRequest) {
  SaleRequest sale;
  sale.SaleToPOIRequest.MessageHeader = header("Payment");
  sale.SaleToPOIRequest.PaymentRequest.PaymentData.PaymentType = "Normal";
  // Money has 6 implied decimals: 12500000 / 1000000 gives 12.5, which is the RequestedAmount in
  // the text below. A tip of 0 is written as 0, not left out.
  sale.SaleToPOIRequest.PaymentRequest.PaymentTransaction.AmountsReq = {"EUR", CurrencyUnitsFromMoney(12500000), 0};
  sale.SaleToPOIRequest.PaymentRequest.SaleData.SaleTransactionID = {"2024-03-01T09:05:00+01:00", "tx-1"};
  ExpectGoldenJSON(sale, R"({"SaleToPOIRequest":{"MessageHeader":)" + kHeader +
                             R"(,"PaymentRequest":{"PaymentData":{"PaymentType":"Normal"},)"
                             R"("PaymentTransaction":{"AmountsReq":{"Currency":"EUR","RequestedAmount":12.5,"TipAmount":0}},)"
                             R"("SaleData":{"SaleTransactionID":{"TimeStamp":"2024-03-01T09:05:00+01:00","TransactionID":"tx-1"}}}}})");

  POIReversalRequest reversal;
  reversal.SaleToPOIReversalRequest.MessageHeader = header("Payment");
  // The braces nest as ReversalRequest, OriginalPOITransaction, POITransactionID. The empty first
  // string is the TimeStamp, which still appears in the JSON as "".
  reversal.SaleToPOIReversalRequest.ReversalRequest = {{{"", "poi-7"}}, "MerchantCancel"};
  ExpectGoldenJSON(reversal, R"({"SaleToPOIRequest":{"MessageHeader":)" + kHeader +
                                 R"(,"ReversalRequest":{"OriginalPOITransaction":{"POITransactionID":{"TimeStamp":"",)"
                                 R"("TransactionID":"poi-7"}},"ReversalReason":"MerchantCancel"}}})");

  ReconciliationPOIRequest reconciliation;
  reconciliation.ReconciliationToPOIRequest.MessageHeader = header("Payment");
  reconciliation.ReconciliationToPOIRequest.ReconciliationRequest.ReconciliationType = "SaleReconciliation";
  ExpectGoldenJSON(reconciliation, R"({"SaleToPOIRequest":{"MessageHeader":)" + kHeader +
                                       R"(,"ReconciliationRequest":{"ReconciliationType":"SaleReconciliation"}}})");

  DiagnosisPOIRequest diagnosis;
  diagnosis.SaleToPoiDiagnosisRequest.MessageHeader = header("Payment");
  diagnosis.SaleToPoiDiagnosisRequest.DiagnosisRequest.HostDiagnosisFlag = true;
  ExpectGoldenJSON(diagnosis, R"({"SaleToPOIRequest":{"MessageHeader":)" + kHeader +
                                  R"(,"DiagnosisRequest":{"HostDiagnosisFlag":true}}})");

  SaleToPOIRequestTransactionStatus status;
  status.SaleToPOITransactionStatusRequest.MessageHeader = header("Payment");
  // The reference holds s-0 while the header holds s-1, so a mix-up of the two SaleIDs would show.
  status.SaleToPOITransactionStatusRequest.TransactionStatusRequest.MessageReference.SaleID = "s-0";
  ExpectGoldenJSON(status, R"({"SaleToPOIRequest":{"MessageHeader":)" + kHeader +
                               R"(,"TransactionStatusRequest":{"MessageReference":{"SaleID":"s-0"}}}})");
}

TEST(TerminalResponses, EveryResponseIsReadFromSaleToPOIResponse) {
  // The input has "Response" ahead of "RepeatedMessageResponse", the reverse of the field list,
  // and an extra key "Other". Decoding must accept both, as well as a header with one key.
  auto status = platform::json::Decode<SaleTransactionStatusResponse>(
      R"({"SaleToPOIResponse":{"MessageHeader":{"SaleID":"s-1"},"TransactionStatusResponse":{)"
      R"("Response":{"Result":"Success"},"RepeatedMessageResponse":{"RepeatedResponseMessageBody":{)"
      R"("PaymentResponse":{"POIData":{"POITransactionID":{"TransactionID":"poi-7"}},)"
      R"("PaymentResult":{"AmountsResp":{"AuthorizedAmount":12.5,"Currency":"EUR"}}}}}}},"Other":1})");
  ASSERT_TRUE(status.has_value()) << status.error().Message();
  const auto& body = status->SaleToPOITransactionStatusResponse;
  EXPECT_EQ(body.MessageHeader.SaleID, "s-1");
  EXPECT_EQ(body.TransactionStatusResponse.Response.Result, "Success");
  const auto& earlier = body.TransactionStatusResponse.RepeatedMessageResponse.RepeatedResponseMessageBody.PaymentResponse;
  EXPECT_EQ(earlier.POIData.POITransactionID.TransactionID, "poi-7");
  // Converts back from currency units: 12.5 becomes 12500000. The value() call is needed because
  // the conversion returns a wrapped result, not a plain number.
  EXPECT_EQ(MoneyFromCurrencyUnits(earlier.PaymentResult.AmountsResp.AuthorizedAmount).value(), 12500000);
  // Missing keys read as empty, false or 0.
  EXPECT_EQ(earlier.PaymentResult.ProprietaryTags, ProprietaryTags{});
  // A list whose key is missing stays null, which is what IsNull reports.
  EXPECT_TRUE(earlier.PaymentReceipt.IsNull());

  // A key named after the member is not the response.
  auto misnamed = platform::json::Decode<SaleTransactionStatusResponse>(
      R"({"SaleToPOITransactionStatusResponse":{"MessageHeader":{"SaleID":"s-1"}}})");
  // Decoding succeeds although no key matched, so success alone does not prove that a response was
  // present. Callers have to look at the members, as the next check does.
  ASSERT_TRUE(misnamed.has_value());
  EXPECT_EQ(misnamed->SaleToPOITransactionStatusResponse.MessageHeader.SaleID, "");

  auto reconciliation = platform::json::Decode<ReconciliationPOIResponse>(
      R"({"SaleToPOIResponse":{"ReconciliationResponse":{"POIReconciliationID":77,"Response":{"Result":"Success"},)"
      R"("TransactionTotals":[{"PaymentCurrency":"EUR","PaymentInstrumentType":"Card","PaymentTotals":[)"
      R"({"TransactionAmount":100.25,"TransactionCount":3,"TransactionType":"Debit"}]}]}}})");
  ASSERT_TRUE(reconciliation.has_value()) << reconciliation.error().Message();
  const auto& totals = reconciliation->ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals;
  // Uses ASSERT because totals[0] is indexed below; going on with an empty list would read out of
  // range.
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(reconciliation->ReconciliationToPOIResponse.ReconciliationResponse.POIReconciliationID, 77);
  // Exact comparison of a double works here because 100.25 has an exact binary form.
  EXPECT_EQ(totals[0].PaymentTotals[0].TransactionAmount, 100.25);
  EXPECT_EQ(totals[0].PaymentTotals[0].TransactionCount, 3);

  DiagnosisPOIResponse diagnosis;
  diagnosis.SaleToPoiDiagnosisResponse.DiagnosisResponse.POIStatus.PoiReady = true;
  const std::string json = platform::json::Encode(diagnosis).value();
  // Looks for fragments instead of the whole text. This one fixes the outer key and shows that an
  // unset header is still written, starting with an empty MessageCategory.
  EXPECT_NE(json.find(R"({"SaleToPOIResponse":{"MessageHeader":{"MessageCategory":"",)"), std::string::npos) << json;
  // One flag is set and the others keep their defaults, so the fragment shows that false flags and
  // an empty GlobalStatus are written too.
  EXPECT_NE(json.find(R"("POIStatus":{"CardReaderOKFlag":false,"CommunicationOKFlag":false,"GlobalStatus":"",)"
                      R"("PEDOKFlag":false,"PoiReady":true,"PrinterOKFlag":false})"),
            std::string::npos)
      << json;
}

TEST(TerminalResponses, SaleResponseGoldenJSON) {
  SaleResponse sale;
  // A reference, so the assignments below change the sale that is encoded at the end.
  auto& r = sale.SaleToPOIResponse.PaymentResponse;
  // The amount comes first here, then the currency, whereas AmountsReq in the request test starts
  // with the currency.
  r.PaymentResult.AmountsResp = {12.5, "EUR"};
  r.PaymentResult.PaymentInstrumentData = {{"Contactless", "****1234"}, "Card", "Normal"};
  r.PaymentResult.PaymentType = "Normal";
  // Nine values by position; the eighth is the bool SignatureRequired, between SequenceNumber and
  // TerminalID.
  r.PaymentResult.ProprietaryTags = {"A0", "VISA", "123", "Visa", "Tap", "2024-03-01", "9", true, "T1"};
  r.POIData.POITransactionID = {"2024-03-01T09:05:01", "poi-7"};
  r.Response = {"Success", "", "", ""};
  // The list type is spelled out so that the inner braces build one PaymentReceipt whose
  // DocumentQualifier is "CashierReceipt".
  r.PaymentReceipt = platform::List<PaymentReceipt>{{"CashierReceipt"}};
  // The header and SaleData were never set, and the text expects their keys with empty strings.
  // PaymentReceipt comes last, after SaleData.
  ExpectGoldenJSON(
      sale,
      R"({"SaleToPOIResponse":{"MessageHeader":{"MessageCategory":"","MessageClass":"","MessageType":"","POIID":"",)"
      R"("ProtocolVersion":"","SaleID":"","ServiceID":""},"PaymentResponse":{"PaymentResult":{)"
      R"("AmountsResp":{"AuthorizedAmount":12.5,"Currency":"EUR"},"PaymentInstrumentData":{"CardData":{)"
      R"("EntryMode":"Contactless","MaskedPan":"****1234"},"PaymentInstrumentType":"Card","PaymentType":"Normal"},)"
      R"("PaymentType":"Normal","ProprietaryTags":{"Aid":"A0","ApplicationName":"VISA","AuthorizationCode":"123",)"
      R"("Brand":"Visa","CardPresentationMethod":"Tap","ReceiptDate":"2024-03-01","SequenceNumber":"9",)"
      R"("SignatureRequired":true,"TerminalID":"T1"}},"POIData":{"POITransactionID":{"TimeStamp":"2024-03-01T09:05:01",)"
      R"("TransactionID":"poi-7"}},"Response":{"Result":"Success","ErrorCondition":"","AdditionalResponse":"",)"
      R"("MerchantDisplayOutput":""},"SaleData":{"SaleTransactionID":{"TimeStamp":"","TransactionID":""}},)"
      R"("PaymentReceipt":[{"DocumentQualifier":"CashierReceipt"}]}}})");
}

}  // namespace
}  // namespace DataStructures
