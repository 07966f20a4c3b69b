// Returnable-packaging pushes and the split-payment exchange, on a real store and the fake cloud: what one
// push carries, what it marks afterwards and what a failure leaves unsent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/kv/env.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// The real store with two faults a sound file cannot produce on demand: the sent mark of one record that
// fails to write, and a packaging bill that is read with a line that does not encode.
class PackagingFaultsStore final : public BoltDB::BoltDB {
 public:
  using BoltDB::BoltDB;

  static inline const platform::Error kFault = platform::Error::New("the store record is damaged");

  void FailMarking(std::optional<std::string> uuid) {
    std::lock_guard lock(mu_);
    unmarkable_ = std::move(uuid);
  }
  void SpoilBill(std::optional<std::string> uuid) {
    std::lock_guard lock(mu_);
    spoiled_ = std::move(uuid);
  }

  platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context& ctx, const std::string& uuid) override {
    if (unmarkable(uuid)) return platform::Fail(kFault);
    return BoltDB::UpdateReturnablePackagingSendToCloud(ctx, uuid);
  }
  platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context& ctx, const std::string& uuid) override {
    if (unmarkable(uuid)) return platform::Fail(kFault);
    return BoltDB::UpdateReturnablePackagingIssuedBillSendToCloud(ctx, uuid);
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context& ctx) override {
    auto bills = BoltDB::GetAllReturnablePackagingIssuedBills(ctx);
    if (!bills) return bills;
    std::lock_guard lock(mu_);
    for (auto& bill : *bills) {
      if (spoiled_ == bill.UUId) {
        DataStructures::IssuedProduct line;
        line.CustomData["broken"] = platform::RawJSON("tru");
        bill.Products.push_back(line);
      }
    }
    return bills;
  }

 private:
  bool unmarkable(const std::string& uuid) {
    std::lock_guard lock(mu_);
    return unmarkable_ == uuid;
  }

  std::mutex mu_;
  std::optional<std::string> unmarkable_;  // GUARDED_BY(mu_)
  std::optional<std::string> spoiled_;     // GUARDED_BY(mu_)
};

// One of the two packaging pushes, seen through the store and the cloud.
struct PackagingPush {
  std::string name;
  std::string method;
  std::function<void(const std::string& uuid, bool sent)> add;
  std::function<platform::Result<void>()> push;
  // The UUIDs a request carried, in order.
  std::function<std::vector<std::string>(const fake_cloud::FakeCloudCall&)> carried;
  // The UUIDs the store lists as unsent, in order.
  std::function<std::vector<std::string>()> unsent;
};

class PackagingPushesTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    link_.reset();
    ASSERT_TRUE(db_->Close());
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env) << env.error().Message();
    store_ = std::make_shared<PackagingFaultsStore>(std::move(*env));
    db_ = store_;
    link_ = std::make_unique<CloudLink>(db_, status_);
    Connect();
  }

  std::vector<PackagingPush> pushes() {
    return {
        {"records", "SendReturnablePackaging",
         [this](const std::string& uuid, bool sent) {
           DataStructures::ReturnablePackagingOnBill packaging;
           packaging.UUId = uuid;
           packaging.BillUUId = "bill-of-" + uuid;
           packaging.Type = "issued_returnable_packaging";
           packaging.TotalPrice = 500'000;
           packaging.SentToCloud = sent;
           ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, packaging));
         },
         [this] { return link_->SyncReturnablePackaging(ctx_); },
         [](const fake_cloud::FakeCloudCall& call) {
           std::vector<std::string> out;
           auto request = call.Request<pb::ReturnablePackagingObject>();
           for (const auto& p : request.returnable_packaging()) {
             EXPECT_EQ(p.bill_uuid(), "bill-of-" + p.uuid());
             out.push_back(p.uuid());
           }
           return out;
         },
         [this] {
           std::vector<std::string> out;
           auto listed = db_->GetAllReturnablePackagings(ctx_);
           EXPECT_TRUE(listed);
           if (listed) {
             for (const auto& p : *listed) out.push_back(p.UUId);
           }
           return out;
         }},
        {"bills", "SendReturnablePackagingIssuedBills",
         [this](const std::string& uuid, bool sent) {
           DataStructures::IssuedBill bill;
           bill.UUId = uuid;
           bill.BillIdentifier = 7;
           bill.SendToCloud = sent;
           ASSERT_TRUE(db_->AddReturnablePackagingIssuedBill(ctx_, bill));
         },
         [this] { return link_->SyncReturnablePackagingIssuedBills(ctx_); },
         [](const fake_cloud::FakeCloudCall& call) {
           std::vector<std::string> out;
           auto request = call.Request<pb::ReturnablePackagingIssuedBills>();
           for (const auto& b : request.returnable_packaging_issued_bills()) {
             out.push_back(b.uuid());
           }
           return out;
         },
         [this] {
           std::vector<std::string> out;
           auto listed = db_->GetAllReturnablePackagingIssuedBills(ctx_);
           EXPECT_TRUE(listed);
           if (listed) {
             for (const auto& b : *listed) out.push_back(b.UUId);
           }
           return out;
         }},
    };
  }

  using Uuids = std::vector<std::string>;
  std::shared_ptr<PackagingFaultsStore> store_;
};

TEST_F(PackagingPushesTest, APushCarriesEveryUnsentRecordInOneRequestThenMarksThemAll) {
  for (const auto& p : pushes()) {
    SCOPED_TRACE(p.name);
    p.add("u2", false);
    p.add("u1", false);
    p.add("u3", true);

    ASSERT_TRUE(p.push());
    auto calls = cloud_->CallsTo(p.method);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(p.carried(calls[0]), (Uuids{"u1", "u2"}));
    EXPECT_EQ(calls[0].Metadata("token"), "token-1");
    // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
    // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
    auto deadline = calls[0].DeadlineAfterArrival().value_or(0ms);
    EXPECT_TRUE(deadline < 30s + test_support::Slowed(200ms) && deadline > 30s - 500ms) << deadline.count();
    EXPECT_EQ(p.unsent(), Uuids{});

    // Nothing left: the request still goes, empty, and marks nothing.
    ASSERT_TRUE(p.push());
    calls = cloud_->CallsTo(p.method);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(p.carried(calls[1]), Uuids{});
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(PackagingPushesTest, AFailedRequestIsReportedAndMarksNothing) {
  for (const auto& p : pushes()) {
    SCOPED_TRACE(p.name);
    p.add("u1", false);
    p.add("u2", false);
    cloud_->SetStatus(p.method, grpc::Status(grpc::StatusCode::UNAVAILABLE, "away " + p.method));
    auto pushed = p.push();
    ASSERT_FALSE(pushed);
    EXPECT_EQ(Tarno_gRPC::StatusCodeOf(pushed.error()), grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(reports_.CountContaining("away " + p.method), 1u);
    EXPECT_EQ(p.unsent(), (Uuids{"u1", "u2"}));
  }
}

TEST_F(PackagingPushesTest, AMarkingFailureLeavesThatRecordAndTheLaterOnesForTheNextPush) {
  for (const auto& p : pushes()) {
    SCOPED_TRACE(p.name);
    for (const char* uuid : {"u1", "u2", "u3"}) p.add(uuid, false);
    store_->FailMarking("u2");
    auto pushed = p.push();
    ASSERT_FALSE(pushed);
    EXPECT_TRUE(pushed.error().Is(PackagingFaultsStore::kFault));
    EXPECT_EQ(p.unsent(), (Uuids{"u2", "u3"}));

    store_->FailMarking(std::nullopt);
    ASSERT_TRUE(p.push());
    auto calls = cloud_->CallsTo(p.method);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(p.carried(calls[0]), (Uuids{"u1", "u2", "u3"}));
    EXPECT_EQ(p.carried(calls[1]), (Uuids{"u2", "u3"}));
    EXPECT_EQ(p.unsent(), Uuids{});
  }
  // The marking failure is the store's to report; the push adds none.
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(PackagingPushesTest, APackagingBillThatDoesNotConvertStopsThePushBeforeItsRequest) {
  auto bills = pushes()[1];
  bills.add("u1", false);
  bills.add("u2", false);
  store_->SpoilBill("u2");
  EXPECT_FALSE(bills.push());
  EXPECT_TRUE(cloud_->CallsTo(bills.method).empty());
  EXPECT_EQ(bills.unsent(), (Uuids{"u1", "u2"}));
}

TEST_F(PackagingPushesTest, SplitPaymentsGoOutAndTheCloudsComeBackConverted) {
  DataStructures::ProcessPayments payment;
  payment.BillUuid = "bill-1";
  payment.PaymentTypeId = Id("0000000000000000000000a1");
  payment.CashRegisterId = Id("0000000000000000000000c1");
  payment.Amount = 12'500'000;
  payment.PaymentUuid = "pay-1";
  auto second = payment;
  second.PaymentUuid = "pay-2";

  // No entries in the reply: no list and no error.
  auto none = link_->SyncProcessPayments(ctx_, {payment, second});
  ASSERT_TRUE(none) << none.error().Message();
  EXPECT_TRUE(none->IsNull());
  auto calls = cloud_->CallsTo("SyncProcessPayments");
  ASSERT_EQ(calls.size(), 1u);
  auto request = calls[0].Request<pb::ProcessPayments>();
  ASSERT_EQ(request.bill_payment_types_size(), 2);
  EXPECT_EQ(request.bill_payment_types(0).uuid(), "bill-1");
  EXPECT_EQ(request.bill_payment_types(0).bill_payment_id(), "0000000000000000000000a1");
  EXPECT_EQ(request.bill_payment_types(0).amount(), 12'500'000);
  EXPECT_EQ(request.bill_payment_types(1).payment_uuid(), "pay-2");
  // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
  // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
  auto deadline = calls[0].DeadlineAfterArrival().value_or(0ms);
  EXPECT_TRUE(deadline < 5s + test_support::Slowed(200ms) && deadline > 5s - 500ms) << deadline.count();

  pb::ProcessPayments reply;
  *reply.add_bill_payment_types() = request.bill_payment_types(1);
  reply.mutable_bill_payment_types(0)->set_amount(3'000'000);
  cloud_->SetReply("SyncProcessPayments", reply);
  auto got = link_->SyncProcessPayments(ctx_, {});
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].PaymentUuid, "pay-2");
  EXPECT_EQ((*got)[0].Amount, 3'000'000);
  EXPECT_EQ((*got)[0].CashRegisterId, Id("0000000000000000000000c1"));
  EXPECT_EQ(reports_.Count(), 0u);

  // An entry the records cannot hold fails the answer.
  reply.mutable_bill_payment_types(0)->set_bill_payment_id("not an id");
  cloud_->SetReply("SyncProcessPayments", reply);
  EXPECT_FALSE(link_->SyncProcessPayments(ctx_, {}));

  cloud_->SetStatus("SyncProcessPayments", grpc::Status(grpc::StatusCode::INTERNAL, "refused payments"));
  reports_.Clear();
  auto failed = link_->SyncProcessPayments(ctx_, {payment});
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::INTERNAL);
  EXPECT_EQ(reports_.CountContaining("refused payments"), 1u);
}

}  // namespace
}  // namespace gRPCLogic
