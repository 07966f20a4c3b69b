// A fake card terminal for tests: the SaleToPOI JSON protocol over HTTP on a loopback port, built on the
// HTTP fake.
//
// It checks every request's Basic credential (401 when wrong) and its Content-Type (415 unless
// application/json), records each request with its message category and arrival time, and answers each
// category from its script: a default reply that approves (payment, refund, reversal, status query,
// reconciliation; a diagnosis with the host reachable) unless the test sets another. A test may also make
// it answer 500, an empty 200, a body that is not JSON, its replies with every key in lower case, hang
// past any deadline (until Stop), or stop listening.
//
// Thread safety: every member may be called from any thread while it serves.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/http_fake/http_fake.h"
#include "testing/support/environment.h"

namespace fake_terminal {

struct Received {
  std::string Category;  // "Payment", "Reversal", "Diagnosis", ...; "" when the body did not parse
  std::string PaymentType;  // "Normal" or "Refund" for a payment message
  std::string Body;
  std::string Authorization;
  std::chrono::steady_clock::time_point At;
};

enum class Mode { Script, Status500, Empty200, NotJson, Hang };

// Reply bodies (the object under "SaleToPOIResponse" is built from the arguments).
std::string PaymentReply(const std::string& result, const std::string& errorCondition,
                         const std::string& transactionId);
std::string ReversalReply(const std::string& result, const std::string& transactionId);
std::string StatusReply(const std::string& result, const std::string& transactionId);
std::string DiagnosisReply(bool reachable);
std::string ReconciliationReply(const std::string& result);

class Terminal {
 public:
  // `credential`: what follows "Basic " in the expected Authorization header.
  explicit Terminal(std::string credential);

  // "127.0.0.1:<port>", the form of a configuration's "ip_address".
  std::string Address() const;
  // The reply body for a category; replaces the default.
  void SetReply(const std::string& category, std::string body);
  void SetMode(Mode mode);
  void SetLowerCaseKeys(bool on);
  // How long each scripted reply takes to come.
  void SetDelay(std::chrono::milliseconds delay);
  std::vector<Received> Requests() const;
  bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  void Stop();

 private:
  http_fake::Reply answer(const http_fake::Request& request);

  const std::string credential_;
  mutable std::mutex mu_;
  std::map<std::string, std::string> replies_;
  Mode mode_ = Mode::Script;
  bool lowerCase_ = false;
  std::chrono::milliseconds delay_{0};
  std::vector<Received> received_;
  http_fake::Server server_;
};

// The card-terminal settings of the process environment for one test, put back as they were when it is
// destroyed: the credential that the test's Terminal expects and short spacing (a window of 50 ms after a
// payment, 1 ms before any other request, 10 s per exchange). A provider takes the credential when it is
// made, so a fixture makes this before it chooses its provider. The spacing is the process's, taken by the
// first provider made: every test of a binary that uses this gets the same. Made and destroyed on the
// test thread (EnvironmentVariable).
class TerminalSettings {
 public:
  explicit TerminalSettings(const std::string& credential)
      : credential_("BESTERON_CREDENTIAL", credential),
        window_("BESTERON_THROTTLE_WINDOW", "50ms"),
        delay_("BESTERON_MIN_DELAY", "1ms"),
        timeout_("BESTERON_HTTP_TIMEOUT", "10s") {}

 private:
  test_support::EnvironmentVariable credential_, window_, delay_, timeout_;
};

}  // namespace fake_terminal
