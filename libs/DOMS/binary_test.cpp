// The binary transport against the simulator's binary listener on loopback.
#include "libs/DOMS/binary.h"

#include <atomic>
#include <set>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "libs/DOMS/binmessages.h"
#include "testing/fake_forecourt/binary_listener.h"

namespace DOMS {
namespace {

using namespace std::chrono_literals;
using fake_forecourt::BinaryListener;
using fake_forecourt::Station;
namespace fbin = fake_forecourt::binary;

// Collects what the transport hands back through its callbacks.
struct recorder {
  // Guards both lists, as the transport's callbacks fill them from its own threads while the test
  // reads them.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<message> events;
  std::vector<platform::Error> disconnects;

  // The predicate looks at the stored count, so an event that came before the wait still counts.
  // The 10 s limit turns a missing event into a failed check instead of a hang.
  bool waitEvents(std::size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 10s, [&] { return events.size() >= n; });
  }
  bool waitDisconnects(std::size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 10s, [&] { return disconnects.size() >= n; });
  }
  std::size_t disconnectCount() {
    std::lock_guard lock(mu);
    return disconnects.size();
  }
};

class BinaryTransport : public ::testing::Test {
 protected:
  BinaryTransport() : listener(station) {
    station.AddPump("01");
    station.AddPump("02");
    station.SetGrades({{"01", "Diesel"}, {"02", "Bencin 95"}});
    cfg.Protocol = "binary";
    cfg.Host = "127.0.0.1";
    cfg.Port = listener.Port();
    cfg.RequestTimeout = 300ms;
    cfg.DialTimeout = 2s;
    cfg.ReceiveTimeout = 10s;
    cfg.HeartbeatInterval = 10s;
    // Defaults go in before the access code is built, because the code depends on the settings and
    // must equal what the transport sends at logon.
    cfg = withDefaults(cfg);
    station.SetAccessCode(buildAccessCode(cfg));
  }

  // Every transport is closed before the recorder and the listener go, so no callback outlives them.
  ~BinaryTransport() override {
    for (auto& t : made) t->Close();
  }

  // The transport copies cfg when it is built, so a time-out has to be changed before this call to
  // take effect. Each transport is also kept in made, which lets the destructor close it even when
  // a test stops early.
  std::shared_ptr<transport> make(EventCallback onEvent = {}) {
    if (!onEvent) {
      onEvent = [this](const message& m) {
        std::lock_guard lock(rec.mu);
        rec.events.push_back(m);
        rec.cv.notify_all();
      };
    }
    made.push_back(newBinaryTransport(cfg, DiscardLogger(), onEvent, [this](const platform::Error& cause) {
      std::lock_guard lock(rec.mu);
      rec.disconnects.push_back(cause);
      rec.cv.notify_all();
    }));
    return made.back();
  }

  // Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a value;
  // a failed connect is recorded and the test goes on with an unconnected transport.
  std::shared_ptr<transport> connected(EventCallback onEvent = {}) {
    auto t = make(std::move(onEvent));
    auto r = t->Connect(platform::Context::Background());
    EXPECT_TRUE(r) << r.error().Message();
    return t;
  }

  static boost::json::object body(const message& m) { return boost::json::parse(m.Data.text).as_object(); }

  // Destruction runs from the bottom up: the transports go first, then the recorder their
  // callbacks write to, then the listener, and last the station the listener was built on.
  Station station;
  BinaryListener listener;
  Config cfg;
  recorder rec;
  std::vector<std::shared_ptr<transport>> made;
};

TEST_F(BinaryTransport, LogsOnBothPortsAndKeepsTheAPC1Identity) {
  auto t = connected();
  EXPECT_TRUE(t->IsConnected());
  EXPECT_EQ(t->Version(), "512");  // "5.12" of the station's logon reply, as DEC4 digits
  EXPECT_EQ(t->FcInfo().FcSwDate, "20240115");
  EXPECT_EQ(listener.Accepted(1), 1);
  EXPECT_EQ(listener.Accepted(2), 1);
  const auto reqs = listener.Requests();
  // Two requests mean one logon per connection and nothing else. APC 1 logs on first, so the entry
  // for each APC sits at index apc - 1.
  ASSERT_EQ(reqs.size(), 2u);
  for (int apc : {1, 2}) {
    EXPECT_EQ(reqs[apc - 1].Apc, apc);
    EXPECT_EQ(reqs[apc - 1].Name, "FcLogon_req");
    EXPECT_EQ(std::string(reqs[apc - 1].Body.at("FcAccessCode").as_string()), buildAccessCode(cfg));
  }
  EXPECT_TRUE(std::string(reqs[0].Body.at("FcAccessCode").as_string()).ends_with(",APPL_ID=1"));
  EXPECT_TRUE(t->Close());
  EXPECT_FALSE(t->IsConnected());
}

// Breaks the logon in five ways and expects the message to name the APC that failed. The cases
// share one listener, so its state is put back at the top of the loop.
TEST_F(BinaryTransport, AFailedConnectClosesBothStreamsAndRunsNoCallback) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
    std::string want;
  } cases[] = {
      {"APC 1 refused", [&] { listener.SetLogon(1, BinaryListener::Logon::Refuse); },
       "doms: binary logon (APC 1): doms: request rejected: access_error"},
      {"APC 2 refused", [&] { listener.SetLogon(2, BinaryListener::Logon::Refuse); },
       "doms: binary logon (APC 2): doms: request rejected: access_error"},
      {"wrong access code", [&] { station.SetAccessCode("other"); },
       "doms: binary logon (APC 1): doms: request rejected: access_error"},
      {"APC 1 silent", [&] { listener.SetLogon(1, BinaryListener::Logon::Silent); },
       "doms: binary logon (APC 1): doms: read APC 1: i/o timeout"},
      {"APC 1 answered by a pump status",
       [&] {
         listener.SetInterceptor([](const fbin::Request&, const std::string&) {
           // The length is given because the bytes contain zeros, at which a plain C string would
           // end. The frame is a well-formed message of the wrong kind, so it is the name that
           // fails the logon and not the framing.
           const std::string status("\x01\x00\x15\x00\x00\x01\x01\x02\x00\x00", 10);
           return BinaryListener::Outcome{{fbin::Frame(status)}};
         });
       },
       "doms: binary logon (APC 1): doms: expected FcLogon_resp, got FpStatus_resp"},
  };
  for (const auto& c : cases) {
    // Undoes what the previous case arranged; without it the "wrong access code" setting would
    // also fail the later cases.
    station.SetAccessCode(buildAccessCode(cfg));
    listener.SetLogon(1, BinaryListener::Logon::Accept);
    listener.SetLogon(2, BinaryListener::Logon::Accept);
    listener.SetInterceptor(nullptr);
    c.arrange();
    auto t = make();
    auto r = t->Connect(platform::Context::Background());
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().Message(), c.want) << c.what;
    EXPECT_FALSE(t->IsConnected());
    // A transport stores its pair only after a successful connect, so a request after a failure
    // stops at once with ErrNotConnected.
    auto req = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})");
    EXPECT_TRUE(req.error().Is(ErrNotConnected));
  }
  // Checked once for the whole table: a failed Connect tells its caller through the result and
  // must not also run the disconnect callback.
  EXPECT_EQ(rec.disconnectCount(), 0u);
}

TEST_F(BinaryTransport, ARefusedAPC2DialNamesItsAddress) {
  listener.RefuseAPC2();
  auto t = make();
  auto r = t->Connect(platform::Context::Background());
  ASSERT_FALSE(r);
  // APC 2 is dialled at the configured port plus 1. Only the beginning is compared, since the rest
  // of the message is the system's own text.
  const std::string want = "doms: dial 127.0.0.1:" + std::to_string(cfg.Port + 1) + " (APC 2): ";
  EXPECT_EQ(r.error().Message().substr(0, want.size()), want);
  EXPECT_EQ(rec.disconnectCount(), 0u);
  EXPECT_TRUE(t->Close());
  EXPECT_EQ(rec.disconnectCount(), 0u);
}

// A controller that stalls part-way: the dial or the logon of either port is never answered. Connect
// fails on its own time-out, and whatever it had opened is closed again with no callback run.
TEST_F(BinaryTransport, AStalledDialOrLogonTimesOutAndLeavesNothingOpen) {
  // Shortened before any transport is made, so that the stalled cases end after about 100 ms each.
  cfg.DialTimeout = 100ms;
  cfg.RequestTimeout = 100ms;
  const std::string host = "doms: dial 127.0.0.1:";
  struct Case {
    std::string what;
    // Each case brings its own undo, because the last step of the loop connects again and needs a
    // healthy listener.
    std::function<void()> arrange, undo;
    std::string want;  // the error's beginning
    bool deadline;     // the dial's own deadline ran out
    int accepted1;     // APC 1 connections the attempt made
  } cases[] = {
      {"APC 1 dial stalls", [&] { listener.SetStallDial(1, true); }, [&] { listener.SetStallDial(1, false); },
       host + std::to_string(cfg.Port) + " (APC 1): ", true, 0},
      {"APC 2 dial stalls after APC 1 was dialled", [&] { listener.SetStallDial(2, true); },
       [&] { listener.SetStallDial(2, false); }, host + std::to_string(cfg.Port + 1) + " (APC 2): ", true, 1},
      {"APC 2 logon silent after APC 1 logged on", [&] { listener.SetLogon(2, BinaryListener::Logon::Silent); },
       [&] { listener.SetLogon(2, BinaryListener::Logon::Accept); },
       "doms: binary logon (APC 2): doms: read APC 2: i/o timeout", false, 1},
  };
  for (const auto& c : cases) {
    // The listener's counters run on over all cases, so the number of connections of this attempt
    // is the difference from here.
    const int before = listener.Accepted(1);
    const std::size_t disconnectsBefore = rec.disconnectCount();
    c.arrange();
    auto t = make();
    auto r = t->Connect(platform::Context::Background());
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().Message().substr(0, c.want.size()), c.want) << c.what << ": " << r.error().Message();
    // A dial that runs out of time carries ErrDeadlineExceeded; a silent logon fails with the
    // reader's i/o timeout, which is a different error.
    EXPECT_EQ(r.error().Is(platform::ErrDeadlineExceeded), c.deadline) << c.what;
    EXPECT_EQ(listener.Accepted(1) - before, c.accepted1) << c.what;
    // The listener notices a closed connection with some delay, so this waits for it instead of
    // looking once.
    EXPECT_TRUE(listener.WaitNoneOpen(1)) << c.what << ": the APC 1 connection stays open";
    EXPECT_TRUE(listener.WaitNoneOpen(2)) << c.what << ": the APC 2 connection stays open";
    EXPECT_FALSE(t->IsConnected());
    EXPECT_TRUE(t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})")
                    .error()
                    .Is(ErrNotConnected));
    station.SetMainState("01", "09H");  // an announcement no reader may pass on
    EXPECT_TRUE(t->Close());
    EXPECT_EQ(rec.disconnectCount(), disconnectsBefore) << c.what;
    {
      // The lock is held in its own block, because the callbacks of the transport made below take
      // the same mutex.
      std::lock_guard lock(rec.mu);
      EXPECT_TRUE(rec.events.empty()) << c.what;
    }
    c.undo();
    // Once the fault is gone the same controller takes a new pair.
    auto again = make();
    EXPECT_TRUE(again->Connect(platform::Context::Background())) << c.what;
    EXPECT_TRUE(again->Close());
    station.SetMainState("01", "02H");
    std::lock_guard lock(rec.mu);
    // The new pair may have recorded announcements while it was up, and the next case expects an
    // empty list.
    rec.events.clear();
  }
}

TEST_F(BinaryTransport, RepliesDecodeToTheStationsBodies) {
  // Pump 02 gets one finished sale and pump 01 gets totals, so the replies below carry values that
  // can be told apart.
  station.StartFuelling("02", "01", "1234", "2500");
  station.FinishFuelling("02", "1599");
  station.SetTotals("01", "100000", "150000", {{"01", {"60000", "90000"}}});
  auto t = connected();
  const auto ctx = platform::Context::Background();
  // Sends a request and returns the parsed body. On failure it gives an empty object, on which the
  // at() calls below throw and so end the test.
  auto ask = [&](std::string_view name, std::string_view subCode, std::string_view data) {
    auto r = t->Request(ctx, name, subCode, data);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().Message());
    return r ? body(*r) : boost::json::object{};
  };

  auto status = ask("FpStatus_req", "03H", R"({"FpId":"01"})");
  EXPECT_EQ(status.at("FpId"), "01");
  EXPECT_EQ(status.at("FpMainState").at("value"), "02H");
  EXPECT_EQ(status.at("FpSubStates").at("value"), 20);

  // Pump id "00" is answered with the status of both pumps in one MultiMessage_resp. It is asked
  // without the helper because the helper drops the message name.
  auto all = t->Request(ctx, "FpStatus_req", "03H", R"({"FpId":"00"})");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Name, "MultiMessage_resp");
  EXPECT_EQ(body(*all).at("messages").as_array().size(), 2u);

  auto fc = ask("FcStatus_req", "02H", "{}");
  EXPECT_EQ(fc.at("FcStatusPars").at("FcCurrencySettings"),
            boost::json::parse(R"({"CurrencyCode":"EUR","DecimalPositionInPrice":3,"DecimalPositionInVol":2,"DecimalPositionInMoney":2})"));
  EXPECT_EQ(fc.at("FcStatus1Flags").at("value"), 131);

  auto grades = ask("FcParameterSet_req", "00H", R"({"GroupId":4,"Index":0,"ParamId":1})");
  EXPECT_EQ(grades.at("Grades"), boost::json::parse(R"([{"FcGradeId":"01","FcGradeName":"Diesel"},{"FcGradeId":"02","FcGradeName":"Bencin 95"}])"));

  auto buffer = ask("FpSupTransBufStatus_req", "03H", R"({"FpId":"02"})");
  ASSERT_EQ(buffer.at("TransInSupBuffer").as_array().size(), 1u);
  const auto& entry = buffer.at("TransInSupBuffer").as_array()[0];
  EXPECT_EQ(entry.at("Vol_e"), "1234");
  EXPECT_EQ(entry.at("MoneyDue_e"), "2500");
  // The number comes from the station, and the collect, unlock and clear requests below must all
  // carry it to mean this sale.
  const std::string seq(entry.at("TransSeqNo").as_string());

  auto collected = ask("FpSupTrans_req", "00H",
                       R"({"FpId":"02","PosId":"1","TransParId":["65","66","64","51","73","74","63","71","72"],"TransSeqNo":")" +
                           seq + R"("})");
  EXPECT_EQ(collected.at("TransPars").at("Price_e"), "1599");
  EXPECT_EQ(collected.at("TransPars").at("Money_e"), "2500");
  EXPECT_EQ(collected.at("TransPars").at("FinishTime"), "101500");

  // The sale was collected with PosId 1, so an unlock by PosId 2 is rejected. The clear that
  // follows uses PosId 1 again, with the volume 1234 and money 2500 of the sale.
  auto other = t->Request(ctx, "unlock_FpSupTrans_req", "00H", R"({"FpId":"02","PosId":"2","TransSeqNo":")" + seq + R"("})");
  ASSERT_FALSE(other);
  EXPECT_TRUE(IsRejectError(other.error()));
  EXPECT_EQ(ask("clear_FpSupTrans_req", "04H",
                R"({"FpId":"02","Money_e":"2500","PaymentParameters":{"ReferenceNo":[7,9]},"PosId":"1","TransSeqNo":")" + seq +
                    R"(","Vol_e":"1234"})")
                .at("FpId"),
            "02");
  // An empty buffer shows that the clear took effect at the station and was not merely
  // acknowledged.
  EXPECT_TRUE(ask("FpSupTransBufStatus_req", "03H", R"({"FpId":"02"})").at("TransInSupBuffer").as_array().empty());

  auto totals = ask("FpGradeTotals_req", "01H", R"({"FpId":"01"})");
  EXPECT_EQ(totals.at("FpGrandVolTotal"), "100000");
  EXPECT_EQ(totals.at("FpGradeOptions").as_array()[0].at("FpGradeMoneyTotal"), "90000");

  // The inner price list runs parallel to the grade ids: 1499 belongs to grade 01 and 1650 to
  // grade 02. Reading the price set afterwards must give the same list and user.
  EXPECT_EQ(ask("change_FcPriceSet_req", "03H",
                R"({"FcGradeId":["01","02"],"FcPriceGroupId":["01"],"FcPriceGroups":[["1499","1650"]],"FcPriceSetId":"02",)"
                R"("PriceSetActivationDateAndTime":"00000000000000","UserId":"emp"})")
                .at("FcPriceSetId"),
            "02");
  auto prices = ask("FcPriceSet_req", "03H", R"({"PriceSetType":"00H"})");
  EXPECT_EQ(prices.at("FcPriceGroups"), boost::json::parse(R"([["1499","1650"]])"));
  EXPECT_EQ(prices.at("UserId"), "emp");

  // Pump 09 was never added, so the station itself refuses the request.
  auto unknownPump = t->Request(ctx, "FpErrorMsg_req", "00H", R"({"FpId":"09"})");
  ASSERT_FALSE(unknownPump);
  EXPECT_EQ(unknownPump.error().Message(), "doms: request rejected: syntax_error");

  const auto logged = listener.Requests();
  ASSERT_FALSE(logged.empty());
  // Indexes 0 and 1 are the two logons, so index 2 is the first request made above, the status of
  // pump 01. It pins the exact octets on the wire.
  EXPECT_EQ(logged[2].Bytes, "01 FF 15 00 03 01");
}

// An unknown message name and a pump id that is not a number both fail in the encoder, before
// anything is sent.
TEST_F(BinaryTransport, RefusedRequestsWriteNothing) {
  auto t = connected();
  const auto before = listener.Requests().size();
  auto unsupported = t->Request(platform::Context::Background(), "heartbeat", "00H", "{}");
  EXPECT_EQ(unsupported.error().Message(), "doms: message not supported by the binary transport: heartbeat");
  auto badId = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"A"})");
  EXPECT_TRUE(badId.error().Is(errBinaryFieldValue));
  // A valid request is sent last and answered. Had either refused one been written, the log would
  // by now hold more than one new entry.
  auto next = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})");
  ASSERT_TRUE(next);
  EXPECT_EQ(listener.Requests().size(), before + 1);
}

// Only a request's own reply (or a reject) completes it; the stray message before it is dropped.
TEST_F(BinaryTransport, AStrayMessageNeverCompletesARequest) {
  // The length is passed because of the zero bytes inside. The message is framed correctly, so it
  // passes the framing and has to be dropped for not being the awaited reply.
  const std::string stray = fbin::Frame(std::string("\x01\x00\x08\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 13));
  struct Case {
    std::string what;
    // Turns the station's real reply into the list of writes to send instead; each string is
    // written separately, so a case decides both the content and how it is split.
    std::function<std::vector<std::string>(const std::string& reply)> writes;
    bool wantReply;
  } cases[] = {
      {"stray then reply", [&](const std::string& reply) { return std::vector{stray, reply}; }, true},
      {"stray joined with the reply", [&](const std::string& reply) { return std::vector{stray + reply}; }, true},
      {"stray only", [&](const std::string&) { return std::vector{stray}; }, false},
      {"reply split into single octets",
       [&](const std::string& reply) {
         std::vector<std::string> parts;
         // One write per octet, so the reader has to put the frame together from many pieces.
         for (char c : reply) parts.emplace_back(1, c);
         return parts;
       },
       true},
      {"heartbeat, junk and reply joined",
       [&](const std::string& reply) { return std::vector{fbin::Heartbeat() + "junk\x03" + reply}; }, true},
      {"reply with a wrong checksum",
       [&](const std::string& reply) {
         auto app = fbin::Unframe(reply);
         return std::vector{fbin::Frame(*app, 0x00)};
       },
       false},
      {"reply cut short",
       [&](const std::string& reply) {
         // The message is cut to 6 octets before it is framed, so the frame is whole and only the
         // message inside is too short to decode.
         auto app = fbin::Unframe(reply);
         return std::vector{fbin::Frame(app->substr(0, 6))};
       },
       false},
      {"unknown extended code", [&](const std::string&) { return std::vector{fbin::Frame(std::string("\x01\x00\x99\x00\x00\x01", 6))}; }, false},
  };
  // All cases run over one transport, so a reply that is dropped in one case must not upset the
  // request of the next.
  auto t = connected();
  for (const auto& c : cases) {
    listener.SetInterceptor([writes = c.writes](const fbin::Request& req,
                                                const std::string& reply) -> std::optional<BinaryListener::Outcome> {
      // Returning nothing leaves the normal reply in place for other messages.
      if (req.Name != "FpStatus_req") return std::nullopt;
      return BinaryListener::Outcome{writes(reply)};
    });
    auto r = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})");
    if (c.wantReply) {
      ASSERT_TRUE(r) << c.what << ": " << r.error().Message();
      EXPECT_EQ(r->Name, "FpStatus_resp") << c.what;
      EXPECT_EQ(body(*r).at("FpId"), "01") << c.what;
    } else {
      ASSERT_FALSE(r) << c.what;
      // A damaged or foreign message is not an error of its own: the request keeps waiting until
      // its 300 ms run out, and the connection stays up.
      EXPECT_EQ(r.error().Message(), "doms: timeout waiting for FpStatus_req response") << c.what;
    }
    EXPECT_TRUE(t->IsConnected()) << c.what;
  }
  listener.SetInterceptor(nullptr);
}

// The first request gives up after 300 ms, but its reply is held for 400 ms. It therefore comes in
// around the time the second request is waiting, and must not be taken for that one's answer.
TEST_F(BinaryTransport, ALateReplyIsNotTakenByTheNextRequest) {
  auto t = connected();
  std::atomic<bool> first{true};
  listener.SetInterceptor([&](const fbin::Request& req, const std::string& reply) -> std::optional<BinaryListener::Outcome> {
    // The name is tested first, so another message does not use up the flag. Only the first price
    // status request is delayed.
    if (req.Name != "FcPriceSetStatus_req" || !first.exchange(false)) return std::nullopt;
    return BinaryListener::Outcome{{reply}, 400ms};
  });
  auto late = t->Request(platform::Context::Background(), "FcPriceSetStatus_req", "00H", "{}");
  EXPECT_EQ(late.error().Message(), "doms: timeout waiting for FcPriceSetStatus_req response");
  cfg.RequestTimeout = 2s;
  auto own = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"02"})");
  ASSERT_TRUE(own) << own.error().Message();
  // The late reply bears another message name, so both the name and the pump id show that this is
  // the second request's own answer.
  EXPECT_EQ(own->Name, "FpStatus_resp");
  EXPECT_EQ(body(*own).at("FpId"), "02");
  // The interceptor refers to the local flag, so it is removed before the flag goes out of scope.
  listener.SetInterceptor(nullptr);
}

TEST_F(BinaryTransport, ConcurrentRequestsEachGetTheirOwnReply) {
  // Together with the two pumps of the fixture this makes eight, one for each caller thread.
  for (const char* id : {"03", "04", "05", "06", "07", "08"}) station.AddPump(id);
  cfg.RequestTimeout = 5s;
  auto t = connected();
  std::vector<std::thread> callers;
  std::atomic<int> right{0};
  for (int i = 1; i <= 8; ++i) {
    callers.emplace_back([&, i] {
      // Builds the pump id of this thread, for example i = 3 gives "03".
      const std::string id = std::string(1, '0') += static_cast<char>('0' + i);
      for (int k = 0; k < 5; ++k) {
        auto r = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":")" + id + R"("})");
        // The replies all have the same name, so only the pump id can reveal an answer handed to
        // the wrong caller. Eight threads with five requests each give the 40 expected below.
        if (r && body(*r).at("FpId") == boost::json::value(id)) ++right;
      }
    });
  }
  for (auto& c : callers) c.join();
  EXPECT_EQ(right.load(), 40);
}

// First a single announcement caused by a state change, then one hand-built message with three
// pumps, which must reach the callback as three separate events.
TEST_F(BinaryTransport, EventsArriveOnAPC2AndMultiMessagesSplit) {
  auto t = connected();
  station.SetMainState("01", "09H");
  ASSERT_TRUE(rec.waitEvents(1));
  {
    std::lock_guard lock(rec.mu);
    EXPECT_EQ(rec.events[0].Name, "FpStatus_resp");
    EXPECT_EQ(body(rec.events[0]).at("FpMainState").at("value"), "09H");
  }
  fake_forecourt::Message multi{"MultiMessage_resp", "00H", {}};
  boost::json::array list;
  for (const char* id : {"01", "02", "03"}) {
    fake_forecourt::Pump p;
    p.Id = id;
    list.push_back(boost::json::object{{"name", "FpStatus_resp"}, {"subCode", "00H"}, {"data", Station::StatusBody(p)}});
  }
  multi.Data["messages"] = list;
  // Sent on APC 2, the connection on which events are read.
  ASSERT_TRUE(listener.Send(2, fbin::Frame(fbin::EncodeEvent(multi))));
  // One event from the state change plus three parts make four.
  ASSERT_TRUE(rec.waitEvents(4));
  std::lock_guard lock(rec.mu);
  for (int i = 0; i < 3; ++i) {
    // Index 0 is the earlier state change, so the parts start at 1. They must keep their order: i
    // = 0 expects pump "01" and i = 2 expects "03".
    EXPECT_EQ(rec.events[1 + i].Name, "FpStatus_resp");
    EXPECT_EQ(body(rec.events[1 + i]).at("FpId"), boost::json::value("0" + std::to_string(i + 1)));
    EXPECT_FALSE(rec.events[1 + i].Solicited.has_value());
  }
}

// The event handler runs on the APC 2 reader while requests go over APC 1.
TEST_F(BinaryTransport, AnEventHandlerMayMakeARequest) {
  std::shared_ptr<transport> t;
  std::mutex mu;
  std::condition_variable cv;
  std::optional<std::string> seen;
  // The handler uses t, which is assigned only once connected() has returned. That holds here
  // because the event is caused afterwards, by the state change below.
  t = connected([&](const message& m) {
    if (m.Name != "FpStatus_resp") return;
    auto r = t->Request(platform::Context::Background(), "FpSupTransBufStatus_req", "03H", R"({"FpId":"01"})");
    // Taken after the request has finished, so the test's wait is not blocked while the answer is
    // under way.
    std::lock_guard lock(mu);
    // The error text is stored on failure, so a failed request shows its reason in the final
    // comparison instead of ending as a time-out.
    seen = r ? r->Name : r.error().Message();
    cv.notify_all();
  });
  station.SetMainState("01", "09H");
  std::unique_lock lock(mu);
  ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return seen.has_value(); }));
  EXPECT_EQ(*seen, "FpSupTransBufStatus_resp");
}

TEST_F(BinaryTransport, CloseDuringARequestEndsItAndCallsBackOnce) {
  EXPECT_TRUE(make()->Close());  // before Connect: nothing to do
  EXPECT_EQ(rec.disconnectCount(), 0u);

  // Far longer than the test should take, so that the close and not the time-out ends the request.
  cfg.RequestTimeout = 10s;
  auto t = connected();
  // An empty outcome sends no reply and keeps the connection open, which leaves the request
  // waiting.
  listener.SetInterceptor([](const fbin::Request&, const std::string&) { return BinaryListener::Outcome{}; });
  std::thread closer([&] {
    // The two logons and the status request make three, so the close comes only after the request
    // has reached the listener.
    listener.WaitForRequests(3);
    t->Close();
  });
  auto r = t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})");
  closer.join();
  EXPECT_TRUE(r.error().Is(ErrNotConnected));
  EXPECT_EQ(r.error().Message(), "doms: not connected");
  // Closing again succeeds and must not run the callback a second time; the list below still holds
  // one entry.
  EXPECT_TRUE(t->Close());
  ASSERT_TRUE(rec.waitDisconnects(1));
  std::lock_guard lock(rec.mu);
  ASSERT_EQ(rec.disconnects.size(), 1u);
  // An empty cause is how a deliberate close is told from a lost connection.
  EXPECT_TRUE(rec.disconnects[0].Empty());
}

TEST_F(BinaryTransport, TheContextEndsAWait) {
  // With 10 s here, the 50 ms of the context are what ends the wait.
  cfg.RequestTimeout = 10s;
  auto t = connected();
  listener.SetInterceptor([](const fbin::Request&, const std::string&) { return BinaryListener::Outcome{}; });
  auto [ctx, cancel] = platform::Context::Background().WithTimeout(50ms);
  auto r = t->Request(ctx, "FpStatus_req", "03H", R"({"FpId":"01"})");
  EXPECT_TRUE(r.error().Is(platform::ErrDeadlineExceeded));
  // Giving up on one request leaves the pair standing, unlike the loss of a connection.
  EXPECT_TRUE(t->IsConnected());
}

// Loses the pair by a drop on APC 1, by an oversized frame on APC 2 and by silence; each time the
// whole transport must go down and name the cause.
TEST_F(BinaryTransport, TheLossOfEitherConnectionEndsThePair) {
  struct Case {
    std::string what;
    std::function<void(transport&)> act;
    std::string wantCause;
  } cases[] = {
      {"dropped mid-request",
       [&](transport& t) {
         listener.SetInterceptor([](const fbin::Request&, const std::string&) {
           BinaryListener::Outcome o;
           // Makes the listener cut the connection instead of answering.
           o.Drop = true;
           return o;
         });
         auto r = t.Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})");
         EXPECT_TRUE(r.error().Is(ErrNotConnected)) << r.error().Message();
       },
       "doms: read APC 1: connection closed"},
      {"oversized frame on APC 2",
       [&](transport&) { listener.Send(2, std::string(1, '\x01') + std::string(dplFrameCapOctets + 10, '0')); },
       "doms: read APC 2: DPL frame longer than " + std::to_string(dplFrameCapOctets) + " octets"},
      {"silence", [&](transport&) {}, ": i/o timeout"},  // on whichever connection notices first
  };
  for (const auto& c : cases) {
    listener.SetInterceptor(nullptr);
    // Only the silence case gets a short receive time-out. The heartbeat interval is 10 s, so
    // nothing arrives within the 200 ms.
    cfg.ReceiveTimeout = c.what == "silence" ? 200ms : 10s;
    // The recorder keeps the causes of earlier cases, so the count taken here is also the index of
    // the new one.
    const auto before = rec.disconnectCount();
    auto t = connected();
    c.act(*t);
    ASSERT_TRUE(rec.waitDisconnects(before + 1)) << c.what;
    EXPECT_FALSE(t->IsConnected());
    std::lock_guard lock(rec.mu);
    // Compares the end of the message because, in silence, either connection may time out first
    // and the text before the colon differs.
    EXPECT_TRUE(rec.disconnects[before].Message().ends_with(c.wantCause)) << c.what << ": " << rec.disconnects[before].Message();
  }
}

// Heartbeats come every 20 ms against a receive time-out of 300 ms, and the pair is watched for 1
// s, over three times that limit.
TEST_F(BinaryTransport, HeartbeatsFromTheControllerKeepThePairUp) {
  cfg.ReceiveTimeout = 300ms;
  cfg.HeartbeatInterval = 20ms;
  listener.SetHeartbeat(20ms);
  auto t = connected();
  // Several receive time-outs long; the pair must still stand and answer.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(t->IsConnected());
  EXPECT_EQ(rec.disconnectCount(), 0u);
  EXPECT_TRUE(t->Request(platform::Context::Background(), "FpStatus_req", "03H", R"({"FpId":"01"})"));
  // The counter-check: once the heartbeats stop, the same pair must be lost, which shows that they
  // were what kept it up.
  listener.SetHeartbeat(0ms);
  ASSERT_TRUE(rec.waitDisconnects(1));
}

}  // namespace
}  // namespace DOMS

namespace DOMS {
namespace {

// Every request the client encodes reads back in the simulator's own codec as the body it was made from.
TEST(BinaryCodecs, EveryRequestReadsBackInTheSimulatorsCodec) {
  struct Case {
    std::string name, subCode, body;
  } cases[] = {
      {"FcLogon_req", "00H", R"({"FcAccessCode":"PW,RI,APPL_ID=1","CountryCode":"386","PosVersionId":"OPA101"})"},
      {"FcParameterSet_req", "00H", R"({"GroupId":4,"ParamId":1,"Index":0})"},
      {"FcPriceSet_req", "03H", R"({"PriceSetType":"00H"})"},
      {"change_FcPriceSet_req", "03H",
       R"({"UserId":"u1","FcPriceSetId":"02","FcPriceGroupId":["01"],"FcGradeId":["01","02"],"FcPriceGroups":[["1499","1650"]],"PriceSetActivationDateAndTime":"20240131120000"})"},
      {"FpStatus_req", "03H", R"({"FpId":"07"})"},
      {"FpGradeTotals_req", "01H", R"({"FpId":"02"})"},
      {"FpSupTransBufStatus_req", "03H", R"({"FpId":"02"})"},
      {"FpFuellingData_req", "01H", R"({"FpId":"02"})"},
      {"open_Fp_req", "00H", R"({"FpId":"02","PosId":"01","FpOperationModeNo":0})"},
      {"close_Fp_req", "00H", R"({"FpId":"02"})"},
      {"authorize_Fp_req", "01H", R"({"FpId":"03","PosId":"01","PresetType":"02H","MoneyPresetLimit":"5000"})"},
      {"authorize_Fp_req", "00H", R"({"FpId":"03","PosId":"01"})"},
      {"cancel_FpAuth_req", "00H", R"({"FpId":"03","PosId":"02"})"},
      {"FpErrorMsg_req", "00H", R"({"FpId":"04"})"},
      {"clear_FpError_req", "00H", R"({"FpId":"04","FpErrorCode":"05"})"},
      {"FpSupTrans_req", "00H", R"({"FpId":"01","TransSeqNo":"123","PosId":"01","TransParId":["65","66","64","51","73","74","63","71","72"]})"},
      {"unlock_FpSupTrans_req", "00H", R"({"FpId":"01","PosId":"01","TransSeqNo":"9999"})"},
      {"clear_FpSupTrans_req", "04H",
       R"({"FpId":"01","PosId":"01","TransSeqNo":"12","Vol_e":"1234","Money_e":"5678","PaymentParameters":{"ReferenceNo":[7,9]}})"},
      {"TgErrorMsg_req", "00H", R"({"TgId":"01"})"},
      {"clear_TgError_req", "00H", R"({"TgId":"01","TgErrorCode":"03"})"},
  };
  std::set<std::string> covered;
  for (const auto& c : cases) {
    // The request is encoded by the client's code and decoded by the simulator's, so an error in
    // one codec is not hidden by the same error in the other.
    auto app = encodeBinaryRequest(c.name, c.subCode, c.body);
    ASSERT_TRUE(app) << c.name;
    auto back = fbin::DecodeRequest(app->appMsg);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->Name, c.name);
    EXPECT_EQ(back->SubCode, c.subCode);
    // Both sides are compared as text, so the order of the keys counts too: each case lists them
    // in the order the simulator's decoder gives them.
    EXPECT_EQ(boost::json::serialize(back->Body), boost::json::serialize(boost::json::parse(c.body))) << c.name;
    covered.insert(c.name);
  }
  covered.insert({"FcStatus_req", "FcPriceSetStatus_req"});  // no data part: the head alone, checked above
  // Walks the client's own table of requests, so a request added there without a case here fails
  // the test.
  for (const auto& [name, code] : binMsgReq()) EXPECT_TRUE(covered.contains(name)) << name << " has no case";
}

}  // namespace
}  // namespace DOMS
