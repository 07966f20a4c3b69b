// The buyer and e-invoice recipient look-ups by tax number end to end: the real server over a real store
// file, the real cloud link talking to the loopback fake cloud.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;

// An empty taxNumber leaves the buyer out altogether. That needs the condition, because calling
// mutable_buyer() is already enough to make the message count as having a buyer.
pb::ConfirmationBuyer BuyerReply(std::int64_t code, std::string name, std::string taxNumber) {
  pb::ConfirmationBuyer reply;
  reply.set_error(code);
  if (!taxNumber.empty()) {
    auto* buyer = reply.mutable_buyer();
    buyer->set_id("0000000000000000000000b8");
    buyer->set_name(std::move(name));
    buyer->set_tax_number(std::move(taxNumber));
    buyer->set_predefined_discount_id("000000000000000000000000");
  }
  return reply;
}

class TaxNumberRoutesTest : public TablesRoutesTest {};

TEST_F(TaxNumberRoutesTest, BuyerComesFromTheStoreByteForByteElseFromTheCloud) {
  DataStructures::Buyer stored;
  stored.Id = test_support::Id("0000000000000000000000b9");
  stored.Name = "Domači kupec";
  stored.TaxNumber = "SI12345678";
  ASSERT_TRUE(store_->CreateBuyer(ctx_, stored));

  // Each row prepares the fake cloud, sends one body and says whether the cloud must have been
  // asked.
  struct Case {
    std::string name;
    std::string body;
    std::function<void()> cloud;
    unsigned status;
    std::string want;  // the buyer's name, or the error text
    bool askedTheCloud;
  };
  // Shared by three rows, so a refusal and a missing buyer read the same to the front end.
  const std::string kNone = "Kupca z podano davčno številko ni mogoče najti";
  // Makes the call fail as if the cloud were unreachable. The stored buyer must still be found
  // then, without the cloud being asked.
  const auto down = [this] { fakeCloud_->SetStatus("GetBuyerData", grpc::Status(grpc::StatusCode::UNAVAILABLE, "x")); };
  // Three answers count as not found: code 2 without a buyer, code 0 without a buyer, and code 1
  // even though a buyer comes with it. So a buyer is accepted only with code 0 and a buyer
  // present.
  const std::vector<Case> cases = {
      {"stored, the cloud unreachable", R"({"tax_number":"SI12345678"})", down, 200, "Domači kupec", false},
      {"known to the cloud", R"({"tax_number":"SI87654321"})",
       [this] { fakeCloud_->SetReply("GetBuyerData", BuyerReply(0, "Oblačni kupec", "SI87654321")); }, 200,
       "Oblačni kupec", true},
      {"another case is another number", R"({"tax_number":"si12345678"})",
       [this] { fakeCloud_->SetReply("GetBuyerData", BuyerReply(2, "", "")); }, 500, kNone, true},
      {"blanks around it too", R"({"tax_number":" SI12345678 "})",
       [this] { fakeCloud_->SetReply("GetBuyerData", BuyerReply(0, "", "")); }, 500, kNone, true},
      {"the cloud refuses yet sends a buyer", R"({"tax_number":"SI1"})",
       [this] { fakeCloud_->SetReply("GetBuyerData", BuyerReply(1, "Zavrnjen", "SI1")); }, 500, kNone, true},
      {"unknown here, the cloud unreachable", R"({"tax_number":"SI2"})", down, 500, "", true},
      {"a body that is no JSON", R"({"tax_number":)", [] {}, 400, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.cloud();
    // The fake counts calls over the whole test, so each row compares with the count taken just
    // before its own request.
    const auto before = fakeCloud_->CallsTo("GetBuyerData").size();
    auto reply = Call(http::verb::post, "/tax_numbers/full", c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 200) {
      EXPECT_EQ(Decode<DataStructures::Buyer>(reply.body).Name, c.want);
    } else {
      EXPECT_NE(reply.body.find("\"error\""), std::string::npos) << reply.body;
      // An empty want asks only that there is an error, for the rows whose exact wording is not
      // fixed here.
      if (!c.want.empty()) {
        EXPECT_NE(reply.body.find(c.want), std::string::npos) << reply.body;
      }
    }
    EXPECT_EQ(fakeCloud_->CallsTo("GetBuyerData").size() - before, c.askedTheCloud ? 1u : 0u);
    // Ends an outage set by down, so that it does not carry over into the next row, which may
    // arrange only a reply.
    fakeCloud_->SetStatus("GetBuyerData", grpc::Status::OK);
  }
  // Nothing the cloud answered is kept.
  EXPECT_FALSE(store_->GetBuyerDataFromTaxNumber(ctx_, "", "SI87654321"));
}

TEST_F(TaxNumberRoutesTest, UjpRecipientsAlwaysComeFromTheCloudAndNoneAnswers404WithoutABody) {
  // Both recipients share one tax number and differ by name, so the answer must keep them both, in
  // the cloud's order.
  pb::UjpRecipients two;
  for (const char* name : {"Občina A", "Občina B"}) {
    auto* r = two.add_recipients();
    r->set_tax_id("12345678");
    r->set_name(name);
    r->set_rec_type("eRacun");
  }
  fakeCloud_->SetReply("GetUjpRecipients", two);
  auto found = Call(http::verb::get, "/ujp_recipients/12345678");
  EXPECT_EQ(found.status, 200u) << found.body;
  auto recipients = Decode<platform::List<DataStructures::UjpRecipient>>(found.body);
  ASSERT_EQ(recipients.size(), 2u);
  EXPECT_EQ(recipients[0].Name, "Občina A");
  EXPECT_EQ(recipients[1].Name, "Občina B");
  EXPECT_EQ(recipients[1].RecType, "eRacun");
  auto calls = fakeCloud_->CallsTo("GetUjpRecipients");
  ASSERT_EQ(calls.size(), 1u);
  // The number from the path reaches the cloud as it was typed.
  EXPECT_EQ(calls[0].Request<pb::BuyerTax>().tax_number(), "12345678");

  fakeCloud_->SetReply("GetUjpRecipients", pb::UjpRecipients());
  auto none = Call(http::verb::get, "/ujp_recipients/12345678");
  EXPECT_EQ(none.status, 404u);
  EXPECT_TRUE(none.body.empty()) << none.body;
  // The same number was asked for twice and the cloud was called twice, so the first answer was
  // not reused.
  EXPECT_EQ(fakeCloud_->CallsTo("GetUjpRecipients").size(), 2u);

  fakeCloud_->SetStatus("GetUjpRecipients", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  auto down = Call(http::verb::get, "/ujp_recipients/12345678");
  // An outage must stay distinct from the 404 above, or the front ends would take it for "no
  // recipients".
  EXPECT_EQ(down.status, 500u);
  EXPECT_NE(down.body.find("\"error\""), std::string::npos) << down.body;
}

}  // namespace
}  // namespace HTTP_API
