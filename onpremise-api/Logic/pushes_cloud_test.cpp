// The business logic's tab pushes as the cloud sees them: through the real cloud link to the fake cloud on
// loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "libs/platform/context/background.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace Logic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using test_support::At;

class TabPushesAtTheCloudTest : public gRPCLogic::CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    status_->SetConnectedStatus(true);
    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    // The link outlives the root in every test; the root only borrows it.
    with.grpc = std::shared_ptr<Seams::CloudLink>(link_.get(), [](Seams::CloudLink*) {});
    logic_ = std::make_unique<Root>(std::move(with));
  }
  void TearDown() override {
    logic_.reset();
    CloudLinkTest::TearDown();
  }

  std::vector<pb::ExchangeMessage> exchanged() {
    std::vector<pb::ExchangeMessage> out;
    for (const auto& call : cloud_->CallsTo("SendDataForExchange")) out.push_back(call.Request<pb::ExchangeMessage>());
    return out;
  }

  std::unique_ptr<Root> logic_;
};

TEST_F(TabPushesAtTheCloudTest, EachEditTypeReachesTheCloudWithItsCommandAndPayload) {
  StoreCashRegister(/*enableSync=*/true);
  DataStructures::OrderBill bill;
  bill.UUId = "b1";
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  ASSERT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(bill, "updateTab"));
  ASSERT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(TableIdText{"0000000000000000000000b1"}, "deleteTable"));
  ASSERT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(issued, "issuedBill"));
  ASSERT_TRUE(logic_->Area<TabPushes>().SyncIssuedBillInvoiceNote("ib1", "Hvala", At("2024-06-15T12:00:05.9Z")));

  auto got = exchanged();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].commandtype(), pb::UpdateTab);
  EXPECT_EQ(got[0].data(), platform::json::Encode(bill).value());
  EXPECT_EQ(got[1].commandtype(), pb::DeleteTable);
  EXPECT_EQ(got[1].data(), "\"0000000000000000000000b1\"");
  EXPECT_EQ(got[2].commandtype(), pb::IssueBill);
  EXPECT_EQ(got[2].data(), platform::json::Encode(issued).value());
  // The invoice note goes in the protocol's binary form, its time in whole seconds.
  EXPECT_EQ(got[3].commandtype(), pb::UpdateIssuedBillInvoiceNote);
  pb::UpdateIssuedBillInvoiceNoteData note;
  ASSERT_TRUE(note.ParseFromString(got[3].data()));
  EXPECT_EQ(note.issued_bill_uuid(), "ib1");
  EXPECT_EQ(note.invoice_note(), "Hvala");
  EXPECT_EQ(note.last_edit_timestamp(), At("2024-06-15T12:00:05Z").Unix());
}

TEST_F(TabPushesAtTheCloudTest, NothingGoesWhileDisconnectedAndOnlyIssuedBillsWithoutEnableSync) {
  StoreCashRegister(/*enableSync=*/false);
  DataStructures::OrderBill bill;
  bill.UUId = "b1";
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  EXPECT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(bill, "updateTab"));
  EXPECT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(issued, "issuedBill"));
  auto got = exchanged();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].commandtype(), pb::IssueBill);

  status_->SetConnectedStatus(false);
  EXPECT_TRUE(logic_->Area<TabPushes>().SyncOpenTabBill(issued, "issuedBill"));
  EXPECT_TRUE(logic_->Area<TabPushes>().SyncIssuedBillInvoiceNote("ib1", "Hvala", At("2024-06-15T12:00:05Z")));
  EXPECT_EQ(exchanged().size(), 1u);
}

// An exchange whose first call is slow to go out, as a call on a busy link can be; it keeps what reached
// it, in the order it arrived.
class SlowFirstExchange final : public Seams::AbsentTabPushesCloud {
 public:
  platform::Result<void> SendDataForExchange(const platform::Context&, const std::string& payload,
                                             std::string_view) override {
    if (first_.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(mu_);
    arrived_.push_back(payload);
    return {};
  }
  std::vector<std::string> Arrived() {
    std::lock_guard lock(mu_);
    return arrived_;
  }

 private:
  std::atomic<bool> first_{true};
  std::mutex mu_;
  std::vector<std::string> arrived_;
};

// Each push is a change the cloud passes on: a later state of a record overtaking an earlier one would
// leave the other registers with the earlier one.
TEST_F(TabPushesAtTheCloudTest, BackgroundPushesOfARecordReachTheCloudInTheOrderTheyWereStarted) {
  StoreCashRegister(/*enableSync=*/true);
  SlowFirstExchange exchange;
  TabPushes pushes(*db_, *db_, *status_, exchange);
  DataStructures::OpenTable table;
  table.TableId = test_support::Id("0000000000000000000000a1");
  table.TableName = "1";
  DataStructures::OpenTable reopened = table;
  reopened.NumOfBills = 1;
  pushes.startTabPush(table, "updateTable");
  pushes.startTabPush(TableIdText{table.TableId.Hex()}, "deleteTable");
  pushes.startTabPush(reopened, "updateTable");
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
  EXPECT_EQ(exchange.Arrived(), (std::vector<std::string>{platform::json::Encode(table).value(),
                                                          "\"" + table.TableId.Hex() + "\"",
                                                          platform::json::Encode(reopened).value()}));
}

}  // namespace
}  // namespace Logic
