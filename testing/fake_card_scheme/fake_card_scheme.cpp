/*
 * Answers a small payment API over a loopback HTTP server, so that tests can drive a card client
 * against balances they choose. The constructor builds the expected credential and gives the
 * server a handler that passes each request to answer(), which records it, applies a forced
 * failure if one is set, checks it and then reads or changes the card's balance. The setters and
 * getters work on the same state from the test's side, and mu_ keeps the two apart.
 */
#include "testing/fake_card_scheme/fake_card_scheme.h"

#include <boost/json.hpp>

#include <cmath>
#include <utility>

namespace fake_card_scheme {
namespace {

namespace json = boost::json;

// Standard base64 with padding, the form of a Basic credential.
std::string base64(const std::string& in) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The casts keep a byte above 127 from sign-extending over its neighbours where char is
    // signed. "a:b" packs to 0x613A62, whose 6-bit groups 24, 19, 41 and 34 give "YTpi".
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes may be left over. Their missing low bits count as zero and "=" fills the
  // group to four characters: "a" gives "YQ==", "a:" gives "YTo=".
  if (i + 1 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// A missing key, a string or a fraction such as 5.0 reads as 0, so a recorded 0 does not prove
// that the client sent one.
std::int64_t intAt(const json::object& o, const char* key) {
  const auto* v = o.if_contains(key);
  return v != nullptr && v->is_int64() ? v->as_int64() : 0;
}

std::string textAt(const json::object& o, const char* key) {
  const auto* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string(v->as_string()) : "";
}

const json::object* objectAt(const json::object& o, const char* key) {
  const auto* v = o.if_contains(key);
  return v != nullptr ? v->if_object() : nullptr;
}

// Cents, so that sums of two-decimal amounts stay exact.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

Scheme::Scheme(std::string username, std::string password)
    : expectedAuthorization_("Basic " + base64(username + ":" + password)) {
  // The handler captures this. server_ is the last member, so it is built after, and destroyed
  // before, the balances and the log that answer() uses.
  server_.SetHandler([this](const http_fake::Request& r) { return answer(r); });
}

std::string Scheme::Url() const { return server_.Url(); }

void Scheme::SetBalance(const std::string& ccNo, double balance) {
  std::lock_guard lock(mu_);
  balances_[ccNo] = balance;
}

std::optional<double> Scheme::Balance(const std::string& ccNo) const {
  std::lock_guard lock(mu_);
  auto it = balances_.find(ccNo);
  if (it == balances_.end()) return std::nullopt;
  return it->second;
}

void Scheme::ForceInfoCode(std::optional<std::int64_t> code) {
  std::lock_guard lock(mu_);
  infoCode_ = code;
}

void Scheme::ForceCaptureCode(std::optional<std::int64_t> code) {
  std::lock_guard lock(mu_);
  captureCode_ = code;
}

void Scheme::SetMode(Mode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

void Scheme::SetInfoMode(Mode mode) {
  std::lock_guard lock(mu_);
  infoMode_ = mode;
}

std::vector<Received> Scheme::Requests() const {
  std::lock_guard lock(mu_);
  return received_;
}

void Scheme::Stop() { server_.Stop(); }

http_fake::Reply Scheme::answer(const http_fake::Request& request) {
  // Held until the reply is built, so that logging a request, choosing its code and moving the
  // balance are one step to other requests and to the test.
  std::lock_guard lock(mu_);
  Received got;
  got.Path = request.Target;
  got.Authorization = request.Header("Authorization");
  got.ContentType = request.Header("Content-Type");
  got.Body = request.Body;

  boost::system::error_code ec;
  // With an error_code, bad JSON is reported without a throw; header and payment then stay null
  // and the request is still logged. Both point into parsed, which must outlive them.
  json::value parsed = json::parse(request.Body, ec);
  const json::object* payment = nullptr;
  const json::object* header = nullptr;
  if (!ec && parsed.is_object()) {
    if (const auto* req = objectAt(parsed.as_object(), "request")) {
      header = objectAt(*req, "header");
      payment = objectAt(*req, "payment");
    }
  }
  if (header != nullptr) {
    got.MerchantID = intAt(*header, "merchantID");
    got.DeviceID = intAt(*header, "deviceID");
    got.Id = intAt(*header, "id");
  }
  if (payment != nullptr) {
    got.CcNo = textAt(*payment, "ccNo");
    // textAt gives "" for an absent pin and for an empty one; HasPin tells them apart.
    got.HasPin = payment->contains("pin");
    got.Pin = textAt(*payment, "pin");
    if (const auto* a = payment->if_contains("amount"); a != nullptr && a->is_number()) {
      got.Amount = a->to_number<double>();
    }
    got.RefId = textAt(*payment, "refId");
  }
  received_.push_back(got);

  const Mode mode = mode_ == Mode::Normal && request.Target == "/APIPayment/Info" ? infoMode_ : mode_;
  // Forced failures come before the method and credential checks, so they also answer a request
  // that would otherwise get 405 or 401.
  switch (mode) {
    case Mode::Status500:
      return {500, R"({"error":"internal"})", {{"Content-Type", "application/json"}}};
    case Mode::NotJson:
      return {200, "<html>maintenance</html>", {{"Content-Type", "text/html"}}};
    case Mode::Hang:
      return {200, "{}", {}, std::chrono::hours(1)};
    case Mode::Normal:
      break;
  }
  if (request.Method != "POST") return {405, "", {}};
  if (got.Authorization != expectedAuthorization_) return {401, "", {}};
  if (header == nullptr || payment == nullptr) return {400, "", {}};

  const std::vector<std::pair<std::string, std::string>> kJson{{"Content-Type", "application/json"}};
  json::object replyHeader{{"merchantID", got.MerchantID}, {"deviceID", got.DeviceID}, {"id", got.Id}};
  auto it = balances_.find(got.CcNo);
  if (request.Target == "/APIPayment/Info") {
    std::int64_t code = it == balances_.end() ? -12 : 0;
    // A forced code replaces result_code alone; amount_available still shows the stored balance.
    if (infoCode_) code = *infoCode_;
    const double available = it == balances_.end() ? 0.0 : it->second;
    json::object result{{"header", replyHeader},
                        {"payment",
                         {{"result_code", code}, {"amount_available", available},
                          {"date_available", "2024-06-15T12:00:00"}}}};
    return {200, json::serialize(json::object{{"result", std::move(result)}}), kJson};
  }
  if (request.Target == "/APIPayment/Capture") {
    std::int64_t code = 0;
    // A balance of 10.00 covers 10.00 but not 10.01, which gets -6. A negative amount skips that
    // comparison: -2.50 raises 10.00 to 12.50.
    if (it == balances_.end()) {
      code = -12;
    } else if (got.Amount > 0 && cents(it->second) < cents(got.Amount)) {
      code = -6;
    }
    if (captureCode_) code = *captureCode_;
    std::int64_t refID = 0;
    if (code == 0) {
      // In binary floating point 0.30 less 0.10 is 0.19999999999999998; rounding stores 0.20, so
      // that errors do not build up over many captures.
      it->second = cents(it->second - got.Amount);
      refID = nextRefId_++;
    }
    json::object result{{"header", replyHeader}, {"payment", {{"result_code", code}, {"refID", refID}}}};
    return {200, json::serialize(json::object{{"result", std::move(result)}}), kJson};
  }
  return {404, "", {}};
}

}  // namespace fake_card_scheme
