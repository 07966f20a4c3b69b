// Requests whose identifiers neither the store nor the cloud can take, through the real server: each is
// answered with what is wrong with the request, never with the store's or the transport's own words,
// and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"
#include "onpremise-api/HTTP_API/path_texts.h"

namespace HTTP_API::routes_requests_at_fault_test {
namespace {

class RequestsAtFaultTest : public BillsRoutesTest {
 protected:
  void SetUp() override {
    BillsRoutesTest::SetUp();
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Name = "Gotovina";
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, CurrentSet()));
    Start();
  }

  static std::string Payment(const std::string& billUuidJson) {
    return "{" + billUuidJson + R"("payment_type_id":"0000000000000000000000f1","amount":1000000})";
  }

  const platform::ObjectId kCash = test_support::Id("0000000000000000000000f1");
};

// The store's longest key (DataStructures/identifiers.h) is 502 bytes.
const std::string kLongest(502, 'a');
const std::string kPastTheLongest(503, 'a');
const std::string kMegabyte(1 << 20, 'a');

TEST_F(RequestsAtFaultTest, IdentifiersTheStoreOrTheCloudCannotTakeAreRefusedWithWhatIsWrong) {
  const std::string bill = OpenBill();
  struct Case {
    std::string name;
    http::verb method;
    std::string path, body;
    unsigned status;
    std::string answer;
  };
  const std::vector<Case> cases = {
      // The split payment's operation fails (the route answers its failures with 500), saying why.
      {"a split payment naming no bill", http::verb::post, "/payment_types/process_payment", Payment(""), 500,
       R"({"error":"bill uuid required"})"},
      {"a split payment of an empty bill uuid", http::verb::post, "/payment_types/process_payment",
       Payment(R"("bill_uuid":"",)"), 500, R"({"error":"bill uuid required"})"},
      {"a split payment of a 1 MB bill uuid", http::verb::post, "/payment_types/process_payment",
       Payment(R"("bill_uuid":")" + kMegabyte + R"(",)"), 500, R"({"error":"bill uuid too long"})"},
      // A path parameter is refused before any operation runs.
      {"a 64 kB bill uuid in the path", http::verb::delete_,
       "/payment_types/process_payment/" + std::string(1 << 16, 'a'), "", 400, R"({"error":"bill uuid too long"})"},
      {"a bill uuid one byte past the longest key", http::verb::get,
       "/payment_types/process_payment/" + kPastTheLongest, "", 400, R"({"error":"bill uuid too long"})"},
      {"a bill uuid of the longest key", http::verb::get, "/payment_types/process_payment/" + kLongest, "", 200,
       "[]"},
      {"a line uuid past the longest key", http::verb::post, "/bills/" + bill + "/" + kPastTheLongest + "/name",
       R"({"name":"Kava"})", 400, R"({"error":"item uuid too long"})"},
      {"a reversal of a bill uuid past the longest key", http::verb::post,
       "/finish_orders/bill_reversal/" + kPastTheLongest, "{}", 400, R"({"error":"bill uuid too long"})"},
      {"an issue of a bill uuid past the longest key", http::verb::post,
       "/finish_orders/" + kPastTheLongest + "/" + kAna.Hex(), "", 400, R"({"error":"bill uuid too long"})"},
      // Texts going to the cloud, whose text fields must be valid UTF-8.
      {"a tax number with a stray byte", http::verb::get, "/ujp_recipients/1234%FF", "", 400,
       R"({"error":"path parameter tax_number is not valid UTF-8"})"},
      {"a delivery order id cut in the middle of a character", http::verb::post, "/wolt/orders/ab%C5/reject", "{}",
       400, R"({"error":"path parameter wolt_id is not valid UTF-8"})"},
      {"a bill uuid holding an encoded surrogate", http::verb::post, "/finish_orders/bill_reversal/%ED%A0%80", "{}",
       400, R"({"error":"path parameter bill_uuid is not valid UTF-8"})"},
      {"a line uuid in an overlong form", http::verb::post, "/bills/" + bill + "/%C0%AF/name", R"({"name":"Kava"})",
       400, R"({"error":"path parameter item_uuid is not valid UTF-8"})"},
      {"a bill uuid of letters beyond ASCII", http::verb::get, "/payment_types/process_payment/%C5%A1%E2%82%AC", "",
       200, "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = Call(c.method, c.path, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.answer);
  }
  // Nothing was filed under any of them.
  auto payments = store_->GetProcessPaymentsByCashRegisterId(ctx_, kRegister);
  ASSERT_TRUE(payments);
  EXPECT_TRUE(payments->empty());
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

}  // namespace
}  // namespace HTTP_API::routes_requests_at_fault_test
