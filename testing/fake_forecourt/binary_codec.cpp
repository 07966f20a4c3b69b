/*
 * Translates between the simulator's JSON messages and the binary protocol's bytes, in two layers.
 * Inbound, Unframe checks a frame and yields the application message, which DecodeRequest turns
 * into a name, a subcode and a JSON body. Outbound, encode writes a header, replyData appends the
 * fields for that message name, and Frame wraps the result. The wire has no field names, so the
 * order of reads and writes is the format itself: moving one call shifts everything after it. One
 * table of codes serves both directions.
 */
#include "testing/fake_forecourt/binary_codec.h"

#include <cstdio>
#include <map>
#include <vector>

namespace fake_forecourt::binary {

namespace json = boost::json;

namespace {

// Codes must stay unique, because nameOf searches by value and returns the first match. The table
// is built once, on first use, and is then only read, so concurrent callers can share it.
const std::map<std::string, std::uint16_t, std::less<>>& codes() {
  static const std::map<std::string, std::uint16_t, std::less<>> table = {
      {"FcLogon", 0x01},         {"FcStatus", 0x06},       {"FcPriceSetStatus", 0x08}, {"FcParameterSet", 0x0B},
      {"change_FcPriceSet", 0x0C}, {"FcPriceSet", 0x0D},   {"FpGradeTotals", 0x11},    {"FpStatus", 0x15},
      {"FpSupTransBufStatus", 0x16}, {"FpFuellingData", 0x19}, {"open_Fp", 0x22},     {"close_Fp", 0x23},
      {"authorize_Fp", 0x24},    {"cancel_FpAuth", 0x26},  {"FpErrorMsg", 0x2B},       {"clear_FpError", 0x2C},
      {"FpSupTrans", 0x2E},      {"unlock_FpSupTrans", 0x30}, {"clear_FpSupTrans", 0x31}, {"TgErrorMsg", 0x43},
      {"clear_TgError", 0x44},   {"MultiMessage", 0x7E},
  };
  return table;
}

// Requests and replies share one code, so the suffix is cut before a lookup: "FpStatus_req" and
// "FpStatus_resp" both give "FpStatus".
std::string baseName(std::string_view name) {
  for (std::string_view suffix : {"_req", "_resp"}) {
    if (name.ends_with(suffix)) return std::string(name.substr(0, name.size() - suffix.size()));
  }
  return std::string(name);
}

std::string nameOf(std::uint16_t code, std::string_view suffix) {
  for (const auto& [base, c] : codes()) {
    if (c == code) return base + std::string(suffix);
  }
  // An empty name marks an unknown code; DecodeRequest relies on this to turn the message down.
  return {};
}

// The trailing H is what makes num read the text back as hexadecimal: 16 becomes "10H" and is read
// as 16 again.
std::string hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02XH", v & 0xFF);
  return buf;
}

// The station's JSON values as the binary fields want them.
std::string str(const json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr) return {};
  if (v->is_string()) return std::string(v->as_string());
  if (v->is_int64()) return std::to_string(v->as_int64());
  if (v->is_uint64()) return std::to_string(v->as_uint64());
  // The fraction is cut off, not rounded: 12.9 becomes "12".
  if (v->is_double()) return std::to_string(static_cast<long long>(v->as_double()));
  if (v->is_object()) return str(v->as_object(), "value");  // an enumeration's code or a bit set's value
  return {};
}

// Reads a number from text, in base 16 when it ends in H and in base 10 otherwise. "1AH" gives 1,
// then 1 * 16 + 10 = 26, and the H itself adds nothing. Characters that are not digits of the base
// are skipped, a minus sign among them, and a missing key gives 0.
std::int64_t num(const json::object& o, std::string_view key) {
  const std::string s = str(o, key);
  std::int64_t n = 0;
  bool hex = !s.empty() && s.back() == 'H';
  for (char c : s) {
    if (c >= '0' && c <= '9') n = n * (hex ? 16 : 10) + (c - '0');
    else if (hex && c >= 'A' && c <= 'F') n = n * 16 + (c - 'A' + 10);
  }
  return n;
}

// A missing key or a value of another type gives a shared empty array, so callers can loop without
// a check. Otherwise the reference points into `o` and is good only as long as `o` is.
const json::array& list(const json::object& o, std::string_view key) {
  static const json::array empty;
  const auto* v = o.if_contains(key);
  return v != nullptr && v->is_array() ? v->as_array() : empty;
}

// Like list, falls back to a shared empty object, which lets lookups be nested: the inner call may
// find nothing and the outer one still has an object to search.
const json::object& obj(const json::object& o, std::string_view key) {
  static const json::object empty;
  const auto* v = o.if_contains(key);
  return v != nullptr && v->is_object() ? v->as_object() : empty;
}

// Builds a message by appending fields. Each writer returns the object itself, so a chain of calls
// reads in wire order.
class out {
 public:
  out& byte(std::int64_t b) {
    s_.push_back(static_cast<char>(b & 0xFF));
    return *this;
  }
  // Packed BCD of the digits of `text`, right-aligned in `n` bytes.
  out& bcd(const std::string& text, std::size_t n) {
    std::string d;
    for (char c : text) {
      if (c >= '0' && c <= '9') d.push_back(c);
    }
    // Digits that do not fit are dropped from the front, keeping the low-order ones; a short value
    // is padded with zeros on the left. In two bytes "12345" becomes 23 45, and in three bytes
    // "1234" becomes 00 12 34.
    if (d.size() > 2 * n) d = d.substr(d.size() - 2 * n);
    d.insert(0, 2 * n - d.size(), '0');
    for (std::size_t i = 0; i < d.size(); i += 2) byte((d[i] - '0') << 4 | (d[i + 1] - '0'));
    return *this;
  }
  // Low byte first: 0x0015 goes out as 15 00.
  out& bin16(std::int64_t v) { return byte(v).byte(v >> 8); }
  out& text(const std::string& t) { return byte(static_cast<std::int64_t>(t.size())).raw(t); }
  // Makes a field of exactly `n` characters, padding short text with spaces and cutting long text.
  out& ascii(std::string t, std::size_t n) {
    t.resize(n, ' ');
    return raw(t);
  }
  out& raw(std::string_view t) {
    s_.append(t);
    return *this;
  }
  std::string str() const { return s_; }

 private:
  std::string s_;
};

// Reads the fields of a request; a field cut short reads as zeros.
class in {
 public:
  explicit in(std::string_view b) : b_(b) {}
  int byte() { return pos_ < b_.size() ? static_cast<unsigned char>(b_[pos_++]) : 0; }
  // Gives two characters for each byte and keeps leading zeros, so the length is always 2 * n;
  // callers that want a plain number pass the result through trimZeros.
  std::string bcd(std::size_t n) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) {
      const int v = byte();
      d.push_back(static_cast<char>('0' + (v >> 4)));
      d.push_back(static_cast<char>('0' + (v & 0x0F)));
    }
    return d;
  }
  std::string text() {
    const std::size_t n = static_cast<std::size_t>(byte());
    // Clamping the start keeps substr from throwing once earlier reads have passed the end. The
    // position still advances by the full stated length, so after a cut text the following fields
    // read as zeros.
    std::string t(b_.substr(std::min(pos_, b_.size()), n));
    pos_ += n;
    return t;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
};

// "002000" becomes "2000"; a string with no other digit than zero becomes "0", not an empty
// string.
std::string trimZeros(const std::string& d) {
  const auto i = d.find_first_not_of('0');
  return i == std::string::npos ? "0" : d.substr(i);
}

// The data part of one reply body.
std::string replyData(const std::string& base, std::uint8_t subc, const json::object& b, const Request* req) {
  // Must live as long as `rb`, which refers to it when there is no request.
  const json::object none;
  const json::object& rb = req ? req->Body : none;
  out o;
  if (base == "FcLogon") {
    o.bcd(str(b, "CountryCode"), 2).bin16(num(b, "FcHwType")).bcd(str(b, "FcHwVersionNo"), 4);
    o.bin16(num(b, "FcSwType")).bcd(str(b, "FcSwVersionNo"), 4).bcd(str(b, "FcSwDate"), 4);
  } else if (base == "FcStatus") {
    o.byte(num(b, "FcStatus1Flags")).byte(num(b, "FcStatus2Flags"));
    if (subc == 2) {
      o.raw(std::string(17, '\0'));
      const auto& cur = obj(obj(b, "FcStatusPars"), "FcCurrencySettings");
      if (cur.empty()) {
        o.byte(0);
      } else {
        // One unrelated parameter first, and the high bits set: the client must mask and skip.
        o.byte(2).bcd("07", 1).byte(1).byte(9);
        std::string code = str(cur, "CurrencyCode");
        code.resize(3, ' ');
        // Six value bytes follow: three of currency code, padded or cut by the resize, and three
        // decimal positions. With the high bit set, a position of 2 goes out as 0x82.
        o.bcd("08", 1).byte(6).raw(code);
        o.byte(num(cur, "DecimalPositionInPrice") | 0x80).byte(num(cur, "DecimalPositionInVol") | 0x80);
        o.byte(num(cur, "DecimalPositionInMoney") | 0x80);
      }
    }
  } else if (base == "FpStatus") {
    o.bcd(str(b, "FpId"), 1).bcd(str(b, "SmId"), 1).byte(num(b, "FpMainState")).byte(num(b, "FpSubStates"));
    o.bcd(str(b, "FpLockId"), 1);
    if (subc == 3) {
      const auto& s = obj(b, "FpSupplStatusPars");
      // The grade may stand in the body itself or among the supplementary parameters; the body's
      // own value wins.
      std::string grade = str(b, "FcGradeId");
      if (grade.empty()) grade = str(s, "FcGradeId");
      o.bcd(grade, 1);
      // Collected before writing because the number of parameters precedes them and only those
      // present count.
      std::vector<std::pair<std::string, std::string>> pars;
      for (auto [id, key] : {std::pair{"05", "FuellingDataVol_e"}, {"06", "FuellingDataMon_e"}, {"18", "CurrentFlowRate"}}) {
        if (s.contains(key)) pars.emplace_back(id, str(s, key));
      }
      o.byte(static_cast<std::int64_t>(pars.size()));
      for (const auto& [id, value] : pars) {
        // Half the digits, rounded up, plus one byte that becomes a leading zero. "12345" needs
        // three bytes, so four are sent: 00 01 23 45. The length byte tells the reader how many to
        // take.
        const std::size_t n = (value.size() + 1) / 2 + 1;
        o.bcd(id, 1).byte(static_cast<std::int64_t>(n)).bcd(value, n);
      }
    }
  } else if (base == "FpSupTransBufStatus") {
    const auto& entries = list(b, "TransInSupBuffer");
    o.bcd(str(b, "FpId"), 1).byte(static_cast<std::int64_t>(entries.size()));
    for (const auto& e : entries) {
      const auto& t = e.as_object();
      o.bcd(str(t, "TransSeqNo"), 2).bcd(str(t, "SmId"), 1).bcd(str(t, "TransLockId"), 1).byte(num(t, "TransInfoMask"));
      o.bcd(str(t, "MoneyDue_e"), 5).bcd(str(t, "Vol_e"), 5).bcd(str(t, "FcGradeId"), 1);
    }
  } else if (base == "FpGradeTotals") {
    const auto& options = list(b, "FpGradeOptions");
    o.bcd(str(b, "FpId"), 1).bcd(str(b, "FpGrandVolTotal"), 6).bcd(str(b, "FpGrandMoneyTotal"), 6);
    o.byte(static_cast<std::int64_t>(options.size()));
    for (const auto& e : options) {
      const auto& g = e.as_object();
      o.byte(num(g, "FpGradeOptionNo")).bcd(str(g, "FcGradeId"), 1).bcd(str(g, "FpGradeVolTotal"), 6);
      // The subcode decides the size of an entry: 8 bytes without the money total, 14 with it.
      if (subc != 0) o.bcd(str(g, "FpGradeMoneyTotal"), 6);
    }
  } else if (base == "FpSupTrans") {
    const auto& pars = obj(b, "TransPars");
    // The request decides which parameters are sent and in what order. Without a request the list
    // is empty and the count is 0.
    const auto& asked = list(rb, "TransParId");
    // Maps a parameter id to the JSON key that holds its value and its width in BCD bytes.
    static const std::map<std::string, std::pair<std::string, std::size_t>> layout = {
        {"42", {"SmId", 1}},    {"51", {"FcGradeId", 1}}, {"63", {"TransSeqNo", 2}}, {"64", {"Price_e", 3}},
        {"65", {"Vol_e", 5}},   {"66", {"Money_e", 5}},   {"72", {"TransErrorCode", 1}}, {"73", {"FinishDate", 4}},
        {"74", {"FinishTime", 3}}};
    o.bcd(str(b, "FpId"), 1).bcd(str(b, "TransSeqNo"), 2).byte(static_cast<std::int64_t>(asked.size()));
    for (const auto& a : asked) {
      const std::string id = a.is_string() ? std::string(a.as_string()) : "";
      o.bcd(id, 1);
      // This one is a binary byte, not BCD, so it stays out of the table. An id found in neither
      // place is echoed with no value after it.
      if (id == "71") {
        o.byte(num(pars, "TransTerminationStatus"));
      } else if (auto it = layout.find(id); it != layout.end()) {
        o.bcd(str(pars, it->second.first), it->second.second);
      }
    }
  } else if (base == "FcPriceSet") {
    const auto& groups = list(b, "FcPriceGroupId");
    const auto& grades = list(b, "FcGradeId");
    const auto& prices = list(b, "FcPriceGroups");
    o.text(str(b, "UserId")).bcd(str(b, "FcPriceSetId"), 1);
    o.byte(static_cast<std::int64_t>(groups.size())).byte(static_cast<std::int64_t>(grades.size()));
    for (const auto& g : groups) o.bcd(g.is_string() ? std::string(g.as_string()) : "", 1);
    for (const auto& g : grades) o.bcd(g.is_string() ? std::string(g.as_string()) : "", 1);
    // Prices run group by group, and by grade within a group. Every cell is written, a missing
    // price as three zero bytes, because the reader finds a price by position alone: two groups of
    // three grades always take 18 bytes.
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      for (std::size_t ri = 0; ri < grades.size(); ++ri) {
        std::string price;
        if (gi < prices.size() && prices[gi].is_array() && ri < prices[gi].as_array().size() &&
            prices[gi].as_array()[ri].is_string()) {
          price = std::string(prices[gi].as_array()[ri].as_string());
        }
        o.bcd(price, 3);
      }
    }
    o.bcd(str(b, "FcPriceSetDateAndTime"), 7);
  } else if (base == "FpErrorMsg") {
    o.bcd(str(b, "FpId"), 1).bcd(str(b, "FpErrorCode"), 1).bcd(str(b, "FpErrorDateAndTime"), 7);
    o.bcd(str(b, "PumpProtocolId"), 1).ascii(str(b, "PumpErrorCode"), 6);
  } else if (base == "TgErrorMsg") {
    o.bcd(str(b, "TgId"), 1).bcd(str(b, "TgErrorCode"), 1).bcd(str(b, "TgErrorDateAndTime"), 7);
  } else if (base == "FcParameterSet") {
    const auto& grades = list(b, "Grades");
    o.byte(num(rb, "GroupId")).byte(num(rb, "ParamId")).byte(static_cast<std::int64_t>(grades.size()));
    for (const auto& g : grades) o.bcd(str(g.as_object(), "FcGradeId"), 1).ascii(str(g.as_object(), "FcGradeName"), 12);
  } else if (base == "FpFuellingData") {
    o.bcd(str(b, "FpId"), 1).bcd(str(b, "Vol_e"), 5).bcd(str(b, "Money_e"), 5);
  } else if (base == "FcPriceSetStatus") {
    o.bcd(str(b, "FcPriceSetId"), 1).bcd(str(b, "FcPriceSetDateAndTime"), 7);
  } else if (base == "change_FcPriceSet") {
    o.bcd(str(rb, "FcPriceSetId"), 1);
  } else {
    // The pump and tank-gauge commands answer with the id they were given.
    o.bcd(b.contains("FpId") ? str(b, "FpId") : !str(rb, "FpId").empty() ? str(rb, "FpId") : str(rb, "TgId"), 1);
  }
  return o.str();
}

std::string encode(const Message& m, const Request* req, std::uint8_t apc) {
  // Wrapping the subcode in an object lets num parse it, so "03H" becomes 3.
  const auto subc = static_cast<std::uint8_t>(num(json::object{{"s", m.SubCode}}, "s"));
  if (m.Name == "RejectMessage_resp") {
    const std::string rejected = str(m.Data, "RejectedExtendedMsgCode");
    std::uint16_t code = CodeOf(rejected);
    // The rejected message may be given by name or as a number: text that is no known name is read
    // as a number, so "15H" gives 0x15.
    if (code == 0xFFFF) code = static_cast<std::uint16_t>(num(m.Data, "RejectedExtendedMsgCode"));
    out o;
    o.byte(apc).byte(0x80).byte(subc).byte(0).bin16(code).byte(0).byte(num(m.Data, "RejectCode"));
    if (m.Data.contains("RejectInfo")) o.byte(num(m.Data, "RejectInfo"));
    return o.str();
  }
  if (m.Name == "MultiMessage_resp") {
    const auto& messages = list(m.Data, "messages");
    // The header has room for one inner code and subcode, taken from the first message, so all
    // messages bundled together must share both. With no messages it announces FpStatus and a
    // count of 0.
    std::string inner = messages.empty() ? "FpStatus_resp" : str(messages[0].as_object(), "name");
    const auto innerSubc = messages.empty() ? 0 : num(json::object{{"s", str(messages[0].as_object(), "subCode")}}, "s");
    out o;
    o.byte(apc).byte(0xFE).byte(subc).byte(0).bin16(CodeOf(inner)).byte(innerSubc);
    o.byte(static_cast<std::int64_t>(messages.size()));
    for (const auto& e : messages) {
      const std::string data =
          replyData(baseName(inner), static_cast<std::uint8_t>(innerSubc), obj(e.as_object(), "data"), req);
      // Each part is preceded by a one-byte length, so its data must fit in 255 bytes.
      o.byte(static_cast<std::int64_t>(data.size())).raw(data);
    }
    return o.str();
  }
  const std::uint16_t code = CodeOf(m.Name);
  out o;
  // The second byte tells the kinds of message apart: 0 here, 0x80 for a rejection, 0xFE for a
  // bundle and 0xFF on requests. An FpStatus_resp with subcode "03H" on APC 1 starts 01 00 15 00
  // 03.
  o.byte(apc).byte(0).bin16(code).byte(subc).raw(replyData(baseName(m.Name), subc, m.Data, req));
  return o.str();
}

}  // namespace

std::uint16_t CodeOf(std::string_view name) {
  auto it = codes().find(baseName(name));
  return it == codes().end() ? 0xFFFF : it->second;
}

std::string ToHex(std::string_view bytes) {
  std::string s;
  // Holds the longest piece: a space, two digits and the terminator.
  char buf[4];
  for (char c : bytes) {
    std::snprintf(buf, sizeof buf, s.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
    s += buf;
  }
  return s;
}

std::string Frame(std::string_view app, std::optional<std::uint8_t> checksum) {
  std::uint8_t x = 0;
  for (char c : app) x ^= static_cast<std::uint8_t>(c);
  if (checksum) x = *checksum;
  auto put = [](std::string& s, unsigned v, int nibbles) {
    // High nibble first, each as an octet from 0x30 to 0x3F: 0x15 becomes 31 35. Content can
    // therefore never contain the delimiters 01, 02 and 03, and a reader may split the stream at
    // 03.
    for (int i = nibbles - 1; i >= 0; --i) s.push_back(static_cast<char>(0x30 + ((v >> (4 * i)) & 0xF)));
  };
  std::string s = "\x01";
  put(s, 0, 4);
  put(s, x, 2);
  // The length counts message bytes, not the two octets each one takes on the wire. A five-byte
  // message has length 30 30 30 35 and ten octets of data. Four nibbles limit a message to 65535
  // bytes.
  put(s, static_cast<unsigned>(app.size()), 4);
  s.push_back('\x02');
  for (char c : app) put(s, static_cast<unsigned char>(c), 2);
  s.push_back('\x03');
  return s;
}

std::string Heartbeat() { return Frame({}); }

std::optional<std::string> Unframe(std::string_view octets) {
  // Octets before the first 01 are skipped, so stray ones ahead of a frame do no harm. The input
  // must end exactly at the frame's closing 03.
  const auto soh = octets.find('\x01');
  if (soh == std::string_view::npos) return std::nullopt;
  octets.remove_prefix(soh);
  // The smallest frame has 13 octets: the opening 01, ten header octets, 02 and the closing 03.
  // This check also keeps the subtraction of 13 below from wrapping around.
  if (octets.size() < 13 || octets[11] != '\x02' || octets.back() != '\x03') return std::nullopt;
  auto nib = [&](std::size_t i) -> int {
    const auto o = static_cast<unsigned char>(octets[i]);
    return o >= 0x30 && o <= 0x3F ? o - 0x30 : -1;
  };
  // The header is checked before it is used, since a -1 from `nib` would spoil the shifts that put
  // the length together.
  for (std::size_t i = 1; i <= 10; ++i) {
    if (nib(i) < 0) return std::nullopt;
  }
  const std::size_t n = static_cast<std::size_t>(nib(7) << 12 | nib(8) << 8 | nib(9) << 4 | nib(10));
  if (octets.size() - 13 < 2 * n) return std::nullopt;
  std::string app;
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int hi = nib(12 + 2 * i), lo = nib(13 + 2 * i);
    if (hi < 0 || lo < 0) return std::nullopt;
    app.push_back(static_cast<char>(hi << 4 | lo));
    x ^= static_cast<std::uint8_t>(hi << 4 | lo);
  }
  // The checksum covers the decoded bytes, so it can only be compared once all of them are read.
  if (x != (nib(5) << 4 | nib(6))) return std::nullopt;
  return app;
}

std::optional<Request> DecodeRequest(std::string_view app) {
  // Five bytes are the fixed header: APC, 0xFF, the code in two bytes with the low one first, and
  // the subcode. The APC byte is not looked at here.
  if (app.size() < 5 || static_cast<unsigned char>(app[1]) != 0xFF) return std::nullopt;
  const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(app[2]) | static_cast<unsigned char>(app[3]) << 8);
  const std::string base = nameOf(code, "");
  // MultiMessage is in the table for the sake of replies; as a request it is turned down like an
  // unknown code.
  if (base.empty() || base == "MultiMessage") return std::nullopt;
  const int subc = static_cast<unsigned char>(app[4]);
  Request r{base + "_req", hex2(static_cast<unsigned>(subc)), {}};
  in f(app.substr(5));
  json::object& b = r.Body;
  // Ids keep both digits, so byte 03 becomes "03", while amounts and sequence numbers go through
  // trimZeros.
  auto id = [&](const char* key) { b[key] = f.bcd(1); };
  if (base == "FcLogon") {
    b["FcAccessCode"] = f.text();
    b["CountryCode"] = trimZeros(f.bcd(2));
    b["PosVersionId"] = f.text();
  } else if (base == "FcParameterSet") {
    b["GroupId"] = f.byte();
    b["ParamId"] = f.byte();
    b["Index"] = f.byte();
  } else if (base == "FcPriceSet") {
    b["PriceSetType"] = hex2(static_cast<unsigned>(f.byte()));
  } else if (base == "change_FcPriceSet") {
    b["UserId"] = f.text();
    id("FcPriceSetId");
    // Declarators are evaluated from left to right, so the group count is read first, as it comes
    // on the wire.
    const int groups = f.byte(), grades = f.byte();
    json::array groupIds, gradeIds, prices;
    for (int i = 0; i < groups; ++i) groupIds.push_back(json::string(f.bcd(1)));
    for (int i = 0; i < grades; ++i) gradeIds.push_back(json::string(f.bcd(1)));
    for (int g = 0; g < groups; ++g) {
      json::array row;
      for (int i = 0; i < grades; ++i) row.push_back(json::string(trimZeros(f.bcd(3))));
      prices.push_back(row);
    }
    b["FcPriceGroupId"] = groupIds;
    b["FcGradeId"] = gradeIds;
    b["FcPriceGroups"] = prices;
    b["PriceSetActivationDateAndTime"] = f.bcd(7);
  } else if (base == "open_Fp") {
    id("FpId");
    id("PosId");
    b["FpOperationModeNo"] = f.byte();
  } else if (base == "authorize_Fp") {
    id("FpId");
    id("PosId");
    if (subc == 1) {
      const int type = f.byte();
      b["PresetType"] = hex2(static_cast<unsigned>(type));
      // Type 1 presets a volume and other types an amount of money. The bytes 01 00 20 00 give
      // PresetType "01H" and a VolumePresetLimit of "2000".
      b[type == 1 ? "VolumePresetLimit" : "MoneyPresetLimit"] = trimZeros(f.bcd(3));
    }
  } else if (base == "cancel_FpAuth") {
    id("FpId");
    id("PosId");
  } else if (base == "clear_FpError" || base == "clear_TgError") {
    const char* dev = base == "clear_FpError" ? "Fp" : "Tg";
    // The temporary string lives until the call returns, and the JSON object stores its own copy
    // of the key.
    id((std::string(dev) + "Id").c_str());
    id((std::string(dev) + "ErrorCode").c_str());
  } else if (base == "FpSupTrans") {
    id("FpId");
    b["TransSeqNo"] = trimZeros(f.bcd(2));
    id("PosId");
    json::array ids;
    for (int i = 0, n = f.byte(); i < n; ++i) ids.push_back(json::string(f.bcd(1)));
    b["TransParId"] = ids;
  } else if (base == "unlock_FpSupTrans" || base == "clear_FpSupTrans") {
    id("FpId");
    id("PosId");
    b["TransSeqNo"] = trimZeros(f.bcd(2));
    if (base == "clear_FpSupTrans") {
      b["Vol_e"] = trimZeros(f.bcd(5));
      b["Money_e"] = trimZeros(f.bcd(5));
      // The payment block is optional: it is read only when its count is 1, and a message that
      // ends before it reads as 0 and leaves PaymentParameters out.
      if (f.byte() == 1) {
        f.byte();  // the parameter id, 01
        json::array refs;
        for (int i = 0, n = f.byte(); i < n; ++i) refs.push_back(f.byte());
        b["PaymentParameters"] = json::object{{"ReferenceNo", refs}};
      }
    }
  } else if (base == "TgErrorMsg") {
    id("TgId");
  } else if (base != "FcStatus" && base != "FcPriceSetStatus") {
    // The remaining pump requests carry just the pump id; FcStatus and FcPriceSetStatus are left
    // with an empty body.
    id("FpId");
  }
  return r;
}

std::string EncodeReply(const Message& reply, const Request& req, std::uint8_t apc) { return encode(reply, &req, apc); }

// With no request to draw on, fields that replyData would copy from one are encoded as zeros.
std::string EncodeEvent(const Message& event, std::uint8_t apc) { return encode(event, nullptr, apc); }

}  // namespace fake_forecourt::binary
