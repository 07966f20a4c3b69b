// Request bodies with values of the wrong kind, across the body records of the API, through the real
// server: each is refused with 400 and the message of decoding that body into the route's record, before
// any operation runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "libs/platform/json/codec.h"
#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

namespace DS = DataStructures;

// The error object of an answer.
struct ErrorAnswer {
  // Compared whole with the expected message, so a change in the wording or in the field path it
  // names fails the case.
  std::string error;
  // Being a member template, the function is instantiated where the codec asks for the fields, not
  // while the class itself is being read.
  template <int = 0>
  static constexpr auto JsonFields() {
    return platform::json::Fields(platform::json::Field<&ErrorAnswer::error>("error"));
  }
};

// What the route must answer for `body`: the message of decoding it into the route's record T.
template <class T>
std::string refusalAs(std::string_view body) {
  // Decoding with the same codec the server uses derives the expected text, so no copy of it has
  // to be kept here. If the body decodes after all, the returned sentence matches no real refusal,
  // and the comparison in the test fails with a hint at the faulty case.
  auto decoded = platform::json::Decode<T>(body);
  return decoded ? std::string("(the body decodes into its record: the case is wrong)") : decoded.error().Message();
}

// Puts an employee and a payment type into the store before the server starts, so that a refusal
// in these tests comes from the body and not from a missing right or an unknown payment type.
class BodyDecodingTest : public BillsRoutesTest {
 protected:
  void SetUp() override {
    // The base goes first because the lines below already use its store and context; Start comes
    // last so that the server begins with both records in place.
    BillsRoutesTest::SetUp();
    // kAna may work with issued bills, so the body of those routes is reached.
    DS::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ana.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{100};
    StoreEmployee(ana);
    DS::PaymentType cash;
    // The split-payment bodies below name this payment type by its hex text, so the stored id and
    // those texts must stay the same.
    cash.Id = kCash;
    cash.Name = "Gotovina";
    // A failed assertion here leaves SetUp before Start, and GoogleTest then skips the test body,
    // so no case runs against a half-prepared fixture.
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, CurrentSet()));
    Start();
  }

  // Returns the raw bytes of the store file. Comparing two such snapshots catches a write of any
  // kind, including one that no route would show. A file that can't be opened reads as an empty
  // string, so a caller must check that its first snapshot holds something.
  std::string storeFile() {
    std::ifstream in(dir_.File("bolt.db"), std::ios::binary);
    // Stream buffer iterators copy each byte as it is; formatted reading would skip the bytes that
    // look like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The same hex digits are spelled out in the JSON literals of the tests; change them together.
  const platform::ObjectId kCash = test_support::Id("0000000000000000000000f1");
  // Used to fill the product segment of a path. SetUp stores no product under it, which does not
  // matter as long as the body is refused first.
  const platform::ObjectId kProduct = test_support::Id("0000000000000000000000a1");
};

// All cases run against one server and one store with no reset between them. That works because
// each of them must leave everything as it was, so the checks for side effects are made once,
// after the loop.
TEST_F(BodyDecodingTest, ABodyOfTheWrongKindsIsRefusedWithTheDecodersMessageAndChangesNothing) {
  using L = platform::List<DS::OrderBill>;
  // An unfinished object: it ends in a comma, and a case appends one more key and the closing
  // brace. Appending "hidden":"true"} gives a body whose first three keys are right, so the
  // refusal can come from the last key alone.
  const std::string payment = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f1","amount":1000000,)";
  const std::string table = kTable.Hex();
  struct Case {
    http::verb method;
    std::string path;
    std::string body;
    // Gives the expected error text for the body. A plain function pointer takes both an instance
    // of refusalAs and a lambda without captures.
    std::string (*refusal)(std::string_view);
  };
  // The record given to refusalAs must be the one the route decodes into, as the message can name
  // the record and the field. A route that takes an array needs the list type, as with
  // update_bill_payments.
  const Case cases[] = {
      // Split payments: the whole record is checked, not only the keys the operation takes.
      {http::verb::post, "/payment_types/process_payment", payment + R"("hidden":"true"})",
       refusalAs<DS::ProcessPayments>},
      {http::verb::post, "/payment_types/process_payment", payment + R"("timestamp":"not a time"})",
       refusalAs<DS::ProcessPayments>},
      {http::verb::post, "/payment_types/process_payment", payment + R"("cash_register_id":"xyz"})",
       refusalAs<DS::ProcessPayments>},
      {http::verb::post, "/payment_types/process_payment", R"({"bill_uuid":"tab-1","amount":"1000000"})",
       refusalAs<DS::ProcessPayments>},
      {http::verb::post, "/payment_types/process_payment", R"({"bill_uuid":7})", refusalAs<DS::ProcessPayments>},
      {http::verb::patch, "/payment_types/update_bill_payments/issued-0", R"([{"already_processed":1}])",
       refusalAs<platform::List<DS::ProcessPayments>>},
      // Terminal, card-scheme and wallet payments.
      {http::verb::post, "/pos/request_payment", R"({"amount":"5"})", refusalAs<DS::CardPaymentRequest>},
      {http::verb::post, "/pos/request_refund", R"({"timestamp":"now"})", refusalAs<DS::CardPaymentRequest>},
      {http::verb::post, "/payment_integrations/pos", R"({"payment_type_id":"xyz"})", refusalAs<DS::PosIntegration>},
      {http::verb::post, "/payment_integrations/process_payments/issued_bill", R"({"bill_uuid":false})",
       refusalAs<DS::PosIntegration>},
      {http::verb::post, "/payment_integrations/moje_karte", R"({"card_code":1234})",
       refusalAs<DS::MojeKarteIntegration>},
      {http::verb::post, "/payment_integrations/moje_karte/refund", R"({"payment_type":{"amount":"1"}})",
       refusalAs<DS::MojeKarteIntegrationRefund>},
      {http::verb::post, "/payment_integrations/kastrel_cashless", R"({"rfid":true})",
       refusalAs<DS::KastrelCashlessIntegration>},
      {http::verb::post, "/payment_integrations/kastrel_cashless/refund", R"({"payment_type":{"hidden":"true"}})",
       refusalAs<DS::KastrelCashlessIntegrationRefund>},
      // Open bills and their lines.
      {http::verb::post, "/bills/tab-1/" + kProduct.Hex(), R"({"quantity":"100"})",
       refusalAs<DS::OptionsWithAdditionalOptions>},
      {http::verb::post, "/bills/tab-1/line-1/order_options", R"({"order_options":{"options":[{"id":"xyz"}]}})",
       refusalAs<DS::OptionsWithAdditionalOptions>},
      {http::verb::post, "/bills/tab-1/line-1/course_menu", R"({"course_menu":{"index":"1"}})",
       refusalAs<DS::SelectedCourseMenu>},
      {http::verb::post, "/bills/bill_options/tab-1/line-1/x", R"({"options":[{"quantity":"2"}]})",
       refusalAs<DS::Options>},
      {http::verb::post, "/bills/tab-1/line-1/name", R"({"name":1})", refusalAs<DS::ProductName>},
      {http::verb::post, "/bills/join_products", R"([{"quantity":"1"}])", refusalAs<platform::List<DS::OrderProducts>>},
      {http::verb::post, "/bills/notes/tab-1", R"({"title":5})", refusalAs<DS::BillNote>},
      {http::verb::post, "/bills/notes/tab-1/line-1", R"({"note":false})", refusalAs<DS::Note>},
      {http::verb::post, "/bills/update_tables/" + table, R"({"bills":[1]})", refusalAs<DS::MoveTablesRequest>},
      {http::verb::post, "/bills/update_tables_reversal/issued-0/" + table, R"({"reversal_reason":1})",
       refusalAs<DS::MoveTablesReversal>},
      {http::verb::post, "/bills/tab-1/returnable_packaging", R"({"returnable_packaging":[{"price_per_unit":"1"}]})",
       refusalAs<DS::ReturnablePackagingOnBill>},
      {http::verb::post, "/bills/invoice_note/tab-1", R"({"invoice_note":1})",
       [](std::string_view) -> std::string {
         // Written out instead of derived by decoding. The text holds the JSON kind found, the
         // record, the field and the type wanted, so renaming the record or its field means
         // changing this line too.
         return "json: cannot unmarshal number into field InvoiceNoteBody.invoice_note of type string";
       }},
      {http::verb::post, "/bills/buyers/change_buyer", R"({"issued_bill_uuid":"issued-0","buyer_id":"xyz"})",
       [](std::string_view) -> std::string {
         // An identifier is refused for its length: "xyz" has 3 characters where 24 hex digits are
         // needed. This message names no field.
         return "cannot unmarshal into an ObjectID, the length must be 24 but it is 3";
       }},
      {http::verb::post, "/bills/buyers/change_buyer", R"({"issued_bill_uuid":"issued-0","reissue_bill":"yes"})",
       [](std::string_view) -> std::string {
         // The word "yes" is a JSON string and is not converted to a bool.
         return "json: cannot unmarshal string into field ChangeBuyerBody.reissue_bill of type bool";
       }},
      // Tables split into bills.
      {http::verb::post, "/split_bills/" + table, R"([{"table_id":"xyz"}])", refusalAs<L>},
      {http::verb::post, "/split_bills/" + table + "/merge_bills", R"([{"timestamp":"noon"}])", refusalAs<L>},
      // Issued bills.
      {http::verb::post, "/finish_orders/bill_reversal/issued-0", R"({"total_price":"1"})", refusalAs<DS::IssuedBill>},
      {http::verb::post, "/finish_orders/find_bills/filter", R"({"timestamp":{"start":"yesterday"}})",
       refusalAs<DS::Filter>},
      {http::verb::post, "/finish_orders/find_bills/filter", R"({"table":"xyz"})", refusalAs<DS::Filter>},
      {http::verb::patch, "/finish_orders/issued_bills/update_payments", R"({"payment_types":[{"total_price":"1"}]})",
       refusalAs<DS::IssuedBill>},
      {http::verb::patch, "/finish_orders/issued_bills/invoice_note/issued-0", R"({"invoice_note":[]})",
       [](std::string_view) -> std::string {
         // Even an empty array counts as an array, and is not taken as a missing note.
         return "json: cannot unmarshal array into field IssuedInvoiceNoteBody.invoice_note of type string";
       }},
      {http::verb::post, "/tax_numbers/full", R"({"tax_number":12345678})", refusalAs<DS::TaxNumber>},
      // Returnable packaging and the cash-up.
      {http::verb::post, "/returnable_packaging/issue_return", R"({"sent_to_cloud":"no"})",
       refusalAs<DS::ReturnablePackagingOnBill>},
      {http::verb::post, "/deposit_specification/", R"({"data":{"start_amount":"100"}})",
       refusalAs<DS::DepositSpecification>},
      {http::verb::post, "/deposit_specification/", R"({"business_unit_id":"xyz"})",
       refusalAs<DS::DepositSpecification>},
      // Staff and buyers.
      {http::verb::post, "/time_log/start_work", R"({"access_pin":1234})", refusalAs<DS::Login>},
      {http::verb::post, "/accounts/buyer", R"({"name":"Acme","send_to_cloud":"true"})", refusalAs<DS::Buyer>},
      {http::verb::put, "/accounts/buyer", R"({"id":"xyz","name":"Acme"})", refusalAs<DS::Buyer>},
      {http::verb::post, "/buyers/search", R"({"search_string":1})", refusalAs<DS::BuyerSearch>},
      // Delivery orders, menu and venue.
      {http::verb::post, "/wolt/orders/W1/accept", R"({"adjusted_pickup_time":"soon"})",
       refusalAs<DS::WoltAcceptOrder>},
      {http::verb::post, "/wolt/orders/W1/accept-self-delivery", R"({"total_delivery_time":1})",
       refusalAs<DS::WoltAcceptOrder>},
      {http::verb::post, "/wolt/orders/W1/reject", R"({"reason":1})", refusalAs<DS::WoltRejectOrder>},
      {http::verb::post, "/wolt/orders/W1/confirm-preorder", R"({"duration":"15m"})", refusalAs<DS::WoltOrderChange>},
      {http::verb::post, "/wolt/venue/update_status", R"({"until":"tomorrow"})", refusalAs<DS::WoltVenueOpeningStatus>},
      {http::verb::patch, "/wolt/menu/items", R"([{"enabled":"no"}])",
       refusalAs<platform::List<DS::WoltMenuChangeItem>>},
      {http::verb::patch, "/wolt/menu/options", R"([{"external_id":1}])",
       refusalAs<platform::List<DS::WoltMenuChangeOption>>},
  };

  // A task still running from the start of the server could write to the store after the snapshot
  // and be mistaken for the effect of a refused body.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  const std::string before = storeFile();
  // Without this check, a file that couldn't be read would give two empty snapshots, and the
  // comparison at the end would pass without proving anything.
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(http::to_string(c.method)) + " " + c.path + " " + c.body);
    auto reply = Call(c.method, c.path, c.body);
    // A failed expectation does not end the loop, so one run shows every case that goes wrong,
    // each with its trace.
    EXPECT_EQ(reply.status, 400u) << reply.body;
    auto answer = platform::json::Decode<ErrorAnswer>(reply.body);
    // An answer that is not an error object is replaced by a text that no refusal equals, so the
    // case fails instead of reading a missing value.
    EXPECT_EQ(answer ? answer->error : "(no error object)", c.refusal(c.body));
  }

  // Nothing was written (no payment, bill, buyer, return or cash-up), nothing pushed, nothing reported.
  // The file first: listing the payments below runs in a write transaction of its own.
  EXPECT_TRUE(Pushes().empty());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
  EXPECT_TRUE(storeFile() == before) << "the store file changed";
  EXPECT_TRUE(Reports().empty());
  // The bill named in most of the split-payment bodies must still have no payments, which this
  // route answers with an empty list.
  EXPECT_EQ(Call(http::verb::get, "/payment_types/process_payment/tab-1").body, "[]");
}

// The split-payment body is read as a whole record now; its custom data still reaches the operation as
// before: left out or null keeps what the payment holds, given (even as {}) replaces it.
TEST_F(BodyDecodingTest, ASplitPaymentsCustomDataIsKeptUnlessTheBodyGivesIt) {
  // Left open without a trailing comma, so that a step can either add a key or just close the
  // object with a brace.
  const std::string payment = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f1","amount":1000000)";
  // The order matters, since each step posts to the payment left by the one before. The first
  // stores {"k":"v"}, the second leaves the key out and the third sends null, and both must still
  // show {"k":"v"}; the fourth sends {} and must show it emptied.
  const struct {
    std::string rest;
    std::string want;
  } steps[] = {
      {R"(,"custom_data":{"k":"v"}})", R"("custom_data":{"k":"v"})"},
      {"}", R"("custom_data":{"k":"v"})"},
      {R"(,"custom_data":null,"hidden":null})", R"("custom_data":{"k":"v"})"},
      {R"(,"custom_data":{}})", R"("custom_data":{})"},
  };
  // Repeated posts for the same bill and payment type add up in one payment, so the four answers
  // must show 1000000, 2000000, 3000000 and 4000000.
  std::int64_t amount = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(payment + step.rest);
    auto reply = Call(http::verb::post, "/payment_types/process_payment", payment + step.rest);
    // Ends the test on a failure, because the later steps count on the amount and the custom data
    // of this one.
    ASSERT_EQ(reply.status, 200u) << reply.body;
    amount += 1000000;
    EXPECT_NE(reply.body.find(step.want), std::string::npos) << reply.body;
    // The comma in the searched text marks the end of the number; without it, 1000000 would also
    // be found at the start of 10000000.
    EXPECT_NE(reply.body.find("\"amount\":" + std::to_string(amount) + ","), std::string::npos) << reply.body;
  }
}

// The identifiers a body carries on into the store meet the rule of the path texts: one that no path
// parameter could hold is refused with 400, naming its field, before any operation runs, whatever comes
// before it in the body.
TEST_F(BodyDecodingTest, ABodyIdentifierNoPathCouldHoldIsRefusedAndChangesNothing) {
  // A bill that really exists, so that a refusal can't be put down to an unknown bill.
  const std::string bill = OpenBill();
  const std::string long600(600, 'a');
  // A line that passes the check. The cases put it before the bad one, so an operation that began
  // work before checking the whole body would leave a trace in the store.
  const std::string line = R"({"product_uuid":"line-1","joined_products_uuid":["line-1"],"quantity":100})";
  const std::string longLine = R"({"product_uuid":")" + long600 + R"(","quantity":100})";
  // Its own identifier is short and so is the first joined one; the long one comes second, which
  // shows that the check goes through the whole list.
  const std::string longJoined = R"({"product_uuid":"line-2","joined_products_uuid":["line-2",")" + long600 + R"("]})";
  const std::string table = kTable.Hex();
  const struct {
    std::string path, body, answer;
  } cases[] = {
      {"/split_bills/" + table, R"([{"uuid":")" + bill + R"(","products":[)" + line + "," + longLine + "]}]",
       R"({"error":"product uuid too long"})"},
      {"/split_bills/" + table, R"([{"uuid":")" + bill + R"(","products":[)" + line + R"(]},{"uuid":")" + long600 +
       R"("}])", R"({"error":"bill uuid too long"})"},
      {"/split_bills/" + table + "/merge_bills", R"([{"uuid":")" + bill + R"(","products":[)" + longJoined + "]}]",
       R"({"error":"joined products uuid too long"})"},
      {"/bills/update_tables/" + kTable2.Hex(), R"({"bills":[")" + bill + R"(",")" + long600 + R"("]})",
       R"({"error":"bill uuid too long"})"},
      {"/bills/join_products", "[" + line + "," + longLine + "]", R"({"error":"product uuid too long"})"},
      {"/bills/join_products", "[" + longJoined + "]", R"({"error":"joined products uuid too long"})"},
  };

  // Opening the bill may have left work in the background. Waiting has to come before the pushes
  // are cleared and the snapshot is taken, or a late push or write would be counted against the
  // cases.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  ClearPushes();
  const std::string before = storeFile();
  for (const auto& c : cases) {
    // Cut to 120 characters, as the bodies carry identifiers of 600.
    SCOPED_TRACE(c.path + " " + c.body.substr(0, 120));
    auto reply = Call(http::verb::post, c.path, c.body);
    EXPECT_EQ(reply.status, 400u);
    // The whole body is compared, so the answer must name the right kind of identifier: bill,
    // product or joined products.
    EXPECT_EQ(reply.body, c.answer);
  }
  EXPECT_TRUE(Pushes().empty());
  EXPECT_TRUE(storeFile() == before) << "the store file changed";
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace HTTP_API
