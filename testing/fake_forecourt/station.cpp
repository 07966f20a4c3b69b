/*
 * Holds the state of a simulated forecourt (pumps with their buffered transactions, grades,
 * prices, tank errors) and answers protocol requests against it by name. Setters and requests
 * change that state under one mutex, mu_. A change that listeners should hear of is first turned
 * into messages while the lock is held, then sent to the subscribers once it is released. Handle
 * follows the same two steps around handleLocked, which does the actual dispatch. A fuelling moves
 * from StartFuelling through FinishFuelling into the pump's buffer, where requests can lock,
 * unlock and clear it.
 */
#include "testing/fake_forecourt/station.h"

#include <algorithm>

namespace fake_forecourt {
namespace {

namespace json = boost::json;

// Reads a field leniently: a missing key or a value of another type gives an empty string, so
// callers cannot tell absent from empty. A number becomes its plain digits without padding, so an
// FpId sent as 1 yields "1" and does not match a pump stored as "01".
std::string text(const json::object& body, std::string_view key) {
  auto it = body.find(key);
  if (it == body.end()) return {};
  if (it->value().is_string()) return std::string(it->value().as_string());
  if (it->value().is_number()) return std::to_string(it->value().to_number<long long>());
  return {};
}

// The "enum" member maps names to codes and is informative only: value is written as given, even
// when no listed name has that code.
json::object enumOf(const std::string& value, std::initializer_list<std::pair<std::string, std::string>> names = {}) {
  json::object names_;
  for (const auto& [name, code] : names) names_[name] = code;
  return json::object{{"value", value}, {"enum", names_}};
}

json::object bitsOf(std::int64_t value) { return json::object{{"value", value}, {"bits", json::object{}}}; }

// Derives the reply name by swapping the suffix: "FpStatus_req" becomes "FpStatus_resp". A name
// without "_req" just gets "_resp" appended.
std::string respName(const std::string& request) {
  if (request.ends_with("_req")) return request.substr(0, request.size() - 4) + "_resp";
  return request + "_resp";
}

}  // namespace

// GradeIds and each inner list of Prices run in parallel, so here grade "01" costs "1599" and
// grade "02" costs "1499" in the single price group.
Station::Station() {
  grades_ = {{"01", "95"}, {"02", "Diesel"}};
  prices_.GradeIds = {"01", "02"};
  prices_.Prices = {{"1599", "1499"}};
}

void Station::SetAccessCode(std::string code) {
  std::lock_guard lock(mu_);
  accessCode_ = std::move(code);
}

void Station::SetDecimals(int price, int volume, int money) {
  std::lock_guard lock(mu_);
  priceDecimals_ = price;
  volumeDecimals_ = volume;
  moneyDecimals_ = money;
}

void Station::SetCurrency(std::string code) {
  std::lock_guard lock(mu_);
  currency_ = std::move(code);
}

// Replaces the whole list and leaves prices_ alone, so a price set that names other grades has to
// be replaced separately.
void Station::SetGrades(std::vector<Grade> grades) {
  std::lock_guard lock(mu_);
  grades_ = std::move(grades);
}

void Station::SetPriceSet(PriceSet set) {
  std::lock_guard lock(mu_);
  prices_ = std::move(set);
}

PriceSet Station::CurrentPriceSet() const {
  std::lock_guard lock(mu_);
  return prices_;
}

// The caller must hold mu_, and may use the returned pointer only while holding it, since it
// points into pumps_. An unknown id gives null.
Pump* Station::find(const std::string& id) {
  auto it = pumps_.find(id);
  return it == pumps_.end() ? nullptr : &it->second;
}

// Called with mu_ held, so that the bodies are a snapshot of the pump right after the change.
// Nothing is sent here; the messages wait in announce until publish. The status goes first, and
// the buffer follows only when the transactions or their locks changed.
void Station::changed(const Pump& p, bool buffer, std::vector<Message>& announce) {
  announce.push_back({"FpStatus_resp", "03H", StatusBody(p)});
  if (buffer) announce.push_back({"FpSupTransBufStatus_resp", "03H", BufferBody(p)});
}

// To be called after the lock is released, because Announce takes mu_ itself.
void Station::publish(const std::vector<Message>& announce) {
  for (const auto& m : announce) Announce(m);
}

// An id that already exists is overwritten with a fresh pump, which drops its buffer, running
// fuelling, error and totals.
void Station::AddPump(const std::string& id) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    Pump p;
    p.Id = id;
    pumps_[id] = p;
    changed(pumps_[id], false, out);
  }
  publish(out);
}

// An unknown id is ignored: out stays empty and nothing is announced. The state text is stored
// unchecked.
void Station::SetMainState(const std::string& id, const std::string& state) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    if (Pump* p = find(id)) {
      p->MainState = state;
      changed(*p, false, out);
    }
  }
  publish(out);
}

// Overwrites all the bits, including the error bit 32 that SetPumpError maintains, without
// touching the stored error.
void Station::SetSubStates(const std::string& id, int subStates) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    if (Pump* p = find(id)) {
      p->SubStates = subStates;
      changed(*p, false, out);
    }
  }
  publish(out);
}

// Also serves as the update of a running fuelling, since it replaces the previous values whole.
// Sequence number and price stay empty until FinishFuelling fills them in.
void Station::StartFuelling(const std::string& id, const std::string& grade, const std::string& volume,
                            const std::string& money) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    if (Pump* p = find(id)) {
      p->MainState = "09H";
      p->GradeId = grade;
      p->Fuelling = Transaction{"", grade, volume, money, "", false, ""};
      changed(*p, false, out);
    }
  }
  publish(out);
}

void Station::FinishFuelling(const std::string& id, const std::string& price, bool isError) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    Pump* p = find(id);
    // Without a running fuelling there is nothing to buffer, so the call ends here with no
    // announcement and no sequence number used up.
    if (!p || !p->Fuelling) return;
    Transaction t = *p->Fuelling;
    t.SeqNo = std::to_string(p->NextSeqNo);
    t.Price = price;
    t.IsError = isError;
    // Sequence numbers stay within 1 to 9999: after 9998 comes 9999, and after 9999 comes 1, never
    // 0.
    p->NextSeqNo = p->NextSeqNo >= 9999 ? 1 : p->NextSeqNo + 1;
    p->Buffer.push_back(t);
    p->Fuelling.reset();
    p->MainState = "02H";
    // The buffer has grown as well as the state having changed, so both messages are announced.
    changed(*p, true, out);
  }
  publish(out);
}

void Station::SetNextSeqNo(const std::string& id, int next) {
  std::lock_guard lock(mu_);
  if (Pump* p = find(id)) p->NextSeqNo = next;
}

// Keeps bit 32 of the sub-states in step with the presence of an error. With sub-states 4, setting
// an error gives 36, and clearing it gives 4 again; the other bits are kept.
void Station::SetPumpError(const std::string& id, std::optional<PumpError> error) {
  std::vector<Message> out;
  {
    std::lock_guard lock(mu_);
    if (Pump* p = find(id)) {
      p->Error = std::move(error);
      p->SubStates = p->Error ? (p->SubStates | 32) : (p->SubStates & ~32);
      changed(*p, false, out);
    }
  }
  publish(out);
}

// The per-grade totals are replaced, not merged, so passing an empty map removes them. Totals are
// not announced; a client sees them when it next asks.
void Station::SetTotals(const std::string& id, std::string grandVolume, std::string grandMoney,
                        std::map<std::string, std::pair<std::string, std::string>> grades) {
  std::lock_guard lock(mu_);
  if (Pump* p = find(id)) {
    p->GrandVolume = std::move(grandVolume);
    p->GrandMoney = std::move(grandMoney);
    p->GradeTotals = std::move(grades);
  }
}

// Returns a copy, which stays valid after the lock is gone but does not follow later changes.
std::optional<Pump> Station::PumpById(const std::string& id) const {
  std::lock_guard lock(mu_);
  auto it = pumps_.find(id);
  if (it == pumps_.end()) return std::nullopt;
  return it->second;
}

std::vector<Pump> Station::Pumps() const {
  std::lock_guard lock(mu_);
  std::vector<Pump> out;
  for (const auto& [id, p] : pumps_) out.push_back(p);
  return out;
}

// An empty optional removes the entry, and TgErrorMsg_req then reports code "00". Unlike a pump
// error, this one is not announced.
void Station::SetTankError(const std::string& tgId, std::optional<TankError> error) {
  std::lock_guard lock(mu_);
  if (error) tankErrors_[tgId] = std::move(*error);
  else tankErrors_.erase(tgId);
}

std::optional<TankError> Station::TankErrorById(const std::string& tgId) const {
  std::lock_guard lock(mu_);
  auto it = tankErrors_.find(tgId);
  if (it == tankErrors_.end()) return std::nullopt;
  return it->second;
}

// The returned id is the key the subscriber was stored under, and is what Unsubscribe needs.
int Station::Subscribe(Subscriber s) {
  std::lock_guard lock(mu_);
  subscribers_[nextSubscriber_] = std::move(s);
  return nextSubscriber_++;
}

// An Announce already running on another thread works on its own copy of the list, so one last
// call can still arrive after this returns. Whatever the callback refers to must outlive that.
void Station::Unsubscribe(int id) {
  std::lock_guard lock(mu_);
  subscribers_.erase(id);
}

// Subscribers are copied under the lock and called without it, on the announcing thread. This lets
// a callback call back into the station, even to subscribe or unsubscribe, without blocking on mu_
// or disturbing the loop.
void Station::Announce(const Message& m) {
  std::vector<Subscriber> subs;
  {
    std::lock_guard lock(mu_);
    for (auto& [id, s] : subscribers_) subs.push_back(s);
  }
  for (auto& s : subs) s(m);
}

// Takes no lock, so the pump must be a copy or be guarded by the caller.
json::object Station::StatusBody(const Pump& p) {
  json::object body{{"FpId", p.Id},
                    {"SmId", "01"},
                    {"FpMainState", enumOf(p.MainState, {{"Idle", "02H"}, {"Fuelling", "09H"}})},
                    {"FpSubStates", bitsOf(p.SubStates)},
                    {"FpLockId", p.LockId},
                    {"FcGradeId", p.GradeId}};
  // The running volume and money appear only while a fuelling is in progress; after FinishFuelling
  // the whole member is absent.
  if (p.Fuelling) {
    body["FpSupplStatusPars"] = json::object{{"FuellingDataVol_e", p.Fuelling->Volume},
                                             {"FuellingDataMon_e", p.Fuelling->Money},
                                             {"CurrentFlowRate", "30"},
                                             {"FcGradeId", p.Fuelling->GradeId}};
  }
  return body;
}

json::object Station::BufferBody(const Pump& p) {
  json::array list;
  for (const auto& t : p.Buffer) {
    // An unlocked transaction is reported with lock id "0", although internally it has an empty
    // LockedBy. An error sets mask value 2 here, while the FpSupTrans_req reply marks it with 1 in
    // its termination status.
    list.push_back(json::object{{"TransSeqNo", t.SeqNo},
                                {"SmId", "01"},
                                {"TransLockId", t.LockedBy.empty() ? "0" : t.LockedBy},
                                {"TransInfoMask", bitsOf(t.IsError ? 2 : 0)},
                                {"MoneyDue_e", t.Money},
                                {"Vol_e", t.Volume},
                                {"FcGradeId", t.GradeId}});
  }
  return json::object{{"FpId", p.Id}, {"TransInSupBuffer", list}};
}

// The code says why: "01H" for an unknown request, "02H" for bad content, "03H" for refused
// access. The info text is left out of the body when empty.
Message Station::Reject(const std::string& code, const std::string& rejectedName, const std::string& infoText) {
  json::object body{{"RejectedExtendedMsgCode", rejectedName},
                    {"RejectedMsgSubc", "00H"},
                    {"RejectCode", enumOf(code, {{"unknown_MsgCode", "01H"}, {"syntax_error", "02H"}, {"access_error", "03H"}})}};
  if (!infoText.empty()) body["RejectInfoText"] = infoText;
  return {"RejectMessage_resp", "00H", body};
}

// Announcements caused by the request go out before the reply is returned, so subscribers hear of
// a change before the caller can send its answer.
Message Station::Handle(const std::string& name, const std::string& subCode, const json::object& body) {
  std::vector<Message> out;
  Message reply;
  {
    std::lock_guard lock(mu_);
    reply = handleLocked(name, subCode, body, out);
  }
  publish(out);
  return reply;
}

// Runs with mu_ held and must not announce anything itself; messages go into out. Station-wide
// requests are matched first, then the name is checked against the pump requests, and only then is
// the pump looked up. An unknown name therefore gets "01H" even if its FpId is wrong too.
Message Station::handleLocked(const std::string& name, const std::string& subCode, const json::object& body,
                              std::vector<Message>& out) {
  const std::string resp = respName(name);
  const std::string fpId = text(body, "FpId");
  const std::string posId = text(body, "PosId");
  if (name == "FcLogon_req") {
    // The code must match in full, options included. The station does not remember a successful
    // logon; holding back other requests until then is up to the listener.
    if (text(body, "FcAccessCode") != accessCode_) return Reject("03H", name);
    return {resp, "00H",
            json::object{{"CountryCode", text(body, "CountryCode")},
                         {"FcHwType", 1},
                         {"FcHwVersionNo", "1.0"},
                         {"FcSwType", 2},
                         {"FcSwVersionNo", "5.12"},
                         {"FcSwDate", "20240115"}}};
  }
  if (name == "FcStatus_req") {
    // With currency "EUR" the value is 131 (1 + 2 + 128), with another currency 3.
    std::int64_t flags1 = 1 | 2 | (currency_ == "EUR" ? 128 : 0);
    return {resp, subCode,
            json::object{{"FcStatus1Flags", bitsOf(flags1)},
                         {"FcStatus2Flags", bitsOf(32)},
                         {"FcStatusPars",
                          json::object{{"FcCurrencySettings", json::object{{"CurrencyCode", currency_},
                                                                           {"DecimalPositionInPrice", priceDecimals_},
                                                                           {"DecimalPositionInVol", volumeDecimals_},
                                                                           {"DecimalPositionInMoney", moneyDecimals_}}}}}}};
  }
  if (name == "FcParameterSet_req") {
    json::array list;
    for (const auto& g : grades_) list.push_back(json::object{{"FcGradeId", g.Id}, {"FcGradeName", g.Name}});
    return {resp, subCode, json::object{{"Grades", list}}};
  }
  if (name == "FcPriceSetStatus_req") {
    return {resp, subCode, json::object{{"FcPriceSetId", prices_.Id}, {"FcPriceSetDateAndTime", prices_.DateAndTime}}};
  }
  auto textList = [](const std::vector<std::string>& v) {
    json::array a;
    for (const auto& s : v) a.push_back(json::string(s));
    return a;
  };
  if (name == "FcPriceSet_req") {
    json::array groups;
    for (const auto& g : prices_.Prices) groups.push_back(textList(g));
    return {resp, subCode,
            json::object{{"UserId", prices_.UserId},
                         {"FcPriceSetId", prices_.Id},
                         {"FcPriceGroupId", textList(prices_.PriceGroupIds)},
                         {"FcGradeId", textList(prices_.GradeIds)},
                         {"FcPriceGroups", groups},
                         {"FcPriceSetDateAndTime", prices_.DateAndTime}}};
  }
  // The new set replaces the old one whole and at once: a list missing from the request ends up
  // empty instead of keeping its former value. The activation time is only stored and reported,
  // not waited for.
  if (name == "change_FcPriceSet_req") {
    PriceSet next;
    next.Id = text(body, "FcPriceSetId");
    next.UserId = text(body, "UserId");
    next.DateAndTime = text(body, "PriceSetActivationDateAndTime");
    // Anything but an array gives an empty list, and elements that are not strings are skipped, so
    // numbers are not converted as text() does.
    auto strings = [](const json::value* v) {
      std::vector<std::string> out;
      if (v && v->is_array()) {
        for (const auto& e : v->as_array()) {
          if (e.is_string()) out.emplace_back(e.as_string());
        }
      }
      return out;
    };
    next.PriceGroupIds = strings(body.if_contains("FcPriceGroupId"));
    next.GradeIds = strings(body.if_contains("FcGradeId"));
    // An entry that is not an array still adds an empty group, which keeps the later groups at
    // their positions.
    if (const auto* groups = body.if_contains("FcPriceGroups"); groups && groups->is_array()) {
      for (const auto& g : groups->as_array()) next.Prices.push_back(strings(&g));
    }
    prices_ = next;
    out.push_back({"FcPriceSetStatus_resp", "00H",
                   json::object{{"FcPriceSetId", prices_.Id}, {"FcPriceSetDateAndTime", prices_.DateAndTime}}});
    return {resp, subCode, json::object{}};
  }
  // Id "00" addresses all pumps and has to be caught before the lookup below, which would search
  // for a pump of that name. The replies are wrapped in one message, each with sub-code "03H"
  // whatever the request asked for.
  if (name == "FpStatus_req" && fpId == "00") {
    json::array messages;
    for (const auto& [id, p] : pumps_) {
      messages.push_back(json::object{{"name", "FpStatus_resp"}, {"subCode", "03H"}, {"data", StatusBody(p)}});
    }
    return {"MultiMessage_resp", "00H", json::object{{"messages", messages}}};
  }
  // A new pump request needs an entry here as well as a branch below. A name listed without a
  // branch would fall through to the last return and be answered with fuelling data.
  static const std::vector<std::string> pumpRequests{
      "FpStatus_req",         "FpSupTransBufStatus_req", "FpSupTrans_req",  "clear_FpSupTrans_req",
      "unlock_FpSupTrans_req", "open_Fp_req",            "close_Fp_req",    "authorize_Fp_req",
      "cancel_FpAuth_req",    "FpErrorMsg_req",          "clear_FpError_req", "FpGradeTotals_req",
      "FpFuellingData_req"};
  if (name == "TgErrorMsg_req") {
    const std::string tgId = text(body, "TgId");
    auto it = tankErrors_.find(tgId);
    const TankError e = it == tankErrors_.end() ? TankError{"00", "NoError", "", ""} : it->second;
    return {resp, subCode,
            json::object{{"TgId", tgId},
                         {"TgErrorCode", enumOf(e.Code, {{e.Name, e.Code}})},
                         {"TgErrorDateAndTime", e.DateAndTime},
                         {"TgErrorMsgTxt", e.Text}}};
  }
  // Clearing succeeds when the gauge has no error. If it has one, the request must name its
  // current code, otherwise the error stays and "02H" is returned.
  if (name == "clear_TgError_req") {
    auto it = tankErrors_.find(text(body, "TgId"));
    if (it != tankErrors_.end()) {
      if (it->second.Code != text(body, "TgErrorCode")) return Reject("02H", name, "Wrong error code");
      tankErrors_.erase(it);
    }
    return {resp, subCode, json::object{}};
  }
  if (std::find(pumpRequests.begin(), pumpRequests.end(), name) == pumpRequests.end()) return Reject("01H", name);
  Pump* p = find(fpId);
  if (!p) return Reject("02H", name, "No such pump");

  // The pointer refers into the pump's buffer and is good only until an element is added or
  // erased. Sequence numbers are compared as text, so "0007" does not find "7".
  auto findTransaction = [&](const std::string& seq) -> Transaction* {
    for (auto& t : p->Buffer) {
      if (t.SeqNo == seq) return &t;
    }
    return nullptr;
  };
  if (name == "FpStatus_req") return {resp, subCode, StatusBody(*p)};
  if (name == "FpSupTransBufStatus_req") return {resp, subCode, BufferBody(*p)};
  if (name == "FpSupTrans_req" || name == "unlock_FpSupTrans_req" || name == "clear_FpSupTrans_req") {
    Transaction* t = findTransaction(text(body, "TransSeqNo"));
    if (!t) return Reject("03H", name, "No such transaction");
    // A transaction that is free, or locked by the same POS, passes. If POS "1" holds the lock, a
    // read, unlock or clear from POS "2" is refused.
    if (!t->LockedBy.empty() && t->LockedBy != posId) return Reject("03H", name, "Transaction locked by another POS");
    if (name == "FpSupTrans_req") {
      // Reading a transaction also locks it for the requesting POS, which is why this read
      // announces the buffer below.
      t->LockedBy = posId;
      json::object reply{{"FpId", p->Id},
                         {"TransSeqNo", t->SeqNo},
                         {"TransPars", json::object{{"Vol_e", t->Volume},
                                                    {"Money_e", t->Money},
                                                    {"Price_e", t->Price},
                                                    {"FcGradeId", t->GradeId},
                                                    {"FinishDate", "20240115"},
                                                    {"FinishTime", "101500"},
                                                    {"TransSeqNo", t->SeqNo},
                                                    {"TransTerminationStatus", bitsOf(t->IsError ? 1 : 0)},
                                                    {"TransErrorCode", enumOf("00")}}}};
      changed(*p, true, out);
      return {resp, subCode, reply};
    }
    if (name == "unlock_FpSupTrans_req") {
      t->LockedBy.clear();
    } else {
      // The number is copied because t points into the buffer being erased from: elements shift
      // during the removal, and comparing through t could then match the wrong one.
      const std::string seq = t->SeqNo;
      std::erase_if(p->Buffer, [&](const Transaction& x) { return x.SeqNo == seq; });
    }
    changed(*p, true, out);
    return {resp, subCode, json::object{}};
  }
  // The state is set whatever it was before; a running fuelling is neither checked nor ended by
  // these requests.
  if (name == "open_Fp_req" || name == "cancel_FpAuth_req") p->MainState = "02H";
  if (name == "close_Fp_req") p->MainState = "01H";
  if (name == "authorize_Fp_req") p->MainState = "05H";
  if (name == "clear_FpError_req") {
    p->Error.reset();
    // Clears the same bit that SetPumpError sets, so 36 becomes 4.
    p->SubStates &= ~32;
  }
  if (name == "open_Fp_req" || name == "close_Fp_req" || name == "authorize_Fp_req" || name == "cancel_FpAuth_req" ||
      name == "clear_FpError_req") {
    changed(*p, false, out);
    return {resp, subCode, json::object{}};
  }
  if (name == "FpErrorMsg_req") {
    // A pump without an error still gets a normal reply, with code "00" and the name "NoError".
    const PumpError e = p->Error.value_or(PumpError{"00", "NoError", "", ""});
    return {resp, subCode,
            json::object{{"FpId", p->Id},
                         {"FpErrorCode", enumOf(e.Code, {{e.Name, e.Code}})},
                         {"FpErrorDateAndTime", e.DateAndTime},
                         {"PumpProtocolId", "01"},
                         {"PumpErrorCode", e.PumpErrorCode}}};
  }
  if (name == "FpGradeTotals_req") {
    json::array options;
    // Option numbers are not stored; they count from 1 in the order of the grade ids, so adding
    // totals for a lower id shifts the later ones.
    int n = 1;
    for (const auto& [grade, totals] : p->GradeTotals) {
      options.push_back(json::object{{"FpGradeOptionNo", n++},
                                     {"FcGradeId", grade},
                                     {"FpGradeVolTotal", totals.first},
                                     {"FpGradeMoneyTotal", totals.second}});
    }
    return {resp, subCode,
            json::object{{"FpId", p->Id},
                         {"FpGrandVolTotal", p->GrandVolume},
                         {"FpGrandMoneyTotal", p->GrandMoney},
                         {"FpGradeOptions", options}}};
  }
  // FpFuellingData_req
  return {resp, subCode,
          json::object{{"FpId", p->Id},
                       {"Vol_e", p->Fuelling ? p->Fuelling->Volume : "0"},
                       {"Money_e", p->Fuelling ? p->Fuelling->Money : "0"}}};
}

}  // namespace fake_forecourt
