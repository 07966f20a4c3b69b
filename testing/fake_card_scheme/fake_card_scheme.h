// A fake card scheme for tests: its JSON balance query (POST "<base>/APIPayment/Info") and capture (POST
// "<base>/APIPayment/Capture") over HTTP on a loopback port, built on the HTTP fake.
//
// It checks every request's Basic credential (401 when wrong or missing), keeps a balance per card code
// and answers as the scheme does: result code 0 with the balance, -12 for a card it does not know, and
// for a capture -6 when the balance is below the amount (a negative amount puts money back). A test may
// force a result code on the next replies, or make it answer 500, a body that is not JSON, hang past any
// deadline (until Stop), or stop listening; or fail only its balance queries. Every request is recorded.
//
// Thread safety: every member may be called from any thread while it serves.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/http_fake/http_fake.h"

namespace fake_card_scheme {

struct Received {
  std::string Path;           // "/APIPayment/Info", "/APIPayment/Capture" or whatever came
  std::string Authorization;  // the header as sent
  std::string ContentType;
  std::string Body;
  // Read from the body when it parsed ("" / 0 otherwise).
  std::int64_t MerchantID = 0;
  std::int64_t DeviceID = 0;
  std::int64_t Id = 0;
  std::string CcNo;
  std::string Pin;
  double Amount = 0;
  std::string RefId;
  bool HasPin = false;
};

enum class Mode { Normal, Status500, NotJson, Hang };

class Scheme {
 public:
  // Requests must carry "Basic " + base64(`username` ":" `password`).
  Scheme(std::string username, std::string password);

  // "http://127.0.0.1:<port>" (give it a trailing "/" to test the cut).
  std::string Url() const;
  // A card the scheme knows, with its balance in main currency units.
  void SetBalance(const std::string& ccNo, double balance);
  std::optional<double> Balance(const std::string& ccNo) const;
  // Every later reply of that call carries `code` (nothing changes hands); nullopt goes back to normal.
  void ForceInfoCode(std::optional<std::int64_t> code);
  void ForceCaptureCode(std::optional<std::int64_t> code);
  void SetMode(Mode mode);
  // The same for balance queries alone (SetMode, when not Normal, still covers them).
  void SetInfoMode(Mode mode);
  std::vector<Received> Requests() const;
  void Stop();

 private:
  http_fake::Reply answer(const http_fake::Request& request);

  const std::string expectedAuthorization_;
  mutable std::mutex mu_;
  std::map<std::string, double> balances_;
  std::optional<std::int64_t> infoCode_;
  std::optional<std::int64_t> captureCode_;
  Mode mode_ = Mode::Normal;
  Mode infoMode_ = Mode::Normal;
  std::int64_t nextRefId_ = 1000;
  std::vector<Received> received_;
  http_fake::Server server_;
};

}  // namespace fake_card_scheme
