/*
 * Turns a request given as a name, a sub code and a JSON body into the octets of a binary
 * application message. encodeBinaryRequest looks the name up in the table, parses sub code and
 * body, lets encodeBinaryData append the fields and then puts a five-octet header in front. Ids
 * and amounts pass through a fieldWriter, which returns an error for a value that would otherwise
 * be cut or altered, and the first such error ends the encoding. The order of the write calls is
 * the layout of the message, so moving one changes what is sent.
 */
#include "libs/DOMS/binmessages.h"

#include <cmath>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace DOMS {

using platform::Error;
using platform::Fail;
using platform::Result;

const Error errBinaryUnsupportedMessage = Error::New("doms: message not supported by the binary transport");
const Error errBinaryFieldValue = Error::New("doms: value does not fit its binary field");

// Maps a request name to its connection and its message code. The transparent comparator lets find
// take a string_view without building a string. A name added here also needs a branch in
// encodeBinaryData, or its requests are refused as unsupported.
const std::map<std::string, binCode, std::less<>>& binMsgReq() {
  static const std::map<std::string, binCode, std::less<>> table = {
      {"FcLogon_req", {1, 0x0001}},
      {"FcStatus_req", {1, 0x0006}},
      {"FcPriceSetStatus_req", {1, 0x0008}},
      {"FcParameterSet_req", {1, 0x000B}},
      {"change_FcPriceSet_req", {1, 0x000C}},
      {"FcPriceSet_req", {1, 0x000D}},
      {"FpGradeTotals_req", {1, 0x0011}},
      {"FpStatus_req", {1, 0x0015}},
      {"FpSupTransBufStatus_req", {1, 0x0016}},
      {"FpFuellingData_req", {1, 0x0019}},
      {"open_Fp_req", {1, 0x0022}},
      {"close_Fp_req", {1, 0x0023}},
      {"authorize_Fp_req", {1, 0x0024}},
      {"cancel_FpAuth_req", {1, 0x0026}},
      {"FpErrorMsg_req", {1, 0x002B}},
      {"clear_FpError_req", {1, 0x002C}},
      {"FpSupTrans_req", {1, 0x002E}},
      {"unlock_FpSupTrans_req", {1, 0x0030}},
      {"clear_FpSupTrans_req", {1, 0x0031}},
      {"TgErrorMsg_req", {1, 0x0043}},
      {"clear_TgError_req", {1, 0x0044}},
  };
  return table;
}

// Built before main so that concurrent first calls never race on the function-local statics.
[[maybe_unused]] static const bool tablesBuilt = (binMsgReq(), binRespName(), true);

// A reply carries the code of its request. 0 stands for an unknown name and is free for that, as
// no entry in the table uses it.
std::uint16_t binReplyCode(std::string_view requestName) {
  const auto& table = binMsgReq();
  auto it = table.find(requestName);
  return it == table.end() ? 0 : it->second.extendedCode;
}

// Reads leading hex digits and stops at the first other character, so the closing "H" of "15H"
// ends the number at 0x15. A text that starts with no hex digit, or an empty one, gives 0.
std::uint8_t subcByte(std::string_view s) {
  unsigned value = 0;
  for (char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // Masking at each step keeps the last two digits and stops a long text from overflowing: "1FF"
    // goes 0x01, 0x1F, 0xFF.
    value = (value * 16 + digit) & 0xFF;
  }
  return static_cast<std::uint8_t>(value);
}

// A body that does not parse, or is not an object, counts as an empty object, so the encoder then
// sees every field as missing.
boost::json::object toMap(std::string_view dataJson) {
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(dataJson, ec);
  if (ec || !v.is_object()) return {};
  return std::move(v.get_object());
}

namespace {

// The digits a present value stands for, when it is a text of digits only or a whole non-negative number.
// Absent (missing or null) gives an empty text; anything else is refused.
Result<std::string> exactDigits(const boost::json::value* v, bool& present) {
  // Set before any return, so that callers can tell a missing value from an empty text: both give
  // no digits, but id() refuses only the latter.
  present = v != nullptr && !v->is_null();
  if (!present) return std::string();
  if (v->is_string()) {
    const std::string s(v->get_string());
    // onlyDigits drops everything else, so a difference in size means that the text held a sign, a
    // point, a space or a letter.
    if (onlyDigits(s).size() != s.size()) return Fail(Error());
    return s;
  }
  // A negative integer matches none of the number branches and reaches the refusal at the end.
  if (v->is_int64() && v->get_int64() >= 0) return std::to_string(v->get_int64());
  if (v->is_uint64()) return std::to_string(v->get_uint64());
  if (v->is_double()) {
    const double d = v->get_double();
    // Only whole values pass: 12.0 gives "12" and 12.5 is refused. The upper bound keeps the cast
    // within int64, and NaN already fails the first comparison.
    if (d >= 0 && d < 1e18 && std::trunc(d) == d) return std::to_string(static_cast<std::int64_t>(d));
  }
  return Fail(Error());
}

std::string valueText(const boost::json::value& v) {
  return v.is_string() ? std::string(v.get_string()) : boost::json::serialize(v);
}

// Writes the fields of one request and refuses what a field cannot carry exactly.
class fieldWriter {
 public:
  // Keeps a reference to the writer and a view of the name, so both must outlive this object.
  fieldWriter(binWriter& w, std::string_view request) : w_(w), request_(request) {}

  Result<void> id(const boost::json::object& m, std::string_view key) { return id(lookup(m, key), key); }
  Result<void> id(const boost::json::value* v, std::string_view key) {
    bool present = false;
    auto digits = exactDigits(v, present);
    // Dereferencing `v` is sound here: a null pointer counts as absent, which exactDigits never
    // refuses, so it takes the path below and is written as 00.
    if (!digits || (present && (digits->empty() || digits->size() > 2))) return refuse(*v, key, "an id of 1 or 2 digits");
    w_.putID2(*digits);
    return {};
  }

  Result<void> bcd(const boost::json::object& m, std::string_view key, std::size_t nbytes) {
    return bcd(lookup(m, key), key, nbytes);
  }
  // Checks the size before putBCD could cut it: for three bytes "1234567" is refused instead of
  // being sent as 234567. Unlike id(), this accepts an empty text and writes zeros for it.
  Result<void> bcd(const boost::json::value* v, std::string_view key, std::size_t nbytes) {
    bool present = false;
    auto digits = exactDigits(v, present);
    if (!digits || digits->size() > 2 * nbytes) {
      return refuse(*v, key, "at most " + std::to_string(2 * nbytes) + " digits");
    }
    w_.putBCD(*digits, nbytes);
    return {};
  }

  void byte(const boost::json::object& m, std::string_view key) {
    w_.putByte(static_cast<std::uint8_t>(asInt(m, key) & 0xFF));
  }
  void text(const boost::json::object& m, std::string_view key) { w_.putString(asString(m, key)); }

 private:
  static const boost::json::value* lookup(const boost::json::object& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->value();
  }

  // The detail names request, field, value and rule, for example "FpStatus_req FpId 123 (an id of
  // 1 or 2 digits)".
  std::unexpected<Error> refuse(const boost::json::value& v, std::string_view key, std::string_view want) const {
    return Fail(Error::WithDetail(errBinaryFieldValue, std::string(request_) + " " + std::string(key) + " " +
                                                           valueText(v) + " (" + std::string(want) + ")"));
  }

  binWriter& w_;
  std::string_view request_;
};

// Gives null for a missing list, a value that is not a list or an index past the end. Calls can
// therefore be chained, as for the price rows, without a check in between.
const boost::json::value* element(const boost::json::value* list, std::size_t i) {
  if (list == nullptr || !list->is_array() || i >= list->get_array().size()) return nullptr;
  return &list->get_array()[i];
}

const boost::json::value* member(const boost::json::object& m, std::string_view key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->value();
}

std::size_t listSize(const boost::json::value* list) {
  return list != nullptr && list->is_array() ? list->get_array().size() : 0;
}

// Each entry of the list under `key` as an ID2, named key[i] when refused.
Result<void> idList(fieldWriter& f, const boost::json::value* list, std::string_view key, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto* e = element(list, i);
    // asStringSlice turns a non-text, non-number entry into "", so such an entry is written as 00.
    boost::json::value empty("");
    if (e != nullptr && !e->is_string() && !e->is_number()) e = &empty;
    if (auto r = f.id(e, std::string(key) + "[" + std::to_string(i) + "]"); !r) return r;
  }
  return {};
}

}  // namespace

// Writes both counts, then the group ids, the grade ids and one three-byte price for each pair,
// group by group. Two groups and three grades give 2 + 3 id bytes and 6 * 3 = 18 price bytes. The
// id lists alone set the size of the price table; extra rows or cells in FcPriceGroups are
// ignored.
Result<void> encodeChangePriceSet(binWriter& w, const boost::json::object& m) {
  fieldWriter f(w, "change_FcPriceSet_req");
  const auto* groups = member(m, "FcPriceGroupId");
  const auto* grades = member(m, "FcGradeId");
  const auto* prices = member(m, "FcPriceGroups");
  const std::size_t nGroups = listSize(groups);
  const std::size_t nGrades = listSize(grades);

  f.text(m, "UserId");
  if (auto r = f.id(m, "FcPriceSetId"); !r) return r;
  w.putByte(static_cast<std::uint8_t>(nGroups & 0xFF));
  w.putByte(static_cast<std::uint8_t>(nGrades & 0xFF));
  if (auto r = idList(f, groups, "FcPriceGroupId", nGroups); !r) return r;
  if (auto r = idList(f, grades, "FcGradeId", nGrades); !r) return r;
  for (std::size_t gi = 0; gi < nGroups; ++gi) {
    // A missing or short row yields null cells, which bcd() writes as zeros, so the table keeps
    // its full size.
    const auto* row = element(prices, gi);
    for (std::size_t ri = 0; ri < nGrades; ++ri) {
      const auto* price = element(row, ri);
      boost::json::value empty("");
      // A price that is neither text nor number, such as true, is replaced by an empty text and
      // becomes 00 00 00 instead of a refusal.
      if (price != nullptr && !price->is_string() && !price->is_number()) price = &empty;
      const std::string key = "FcPriceGroups[" + std::to_string(gi) + "][" + std::to_string(ri) + "]";
      if (auto r = f.bcd(price, key, 3); !r) return r;
    }
  }
  w.putDateAndTime(asString(m, "PriceSetActivationDateAndTime"));
  return {};
}

// The references 65 and 66 give 01 01 02 41 42: one parameter, its id, the number of references
// and a byte for each. Without a reference, a single 00 is written, so the field is present either
// way.
void encodePaymentParams(binWriter& w, const boost::json::object& m) {
  const auto* params = member(m, "PaymentParameters");
  if (params != nullptr && params->is_object()) {
    const auto refs = asIntSlice(params->get_object(), "ReferenceNo");
    if (!refs.empty()) {
      w.putByte(1);
      w.putID2("01");
      w.putByte(static_cast<std::uint8_t>(refs.size() & 0xFF));
      for (auto r : refs) w.putByte(static_cast<std::uint8_t>(r & 0xFF));
      return;
    }
  }
  w.putByte(0);
}

// Appends the data part of one request; a key missing from `m` is written as zeros or an empty
// text rather than refused. After an error `w` may hold the fields written so far, so the caller
// must discard it.
Result<void> encodeBinaryData(binWriter& w, std::string_view name, std::uint8_t subc, const boost::json::object& m) {
  fieldWriter f(w, name);
  // Writes ids in the order of the list, which is their order in the message, and stops at the
  // first refusal.
  auto ids = [&](std::initializer_list<std::string_view> keys) -> Result<void> {
    for (auto key : keys) {
      if (auto r = f.id(m, key); !r) return r;
    }
    return {};
  };

  if (name == "FcLogon_req") {
    f.text(m, "FcAccessCode");
    // Not an amount: the country code is sent as configured, digits only, as it always was.
    w.putBCD(asString(m, "CountryCode"), 2);
    f.text(m, "PosVersionId");
    return {};
  }
  if (name == "FcStatus_req") {
    // Only sub code 2 carries a data byte; with any other the data part is empty.
    if (subc == 2) w.putByte(0);
    return {};
  }
  if (name == "FcPriceSetStatus_req") return {};
  if (name == "FcParameterSet_req") {
    f.byte(m, "GroupId");
    f.byte(m, "ParamId");
    f.byte(m, "Index");
    return {};
  }
  if (name == "change_FcPriceSet_req") return encodeChangePriceSet(w, m);
  if (name == "FcPriceSet_req") {
    // The type is read as a hex code, so "10H" is sent as 0x10, not as decimal ten.
    w.putByte(subcByte(asString(m, "PriceSetType")));
    return {};
  }
  if (name == "FpGradeTotals_req" || name == "FpStatus_req" || name == "FpSupTransBufStatus_req" ||
      name == "FpFuellingData_req" || name == "close_Fp_req" || name == "FpErrorMsg_req") {
    return ids({"FpId"});
  }
  if (name == "open_Fp_req") {
    if (auto r = ids({"FpId", "PosId"}); !r) return r;
    f.byte(m, "FpOperationModeNo");
    return {};
  }
  if (name == "authorize_Fp_req") {
    if (auto r = ids({"FpId", "PosId"}); !r) return r;
    // Only sub code 1 carries a preset; other sub codes end after the two ids.
    if (subc != 1) return {};
    const auto presetType = subcByte(asString(m, "PresetType"));
    w.putByte(presetType);
    if (presetType == 1) return f.bcd(m, "VolumePresetLimit", 3);
    if (presetType == 2) return f.bcd(m, "MoneyPresetLimit", 3);
    // Any other preset type still fills the three limit bytes, so this form is six bytes long
    // whatever the type: two ids, the type and the limit.
    w.putZeros(3);
    return {};
  }
  if (name == "cancel_FpAuth_req") return ids({"FpId", "PosId"});
  if (name == "clear_FpError_req") return ids({"FpId", "FpErrorCode"});
  // The sequence number stands between the two ids here, so the `ids` helper cannot write them in
  // one go. A TransSeqNo of 57 becomes 00 57.
  if (name == "FpSupTrans_req") {
    if (auto r = f.id(m, "FpId"); !r) return r;
    if (auto r = f.bcd(m, "TransSeqNo", 2); !r) return r;
    if (auto r = f.id(m, "PosId"); !r) return r;
    const auto* parIds = member(m, "TransParId");
    const std::size_t n = listSize(parIds);
    w.putByte(static_cast<std::uint8_t>(n & 0xFF));
    return idList(f, parIds, "TransParId", n);
  }
  // In contrast to FpSupTrans_req, PosId comes before the sequence number.
  if (name == "unlock_FpSupTrans_req") {
    if (auto r = ids({"FpId", "PosId"}); !r) return r;
    return f.bcd(m, "TransSeqNo", 2);
  }
  // Volume and money take five bytes each, so up to ten digits; the payment parameters must come
  // last, as their length varies.
  if (name == "clear_FpSupTrans_req") {
    if (auto r = ids({"FpId", "PosId"}); !r) return r;
    if (auto r = f.bcd(m, "TransSeqNo", 2); !r) return r;
    if (auto r = f.bcd(m, "Vol_e", 5); !r) return r;
    if (auto r = f.bcd(m, "Money_e", 5); !r) return r;
    encodePaymentParams(w, m);
    return {};
  }
  if (name == "TgErrorMsg_req") return ids({"TgId"});
  if (name == "clear_TgError_req") return ids({"TgId", "TgErrorCode"});
  // encodeBinaryRequest has already turned away names outside the table, so from there this is
  // reached only by a table entry that has no branch above.
  return Fail(Error::WithDetail(errBinaryUnsupportedMessage, name));
}

Result<binRequest> encodeBinaryRequest(std::string_view name, std::string_view subCode, std::string_view dataJson) {
  const auto& table = binMsgReq();
  auto entry = table.find(name);
  if (entry == table.end()) return Fail(Error::WithDetail(errBinaryUnsupportedMessage, name));
  const std::uint8_t subc = subcByte(subCode);
  const boost::json::object m = toMap(dataJson);

  // The fields go into a writer of their own, so a refusal returns only the error and no
  // half-built message.
  binWriter data;
  if (auto r = encodeBinaryData(data, name, subc, m); !r) return Fail(r.error());

  binRequest out;
  out.apc = entry->second.apc;
  const auto code = entry->second.extendedCode;
  out.appMsg.reserve(5 + data.bytes().size());
  out.appMsg.push_back(static_cast<char>(out.apc));
  out.appMsg.push_back(static_cast<char>(0xFF));
  // The code goes out low byte first, the order in which getBIN16 reads. FpStatus_req with sub
  // code "00H" and FpId 3 gives 01 FF 15 00 00 03.
  out.appMsg.push_back(static_cast<char>(code & 0xFF));
  out.appMsg.push_back(static_cast<char>(code >> 8));
  out.appMsg.push_back(static_cast<char>(subc));
  out.appMsg += data.bytes();
  return out;
}

}  // namespace DOMS
