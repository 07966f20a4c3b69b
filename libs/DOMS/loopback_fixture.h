// Test support for the client's loopback tests over JSON: a simulator station with pumps "01" and "02"
// behind a JSON listener, a client configuration that logs on to it, and a logger that records lines; and
// the scenarios run over both wire forms.
//
// Thread safety: the recording logger may be written from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "libs/DOMS/client.h"
#include "testing/fake_forecourt/jpl_listener.h"

namespace DOMS::loopback {

using namespace std::chrono_literals;
using fake_forecourt::JPLFaults;
using fake_forecourt::JPLListener;
using fake_forecourt::Station;

constexpr auto kPassword = "PW";

// Records every log line so tests can wait for and look at them.
class recordingLogger final : public Logger {
 public:
  struct Line {
    LogLevel level;
    std::string msg;
    std::vector<LogAttr> attrs;
    std::string attr(std::string_view key) const {
      for (const auto& a : attrs) {
        if (a.Key == key) return a.Value;
      }
      return {};
    }
  };
  void Log(LogLevel level, std::string_view msg, const std::vector<LogAttr>& attrs) override {
    std::lock_guard lock(mu_);
    lines_.push_back({level, std::string(msg), attrs});
  }
  std::vector<Line> Lines(std::string_view msg) const {
    std::lock_guard lock(mu_);
    std::vector<Line> out;
    for (const auto& l : lines_) {
      if (l.msg == msg) out.push_back(l);
    }
    return out;
  }
  std::string All() const {
    std::lock_guard lock(mu_);
    std::string out;
    for (const auto& l : lines_) {
      out += l.msg;
      for (const auto& a : l.attrs) out += " " + a.Key + "=" + a.Value;
      out += "\n";
    }
    return out;
  }

 private:
  mutable std::mutex mu_;
  std::vector<Line> lines_;
};

// Polls `cond` until it holds; a generous bound only keeps a broken test from hanging.
template <class F>
bool eventually(F cond) {
  for (int i = 0; i < 2000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return cond();
}

struct Fixture {
  std::shared_ptr<Station> station = std::make_shared<Station>();
  std::unique_ptr<JPLListener> listener;
  std::shared_ptr<recordingLogger> log = std::make_shared<recordingLogger>();

  explicit Fixture(fake_forecourt::JPLListenerOptions options = {}) {
    station->AddPump("01");
    station->AddPump("02");
    listener = std::make_unique<JPLListener>(station, std::move(options));
  }

  // The requests received so far with this name.
  std::vector<fake_forecourt::Received> requests(const std::string& name) const {
    std::vector<fake_forecourt::Received> out;
    for (auto& r : listener->Requests()) {
      if (r.Name == name) out.push_back(r);
    }
    return out;
  }

  Config config() {
    Config c;
    c.Host = "127.0.0.1";
    c.Port = listener->Port();
    c.Password = kPassword;
    c.RequestTimeout = 300ms;
    c.DialTimeout = 500ms;
    c.Logger = log;
    station->SetAccessCode(buildAccessCode(withDefaults(c)));
    return c;
  }
};

inline platform::Context ctx() { return platform::Context::Background(); }

// A disconnect callback (or, with `fromStateChange`, a state-change callback) that closes the client when
// the controller drops the connection must not deadlock on the shutdown it runs in.
inline void expectCallbacksMayCloseOnLoss(const Config& c, const std::function<void()>& drop, bool fromStateChange) {
  auto client = New(c);
  std::promise<void> closed;
  std::atomic<bool> armed{false};
  auto closeOnLoss = [&] {
    if (!armed.exchange(false)) return;
    (void)client->Close();
    closed.set_value();
  };
  if (fromStateChange) {
    client->OnStateChange([&](const State& s) {
      if (!s.Connected) closeOnLoss();
    });
  } else {
    client->OnDisconnect([&](const platform::Error&) { closeOnLoss(); });
  }
  ASSERT_TRUE(client->Connect(ctx()));
  armed = true;
  drop();
  auto fut = closed.get_future();
  ASSERT_EQ(fut.wait_for(10s), std::future_status::ready) << "Close from inside the shutdown must not hang";
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(client->ReadFpStatus(ctx(), "01").error().Is(ErrNotConnected));
}

// Close is final even before the first Connect, and a later Connect fails without opening a connection
// (`connections` counts those the controller accepted). The JSON transport's shutdown runs the disconnect
// callback with no cause even then (`closeCallbacks` 1); the binary one, without a pair, does nothing (0).
inline void expectConnectAfterCloseOpensNothing(Config c, const std::function<int()>& connections,
                                                int closeCallbacks) {
  c.AutoReconnect = true;
  auto client = New(c);
  std::atomic<int> disconnects{0};
  std::atomic<bool> causeEmpty{false};
  client->OnDisconnect([&](const platform::Error& e) {
    ++disconnects;
    causeEmpty = e.Empty();
  });
  causeEmpty = closeCallbacks == 0;
  EXPECT_TRUE(client->Close());
  EXPECT_EQ(disconnects.load(), closeCallbacks);
  EXPECT_TRUE(causeEmpty.load());
  auto r = client->Connect(ctx());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(ErrNotConnected)) << r.error().Message();
  EXPECT_FALSE(client->IsConnected());
  // No connection was opened that nothing would close.
  EXPECT_EQ(connections(), 0);
  EXPECT_EQ(disconnects.load(), closeCallbacks);
}

// Decimals the controller reports beyond kMaxDecimals are refused with the reply that carries them; the
// client goes on with its default decimals, in the state cache too.
inline void expectDecimalsBeyondTheMaxFallBack(Config c, Station& station, int volumeDecimals) {
  auto log = std::make_shared<recordingLogger>();
  c.Logger = log;
  c.MaintainState = true;
  station.SetDecimals(2, volumeDecimals, 1);
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  const std::string want =
      "doms: DecimalPositionInVol " + std::to_string(volumeDecimals) + " beyond 18 decimals";
  auto status = client->ReadFcStatus(ctx());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Message(), want);
  const Decimals defaults = withDefaults(c).DefaultDecimals;
  EXPECT_EQ(client->Decimals(), defaults);
  EXPECT_EQ(client->Snapshot().Decimals, defaults);
  const auto lines = log->Lines("doms: controller did not report decimals, using defaults");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].attr("readErr"), want);
  EXPECT_TRUE(client->Close());
}

}  // namespace DOMS::loopback
