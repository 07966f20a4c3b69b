// The resend ("/sync/" and the scheduler's age) and the future-bill removal end to end: the real server
// over a real store file, the real cloud link talking to the loopback fake cloud.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using DataStructures::IssuedBill;
using namespace std::chrono_literals;

class RetentionRoutesTest : public TablesRoutesTest {
 protected:
  void SetUp() override {
    TablesRoutesTest::SetUp();
    StoreEmployee(Staff(kDana, "Dana", "#0000ff", {kIssuedBillsRight}));
  }

  // An issued bill as issuing stores it: unsent, with a tax-certified cash line and the Slovenian codes
  // whose "eor" the cloud's answer fills.
  IssuedBill StoreIssued(const std::string& uuid, platform::Time at, bool sent = false) {
    IssuedBill bill;
    bill.UUId = uuid;
    bill.Timestamp = at;
    bill.BillIdentifier = ++number_;
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL1";
    bill.Employee.Id = kAna;
    bill.TotalPrice = 2000000;
    DataStructures::PaymentTypeOnBill cash;
    cash.PaymentTypeID = test_support::Id("0000000000000000000001a1");
    cash.Name = "Gotovina";
    cash.TotalPrice = 2000000;
    cash.TaxCertification = true;
    bill.PaymentTypes = {cash};
    DataStructures::FiscalizationData fiscal;
    fiscal.Country = "si";
    fiscal.Data["eor"] = "";
    fiscal.Data["zoi"] = "0123456789abcdef0123456789abcdef";
    bill.Fiscalization = fiscal;
    bill.SendToCloud = sent;
    auto stored = store_->CreateIssuedBill(ctx_, bill);
    EXPECT_TRUE(stored) << stored.error().Message();
    return bill;
  }

  IssuedBill StoredIssued(const std::string& uuid) {
    auto bill = store_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    return bill ? *bill : IssuedBill{};
  }

  std::vector<std::string> SentUuids(std::size_t since = 0) {
    std::vector<std::string> out;
    const auto calls = fakeCloud_->CallsTo("SendBillV2");
    for (std::size_t i = since; i < calls.size(); ++i) out.push_back(calls[i].Request<pb::IssuedBill>().uuid());
    return out;
  }

  void ReplyToBills(std::int64_t code, std::string fiscalData = {}) {
    pb::ConfirmationIssuedBillV2 reply;
    reply.set_error(code);
    reply.set_fiscalizationdata(std::move(fiscalData));
    fakeCloud_->SetReply("SendBillV2", reply);
  }

  std::int64_t Stored() { return *store_->GetIssuedBillsCount(ctx_); }
  std::int64_t Unsent() { return *store_->GetUnsyncedBillsCount(ctx_); }

  static constexpr std::int64_t kIssuedBillsRight = 100;
  const platform::ObjectId kDana = test_support::Id("0000000000000000000000e4");
  std::int64_t number_ = 0;
};

TEST_F(RetentionRoutesTest, SyncResendsEveryUnsentBillAndTheSchedulersAgeWaitsAMinute) {
  ReplyToBills(0, R"({"eor":"EOR-7"})");
  const auto now = platform::Time::Now();
  StoreIssued("young", now.Add(-30s));
  StoreIssued("old", now.Add(-90s));
  StoreIssued("taken", now.Add(-90s), true);

  // The scheduler's resend leaves a bill of 30 s for its first send to finish.
  ASSERT_TRUE(logic_->Area<Logic::Issuing>().CheckForUnsentIssuedBills(ctx_, 60s));
  EXPECT_EQ(SentUuids(), std::vector<std::string>{"old"});
  EXPECT_TRUE(StoredIssued("old").SendToCloud);
  EXPECT_FALSE(StoredIssued("young").SendToCloud);
  EXPECT_EQ(*store_->GetUnsyncedBillsCount(ctx_), 1);

  // The front end's resend takes every unsent bill, however young.
  auto reply = Call(http::verb::get, "/sync/");
  EXPECT_EQ(reply.status, 200u) << reply.body;
  EXPECT_TRUE(reply.body.empty());
  EXPECT_EQ(SentUuids(1), std::vector<std::string>{"young"});
  auto young = StoredIssued("young");
  EXPECT_TRUE(young.SendToCloud);
  // The cloud's codes reach the bill as on its first send; the resend marks no subsequent submission.
  ASSERT_TRUE(young.Fiscalization);
  EXPECT_EQ(young.Fiscalization->Data["eor"], "EOR-7");
  EXPECT_EQ(young.Fiscalization->Data["zoi"], "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(young.FiscalizationConfirmed);
  EXPECT_FALSE(young.SubsequentSubmit);
  EXPECT_EQ(Unsent(), 0);

  // Nothing left to send.
  EXPECT_EQ(Call(http::verb::get, "/sync/").status, 200u);
  EXPECT_EQ(SentUuids().size(), 2u);
}

TEST_F(RetentionRoutesTest, AnyAnswerMarksTheBillSentAndAFailedCallKeepsItListed) {
  struct Case {
    std::string name;
    std::function<void()> program;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"refused with code 1", [this] { ReplyToBills(1); }, true},
      {"code 2", [this] { ReplyToBills(2); }, true},
      {"the cloud is down",
       [this] { fakeCloud_->SetStatus("SendBillV2", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down")); }, false},
      {"an answer that can't be read", [this] { ReplyToBills(0, "not json"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uuid = "bill-" + c.name;
    StoreIssued(uuid, platform::Time::Now().Add(-5min));
    c.program();
    // A bill the cloud does not take leaves the answer at 200.
    auto reply = Call(http::verb::get, "/sync/");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    const auto bill = StoredIssued(uuid);
    EXPECT_EQ(bill.SendToCloud, c.sent);
    EXPECT_FALSE(bill.SubsequentSubmit);
    EXPECT_EQ(*store_->GetUnsyncedBillsCount(ctx_), c.sent ? 0 : 1);
    // Ready for the next case: the cloud back and answering, the bill left over sent.
    fakeCloud_->SetStatus("SendBillV2", grpc::Status::OK);
    ReplyToBills(0);
    EXPECT_EQ(Call(http::verb::get, "/sync/").status, 200u);
    EXPECT_TRUE(StoredIssued(uuid).SendToCloud);
  }
}

TEST_F(RetentionRoutesTest, SyncStopsAtABuyerTheCloudWontTake) {
  DataStructures::Buyer buyer;
  buyer.Id = test_support::Id("0000000000000000000000b9");
  buyer.Name = "Kupec d.o.o.";
  buyer.TaxNumber = "87654321";
  ASSERT_TRUE(store_->CreateBuyer(ctx_, buyer));
  StoreIssued("waiting", platform::Time::Now().Add(-5min));
  fakeCloud_->SetStatus("CreateNewBuyer", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));

  auto reply = Call(http::verb::get, "/sync/");
  EXPECT_EQ(reply.status, 500u) << reply.body;
  EXPECT_NE(reply.body.find("\"error\""), std::string::npos) << reply.body;
  // The bills wait for the buyers.
  EXPECT_TRUE(SentUuids().empty());
  EXPECT_FALSE(StoredIssued("waiting").SendToCloud);
}

TEST_F(RetentionRoutesTest, FutureRemovalTakesBillsFromADayAheadAndKeepsUnsentOnes) {
  const auto now = platform::Time::Now();
  StoreIssued("in-23h", now.Add(23h), true);
  StoreIssued("in-25h", now.Add(25h), true);
  StoreIssued("unsent-in-25h", now.Add(25h));
  ASSERT_EQ(Stored(), 3);

  // Removing issued bills needs the right to them.
  auto refused = Call(http::verb::get, "/finish_orders/delete_all_future_bills");
  EXPECT_EQ(refused.status, 403u) << refused.body;
  EXPECT_EQ(Stored(), 3);

  auto reply = Call(http::verb::get, "/finish_orders/delete_all_future_bills", "", kDana);
  EXPECT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body, "\"All future bills deleted\"");
  EXPECT_EQ(Stored(), 2);
  EXPECT_TRUE(store_->GetIssuedBillById(ctx_, "in-23h"));
  EXPECT_FALSE(store_->GetIssuedBillById(ctx_, "in-25h"));
  EXPECT_TRUE(store_->GetIssuedBillsByIdentifier(ctx_, "PP1-BL1-2")->empty());
  // The cloud never had it: it stays listed for the resend, and counted.
  EXPECT_TRUE(store_->GetIssuedBillById(ctx_, "unsent-in-25h"));
  EXPECT_EQ(Unsent(), 1);
}

}  // namespace
}  // namespace HTTP_API
