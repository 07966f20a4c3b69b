// The JPL transport against the simulator: TLS with its certificate checks, dials and logons that stall,
// and replies cut short.
#include "libs/DOMS/jpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <fstream>

#include "libs/DOMS/loopback_fixture.h"
#include "testing/fake_forecourt/test_identity.h"

namespace DOMS {
namespace {

using namespace loopback;

TEST(JPLTransport, TLSVerifiesTheChainAndTheHostName) {
  const auto identity = fake_forecourt::MakeTestIdentity({"localhost", "127.0.0.1"});
  const auto stranger = fake_forecourt::MakeTestIdentity({"localhost"});
  fake_forecourt::JPLListenerOptions options;
  options.TLS = identity;
  Fixture f(options);
  const std::string caFile = ::testing::TempDir() + "/forecourt-ca.pem";
  {
    std::ofstream out(caFile, std::ios::binary);
    out << identity.CertPem;
  }
  // TLSConfig is filled by position: the path of an authority file, the authority as PEM text,
  // then the name to check the certificate against.
  struct Case {
    std::string label;
    TLSConfig tls;
    bool connects;
  } cases[] = {
      {"host name from the settings", {"", identity.CertPem, "localhost"}, true},
      {"authority from a file", {caFile, "", "localhost"}, true},
      {"authority file missing", {caFile + ".missing", "", "localhost"}, false},
      {"IP address of Host", {"", identity.CertPem, ""}, true},
      {"wrong host name", {"", identity.CertPem, "forecourt.example"}, false},
      {"untrusted certificate", {"", stranger.CertPem, "localhost"}, false},
  };
  for (const auto& k : cases) {
    Config c = f.config();
    c.TLS = k.tls;
    // Declared before the client so that it is destroyed after it: the callback holds a reference
    // to the counter. It is atomic because the callback may run on another thread than the test.
    std::atomic<int> disconnects{0};
    auto client = New(c);
    client->OnDisconnect([&](const platform::Error&) { ++disconnects; });
    auto r = client->Connect(ctx());
    if (k.connects) {
      ASSERT_TRUE(r) << k.label << ": " << r.error().Message();
      auto status = client->ReadFpStatus(ctx(), "01");
      ASSERT_TRUE(status) << k.label;
      EXPECT_EQ(status->FpID, "01");
      client->Close();
      // Close returns once the shutdown has finished, so the count can be read at once, without
      // polling.
      EXPECT_EQ(disconnects.load(), 1) << k.label;
      continue;
    }
    ASSERT_FALSE(r) << k.label;
    // The prefix places the failure in the handshake step. The missing authority file is reported
    // under it too, although that fault lies in the settings and not in the peer.
    EXPECT_TRUE(r.error().Message().starts_with("doms: tls handshake: ")) << k.label << ": " << r.error().Message();
    EXPECT_FALSE(client->IsConnected());
    client->Close();
    EXPECT_EQ(disconnects.load(), 1) << k.label << ": only the Close";
  }
  // The password crossed only the encrypted connection, never a log line.
  EXPECT_EQ(f.log->All().find(kPassword), std::string::npos);
}

TEST(JPLTransport, DialsAnIPv6Literal) {
  fake_forecourt::JPLListenerOptions options;
  options.Address = "::1";
  std::unique_ptr<Fixture> f;
  // Building the fixture opens the listener on ::1, which throws on a machine without that
  // address. The test is then skipped rather than failed.
  try {
    f = std::make_unique<Fixture>(options);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no IPv6 loopback here: " << e.what();
  }
  Config c = f->config();
  c.Host = "::1";
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  auto connected = f->log->Lines("doms: connected (jpl)");
  ASSERT_EQ(connected.size(), 1u);
  // The brackets keep the colons of the address apart from the one before the port: port 5000
  // would be logged as [::1]:5000.
  EXPECT_EQ(connected[0].attr("addr"), "[::1]:" + std::to_string(f->listener->Port()));
  client->Close();
}

// The first case stalls before a connection exists and ends by the 100 ms DialTimeout. The second
// connects, and then its logon request goes unanswered until it times out.
TEST(JPLTransport, StalledDialAndLogon) {
  Fixture f;
  struct Case {
    std::string label;
    JPLFaults faults;
    bool tls;
    std::string wantPrefix;
  } cases[] = {
      {"no connection accepted", [] {
         JPLFaults x;
         x.StallDial = true;
         return x;
       }(), false, "doms: dial 127.0.0.1:"},
      {"accepted, never read", [] {
         JPLFaults x;
         x.NeverRead = true;
         return x;
       }(), false, "doms: timeout waiting for FcLogon_req response"},
  };
  for (const auto& k : cases) {
    // Both cases share this listener, so the fault is set before the client connects and cleared
    // before the follow-up client does.
    f.listener->SetFaults(k.faults);
    Config c = f.config();
    c.DialTimeout = 100ms;
    std::atomic<int> disconnects{0};
    auto client = New(c);
    client->OnDisconnect([&](const platform::Error&) { ++disconnects; });
    auto r = client->Connect(ctx());
    ASSERT_FALSE(r) << k.label;
    EXPECT_TRUE(r.error().Message().starts_with(k.wantPrefix)) << k.label << ": " << r.error().Message();
    // A dial that never completed has no connection to lose, so the callback stays silent. A logon
    // that fails does tear down an open connection, and that report may arrive after Connect has
    // returned, hence the polling.
    if (k.faults.StallDial) {
      EXPECT_TRUE(r.error().Is(platform::ErrDeadlineExceeded)) << r.error().Message();
      EXPECT_EQ(disconnects.load(), 0);
    } else {
      EXPECT_TRUE(eventually([&] { return disconnects.load() == 1; }));
    }
    client->Close();
    // Once the fault is gone the controller answers again.
    f.listener->SetFaults({});
    auto again = New(f.config());
    EXPECT_TRUE(again->Connect(ctx())) << k.label;
    again->Close();
  }
}

// The 100 ms deadline of the context is shorter than the fixture's DialTimeout of 500 ms, so it is
// the one that runs out. The error must keep the handshake prefix and still match
// ErrDeadlineExceeded.
TEST(JPLTransport, StalledTLSHandshakeEndsWithTheContext) {
  const auto identity = fake_forecourt::MakeTestIdentity({"localhost"});
  fake_forecourt::JPLListenerOptions options;
  options.TLS = identity;
  Fixture f(options);
  JPLFaults faults;
  faults.NeverRead = true;
  f.listener->SetFaults(faults);
  Config c = f.config();
  c.TLS = TLSConfig{"", identity.CertPem, "localhost"};
  auto client = New(c);
  auto [deadline, cancel] = ctx().WithTimeout(100ms);
  auto r = client->Connect(deadline);
  cancel();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("doms: tls handshake: ")) << r.error().Message();
  EXPECT_TRUE(r.error().Is(platform::ErrDeadlineExceeded));
  client->Close();
}

// Uses the transport without a client around it, so that the test can supply an event callback
// that throws. The exception must be caught on the reading task, logged, and handed to the
// disconnect callback as the cause.
TEST(JPLTransport, AFaultOnTheReadingTaskEndsTheConnection) {
  Fixture f;
  Config cfg = withDefaults(f.config());
  // A promise takes one value only; a second disconnect callback, for instance from the Close at
  // the end, would throw inside set_value.
  std::promise<std::string> cause;
  auto t = newJPLTransport(
      cfg, f.log, [](const message&) { throw std::runtime_error("boom"); },
      [&](const platform::Error& e) { cause.set_value(e.Message()); });
  ASSERT_TRUE(t->Connect(ctx()));
  // No request is pending, so the status message this change triggers goes to the event callback,
  // which throws.
  f.station->SetMainState("01", "01H");
  auto fut = cause.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fut.get(), "doms: panic in jpl.readLoop: boom");
  auto logged = f.log->Lines("doms: recovered from panic");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].attr("where"), "jpl.readLoop");
  EXPECT_EQ(logged[0].attr("panic"), "boom");
  EXPECT_FALSE(t->IsConnected());
  EXPECT_TRUE(t->Request(ctx(), "FpStatus_req", "03H", "{}").error().Is(ErrNotConnected));
  EXPECT_TRUE(t->Close());
}

// The cut reply cannot be decoded and so cannot be matched to its request, which runs into its
// timeout. Reading the same pump again over the same client shows that the reading task carried on
// after the bad frame.
TEST(JPLTransport, TruncatedReplyIsDroppedAndTheConnectionStays) {
  Fixture f;
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  JPLFaults faults;
  faults.Truncate = {"FpStatus_req"};
  f.listener->SetFaults(faults);
  auto cut = client->ReadFpStatus(ctx(), "01");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().Message(), "doms: timeout waiting for FpStatus_req response");
  EXPECT_TRUE(eventually([&] { return !f.log->Lines("doms: failed to decode message").empty(); }));
  EXPECT_TRUE(client->IsConnected());
  f.listener->SetFaults({});
  EXPECT_TRUE(client->ReadFpStatus(ctx(), "01"));
  client->Close();
}

}  // namespace
}  // namespace DOMS
