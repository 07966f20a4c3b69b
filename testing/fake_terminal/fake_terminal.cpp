/*
 * Plays a card terminal for tests by building reply envelopes as JSON and serving them over HTTP.
 * The constructor fills a map from message category to reply body; for each request, answer reads
 * the category, records the request, checks its headers and then lets the mode or that map decide
 * the reply. The setters change the same state under mu_, so a test can switch behaviour while the
 * server runs.
 */
#include "testing/fake_terminal/fake_terminal.h"

#include <boost/json.hpp>

#include <cctype>
#include <thread>
#include <utility>

namespace fake_terminal {
namespace {

namespace json = boost::json;

// The ids are fixed and not copied from the request, so a client that compares them with what it
// sent sees a mismatch.
json::object header(const std::string& category) {
  return {{"MessageCategory", category}, {"MessageClass", "Service"}, {"MessageType", "Response"},
          {"POIID", "T-1"},             {"ProtocolVersion", "3.1"},  {"SaleID", "reply-sale-id"},
          {"ServiceID", "reply-service-id"}};
}

// Puts the header and the body side by side under the outer key; bodyKey must be the name the
// client looks for in that category.
std::string wrap(const std::string& category, const char* bodyKey, json::object body) {
  json::object inner{{"MessageHeader", header(category)}, {bodyKey, std::move(body)}};
  return json::serialize(json::object{{"SaleToPOIResponse", std::move(inner)}});
}

json::object response(const std::string& result, const std::string& errorCondition) {
  return {{"Result", result}, {"ErrorCondition", errorCondition}, {"AdditionalResponse", ""},
          {"MerchantDisplayOutput", ""}};
}

// The amount is 10.0 EUR whatever the request asked for; a test that needs another amount has to
// pass its own body to SetReply. Result and error condition touch just the Response part, so a
// refused payment still carries card data and tags.
json::object payment(const std::string& result, const std::string& errorCondition,
                     const std::string& transactionId) {
  json::object tags{{"Aid", "A0000000041010"}, {"ApplicationName", "DEBIT CARD"}, {"AuthorizationCode", "AUTH42"},
                    {"Brand", "CARDBRAND"},     {"SequenceNumber", "0007"},       {"SignatureRequired", false},
                    {"TerminalID", "T-1"}};
  json::object card{{"EntryMode", "CONTACTLESS"}, {"MaskedPan", "************1234"}};
  json::object result_{
      {"AmountsResp", {{"AuthorizedAmount", 10.0}, {"Currency", "EUR"}}},
      {"PaymentInstrumentData", {{"CardData", card}, {"PaymentInstrumentType", "Card"}, {"PaymentType", "Normal"}}},
      {"PaymentType", "Normal"},
      {"ProprietaryTags", tags}};
  return {{"PaymentResult", result_},
          {"POIData", {{"POITransactionID", {{"TimeStamp", "2024-03-05T14:07:09"}, {"TransactionID", transactionId}}}}},
          {"Response", response(result, errorCondition)}};
}

// Lowers the keys at every depth and leaves the values alone. An object is rebuilt because its
// keys cannot be changed in place; keys that differ only in case, such as "Brand" and "brand",
// would merge, the later value winning.
void lowerKeys(json::value& v) {
  if (auto* o = v.if_object()) {
    json::object out;
    for (auto& [key, value] : *o) {
      std::string k(key);
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which bytes of non-ASCII text can have.
      for (auto& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      lowerKeys(value);
      out[k] = std::move(value);
    }
    *o = std::move(out);
  } else if (auto* a = v.if_array()) {
    for (auto& e : *a) lowerKeys(e);
  }
}

}  // namespace

std::string PaymentReply(const std::string& result, const std::string& errorCondition,
                         const std::string& transactionId) {
  return wrap("Payment", "PaymentResponse", payment(result, errorCondition, transactionId));
}

std::string ReversalReply(const std::string& result, const std::string& transactionId) {
  return wrap("Reversal", "ReversalResponse",
              {{"POIData", {{"POITransactionID", {{"TimeStamp", ""}, {"TransactionID", transactionId}}}}},
               {"Response", response(result, "")}});
}

// The result describes the query itself. The payment repeated inside reports "Success" even when
// result is "Failure", so a test of a failed original payment needs its own body.
std::string StatusReply(const std::string& result, const std::string& transactionId) {
  json::object repeated{{"MessageHeader", header("Payment")},
                        {"RepeatedResponseMessageBody", {{"PaymentResponse", payment("Success", "", transactionId)}}}};
  return wrap("TransactionStatus", "TransactionStatusResponse",
              {{"RepeatedMessageResponse", repeated}, {"Response", response(result, "")}});
}

std::string DiagnosisReply(bool reachable) {
  return wrap("Diagnosis", "DiagnosisResponse",
              {{"HostStatus", {{"IsReachableFlag", reachable}}},
               {"POIStatus", {{"GlobalStatus", "OK"}, {"PoiReady", true}}},
               {"Response", response("Success", "")}});
}

std::string ReconciliationReply(const std::string& result) {
  return wrap("Reconciliation", "ReconciliationResponse",
              {{"POIReconciliationID", 12}, {"ReconciliationType", "AcquirerReconciliation"},
               {"Response", response(result, "")}, {"TransactionTotals", json::array()}});
}

// The handler captures this, so the object must stay where it was built. It is set after the
// replies are filled, so the first request already finds them.
Terminal::Terminal(std::string credential) : credential_(std::move(credential)) {
  replies_ = {{"Payment", PaymentReply("Success", "", "TX-1")},
              {"Reversal", ReversalReply("Success", "TX-1")},
              {"TransactionStatus", StatusReply("Success", "TX-1")},
              {"Diagnosis", DiagnosisReply(true)},
              {"Reconciliation", ReconciliationReply("Success")}};
  server_.SetHandler([this](const http_fake::Request& r) { return answer(r); });
}

std::string Terminal::Address() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

// A category that has no default is added, so a test can also script one the constructor does not
// list.
void Terminal::SetReply(const std::string& category, std::string body) {
  std::lock_guard lock(mu_);
  replies_[category] = std::move(body);
}

void Terminal::SetMode(Mode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

void Terminal::SetLowerCaseKeys(bool on) {
  std::lock_guard lock(mu_);
  lowerCase_ = on;
}

void Terminal::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  delay_ = delay;
}

std::vector<Received> Terminal::Requests() const {
  std::lock_guard lock(mu_);
  return received_;
}

// Polls every 5 ms. Requests takes mu_ itself, so the lock must not be held here. The last check
// catches a request that came during the final sleep, and makes a zero timeout a single look.
bool Terminal::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (Requests().size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Requests().size() >= n;
}

void Terminal::Stop() { server_.Stop(); }

http_fake::Reply Terminal::answer(const http_fake::Request& request) {
  Received got;
  got.At = std::chrono::steady_clock::now();
  got.Body = request.Body;
  got.Authorization = request.Header("Authorization");
  boost::system::error_code ec;
  // The error code form does not throw on a bad body. Each level below is tested for its type too,
  // so an odd request leaves Category or PaymentType empty and is still recorded.
  auto parsed = json::parse(request.Body, ec);
  if (!ec && parsed.is_object()) {
    if (const auto* outer = parsed.as_object().if_contains("SaleToPOIRequest"); outer && outer->is_object()) {
      const auto& o = outer->as_object();
      if (const auto* h = o.if_contains("MessageHeader"); h && h->is_object()) {
        if (const auto* c = h->as_object().if_contains("MessageCategory"); c && c->is_string()) {
          got.Category = std::string(c->as_string());
        }
      }
      if (const auto* p = o.if_contains("PaymentRequest"); p && p->is_object()) {
        if (const auto* d = p->as_object().if_contains("PaymentData"); d && d->is_object()) {
          if (const auto* t = d->as_object().if_contains("PaymentType"); t && t->is_string()) {
            got.PaymentType = std::string(t->as_string());
          }
        }
      }
    }
  }

  std::lock_guard lock(mu_);
  // Recorded before the checks, so requests refused with 401 or 415 count in Requests and
  // WaitForRequests as well.
  received_.push_back(got);
  // The header checks come before the mode: with a wrong credential even Mode::Hang answers 401
  // without delay.
  if (got.Authorization != "Basic " + credential_) return {401, "", {}, {}};
  if (request.Header("Content-Type") != "application/json") return {415, "", {}, {}};
  switch (mode_) {
    case Mode::Status500:
      return {500, "", {}, {}};
    case Mode::Empty200:
      return {200, "", {}, {}};
    case Mode::NotJson:
      return {200, "<html>busy</html>", {}, {}};
    case Mode::Hang:
      // The wait is handed to the server as the reply's delay. Sleeping here instead would hold
      // mu_ and block the setters and Requests.
      return {200, "", {}, std::chrono::hours(1)};
    case Mode::Script:
      break;
  }
  // A category without a script yields an empty body, sent as 200.
  std::string body = replies_[got.Category];
  // An empty body is skipped because parsing it would throw. For the same reason a scripted body
  // must be valid JSON while lower case keys are on.
  if (lowerCase_ && !body.empty()) {
    auto v = json::parse(body);
    lowerKeys(v);
    body = json::serialize(v);
  }
  return {200, body, {{"Content-Type", "application/json"}}, delay_};
}

}  // namespace fake_terminal
