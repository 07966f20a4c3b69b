/*
 * Runs the JPL client end to end against a loopback controller. Every test builds its own Fixture:
 * the station holds the forecourt state, while the listener records requests, pushes messages and
 * injects faults. Faults set before Connect also hit the logon; those set afterwards leave it
 * alone. The checks then look at replies, the cache, log lines and the recorded requests. What
 * happens on other threads is polled with eventually or awaited through a promise with a time
 * limit, so a broken client fails the test instead of hanging it there.
 */
#include "libs/DOMS/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "libs/DOMS/jpl.h"
#include "libs/DOMS/loopback_fixture.h"

namespace DOMS {
namespace {

using namespace loopback;

TEST(JPLClient, LogsOnReadsDecimalsAndCorrelatesFromC1) {
  Fixture f;
  f.station->SetDecimals(2, 3, 1);
  auto client = New(f.config());
  // Zero decimals before Connect show that the 2/3/1 checked below comes from the status read and
  // not from the configuration.
  EXPECT_EQ(client->Decimals(), Decimals{});
  ASSERT_TRUE(client->Connect(ctx()));
  EXPECT_TRUE(client->IsConnected());
  EXPECT_EQ(client->Decimals(), (Decimals{2, 3, 1}));
  EXPECT_EQ(client->FcInfo().FcSwVersionNo, "5.12");
  // Polled, unlike FcInfo above: the version may arrive only after Connect has returned.
  EXPECT_TRUE(eventually([&] { return client->Version() == "1.0"; }));
  auto requests = f.listener->Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].Name, "FcLogon_req");
  EXPECT_EQ(requests[0].CorrelationID, "c1");
  EXPECT_EQ(requests[1].Name, "FcStatus_req");
  EXPECT_EQ(requests[1].CorrelationID, "c2");
  // The raw text is compared, so a change of member order, spacing or sub code fails here even
  // where the parsed content would be equal.
  EXPECT_EQ(requests[1].Raw, R"({"name":"FcStatus_req","subCode":"02H","correlationId":"c2","data":{}})");
  // The secret reaches the controller and nothing else.
  EXPECT_EQ(f.log->All().find(kPassword + std::string(",RI")), std::string::npos);
  EXPECT_TRUE(client->Close());
  EXPECT_FALSE(client->IsConnected());
  // The second Close finds closed_ set and reports success. A request afterwards still reaches the
  // old transport, which refuses it instead of letting it time out.
  EXPECT_TRUE(client->Close());
  EXPECT_TRUE(client->ReadFcStatus(ctx()).error().Is(ErrNotConnected));
}

TEST(JPLClient, DecimalsBeyondTheMaxFallBackToTheDefaults) {
  Fixture f;
  // 2000000000 is below the 32-bit signed limit of 2147483647, so it is a number too large for
  // decimals and not one that overflows such an integer.
  expectDecimalsBeyondTheMaxFallBack(f.config(), *f.station, 2000000000);
}

TEST(JPLClient, LogonFailures) {
  struct Case {
    std::string name;
    std::function<void(Fixture&, Config&)> setup;
    std::string wantPrefix;
  } cases[] = {
      {"wrong access code", [](Fixture&, Config& c) { c.Password = "other"; }, "doms: request rejected: access_error"},
      {"silent logon",
       [](Fixture& f, Config&) {
         JPLFaults faults;
         faults.Silent = {"FcLogon_req"};
         f.listener->SetFaults(faults);
       },
       "doms: timeout waiting for FcLogon_req response"},
      {"dropped during logon",
       [](Fixture& f, Config&) {
         JPLFaults faults;
         faults.DropOn = {"FcLogon_req"};
         f.listener->SetFaults(faults);
       },
       "doms: not connected"},
      {"nobody listening", [](Fixture& f, Config&) { f.listener->Stop(); }, "doms: dial 127.0.0.1:"},
  };
  for (const auto& k : cases) {
    Fixture f;
    Config c = f.config();
    // Runs between taking the config and building the client, so a case may change the client's
    // side, the controller's side or both.
    k.setup(f, c);
    std::atomic<int> disconnects{0};
    auto client = New(c);
    client->OnDisconnect([&](const platform::Error&) { ++disconnects; });
    auto r = client->Connect(ctx());
    ASSERT_FALSE(r) << k.name;
    // Only the start is compared, because the rest of a message can vary, such as the port in the
    // dial error.
    EXPECT_TRUE(r.error().Message().starts_with(k.wantPrefix)) << k.name << ": " << r.error().Message();
    EXPECT_FALSE(client->IsConnected()) << k.name;
    // With no listener the connection never came up, so there is no loss to report. In the other
    // cases it was open before the logon failed, and the loss is reported exactly once, possibly
    // after Connect has returned.
    if (k.name == "nobody listening") {
      EXPECT_EQ(disconnects.load(), 0);
    } else {
      EXPECT_TRUE(eventually([&] { return disconnects.load() == 1; })) << k.name;
    }
    client->Close();
  }
}

TEST(JPLClient, CloseIsFinalEvenBeforeTheFirstConnect) {
  Fixture f;
  expectConnectAfterCloseOpensNothing(f.config(), [&] { return f.listener->Connections(); }, 1);
}

TEST(JPLClient, RequestsBeforeTheLogonCompletesAreNotSent) {
  Fixture f;
  JPLFaults faults;
  // The slow logon holds open the window in which the early request is made; the 10 s request
  // timeout below keeps the logon itself from timing out.
  faults.Delay["FcLogon_req"] = 1s;
  f.listener->SetFaults(faults);
  Config c = f.config();
  c.RequestTimeout = 10s;
  auto client = New(c);
  auto connecting = std::async(std::launch::async, [&] { return client->Connect(ctx()); });
  ASSERT_TRUE(eventually([&] { return !f.requests("FcLogon_req").empty(); }));
  auto early = client->ReadFpStatus(ctx(), "01");
  ASSERT_FALSE(early);
  EXPECT_TRUE(early.error().Is(ErrNotConnected));
  ASSERT_TRUE(connecting.get());
  // Looked at only after the logon is through, so a request that had been queued instead of
  // refused would have a chance to show up here.
  EXPECT_TRUE(f.requests("FpStatus_req").empty());
  // Ids count from the logon: c1 logon, c2 status read, then c3 and c4.
  ASSERT_TRUE(client->ReadFpStatus(ctx(), "01"));
  ASSERT_TRUE(client->ReadFpStatus(ctx(), "02"));
  auto statuses = f.requests("FpStatus_req");
  ASSERT_EQ(statuses.size(), 2u);
  // Being c4 also shows that the refused request used up no id; otherwise this one would be c5.
  // The default config does no seeding, which would take ids as well.
  EXPECT_EQ(statuses[1].CorrelationID, "c4");
  client->Close();
}

TEST(JPLClient, UnsolicitedMultiMessagesSplitIntoEvents) {
  Fixture f;
  Config c = f.config();
  c.MaintainState = true;
  auto client = New(c);
  std::mutex mu;
  std::vector<std::string> events;
  client->OnEvent([&](const Event& e) {
    std::lock_guard lock(mu);
    events.push_back(e.Name + " " + e.Data);
  });
  ASSERT_TRUE(client->Connect(ctx()));
  // The list is replaced by a string. The client has to log this and keep the connection, which
  // the messages sent next over the same connection prove.
  f.listener->Send({"MultiMessage_resp", "00H", {{"messages", "not a list"}}});
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: failed to decode MultiMessage").empty(); }));
  fake_forecourt::Pump seven;
  seven.Id = "07";
  seven.MainState = "0BH";
  fake_forecourt::Pump eight;
  eight.Id = "08";
  // The first inner message carries the id c99, which no request of this client has used; it still
  // has to come out as an event and not be dropped as a stray reply.
  boost::json::array inner{
      boost::json::object{{"name", "FpStatus_resp"}, {"subCode", "03H"}, {"correlationId", "c99"},
                          {"data", Station::StatusBody(seven)}},
      boost::json::object{{"name", "FcPriceSetStatus_resp"}, {"subCode", "00H"}, {"data", {{"FcPriceSetId", "09"}}}}};
  f.listener->Send({"MultiMessage_resp", "00H", {{"messages", inner}}});
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mu);
    return events.size() >= 2;
  }));
  {
    std::lock_guard lock(mu);
    EXPECT_TRUE(events[0].starts_with("FpStatus_resp ")) << events[0];
    EXPECT_EQ(events[1], R"(FcPriceSetStatus_resp {"FcPriceSetId":"09"})");
  }
  EXPECT_EQ(client->Pump("07").first.MainStateName, "Fuelling_terminated");
  // A price status event leaves the cached price set alone.
  EXPECT_EQ(client->Prices().PriceSetID, "01");
  // A buffer report without a pump id changes nothing.
  f.station->StartFuelling("02", "01", "5", "9");
  f.station->FinishFuelling("02", "1599");
  ASSERT_TRUE(eventually([&] { return client->Transactions("02").size() == 1; }));
  f.listener->Send({"FpSupTransBufStatus_resp", "03H", {{"TransInSupBuffer", boost::json::array{}}}});
  // Serves as a marker: messages are handled in the order sent, so once pump 08 is in the cache,
  // the buffer report before it has been dealt with and the check on pump 02 means something.
  f.listener->Send({"FpStatus_resp", "03H", Station::StatusBody(eight)});
  ASSERT_TRUE(eventually([&] { return client->Pump("08").second; }));
  EXPECT_EQ(client->Transactions("02").size(), 1u);
  client->Close();
}

TEST(JPLClient, WithoutAutoReconnectALostConnectionStaysLostAndPollingPauses) {
  Fixture f;
  Config c = f.config();
  c.MaintainState = true;
  c.PollInterval = 10ms;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  // The seeding in Connect reads the price set once and each poll reads it again, so three
  // requests mean at least two polls have run.
  ASSERT_TRUE(eventually([&] { return f.requests("FcPriceSet_req").size() >= 3; }));
  f.listener->DropAll();
  ASSERT_TRUE(eventually([&] { return !client->Snapshot().Connected; }));
  // Counted once the loss is visible. The 100 ms that follow are ten poll periods, so a supervisor
  // that went on polling while disconnected would raise the number.
  const auto seen = f.listener->Requests().size();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(f.listener->Requests().size(), seen);
  EXPECT_EQ(f.listener->Connections(), 1);
  EXPECT_FALSE(client->IsConnected());
  client->Close();
}

TEST(JPLClient, AnEventHandlerWaitingOnItsOwnTransportTimesOut) {
  Fixture f;
  auto client = New(f.config());
  std::promise<std::string> answer;
  std::atomic<bool> once{false};
  client->OnEvent([&](const Event& e) {
    // The order matters: other events return before the exchange and do not use up the one chance.
    // A second pass would call set_value again, which throws.
    if (!e.IsFpStatus() || once.exchange(true)) return;
    // Events run on the transport's reading task, which cannot read the reply while this waits.
    auto r = client->ReadFpStatus(ctx(), "01");
    answer.set_value(r ? std::string("answered") : r.error().Message());
  });
  ASSERT_TRUE(client->Connect(ctx()));
  // Changes pump 02 while the handler asks for pump 01, so the event and the reply it waits for
  // cannot be confused.
  f.station->SetMainState("02", "01H");
  auto fut = answer.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fut.get(), "doms: timeout waiting for FpStatus_req response");
  // The connection survives; the late reply is dropped, not handed to the next request.
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: dropped reply of a request no longer waiting").empty(); }));
  // Asks for something other than a status, so that the late status reply, if it were handed over,
  // could not pass for the answer.
  auto next = client->ReadFpError(ctx(), "01");
  ASSERT_TRUE(next) << next.error().Message();
  EXPECT_EQ(next->FpID, "01");
  client->Close();
}

TEST(JPLClient, ConnectionDroppedMidRequest) {
  Fixture f;
  auto client = New(f.config());
  std::promise<std::string> cause;
  client->OnDisconnect([&](const platform::Error& e) { cause.set_value(e.Message()); });
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  // Set after Connect and only for this request, so the logon and the status read go through and
  // the drop falls in the middle of a waiting request.
  faults.DropOn = {"FpStatus_req"};
  f.listener->SetFaults(faults);
  auto r = client->ReadFpStatus(ctx(), "01");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(ErrNotConnected)) << r.error().Message();
  auto fut = cause.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  // The same loss is seen in two ways: the waiting request fails with the general ErrNotConnected,
  // while the callback gets the underlying read error.
  EXPECT_TRUE(fut.get().starts_with("doms: read: ")) << "the read error is the cause";
  EXPECT_FALSE(client->IsConnected());
  EXPECT_FALSE(client->Snapshot().Connected);
  client->Close();
}

TEST(JPLClient, CallbacksMayCloseTheClientWhenTheConnectionIsLost) {
  // handleDisconnect first marks the store disconnected, which runs the state handler, and only
  // then calls the disconnect handler. Both places have to cope with the client being closed
  // inside them.
  for (bool fromStateChange : {false, true}) {
    Fixture f;
    expectCallbacksMayCloseOnLoss(f.config(), [&] { f.listener->DropAll(); }, fromStateChange);
  }
}

TEST(JPLClient, ConcurrentRequestsArePairedWithTheirReplies) {
  Fixture f;
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  // Replies of pump 01 come late, so they overtake each other with those of pump 02.
  JPLFaults faults;
  faults.Delay["FpErrorMsg_req"] = 30ms;
  f.listener->SetFaults(faults);
  std::vector<std::future<bool>> results;
  for (int i = 0; i < 16; ++i) {
    // Eight even tasks ask for the delayed errors of pump 01 and eight odd ones for the statuses
    // of pump 02. The pump id in each answer tells whether it reached the right caller. The index
    // is captured by value because the loop moves on.
    results.push_back(std::async(std::launch::async, [&, i] {
      if (i % 2 == 0) {
        auto e = client->ReadFpError(ctx(), "01");
        return e && e->FpID == "01";
      }
      auto s = client->ReadFpStatus(ctx(), "02");
      return s && s->FpID == "02";
    }));
  }
  for (auto& r : results) EXPECT_TRUE(r.get());
  client->Close();
}

TEST(JPLClient, RepliesWithoutIdsOnlyCompleteTheirOwnRequest) {
  Fixture f;
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  // The same faults object is extended further down, so replies stay without ids for the rest of
  // the test and the rename is added on top.
  faults.EchoCorrelation = false;
  f.listener->SetFaults(faults);
  // Without ids the oldest waiting request takes a reply of its own kind.
  auto status = client->ReadFpStatus(ctx(), "01");
  ASSERT_TRUE(status) << status.error().Message();
  EXPECT_EQ(status->FpID, "01");
  // A renamed reply answers nothing: it is dropped and the request times out.
  faults.Rename["FpStatus_resp"] = "FpErrorMsg_resp";
  f.listener->SetFaults(faults);
  auto stray = client->ReadFpStatus(ctx(), "01");
  ASSERT_FALSE(stray);
  EXPECT_EQ(stray.error().Message(), "doms: timeout waiting for FpStatus_req response");
  EXPECT_FALSE(f.log->Lines("doms: dropped reply that answers no waiting request").empty());
  // A reject fails it.
  auto rejected = client->ReadFpStatus(ctx(), "77");
  ASSERT_FALSE(rejected);
  EXPECT_TRUE(IsRejectError(rejected.error()));
  client->Close();
}

TEST(JPLClient, LateReplyOfATimedOutRequestIsDropped) {
  Fixture f;
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  // Longer than the fixture's request timeout, so the request gives up while its reply is still on
  // the way.
  faults.Delay["FpErrorMsg_req"] = 400ms;
  f.listener->SetFaults(faults);
  auto late = client->ReadFpError(ctx(), "01");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().Message(), "doms: timeout waiting for FpErrorMsg_req response");
  // The late reply arrives while another request waits: it must not be taken as that one's answer.
  faults.Delay.clear();
  // The 200 ms keep the second request waiting, so that the stale reply can land during that wait.
  // Asking for pump 02 after pump 01 would make a mix-up visible in the id.
  faults.Delay["FpStatus_req"] = 200ms;
  f.listener->SetFaults(faults);
  auto next = client->ReadFpStatus(ctx(), "02");
  ASSERT_TRUE(next) << next.error().Message();
  EXPECT_EQ(next->FpID, "02");
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: dropped reply of a request no longer waiting").empty(); }));
  EXPECT_TRUE(client->IsConnected());
  client->Close();
}

TEST(JPLClient, BadFramesAreSkippedAndFramingToleratesSplitsJoinsAndJunk) {
  Fixture f;
  auto client = New(f.config());
  std::mutex mu;
  std::vector<std::string> events;
  client->OnEvent([&](const Event& e) {
    std::lock_guard lock(mu);
    events.push_back(e.Name);
  });
  // Set before Connect, so the logon and the status read already have to get through split frames
  // and junk.
  JPLFaults faults;
  faults.SplitFrames = true;
  faults.JunkBeforeFrames = true;
  f.listener->SetFaults(faults);
  ASSERT_TRUE(client->Connect(ctx()));
  // Two complete frames between start and end bytes: one with broken JSON, one with nothing but
  // spaces. Neither may end the connection or reach the handler, which the event checks below
  // confirm.
  f.listener->SendRaw("\x02{not json\x03\x02   \x03");
  const std::string a = JPLListener::Frame({"FcStatus_resp", "00H", {}}, "", false);
  const std::string b = JPLListener::Frame({"FpStatus_resp", "03H", {{"FpId", "01"}}}, "", false);
  // Both frames go out in a single write, so the reader has to separate them itself and keep their
  // order.
  f.listener->SendRaw(a + b);
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(mu);
    return events.size() >= 2;
  }));
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(events[0], "FcStatus_resp");
    EXPECT_EQ(events[1], "FpStatus_resp");
  }
  EXPECT_FALSE(f.log->Lines("doms: failed to decode message").empty());
  EXPECT_TRUE(client->ReadFpStatus(ctx(), "01"));
  client->Close();
}

TEST(JPLClient, OversizedFrameEndsTheConnection) {
  Fixture f;
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  std::promise<std::string> cause;
  client->OnDisconnect([&](const platform::Error& e) { cause.set_value(e.Message()); });
  // A start byte with no end byte after it: the limit has to act on a frame still being collected,
  // since a check made only on finished frames would never run here.
  f.listener->SendRaw("\x02" + std::string(kMaxJPLFrame + 10, 'x'));
  auto fut = cause.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fut.get(), "doms: frame exceeds the size limit");
  client->Close();
}

// An event handler that blocks holds up dispatch; the frames the controller goes on sending meanwhile are
// bounded in number, and past the bound the connection ends with its cause.
TEST(JPLClient, FramesPilingUpBehindABlockedHandlerEndTheConnection) {
  Fixture f;
  auto client = New(f.config());
  std::promise<void> release;
  // The reading task may still be in the handler when the test ends (Close does not wait for it): the
  // handler shares what it touches instead of referring to the test's locals.
  std::shared_future<void> released = release.get_future().share();
  auto events = std::make_shared<std::atomic<int>>(0);
  client->OnEvent([released, events](const Event&) {
    // Only the first event blocks. Later ones would pass straight through and raise the counter,
    // which the last check relies on.
    if ((*events)++ == 0) released.wait();
  });
  std::promise<std::string> cause;
  client->OnDisconnect([&](const platform::Error& e) { cause.set_value(e.Message()); });
  ASSERT_TRUE(client->Connect(ctx()));
  const std::string frame =
      JPLListener::Frame(fake_forecourt::Message{"FpStatus_resp", "03H", Station::StatusBody(f.station->Pumps()[0])}, "",
                         false);
  std::string burst;
  // One frame is taken out and held by the blocked handler, kMaxQueuedJPLFrames more fill the
  // queue, and the last one goes past the bound.
  for (std::size_t i = 0; i < kMaxQueuedJPLFrames + 2; ++i) burst += frame;
  f.listener->SendRaw(burst);
  auto fut = cause.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fut.get(), "doms: frames waiting for dispatch exceed the limit");
  // Released only after the cause has been checked, so the handler stays blocked during the whole
  // burst, and before Close, so that Close does not meet a handler still waiting for the test.
  release.set_value();
  EXPECT_FALSE(client->IsConnected());
  client->Close();
  // Frames left in the queue when the connection ended must not be delivered once the handler is
  // free again.
  EXPECT_LE(events->load(), 1);
}

TEST(JPLClient, SilenceEndsTheConnectionAndHeartbeatsKeepItUp) {
  for (bool controllerBeats : {false, true}) {
    Fixture f;
    Config c = f.config();
    // With a controller beat every 20 ms, about seven fall into the 150 ms window, so one or two
    // late beats do not end the connection on a busy machine.
    c.ReceiveTimeout = 150ms;
    c.HeartbeatInterval = 20ms;
    JPLFaults faults;
    if (controllerBeats) faults.Heartbeat = 20ms;
    f.listener->SetFaults(faults);
    auto client = New(c);
    std::atomic<int> disconnects{0};
    client->OnDisconnect([&](const platform::Error&) { ++disconnects; });
    ASSERT_TRUE(client->Connect(ctx()));
    if (controllerBeats) {
      // Heartbeats both ways: the client keeps sending its own.
      EXPECT_TRUE(eventually([&] {
        int n = 0;
        for (const auto& r : f.listener->Requests()) n += r.Name == "heartbeat";
        // Ten beats at 20 ms take about 200 ms, longer than the receive timeout, so the connection
        // has outlived at least one full window by then.
        return n >= 10;
      }));
      EXPECT_TRUE(client->IsConnected());
      EXPECT_EQ(disconnects.load(), 0);
    } else {
      EXPECT_TRUE(eventually([&] { return disconnects.load() == 1; }));
      EXPECT_FALSE(client->IsConnected());
    }
    client->Close();
  }
}

TEST(JPLClient, CloseFailsWaitingRequestsAndRunsTheCallbackOnce) {
  Fixture f;
  Config c = f.config();
  c.RequestTimeout = 30s;  // only the close can end the wait
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  faults.Silent = {"FpStatus_req"};
  f.listener->SetFaults(faults);
  std::atomic<int> disconnects{0};
  std::atomic<bool> causeEmpty{false};
  client->OnDisconnect([&](const platform::Error& e) {
    ++disconnects;
    // Closing on purpose gives an empty error, which is how a callback can tell it from a lost
    // connection.
    causeEmpty = e.Empty();
  });
  auto waiting = std::async(std::launch::async, [&] {
    return client->ReadFpStatus(ctx(), "01");
  });
  // Waits until the request has reached the controller, so that Close meets one that is really
  // waiting and not one yet to be sent.
  EXPECT_TRUE(eventually([&] {
    for (const auto& r : f.listener->Requests()) {
      if (r.Name == "FpStatus_req") return true;
    }
    return false;
  }));
  client->Close();
  auto r = waiting.get();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(ErrNotConnected)) << r.error().Message();
  EXPECT_TRUE(eventually([&] { return disconnects.load() == 1; }));
  EXPECT_TRUE(causeEmpty.load());
}

TEST(JPLClient, ContextEndsTheWait) {
  Fixture f;
  Config c = f.config();
  c.RequestTimeout = 10s;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  faults.Silent = {"FpStatus_req"};
  f.listener->SetFaults(faults);
  auto [cctx, cancel] = ctx().WithCancel();
  // The init capture copies the cancel function into the closure, so the thread does not depend on
  // the structured binding. At 20 ms the cancel comes long before the 10 s request timeout and has
  // to be what ends the wait.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(20ms);
    cancel();
  });
  auto r = client->ReadFpStatus(cctx, "01");
  // Joined before the first ASSERT, which returns from the test on failure; destroying a thread
  // that is still joinable would terminate the process.
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(platform::ErrCanceled));
  client->Close();
}

TEST(JPLClient, RequestsSendTheirBodies) {
  Fixture f;
  f.station->StartFuelling("01", "01", "1000", "1599");
  f.station->FinishFuelling("01", "1599");
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  // Later matches overwrite earlier ones, so the result is the body of the latest request of that
  // name, or an empty string if there was none.
  auto lastBody = [&](const std::string& name) {
    std::string body;
    for (const auto& r : f.listener->Requests()) {
      if (r.Name == name) body = r.Data;
    }
    return body;
  };
  // Money and volume are both given and money wins: its 1000 is sent with type 02H and the volume
  // limit goes out as 0. With the money empty, as in the next call, the volume of 500 is used with
  // type 01H.
  ASSERT_TRUE(client->AuthorizeFp(ctx(), "01", {"1000", "500"}));
  EXPECT_EQ(lastBody("authorize_Fp_req"),
            R"({"FloorPresetLimit":"0","FpId":"01","MoneyPresetLimit":"1000","PosId":"1","PresetType":"02H","VoidPresetLimit":"0","VolumePresetLimit":"0"})");
  ASSERT_TRUE(client->AuthorizeFp(ctx(), "01", {"", "500"}));
  EXPECT_EQ(lastBody("authorize_Fp_req"),
            R"({"FloorPresetLimit":"0","FpId":"01","MoneyPresetLimit":"0","PosId":"1","PresetType":"01H","VoidPresetLimit":"0","VolumePresetLimit":"500"})");
  ASSERT_TRUE(client->OpenFp(ctx(), "01"));
  EXPECT_EQ(lastBody("open_Fp_req"), R"({"FpId":"01","FpOperationModeNo":0,"PosId":"1"})");
  auto collected = client->CollectTransaction(ctx(), "01", "1");
  ASSERT_TRUE(collected) << collected.error().Message();
  EXPECT_EQ(collected->VolumeRaw, "1000");
  EXPECT_EQ(lastBody("FpSupTrans_req"),
            R"({"FpId":"01","PosId":"1","TransParId":["65","66","64","51","73","74","63","71","72"],"TransSeqNo":"1"})");
  ASSERT_TRUE(client->ClearTransaction(ctx(), "01", "1", "1000", "1599", {}));
  EXPECT_EQ(lastBody("clear_FpSupTrans_req"),
            R"({"FpId":"01","Money_e":"1599","PosId":"1","TransSeqNo":"1","Vol_e":"1000"})");
  // The transaction was cleared just above, so the controller refuses. The request was still sent,
  // and its body shows the reference numbers that the call with an empty list left out.
  auto unknown = client->ClearTransaction(ctx(), "01", "1", "1000", "1599", {7, 9});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "doms: request rejected: access_error No such transaction");
  EXPECT_EQ(lastBody("clear_FpSupTrans_req"),
            R"({"FpId":"01","Money_e":"1599","PaymentParameters":{"ReferenceNo":[7,9]},"PosId":"1","TransSeqNo":"1","Vol_e":"1000"})");
  // The user id inside the set is not what gets sent: the separate argument u7 is. The empty
  // activation time goes out as fourteen zeros.
  PriceSet set{"02", "", {"01"}, {"01", "02"}, {{"1650", "1550"}}, "ignored"};
  ASSERT_TRUE(client->ChangeFcPriceSet(ctx(), set, "u7"));
  EXPECT_EQ(lastBody("change_FcPriceSet_req"),
            R"({"FcGradeId":["01","02"],"FcPriceGroupId":["01"],"FcPriceGroups":[["1650","1550"]],"FcPriceSetId":"02","PriceSetActivationDateAndTime":"00000000000000","UserId":"u7"})");
  auto all = client->ReadAllFpStatus(ctx());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);
  client->Close();
}

TEST(JPLClient, CollectLocksBelongToOnePos) {
  Fixture f;
  f.station->StartFuelling("01", "01", "1000", "1599");
  f.station->FinishFuelling("01", "1599");
  auto one = New(f.config());
  Config other = f.config();
  other.PosID = "2";
  // The station is given the access code that matches each client's config just before that client
  // logs on. The first client is already logged on when the code changes for the second.
  f.station->SetAccessCode(buildAccessCode(withDefaults(f.config())));
  ASSERT_TRUE(one->Connect(ctx()));
  ASSERT_TRUE(one->CollectTransaction(ctx(), "01", "1"));
  auto two = New(other);
  f.station->SetAccessCode(buildAccessCode(withDefaults(other)));
  ASSERT_TRUE(two->Connect(ctx()));
  // Transaction 1 is held by PosId 1 from the collect above, so PosId 2 is rejected until the
  // first client unlocks it.
  auto refused = two->CollectTransaction(ctx(), "01", "1");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(IsRejectError(refused.error()));
  ASSERT_TRUE(one->UnlockTransaction(ctx(), "01", "1"));
  EXPECT_TRUE(two->CollectTransaction(ctx(), "01", "1"));
  one->Close();
  two->Close();
}

TEST(JPLClient, CacheFollowsSeedingAndEvents) {
  Fixture f;
  // Pump 10 makes a third pump, expected last in the snapshot. The transaction on pump 02 is
  // finished before the client exists, so it can enter the cache only through seeding.
  f.station->AddPump("10");
  f.station->StartFuelling("02", "01", "500", "800");
  f.station->FinishFuelling("02", "1599");
  Config c = f.config();
  c.MaintainState = true;
  auto client = New(c);
  std::atomic<int> changes{0};
  client->OnStateChange([&](const State&) { ++changes; });
  std::promise<bool> seenUpdated;
  std::atomic<bool> once{false};
  client->OnEvent([&](const Event& e) {
    // The handler sees the cache already updated by the same message.
    if (e.IsFpStatus() && e.AsFpStatus()->FpID == "01" && !once.exchange(true)) {
      seenUpdated.set_value(client->Pump("01").first.MainState == "09H");
    }
  });
  EXPECT_FALSE(client->Snapshot().Connected);
  ASSERT_TRUE(client->Connect(ctx()));
  State s = client->Snapshot();
  EXPECT_TRUE(s.Connected);
  ASSERT_EQ(s.Pumps.size(), 3u);
  EXPECT_EQ(s.Pumps[0].FpID, "01");
  EXPECT_EQ(s.Pumps[2].FpID, "10");
  EXPECT_EQ(s.GradeName("02"), "Diesel");
  EXPECT_EQ(client->Transactions("02").size(), 1u);
  EXPECT_TRUE(client->Transactions("99").empty());
  EXPECT_EQ(s.Prices.PriceSetID, "01");
  EXPECT_GT(changes.load(), 0);

  f.station->StartFuelling("01", "02", "100", "200");
  auto fut = seenUpdated.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(fut.get());
  // With a pump id, an empty list is a real report: it replaces the cached entry and leaves pump
  // 02 without transactions.
  f.listener->Send({"FpSupTransBufStatus_resp", "03H", {{"FpId", "02"}, {"TransInSupBuffer", boost::json::array{}}}});
  EXPECT_TRUE(eventually([&] { return client->Transactions("02").empty(); }));
  // Pump 33 is not among the seeded ones; a status event alone adds it, which makes the four pumps
  // counted at the end.
  f.listener->Send({"FpStatus_resp", "03H", {{"FpId", "33"}}});
  EXPECT_TRUE(eventually([&] { return client->Pump("33").second; }));

  // The cached price set follows a successful change. It takes the user id of the call, u1, in
  // place of the x in the set, and keeps the activation time empty as given.
  ASSERT_TRUE(client->ChangeFcPriceSet(ctx(), PriceSet{"05", "", {"01"}, {"01"}, {{"1"}}, "x"}, "u1"));
  EXPECT_EQ(client->Prices().UserID, "u1");
  EXPECT_EQ(client->Prices().DateAndTime, "");

  f.listener->DropAll();
  EXPECT_TRUE(eventually([&] { return !client->Snapshot().Connected; }));
  EXPECT_EQ(client->Pumps().size(), 4u);  // the last known statuses stay
  client->Close();
}

TEST(JPLClient, WithoutMaintainStateEventsStillReachTheHandler) {
  Fixture f;
  auto client = New(f.config());
  std::atomic<int> events{0};
  client->OnEvent([&](const Event&) { ++events; });
  ASSERT_TRUE(client->Connect(ctx()));
  f.station->SetMainState("01", "01H");
  EXPECT_TRUE(eventually([&] { return events.load() > 0; }));
  EXPECT_TRUE(client->Pumps().empty());
  // The connection flag is kept even without MaintainState, since connectTransport sets it
  // whatever the setting; only pumps, prices and the like stay empty.
  EXPECT_TRUE(client->Snapshot().Connected);
  client->Close();
}

TEST(JPLClient, FaultsInCallbacksAreLoggedAndTheClientGoesOn) {
  Fixture f;
  Config c = f.config();
  c.AutoReconnect = true;
  c.ReconnectBackoff = 10ms;
  auto client = New(c);
  client->OnEvent([](const Event&) { throw std::runtime_error("handler broke"); });
  client->OnDisconnect([](const platform::Error&) { throw std::out_of_range("disconnect broke"); });
  ASSERT_TRUE(client->Connect(ctx()));
  f.station->SetMainState("01", "01H");
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: recovered from panic").empty(); }));
  // The first such line can only come from the event handler, because the connection has not been
  // dropped yet and the disconnect handler has not run.
  EXPECT_EQ(f.log->Lines("doms: recovered from panic")[0].attr("where"), "dispatchEvent");
  EXPECT_EQ(f.log->Lines("doms: recovered from panic")[0].attr("panic"), "handler broke");
  // The throw came on the transport's reading side, so an answered request shows that reading goes
  // on.
  EXPECT_TRUE(client->ReadFpStatus(ctx(), "01"));
  // A broken disconnect callback does not stop the reconnection.
  f.listener->DropAll();
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: reconnected").empty(); }));
  EXPECT_TRUE(eventually([&] { return client->IsConnected(); }));
  client->Close();
}

TEST(JPLClient, ReconnectBacksOffAndCloseEndsTheWait) {
  Fixture f;
  Config c = f.config();
  c.AutoReconnect = true;
  c.ReconnectBackoff = 10ms;
  c.ReconnectMaxBackoff = 40ms;
  c.DialTimeout = 100ms;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  f.listener->Stop();
  EXPECT_TRUE(eventually([&] { return f.log->Lines("doms: reconnect failed").size() >= 5; }));
  auto lines = f.log->Lines("doms: reconnect failed");
  // Each wait doubles up to the maximum: 10, 20, 40, and then 80 is cut to 40. Waiting for five
  // lines above makes the indexes 0 to 4 valid.
  const std::vector<std::string> want{"10ms", "20ms", "40ms", "40ms", "40ms"};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i].attr("retryIn"), want[i]) << i;
  EXPECT_TRUE(lines[0].attr("err").starts_with("doms: dial 127.0.0.1:"));
  client->Close();
  const auto after = f.log->Lines("doms: reconnect failed").size();
  // With waits of 40 ms, a loop still running would log about two more failures in 100 ms, which
  // is over the single line allowed below.
  std::this_thread::sleep_for(100ms);
  EXPECT_LE(f.log->Lines("doms: reconnect failed").size(), after + 1);
}

// A client that reconnects at once and keeps the state cache.
Config reconnecting(Config c) {
  c.AutoReconnect = true;
  c.MaintainState = true;
  c.ReconnectBackoff = 10ms;
  return c;
}

TEST(JPLClient, ReconnectionBuildsAFreshTransportAndReseeds) {
  Fixture f;
  auto client = New(reconnecting(f.config()));
  ASSERT_TRUE(client->Connect(ctx()));
  f.listener->DropAll();
  EXPECT_TRUE(eventually([&] { return f.listener->Connections() == 2 && client->IsConnected(); }));
  int logons = 0;
  int gradeReads = 0;
  for (const auto& r : f.listener->Requests()) {
    logons += r.Name == "FcLogon_req";
    gradeReads += r.Name == "FcParameterSet_req";
    if (r.Name == "FcLogon_req") {
      // Ids start again at c1 on the second connection too, which shows that the transport was
      // built anew and not dialled again with its old counter.
      EXPECT_EQ(r.CorrelationID, "c1");
    }
  }
  EXPECT_EQ(logons, 2);
  // Counted afresh until it reaches two: the client is connected before seeding starts, so the
  // second read of the grades may come after the wait above has ended.
  EXPECT_TRUE(eventually([&] {
    int n = 0;
    for (const auto& r : f.listener->Requests()) n += r.Name == "FcParameterSet_req";
    return n == 2;
  }));
  (void)gradeReads;
  client->Close();
}

// Close ends the supervisor before it returns: a callback the supervisor is running is over by then, and
// nothing of the client runs afterwards (a test's or a process's end no longer races the supervisor).
TEST(JPLClient, CloseReturnsOnlyOnceTheSupervisorHasEnded) {
  Fixture f;
  auto client = New(reconnecting(f.config()));
  std::atomic<bool> armed{false};
  std::atomic<bool> inCallback{false};
  std::promise<void> entered;
  // The reconnection's state change runs on the supervisor and takes its time.
  client->OnStateChange([&](const State& s) {
    // The change to disconnected returns before it touches armed, so the flag is used up by the
    // first connected state after the drop, which comes from the reconnection.
    if (!s.Connected || !armed.exchange(false)) return;
    inCallback = true;
    entered.set_value();
    std::this_thread::sleep_for(300ms);
    inCallback = false;
  });
  ASSERT_TRUE(client->Connect(ctx()));
  armed = true;
  f.listener->DropAll();
  // Once entered is set, the callback is inside its 300 ms sleep, so a Close that did not join the
  // supervisor would return with inCallback still true.
  ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(client->Close());
  EXPECT_FALSE(inCallback) << "Close returned while the supervisor was still calling back";
  const auto requests = f.listener->Requests().size();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(f.listener->Requests().size(), requests) << "the supervisor went on after Close";
}

// Close waits for the transport's reading task too: an event handler running when Close is called is over
// when it returns.
TEST(JPLClient, CloseReturnsOnlyOnceAnEventHandlerHasReturned) {
  Fixture f;
  auto client = New(f.config());
  std::atomic<bool> inHandler{false};
  std::promise<void> entered;
  std::once_flag once;
  client->OnEvent([&](const Event&) {
    // Only the first event sleeps and sets the promise; a second set_value would throw.
    std::call_once(once, [&] {
      inHandler = true;
      entered.set_value();
      std::this_thread::sleep_for(300ms);
      inHandler = false;
    });
  });
  ASSERT_TRUE(client->Connect(ctx()));
  f.listener->Send({"FcPriceSetStatus_resp", "00H", {{"FcPriceSetId", "09"}}});
  ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(client->Close());
  EXPECT_FALSE(inHandler) << "Close returned while the reading task was still calling back";
}

TEST(JPLClient, ReconcileRereadsWithoutGrades) {
  Fixture f;
  Config c = f.config();
  c.MaintainState = true;
  c.PollInterval = 20ms;
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  auto count = [&](const std::string& name) {
    int n = 0;
    for (const auto& r : f.listener->Requests()) n += r.Name == name;
    return n;
  };
  // One read comes from seeding and at least two from polling, so the count of grade reads is
  // checked after reconcile has run more than once.
  EXPECT_TRUE(eventually([&] { return count("FcPriceSet_req") >= 3; }));
  // The single read belongs to Connect: reconcile calls seedState with withGrades false.
  EXPECT_EQ(count("FcParameterSet_req"), 1);
  client->Close();
}

}  // namespace
}  // namespace DOMS
