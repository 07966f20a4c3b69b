/*
 * Plays a cashless wallet service for tests, with balances, charges, funding and reversals kept in
 * memory. For each request, serve works out which call it is, records it, and answers from a reply
 * set for that call, from the mode, or from the books. Bookings go through book, which keeps the
 * answer under the idempotency key so that a repeat changes nothing. Test threads and the handler
 * share this state under mutex_, which serve holds while book runs.
 */
#include "testing/fake_wallet/fake_wallet.h"

#include <boost/json.hpp>

namespace fake_wallet {
namespace {

// Shared by BaseUrl and serve, so the address given to the client and the paths recognised stay in
// step.
constexpr std::string_view kPrefix = "/api/cashless_integration/v1";
constexpr std::chrono::hours kHang{1};

http_fake::Reply json(int status, const boost::json::value& body) {
  return http_fake::Reply{status, boost::json::serialize(body), {{"Content-Type", "application/json"}}, {}};
}

http_fake::Reply error(int status, std::int64_t code, const std::string& message) {
  http_fake::Reply reply{status, Wallet::ErrorBody(code, message), {{"Content-Type", "application/json"}}, {}};
  return reply;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; 'b' gives 11.
int fromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes percent escapes: "%41" gives 4 * 16 + 1 = 65, the letter A. An incomplete or malformed
// escape such as "%4" or "%zz" is kept as it stands, and "+" is not turned into a space.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = fromHex(text[i + 1]), lo = fromHex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A missing key and a value that is not a string both give "", so callers test for emptiness
// alone.
std::string text(const boost::json::object& o, std::string_view key) {
  auto* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace

std::string Wallet::ErrorBody(std::int64_t code, const std::string& message) {
  boost::json::object inner{{"code", code}, {"message", message}};
  return boost::json::serialize(boost::json::object{{"error", inner}});
}

Wallet::Wallet(std::string deviceKey) : deviceKey_(std::move(deviceKey)) {
  server_.SetHandler([this](const http_fake::Request& request) { return serve(request); });
}

// Stops the server while the maps its handler uses still exist.
Wallet::~Wallet() { server_.Stop(); }

std::string Wallet::BaseUrl() const { return server_.Url() + std::string(kPrefix); }

// Also makes the holder known: until a balance is set for an rfid, even one of 0, its calls answer
// 404.
void Wallet::SetBalance(const std::string& rfid, const std::string& valueType, std::int64_t amount) {
  std::lock_guard lock(mutex_);
  balances_[rfid][valueType] = amount;
}

// Uses find and not operator[], because an entry made by reading would turn an unknown holder into
// a known one.
std::int64_t Wallet::Balance(const std::string& rfid, const std::string& valueType) const {
  std::lock_guard lock(mutex_);
  auto holder = balances_.find(rfid);
  if (holder == balances_.end()) return 0;
  auto it = holder->second.find(valueType);
  return it == holder->second.end() ? 0 : it->second;
}

// Does not create the holder; a blocked rfid without a balance answers 404, not 403.
void Wallet::Block(const std::string& rfid) {
  std::lock_guard lock(mutex_);
  blocked_[rfid] = true;
}

void Wallet::SetMode(Mode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

// Takes effect in Mode::Scripted only; unlike SetCallReply it does not override the other modes.
void Wallet::SetScriptedReply(int status, std::string body) {
  std::lock_guard lock(mutex_);
  scriptedStatus_ = status;
  scriptedBody_ = std::move(body);
}

void Wallet::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

// Call is "balances", "charge", "fund" or "reverse". The reply goes out before the mode and the
// device key are looked at, and nothing is booked.
void Wallet::SetCallReply(const std::string& call, int status, std::string body) {
  std::lock_guard lock(mutex_);
  callReplies_[call] = {status, std::move(body)};
}

void Wallet::ClearCallReply(const std::string& call) {
  std::lock_guard lock(mutex_);
  callReplies_.erase(call);
}

// Replaces the general delay for this call and is not added to it: with 100 ms general and 30 ms
// here, the call takes 30 ms. Hang and replies from SetCallReply do not use it.
void Wallet::SetCallDelay(const std::string& call, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  callDelays_[call] = delay;
}

std::vector<Received> Wallet::Requests() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// One pair per booking request in order of arrival, so a retry shows as a repeated key. Requests
// takes the lock and returns a copy, hence no lock here. Bodies that are not JSON objects are
// skipped; a missing field gives "".
std::vector<std::pair<std::string, std::string>> Wallet::Keys() const {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& r : Requests()) {
    if (r.Call != "charge" && r.Call != "fund" && r.Call != "reverse") continue;
    boost::system::error_code ec;
    auto parsed = boost::json::parse(r.Body, ec);
    if (ec || !parsed.is_object()) continue;
    keys.emplace_back(text(parsed.as_object(), "idempotency_key"), text(parsed.as_object(), "external_id"));
  }
  return keys;
}

void Wallet::Stop() { server_.Stop(); }

http_fake::Reply Wallet::serve(const http_fake::Request& request) {
  std::lock_guard lock(mutex_);
  std::string_view path = request.Target;
  Received got{"", request.Method, request.Target, request.Header("X-Device-Key"), request.Header("Content-Type"),
               request.Body};
  std::string holder;
  if (path.starts_with(kPrefix)) {
    path.remove_prefix(kPrefix.size());
    if (request.Method == "GET" && path.starts_with("/holders/") && path.ends_with("/balances")) {
      // Both "/holders/" and "/balances" are 9 characters long: "/holders/ab/balances" has 20, so
      // 20 - 9 - 9 = 2 leaves "ab".
      std::string_view segment = path.substr(9, path.size() - 9 - 9);
      // Tested before decoding, so an escaped slash, "%2F", can be part of a holder's id while a
      // plain one makes the path unknown.
      if (segment.find('/') == std::string_view::npos) {
        got.Call = "balances";
        holder = unescape(segment);
      }
    } else if (request.Method == "POST" && (path == "/charge" || path == "/fund" || path == "/reverse")) {
      got.Call = std::string(path.substr(1));
    }
  }
  // Requests that are refused or match no path are recorded too, the latter with an empty Call.
  received_.push_back(got);

  http_fake::Reply reply;
  if (auto scripted = callReplies_.find(got.Call); !got.Call.empty() && scripted != callReplies_.end()) {
    return http_fake::Reply{scripted->second.first, scripted->second.second, {{"Content-Type", "application/json"}},
                            delay_};
  }
  switch (mode_) {
    case Mode::Hang:
      // Returns at once, since the delay lines after the switch would overwrite the hour.
      return http_fake::Reply{200, "{}", {}, kHang};
    case Mode::Status500:
      reply = error(500, 1, "internal error");
      break;
    case Mode::NotJson:
      reply = http_fake::Reply{200, "this is not json", {{"Content-Type", "text/plain"}}, {}};
      break;
    case Mode::Scripted:
      reply = http_fake::Reply{scriptedStatus_, scriptedBody_, {{"Content-Type", "application/json"}}, {}};
      break;
    case Mode::Serve:
      // The device key is checked first, so a wrong key gets 401 even on an unknown path.
      if (got.DeviceKey != deviceKey_) {
        reply = error(401, 1, "unknown device");
      } else if (got.Call.empty()) {
        reply = error(404, 2, "no such path");
      } else if (got.Call == "balances") {
        auto it = balances_.find(holder);
        if (it == balances_.end()) {
          reply = error(404, 3, "holder not found");
        } else if (blocked_.contains(holder)) {
          reply = error(403, 4, "holder blocked");
        } else {
          boost::json::array list;
          for (const auto& [type, amount] : it->second) list.push_back(boost::json::object{{"value_type", type},
                                                                                            {"amount", amount}});
          reply = json(200, boost::json::object{{"balances", list}});
        }
      } else if (got.ContentType != "application/json") {
        reply = error(415, 5, "json expected");
      } else {
        reply = book(got.Call, request.Body);
      }
      break;
  }
  reply.Delay = delay_;
  if (auto late = callDelays_.find(got.Call); late != callDelays_.end()) reply.Delay = late->second;
  return reply;
}

// Runs with mutex_ already held by serve and must not lock it again.
http_fake::Reply Wallet::book(const std::string& call, const std::string& body) {
  boost::system::error_code ec;
  auto parsed = boost::json::parse(body, ec);
  if (ec || !parsed.is_object()) return error(400, 7, "bad body");
  const auto& o = parsed.as_object();
  const std::string key = text(o, "idempotency_key");
  if (key.empty()) return error(400, 8, "idempotency key missing");
  // A repeated key gets the first answer, even if the rest of the body differs, and its balance is
  // the one of that time.
  if (auto seen = byKey_.find(key); seen != byKey_.end()) return seen->second;

  // Reads the balance when called, so it has to come after the booking.
  auto answer = [&](const std::string& id, const std::string& rfid, const std::string& type) {
    boost::json::object balance{{"value_type", type}, {"amount", balances_[rfid][type]}};
    return json(200, boost::json::object{{"transaction_id", id}, {"balance", balance}});
  };
  http_fake::Reply reply;
  if (call == "reverse") {
    auto it = transactions_.find(text(o, "transaction_id"));
    if (it == transactions_.end()) {
      reply = error(404, 3, "transaction not found");
    } else if (it->second.Reversed || it->second.IsReversal) {
      reply = error(422, 9, "transaction cannot be reversed");
    } else {
      Transaction& original = it->second;
      original.Reversed = true;
      // Amounts are signed: a charge of 300 is stored as -300, so subtracting it gives 300 back.
      // Undoing a fund of 500 takes 500 away without a funds check, so the balance can go
      // negative.
      balances_[original.Rfid][original.ValueType] -= original.Amount;
      const std::string id = "tx-" + std::to_string(nextId_++);
      transactions_[id] = Transaction{original.Rfid, original.ValueType, -original.Amount, false, true};
      reply = answer(id, original.Rfid, original.ValueType);
    }
  } else {
    const std::string rfid = text(o, "rfid");
    const std::string type = text(o, "value_type");
    auto* amountValue = o.if_contains("amount");
    // Amounts must be whole JSON numbers above zero; 5.0 and "5" are refused.
    if (amountValue == nullptr || !amountValue->is_int64() || amountValue->as_int64() <= 0 || type.empty()) {
      reply = error(422, 1, "invalid amount or value type");
    } else if (!balances_.contains(rfid)) {
      reply = error(404, 3, "holder not found");
    } else if (blocked_.contains(rfid)) {
      reply = error(403, 4, "holder blocked");
    } else {
      const std::int64_t amount = amountValue->as_int64();
      // A value type the holder lacks starts at 0, so a charge on it is refused for insufficient
      // funds, and it is listed among the balances from then on.
      std::int64_t& balance = balances_[rfid][type];
      // A charge equal to the balance passes and leaves 0.
      if (call == "charge" && balance < amount) {
        reply = error(422, 6, "insufficient funds");
      } else {
        const std::int64_t booked = call == "charge" ? -amount : amount;
        balance += booked;
        const std::string id = "tx-" + std::to_string(nextId_++);
        transactions_[id] = Transaction{rfid, type, booked, false, false};
        reply = answer(id, rfid, type);
      }
    }
  }
  // Refusals are kept as well: a charge refused for lack of funds stays refused under its key
  // after the holder is funded, and needs a new key. The two 400 answers return earlier and are
  // not kept.
  byKey_[key] = reply;
  return reply;
}

}  // namespace fake_wallet
