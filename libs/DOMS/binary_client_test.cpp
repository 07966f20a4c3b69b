// The forecourt client over the binary protocol against the simulator's binary listener: the same client
// code, the other wire form.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "libs/DOMS/binmessages.h"
#include "libs/DOMS/client.h"
#include "libs/DOMS/loopback_fixture.h"
#include "testing/fake_forecourt/binary_listener.h"

namespace DOMS {
namespace {

using namespace std::chrono_literals;
using fake_forecourt::BinaryListener;
using fake_forecourt::Station;

using loopback::ctx;
using loopback::eventually;

// The station is declared before the listener because the listener is built on it and must be
// destroyed first.
struct binaryFixture {
  Station station;
  BinaryListener listener{station};

  binaryFixture() {
    station.AddPump("01");
    station.AddPump("02");
    station.SetGrades({{"01", "Bencin 95"}, {"02", "Diesel"}});
  }

  // Besides returning the settings, this sets the station's access code. The code is built from
  // the settings with defaults applied, so that it matches what the client sends; a test that
  // changes other fields does so on the returned copy.
  Config config() {
    Config c;
    c.Protocol = "binary";
    c.Host = "127.0.0.1";
    c.Port = listener.Port();
    c.RequestTimeout = 2s;
    c.DialTimeout = 2s;
    station.SetAccessCode(buildAccessCode(withDefaults(c)));
    return c;
  }
};

TEST(BinaryClient, ConnectsReadsAndCommandsPumps) {
  binaryFixture f;
  f.station.SetDecimals(2, 3, 1);
  // Leaves one finished sale on pump 02, money 2500 at price 1599, which the steps below read,
  // collect and clear.
  f.station.StartFuelling("02", "01", "1234", "2500");
  f.station.FinishFuelling("02", "1599");
  Config c = f.config();
  c.MaintainState = true;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  EXPECT_EQ(client->Decimals(), (Decimals{2, 3, 1}));
  EXPECT_EQ(client->Version(), "512");
  EXPECT_EQ(client->Snapshot().GradeName("02"), "Diesel");

  auto all = client->ReadAllFpStatus(ctx());
  ASSERT_TRUE(all) << all.error().Message();
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].FpID, "02");

  auto buffer = client->ReadTransactionBuffer(ctx(), "02");
  ASSERT_TRUE(buffer);
  ASSERT_EQ(buffer->size(), 1u);
  // The station assigns the sequence number, so it is taken from the buffer and not written into
  // the test.
  const auto seq = (*buffer)[0].TransSeqNo;
  auto collected = client->CollectTransaction(ctx(), "02", seq);
  ASSERT_TRUE(collected) << collected.error().Message();
  EXPECT_EQ(collected->MoneyRaw, "2500");
  EXPECT_EQ(collected->PriceRaw, "1599");
  EXPECT_EQ(collected->Decimals, (Decimals{2, 3, 1}));  // no "TransDecimals": the client's own
  ASSERT_TRUE(client->ClearTransaction(ctx(), "02", seq, collected->VolumeRaw, collected->MoneyRaw, {7, 9}));
  // The client's view follows the station's announcements, which arrive on another connection, so
  // the test polls for the change instead of checking once.
  EXPECT_TRUE(eventually([&] { return client->Transactions("02").empty(); }));

  ASSERT_TRUE(client->CloseFp(ctx(), "01"));
  EXPECT_TRUE(eventually([&] { return client->Pump("01").first.MainState == "01H"; }));
  // Pump 07 was not added to the station, so the request travels and is rejected there; the id "A"
  // below fails earlier, in the encoder.
  auto unknown = client->OpenFp(ctx(), "07");
  EXPECT_TRUE(IsRejectError(unknown.error()));
  EXPECT_TRUE(client->OpenFp(ctx(), "A").error().Is(errBinaryFieldValue)) << "an id the field cannot carry";

  // Looks into the listener's log to show that the reference numbers 7 and 9 reached the wire. The
  // flag guards against a loop that finds no such request and so checks nothing.
  bool sawClear = false;
  for (const auto& r : f.listener.Requests()) {
    if (r.Name != "clear_FpSupTrans_req") continue;
    sawClear = true;
    EXPECT_EQ(boost::json::serialize(r.Body.at("PaymentParameters")), R"({"ReferenceNo":[7,9]})");
  }
  EXPECT_TRUE(sawClear);
  client->Close();
  EXPECT_FALSE(client->IsConnected());
}

TEST(BinaryClient, ReconnectsWithAFreshPair) {
  binaryFixture f;
  Config c = f.config();
  c.AutoReconnect = true;
  c.ReconnectBackoff = 10ms;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  f.listener.DropConnections();
  // Two accepted connections on APC 1 mean the first one and one reconnect. Being connected is
  // tested together with the count, since a connection is accepted before its logon has finished.
  EXPECT_TRUE(eventually([&] { return f.listener.Accepted(1) == 2 && client->IsConnected(); }));
  EXPECT_EQ(f.listener.Accepted(2), 2);
  EXPECT_TRUE(client->ReadFpStatus(ctx(), "01"));
  client->Close();
}

// Runs once for each of the two callbacks, with a new station and listener each time so that the
// first loss leaves nothing behind for the second.
TEST(BinaryClient, CallbacksMayCloseTheClientWhenThePairIsLost) {
  for (bool fromStateChange : {false, true}) {
    binaryFixture f;
    loopback::expectCallbacksMayCloseOnLoss(f.config(), [&] { f.listener.DropConnections(); }, fromStateChange);
  }
}

TEST(BinaryClient, DecimalsBeyondTheMaxFallBackToTheDefaults) {
  binaryFixture f;
  loopback::expectDecimalsBeyondTheMaxFallBack(f.config(), f.station, 40);  // the field's 7 bits carry up to 127
}

TEST(BinaryClient, CloseIsFinalEvenBeforeTheFirstConnect) {
  binaryFixture f;
  // The count adds up both ports, and the expected 0 shows that neither was dialled after the
  // close.
  loopback::expectConnectAfterCloseOpensNothing(f.config(),
                                                [&] { return f.listener.Accepted(1) + f.listener.Accepted(2); }, 0);
}

}  // namespace
}  // namespace DOMS
