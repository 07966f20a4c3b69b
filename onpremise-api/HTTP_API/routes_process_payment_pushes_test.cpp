// Split payments reach the other registers: each change on an open bill goes to the fake cloud over the
// real link as a process-payment message (1 a new record, 2 a new total, 0 a deletion).
#include <gtest/gtest.h>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;

// Drives the payment routes over HTTP and compares what the fake cloud received with the changes
// made. Each test opens a bill, takes a mark, makes its calls and then decodes only the
// process-payment pushes that came after the mark. The mark has to be taken before the first
// payment call, or that call's message would be missed.
class ProcessPaymentPushRoutesTest : public TablesRoutesTest {
 protected:
  void SetUp() override {
    TablesRoutesTest::SetUp();
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Name = "Gotovina";
    // Makes kCash a stored payment type, unlike the id ending in f9 that the refusal test uses.
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, CurrentSet()));
  }

  // The process-payment messages the cloud received since `mark`, decoded.
  std::vector<pb::ProcessPaymentType> PaymentPushesSince(size_t mark) {
    std::vector<pb::ProcessPaymentType> out;
    for (const auto& push : PushesSince(mark)) {
      if (push.command != "ProcessPayment") continue;
      pb::ProcessPaymentType message;
      // A payload that fails to parse fails the test but is still appended, so the count stays
      // true.
      EXPECT_TRUE(message.ParseFromString(push.data));
      out.push_back(message);
    }
    return out;
  }

  const platform::ObjectId kCash = test_support::Id("0000000000000000000000f1");
};

TEST_F(ProcessPaymentPushRoutesTest, AddingAddingAgainAndDeletingArePushedAsTheirChanges) {
  const std::string bill = OpenBillOn(kTable3, {kSoup});
  const size_t mark = Mark();
  // Left open after the amount key; each call appends its number and the closing brace.
  const std::string body = R"({"bill_uuid":")" + bill + R"(","payment_type_id":")" + kCash.Hex() + R"(","amount":)";

  ASSERT_EQ(Call(http::verb::post, "/payment_types/process_payment", body + "1500000}").status, 200u);
  ASSERT_EQ(Call(http::verb::post, "/payment_types/process_payment", body + "500000}").status, 200u);
  ASSERT_EQ(Call(http::verb::delete_, "/payment_types/process_payment/" + bill + "/" + kCash.Hex()).status, 200u);

  auto pushes = PaymentPushesSince(mark);
  // Must stop the test here, since a fourth push would index past the end of expected.
  ASSERT_EQ(pushes.size(), 3u);
  struct Expected {
    int type;
    std::int64_t amount;
  };
  // The second amount is the running total, 1500000 + 500000 = 2000000, not the increment.
  const Expected expected[] = {{1, 1500000}, {2, 2000000}, {0, 0}};
  for (size_t i = 0; i < pushes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pushes[i].type(), expected[i].type);
    EXPECT_EQ(pushes[i].uuid(), bill);
    EXPECT_EQ(pushes[i].process_payment_id(), kCash.Hex());
    EXPECT_EQ(pushes[i].amount(), expected[i].amount);
  }
  EXPECT_FALSE(pushes[0].payment_uuid().empty());
}

TEST_F(ProcessPaymentPushRoutesTest, ARefusedChangeIsNotPushed) {
  const std::string bill = OpenBillOn(kTable3, {kSoup});
  const size_t mark = Mark();
  const std::string unknownType = test_support::Id("0000000000000000000000f9").Hex();
  auto refused = Call(http::verb::delete_, "/payment_types/process_payment/" + bill + "/" + unknownType);
  EXPECT_EQ(refused.status, 500u);
  EXPECT_TRUE(PaymentPushesSince(mark).empty());
}

}  // namespace
}  // namespace HTTP_API
