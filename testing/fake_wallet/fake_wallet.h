// A fake cashless wallet service for tests, on the loopback HTTP fake: balances of RFID holders per value
// type, and the four calls the register makes (GET /holders/<rfid>/balances, POST /charge, /fund,
// /reverse under the service path "/api/cashless_integration/v1").
//
// Every request is recorded. A request whose "X-Device-Key" is not the expected key gets 401. Bookings
// honour their "idempotency_key": a key seen before gets the first reply again and books nothing. Errors
// come as the service sends them, {"error":{"code":N,"message":"..."}}: 404 for an unknown holder or
// transaction, 403 for a blocked holder, 422 code 6 when the balance is short, 422 code 9 for a
// transaction that cannot be reversed (already reversed, or itself a reversal). A test may also make it
// answer 500 with a message, an arbitrary status and body, a 200 that is not JSON, delay every reply,
// hang past any deadline (until Stop), or stop listening. One call alone may also be made to fail with a
// reply of the test's choosing, or to book as usual and answer late (past a caller's deadline).
//
// Thread safety: every member may be called from any thread while it serves.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testing/http_fake/http_fake.h"

namespace fake_wallet {

struct Received {
  std::string Call;  // "balances", "charge", "fund", "reverse"; "" for any other path
  std::string Method;
  std::string Target;  // as sent, escapes included
  std::string DeviceKey;
  std::string ContentType;
  std::string Body;
};

enum class Mode { Serve, Status500, NotJson, Hang, Scripted };

class Wallet {
 public:
  explicit Wallet(std::string deviceKey);
  ~Wallet();

  // "http://127.0.0.1:<port>/api/cashless_integration/v1".
  std::string BaseUrl() const;

  void SetBalance(const std::string& rfid, const std::string& valueType, std::int64_t amount);
  // 0 for an unknown holder or value type.
  std::int64_t Balance(const std::string& rfid, const std::string& valueType) const;
  void Block(const std::string& rfid);

  void SetMode(Mode mode);
  // What Mode::Scripted answers to every call.
  void SetScriptedReply(int status, std::string body);
  void SetDelay(std::chrono::milliseconds delay);
  // From now on `call` ("balances", "charge", "fund", "reverse") answers `status` with `body` and books
  // nothing, whatever the mode; ClearCallReply puts it back.
  void SetCallReply(const std::string& call, int status, std::string body);
  void ClearCallReply(const std::string& call);
  // From now on `call` is served as usual (booked when it books) and answered after `delay`.
  void SetCallDelay(const std::string& call, std::chrono::milliseconds delay);

  std::vector<Received> Requests() const;
  // The idempotency key and "external_id" of every booking request (charge, fund, reverse), in order.
  std::vector<std::pair<std::string, std::string>> Keys() const;
  void Stop();

  // An error body of the service.
  static std::string ErrorBody(std::int64_t code, const std::string& message);

 private:
  struct Transaction {
    std::string Rfid;
    std::string ValueType;
    std::int64_t Amount = 0;  // as booked: negative for a charge
    bool Reversed = false;
    bool IsReversal = false;
  };

  http_fake::Reply serve(const http_fake::Request& request);
  http_fake::Reply book(const std::string& call, const std::string& body);

  std::string deviceKey_;
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::int64_t>> balances_;
  std::map<std::string, bool> blocked_;
  std::map<std::string, Transaction> transactions_;
  std::map<std::string, http_fake::Reply> byKey_;
  std::vector<Received> received_;
  Mode mode_ = Mode::Serve;
  int scriptedStatus_ = 200;
  std::string scriptedBody_;
  std::chrono::milliseconds delay_{0};
  std::map<std::string, std::pair<int, std::string>> callReplies_;
  std::map<std::string, std::chrono::milliseconds> callDelays_;
  std::int64_t nextId_ = 1;
  http_fake::Server server_;
};

}  // namespace fake_wallet
