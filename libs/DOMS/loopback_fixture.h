// Test support for the client's loopback tests over JSON: a simulator station with pumps "01" and "02"
// behind a JSON listener, a client configuration that logs on to it, and a logger that records lines.
//
// Thread safety: the recording logger may be written from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace DOMS::loopback
