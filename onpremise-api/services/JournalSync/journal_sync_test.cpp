// The sending passes over a real store file and the fake cloud on loopback. The send calls here carry
// the caller's deadline to the call the way the cloud link's call path does; what the link adds on its
// own (metadata, its per-method deadline) belongs to its tests.
#include "onpremise-api/services/JournalSync/journal_sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/client.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/support/values.h"

namespace JournalSync {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using test_support::At;

// The caller's deadline, if any, on a call's context.
void carryDeadline(const platform::Context& ctx, grpc::ClientContext& call) {
  // gRPC takes a wall-clock deadline while the context's runs on the steady clock, so the two
  // cannot be assigned to each other. The time left is measured on the steady clock and added to
  // the wall clock's now: with 300 ms left the call ends at system now + 300 ms.
  if (auto deadline = ctx.Deadline()) {
    call.set_deadline(std::chrono::system_clock::now() + (*deadline - std::chrono::steady_clock::now()));
  }
}

// Fixture that joins the base fixture's store, context and report counter (db_, ctx_, reports_)
// with a fake cloud of its own for each test. The tests seed the journal with Pending, fix the
// cloud's answer with Accept, run a pass, then check what was sent through Requests and what
// stayed through PendingCount.
class JournalSyncTest : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    auto started = fake_cloud::FakeCloud::Start();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null cloud_.
    ASSERT_TRUE(started) << started.error().Message();
    cloud_ = std::move(*started);
    client_ = Tarno_gRPC::NewTarnoEndpointAPIGRPCClient(cloud_->Dial());
    // The send calls capture this and use client_, so they are valid only while the fixture lives.
    send_ = [this](const platform::Context& ctx, const pb::JournalEvents& request) {
      grpc::ClientContext call;
      carryDeadline(ctx, call);
      return client_->SendJournalEvents(call, request);
    };
    sendFuel_ = [this](const platform::Context& ctx, const pb::GasStationJournalEvents& request) {
      grpc::ClientContext call;
      carryDeadline(ctx, call);
      return client_->SendGasStationJournalEvents(call, request);
    };
  }

  // `count` cash-register events one second apart, their uuids in key order.
  std::vector<std::string> Pending(int count, const char* from = "2025-06-01T10:00:00+02:00") {
    std::vector<std::string> uuids;
    for (int i = 0; i < count; ++i) {
      rec::JournalEvent event;
      event.UUID = *platform::NewUUID();
      event.Action = std::string(rec::Journal::OrderOrdered);
      event.Timestamp = At(from).Add(std::chrono::seconds(i));
      // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot stand in a
      // function that returns a value.
      EXPECT_TRUE(db_->CreateCashRegisterJournalEvent(ctx_, event));
      uuids.push_back(event.UUID);
    }
    return uuids;
  }

  // Sets one fixed reply that the cloud gives to every SendJournalEvents call of the test. It may
  // therefore name uuids outside the batch being answered, and the pass has to pick out those that
  // belong to it.
  void Accept(const std::vector<std::string>& uuids) {
    pb::ConfirmationJournalEvents reply;
    for (const auto& uuid : uuids) reply.add_accepted_uuids(uuid);
    reply.set_error(1);  // neither error nor message is read
    reply.set_message("ignored");
    cloud_->SetReply("SendJournalEvents", reply);
  }

  // Decodes the recorded calls in the order they were made, so index 0 is the first batch.
  std::vector<pb::JournalEvents> Requests() const {
    std::vector<pb::JournalEvents> out;
    for (const auto& call : cloud_->CallsTo("SendJournalEvents")) out.push_back(call.Request<pb::JournalEvents>());
    return out;
  }

  // Counts the raw records of the bucket, so records the store cannot decode are included. A
  // bucket that cannot be read counts as 0.
  std::size_t PendingCount() {
    std::size_t count = 0;
    auto stored = ReadRaw({BoltDB::kCashRegisterJournalEvents});
    if (stored) count = stored->size();
    return count;
  }

  // Members are destroyed in reverse order, so the send calls and the client go before the cloud
  // they are connected to.
  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::shared_ptr<Tarno_gRPC::TarnoEndpointAPIGRPCClient> client_;
  SendJournalEventsCall send_;
  SendGasStationJournalEventsCall sendFuel_;
};

TEST_F(JournalSyncTest, AcceptedEventsGoInBatchesOfAHundredInKeyOrder) {
  // 250 events make batches of 100, 100 and 50. The reply names all 250 each time, yet a batch
  // deletes only its own events, otherwise the second request would find nothing to send.
  const auto uuids = Pending(250);
  Accept(uuids);
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].events_size(), 100);
  EXPECT_EQ(requests[1].events_size(), 100);
  EXPECT_EQ(requests[2].events_size(), 50);
  // The second batch starts where the first ended: its event 0 is uuids[100], its event 99 is
  // uuids[199].
  for (int i = 0; i < 100; ++i) EXPECT_EQ(requests[1].events(i).uuid(), uuids[100 + i]);
  EXPECT_EQ(PendingCount(), 0u);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(JournalSyncTest, APassSendsAtMostFiveBatches) {
  // Five batches of 100 take uuids[0] to uuids[499], so the 100 left start at uuids[500] although
  // the cloud would have accepted them too.
  const auto uuids = Pending(600);
  Accept(uuids);
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  EXPECT_EQ(Requests().size(), 5u);
  auto left = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(left);
  ASSERT_EQ(left->Events.size(), 100u);
  EXPECT_EQ(left->Events[0].UUID, uuids[500]);
}

TEST_F(JournalSyncTest, AReplyAcceptingNoneEndsThePassAndDeletesNothing) {
  Pending(30);
  // Were the pass to go on after a reply that accepts nothing of its batch, it would read the same
  // 30 events and send them again until the batch limit; one request shows that it stops.
  Accept({"someone-else's"});
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(PendingCount(), 30u);
}

TEST_F(JournalSyncTest, OnlyTheAcceptedAreDeletedAndTheRestAreOfferedAgain) {
  const auto uuids = Pending(10);
  // Three of the ten are accepted and "unknown" matches no event, so 10 - 3 = 7 remain.
  Accept({uuids[0], uuids[5], uuids[7], "unknown"});
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  const auto requests = Requests();
  // The second batch offers the seven left; the reply names none of them, so the pass ends.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].events_size(), 7);
  auto left = db_->GetJournalEvents(ctx_);
  ASSERT_EQ(left->Events.size(), 7u);
  for (const auto& event : left->Events) {
    EXPECT_NE(event.UUID, uuids[0]);
    EXPECT_NE(event.UUID, uuids[5]);
    EXPECT_NE(event.UUID, uuids[7]);
  }
}

TEST_F(JournalSyncTest, AFailedCallKeepsEveryEventAndReturnsItsError) {
  Pending(12);
  // The failure comes from the cloud, so the gRPC status code has to survive the way through the
  // client and the pass for the caller to read it from the error.
  cloud_->SetStatus("SendJournalEvents", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  auto failed = SyncJournalEvents(ctx_, *db_, send_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(PendingCount(), 12u);
  EXPECT_EQ(reports_.Count(), 0u);

  // The caller's deadline reaches the call.
  cloud_->SetStatus("SendJournalEvents", grpc::Status::OK);
  // The delay is far longer than the 300 ms given below, so the call can end with
  // DEADLINE_EXCEEDED only if the context's deadline was carried over to it.
  cloud_->SetDelay("SendJournalEvents", 20s);
  auto [bounded, release] = ctx_.WithTimeout(std::chrono::milliseconds(300));
  auto late = SyncJournalEvents(bounded, *db_, send_);
  release();
  ASSERT_FALSE(late);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(late.error()), grpc::StatusCode::DEADLINE_EXCEEDED);
  EXPECT_EQ(PendingCount(), 12u);
}

TEST_F(JournalSyncTest, WhileTheLinkCannotSendEveryEventStays) {
  Pending(3);
  // Stands in for a link without a client: the error comes back before any call is made, and the
  // pass must hand it on in a form that CloudUnreachable still recognises.
  SendJournalEventsCall absent = [](const platform::Context&, const pb::JournalEvents&)
      -> platform::Result<pb::ConfirmationJournalEvents> {
    return platform::Fail(Seams::NotAvailable("cloud link", "SendJournalEvents"));
  };
  auto failed = SyncJournalEvents(ctx_, *db_, absent);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(Seams::CloudUnreachable(failed.error()));
  EXPECT_EQ(PendingCount(), 3u);
  EXPECT_TRUE(cloud_->Calls().empty());
}

TEST_F(JournalSyncTest, AnEmptyJournalSendsNothing) {
  // Both passes succeed here: an empty journal is a normal end, not an error.
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  ASSERT_TRUE(SyncGasStationJournalEvents(ctx_, *db_, sendFuel_));
  EXPECT_TRUE(cloud_->Calls().empty());
}

// One record the store cannot read in the cash-register journal and one event of a type that is no code
// in the fuel-station journal, among good events of each.
TEST_F(JournalSyncTest, BrokenRecordsAreSetAsideOnceAndTheGoodOnesSent) {
  const auto uuids = Pending(3);
  const std::string unreadableKey = "2025-06-01T10:00:01.5+02:00-unreadable";
  // Well-formed JSON whose action the store does not know, so the read rejects it. It is written
  // raw because it has to be stored as exactly this text, which is compared again in the
  // quarantine bucket.
  const std::string unreadableText = R"({"uuid":"unreadable","action":"table_reserved","data":{}})";
  PutRaw({BoltDB::kCashRegisterJournalEvents}, unreadableKey, unreadableText);
  Accept(uuids);

  std::vector<std::string> fuelUuids;
  std::string unknownKey;
  // Event 2 of the four gets the unknown type. The store takes it without complaint and only the
  // conversion rejects it, which covers the second way into quarantine. Its key is kept for the
  // checks below; the other three uuids go into the cloud's reply.
  for (int i = 0; i < 4; ++i) {
    rec::GasStationJournalEvent event;
    event.UUID = *platform::NewUUID();
    event.Type = std::string(i == 2 ? "nozzle_lifted" : rec::GasStationJournal::GasStationOpened);
    event.Timestamp = At("2025-06-01T10:00:00Z").Add(std::chrono::seconds(i));
    ASSERT_TRUE(db_->CreateGasStationJournalEvent(ctx_, event));
    if (i == 2) {
      unknownKey = event.GetDatabaseKey();
    } else {
      fuelUuids.push_back(event.UUID);
    }
  }
  pb::ConfirmationGasStationJournalEvents fuelReply;
  for (const auto& uuid : fuelUuids) fuelReply.add_accepted_uuids(uuid);
  cloud_->SetReply("SendGasStationJournalEvents", fuelReply);

  // Two passes over each journal at once: whichever moves a broken record reports it.
  std::vector<std::thread> passes;
  for (int i = 0; i < 2; ++i) {
    passes.emplace_back([this] { EXPECT_TRUE(SyncJournalEvents(ctx_, *db_, send_)); });
    passes.emplace_back([this] { EXPECT_TRUE(SyncGasStationJournalEvents(ctx_, *db_, sendFuel_)); });
  }
  // All four passes must have ended before anything is counted, as each may still send, move or
  // report.
  for (auto& pass : passes) pass.join();

  // One report for each broken record, although two passes ran over each journal and both may have
  // read it.
  EXPECT_EQ(reports_.Count(), 2u);
  EXPECT_EQ(reports_.CountContaining("cash-register journal: record " + unreadableKey +
                                     " moved to quarantine: unknown action: table_reserved"),
            1u);
  EXPECT_EQ(reports_.CountContaining("fuel-station journal: record " + unknownKey +
                                     R"( moved to quarantine: unhandled gas station journal event type "nozzle_lifted")"),
            1u);
  // Overlapping passes may send the same good event twice, so the number of calls is not checked,
  // only that no request holds a broken record.
  for (const auto& call : cloud_->CallsTo("SendJournalEvents")) {
    const auto request = call.Request<pb::JournalEvents>();
    for (const auto& event : request.events()) EXPECT_NE(event.uuid(), "unreadable");
  }
  for (const auto& call : cloud_->CallsTo("SendGasStationJournalEvents")) {
    const auto request = call.Request<pb::GasStationJournalEvents>();
    for (const auto& event : request.events()) EXPECT_NE(event.type(), "nozzle_lifted");
  }
  EXPECT_EQ(ReadRaw({BoltDB::kCashRegisterJournalEventsQuarantine})->at(unreadableKey), unreadableText);
  EXPECT_EQ(ReadRaw({BoltDB::kGasStationJournalEventsQuarantine})->count(unknownKey), 1u);
  EXPECT_EQ(PendingCount(), 0u);
  EXPECT_TRUE(ReadRaw({BoltDB::kGasStationJournalEvents})->empty());

  // The next passes find nothing to send and nothing to report.
  const auto callsBefore = cloud_->Calls().size();
  // These run after the overlapping passes are done, so an unchanged call count and still two
  // reports show that a moved record is not picked up again.
  ASSERT_TRUE(SyncJournalEvents(ctx_, *db_, send_));
  ASSERT_TRUE(SyncGasStationJournalEvents(ctx_, *db_, sendFuel_));
  EXPECT_EQ(cloud_->Calls().size(), callsBefore);
  EXPECT_EQ(reports_.Count(), 2u);
}

}  // namespace
}  // namespace JournalSync
