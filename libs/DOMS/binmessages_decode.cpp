// Decoding of the controller's binary replies and events into JSON bodies of the JSON protocol's shape.
#include <cstdio>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "libs/DOMS/binmessages.h"

namespace DOMS {

using boost::json::array;
using boost::json::object;
using platform::Error;
using platform::Fail;
using platform::Result;

// Callers look codes up with the top bit already cleared, so the keys stay within 0x0000 to
// 0x7FFF. Codes 0x0000 and 0x007E are also what `decodeAppMessage` assigns to its two short forms.
// A name added here needs its own branch in `decodeBinaryResponse`, or its body decodes to {}.
const std::map<std::uint16_t, std::string>& binRespName() {
  static const std::map<std::uint16_t, std::string> table = {
      {0x0000, "RejectMessage_resp"},    {0x0001, "FcLogon_resp"},
      {0x0006, "FcStatus_resp"},         {0x0008, "FcPriceSetStatus_resp"},
      {0x000B, "FcParameterSet_resp"},   {0x000C, "change_FcPriceSet_resp"},
      {0x000D, "FcPriceSet_resp"},       {0x0011, "FpGradeTotals_resp"},
      {0x0015, "FpStatus_resp"},         {0x0016, "FpSupTransBufStatus_resp"},
      {0x0019, "FpFuellingData_resp"},   {0x0022, "open_Fp_resp"},
      {0x0023, "close_Fp_resp"},         {0x0024, "authorize_Fp_resp"},
      {0x0026, "cancel_FpAuth_resp"},    {0x002B, "FpErrorMsg_resp"},
      {0x002C, "clear_FpError_resp"},    {0x002E, "FpSupTrans_resp"},
      {0x0030, "unlock_FpSupTrans_resp"}, {0x0031, "clear_FpSupTrans_resp"},
      {0x0043, "TgErrorMsg_resp"},       {0x0044, "clear_TgError_resp"},
      {0x007E, "MultiMessage_resp"},
  };
  // The reference stays valid for the life of the program, because the map is a function-local
  // static whose one-time construction the language guards between threads.
  return table;
}

namespace {

// Reads the fields of one data part under the two rules of the layouts: a field the body cannot do
// without (an id, a count, a money amount, a volume, a price) must be there whole, or the message fails
// with the first such shortfall; every other field reads as its empty form when it is cut short.
class fieldReader {
 public:
  explicit fieldReader(binReader& r) : r_(r) {}

  // Required fields.
  std::string id() { return required(r_.getID2()); }
  // Packed decimal digits become text with leading zeros dropped: the two bytes 00 12 give "12".
  std::string amount(std::size_t nbytes) { return required(r_.getDEC(nbytes)); }
  // A count that cannot be read comes back as 0, so the loop it drives does not run, and the
  // recorded error still fails the message in `result`.
  std::uint8_t count() { return required(r_.getByte()); }

  // Fields that read as their empty form when cut short.
  std::uint8_t byte() { return r_.getByte().value_or(0); }
  // The low byte comes first: 02 00 reads as 2.
  std::uint16_t bin16() { return r_.getBIN16().value_or(0); }
  std::string dec(std::size_t nbytes) { return r_.getDEC(nbytes).value_or(""); }
  // Used for dates and times, whose digits the client needs in full: 20 24 01 31 gives "20240131".
  std::string bcd(std::size_t nbytes) { return r_.getBCD(nbytes).value_or(""); }
  std::string text() { return r_.getString().value_or(""); }
  void skip(std::size_t n) { (void)r_.getN(n); }

  binReader& reader() { return r_; }
  Result<object> result(object o) const {
    if (!err_.Empty()) return Fail(err_);
    return o;
  }

 private:
  // Keeps the first error only and hands back an empty value, so a decoder can read straight
  // through its layout without testing each field. Whatever is built after the first shortfall is
  // thrown away by `result`.
  template <class T>
  T required(Result<T> v) {
    if (v) return *v;
    if (err_.Empty()) err_ = v.error();
    return T{};
  }

  // A reference, not a copy: reads made directly on the reader and reads made through this class
  // advance the same position, and decoders mix the two.
  binReader& r_;
  Error err_;
};

// The JSON protocol wraps codes and flag bytes as {"value": ...}; amounts and ids stay bare.
object valueOf(boost::json::value v) { return object{{"value", std::move(v)}}; }

// Takes its own copy to shorten. Blanks inside the text stay, and a text of blanks alone becomes
// empty.
std::string trimTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A parameter list entry of the form id, length byte, that many bytes; nothing when the list ends there.
struct listParam {
  std::string id;
  // A view of the bytes, not a copy, so it must be used while the message buffer still exists.
  std::string_view value;
};
// Any shortfall, in the id, the length or the bytes, gives nullopt without recording an error;
// callers then stop and keep the earlier entries. The bytes 05 02 01 00 give id "05" and the two
// value bytes 01 00.
std::optional<listParam> nextParam(binReader& r) {
  auto id = r.getID2();
  if (!id) return std::nullopt;
  auto n = r.getByte();
  if (!n) return std::nullopt;
  auto value = r.getN(*n);
  if (!value) return std::nullopt;
  return listParam{*id, *value};
}

// Every field here is an optional one, so a reply cut short anywhere still decodes, with "" or 0
// under the remaining keys.
Result<object> decodeFcLogon(binReader& r) {
  fieldReader f(r);
  object o;
  o["CountryCode"] = f.dec(2);
  o["FcHwType"] = f.bin16();
  o["FcHwVersionNo"] = f.dec(4);
  o["FcSwType"] = f.bin16();
  o["FcSwVersionNo"] = f.dec(4);
  o["FcSwDate"] = f.bcd(4);
  return f.result(std::move(o));
}

// Sub-code 2 extends the two flag bytes with a parameter list; for other sub-codes reading ends
// after the flags.
Result<object> decodeFcStatus(binReader& r, std::uint8_t subc) {
  fieldReader f(r);
  object o;
  o["FcStatus1Flags"] = valueOf(f.byte());
  o["FcStatus2Flags"] = valueOf(f.byte());
  if (subc != 2) return f.result(std::move(o));
  // These 17 bytes lie between the flags and the parameter count. They have to be stepped over in
  // full, or the count would be taken from the wrong byte.
  for (std::size_t n : {1, 7, 1, 7, 1}) f.skip(n);
  const std::uint8_t params = f.count();
  for (std::uint8_t i = 0; i < params; ++i) {
    auto p = nextParam(r);
    if (!p) break;
    // `nextParam` has already consumed the whole entry, so passing over another id leaves the
    // reader at the next one. The length test guards the reads up to byte 5 below.
    if (p->id != "08" || p->value.size() < 6) continue;
    // Here `i` is a byte index into the value, not the loop counter it hides. The top bit is
    // masked off, so 0x83 gives 3.
    auto u = [&](std::size_t i) { return static_cast<std::uint8_t>(p->value[i]) & 0x7F; };
    o["FcStatusPars"] = object{{"FcCurrencySettings", object{{"CurrencyCode", std::string(p->value.substr(0, 3))},
                                                             {"DecimalPositionInPrice", u(3)},
                                                             {"DecimalPositionInVol", u(4)},
                                                             {"DecimalPositionInMoney", u(5)}}}};
  }
  return f.result(std::move(o));
}

// The two ids, the state, the sub-states and the lock id come with each sub-code; the grade and
// the parameter list are read for sub-code 3 alone. The main state becomes hexadecimal text
// ("02H") while the sub-states stay a number.
Result<object> decodeFpStatus(binReader& r, std::uint8_t subc) {
  fieldReader f(r);
  object o;
  o["FpId"] = f.id();
  o["SmId"] = f.id();
  o["FpMainState"] = valueOf(boost::json::string(hexCode(f.byte())));
  o["FpSubStates"] = valueOf(f.byte());
  o["FpLockId"] = f.id();
  if (subc != 3) return f.result(std::move(o));
  const std::string grade = f.id();
  o["FcGradeId"] = grade;
  // The grade is placed both at the top level and among the supplementary parameters, so it is
  // read once and reused.
  object suppl{{"FcGradeId", grade}};
  const std::uint8_t params = f.count();
  for (std::uint8_t i = 0; i < params; ++i) {
    auto p = nextParam(r);
    if (!p) break;
    // Other parameter ids leave the key null and are dropped; their length byte has already
    // carried the reader past them.
    const char* key = p->id == "05" ? "FuellingDataVol_e" : p->id == "06" ? "FuellingDataMon_e"
                                                          : p->id == "18" ? "CurrentFlowRate"
                                                                          : nullptr;
    // The digit count follows from the entry's own length, not from a fixed width: 00 00 01 23 45
    // gives "12345" and 02 00 50 would give "20050". A repeated id overwrites the earlier value.
    if (key != nullptr) suppl[key] = trimLeadingZeros(bcdString(p->value));
  }
  o["FpSupplStatusPars"] = std::move(suppl);
  return f.result(std::move(o));
}

// Each entry is 16 bytes with no length of its own. Unlike the parameter lists, an entry cut short
// fails the whole message, since its amounts are required.
Result<object> decodeTransBuf(binReader& r) {
  fieldReader f(r);
  object o;
  o["FpId"] = f.id();
  array entries;
  const std::uint8_t n = f.count();
  for (std::uint8_t i = 0; i < n; ++i) {
    object e;
    e["TransSeqNo"] = f.amount(2);
    e["SmId"] = f.id();
    e["TransLockId"] = f.id();
    e["TransInfoMask"] = valueOf(f.byte());
    // Money comes before volume here, while the fuelling data and the grade totals carry volume
    // first. Swapping the two reads would still decode, with the amounts exchanged.
    e["MoneyDue_e"] = f.amount(5);
    e["Vol_e"] = f.amount(5);
    e["FcGradeId"] = f.id();
    entries.push_back(std::move(e));
  }
  o["TransInSupBuffer"] = std::move(entries);
  return f.result(std::move(o));
}

// An option takes 8 bytes for sub-code 0 and 14 for others, which add a money total.
Result<object> decodeFpGradeTotals(binReader& r, std::uint8_t subc) {
  fieldReader f(r);
  object o;
  o["FpId"] = f.id();
  o["FpGrandVolTotal"] = f.amount(6);
  o["FpGrandMoneyTotal"] = f.amount(6);
  array options;
  const std::uint8_t n = f.count();
  for (std::uint8_t i = 0; i < n; ++i) {
    object g;
    g["FpGradeOptionNo"] = f.byte();
    g["FcGradeId"] = f.id();
    g["FpGradeVolTotal"] = f.amount(6);
    // Reading this for sub-code 0 would eat into the next option, or fail the last one.
    if (subc != 0) g["FpGradeMoneyTotal"] = f.amount(6);
    options.push_back(std::move(g));
  }
  o["FpGradeOptions"] = std::move(options);
  return f.result(std::move(o));
}

// Reads the value that belongs to one parameter id. The width is known only from the id, as these
// entries have no length byte, so each branch must consume exactly its own bytes. Shortfalls are
// recorded in `f`; the returned error is for an unlisted id alone.
Result<void> decodeTransPar(fieldReader& f, const std::string& parID, object& pars) {
  if (parID == "42") {
    pars["SmId"] = f.id();
  } else if (parID == "51") {
    pars["FcGradeId"] = f.id();
  } else if (parID == "63") {
    pars["TransSeqNo"] = f.amount(2);
  } else if (parID == "64") {
    pars["Price_e"] = f.amount(3);
  } else if (parID == "65") {
    pars["Vol_e"] = f.amount(5);
  } else if (parID == "66") {
    pars["Money_e"] = f.amount(5);
  } else if (parID == "71") {
    pars["TransTerminationStatus"] = valueOf(f.byte());
  } else if (parID == "72") {
    pars["TransErrorCode"] = valueOf(boost::json::string(f.id()));
  } else if (parID == "73") {
    pars["FinishDate"] = f.bcd(4);
  } else if (parID == "74") {
    pars["FinishTime"] = f.bcd(3);
  } else if (parID == "88") {
    // The length 3 is spelled out because a view made from the bare literal would end at its first
    // zero byte. When the bytes are absent, all three positions read as 0.
    const auto d = f.reader().getN(3).value_or(std::string_view("\0\0\0", 3));
    auto u = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i]) & 0x7F; };
    // The order is quantity, money, price, unlike the price, volume, money order in the status
    // reply. The bytes 02 82 03 give 2, 2 and 3.
    pars["TransDecimals"] = object{
        {"DecimalPositionInQuantity", u(0)}, {"DecimalPositionInMoney", u(1)}, {"DecimalPositionInPrice", u(2)}};
  } else {
    // An unlisted id cannot be stepped over, because nothing tells where its value ends, so the
    // message fails here.
    return Fail("doms: unhandled TransParId " + parID + " in binary decode");
  }
  return {};
}

Result<object> decodeFpSupTrans(binReader& r) {
  fieldReader f(r);
  object o;
  o["FpId"] = f.id();
  o["TransSeqNo"] = f.amount(2);
  object pars;
  const std::uint8_t n = f.count();
  for (std::uint8_t i = 0; i < n; ++i) {
    // Read directly so that a list ending before its announced count is not recorded as an error.
    // A value cut short after its id still fails through `f`.
    auto id = r.getID2();
    if (!id) break;
    if (auto ok = decodeTransPar(f, *id, pars); !ok) return Fail(ok.error());
  }
  o["TransPars"] = std::move(pars);
  return f.result(std::move(o));
}

// Both counts come first, then all group ids, all grade ids, and the prices row by row, one row
// per group. Two groups and two grades thus mean four prices of three bytes each. Only the user id
// and the closing date may be cut short.
Result<object> decodeFcPriceSet(binReader& r) {
  fieldReader f(r);
  object o;
  o["UserId"] = f.text();
  o["FcPriceSetId"] = f.id();
  const std::uint8_t groups = f.count();
  const std::uint8_t grades = f.count();
  array groupIds, gradeIds, prices;
  for (std::uint8_t i = 0; i < groups; ++i) groupIds.push_back(boost::json::string(f.id()));
  for (std::uint8_t i = 0; i < grades; ++i) gradeIds.push_back(boost::json::string(f.id()));
  for (std::uint8_t gi = 0; gi < groups; ++gi) {
    array row;
    for (std::uint8_t ri = 0; ri < grades; ++ri) row.push_back(boost::json::string(f.amount(3)));
    prices.push_back(std::move(row));
  }
  o["FcPriceGroupId"] = std::move(groupIds);
  o["FcGradeId"] = std::move(gradeIds);
  o["FcPriceGroups"] = std::move(prices);
  o["FcPriceSetDateAndTime"] = f.bcd(7);
  return f.result(std::move(o));
}

// The head both error reports share: the device id, its error code and when the error arose.
object errorHead(fieldReader& f, std::string_view device) {
  object o;
  // The device text is the key prefix: "Fp" gives FpId, FpErrorCode and FpErrorDateAndTime.
  o[std::string(device) + "Id"] = f.id();
  o[std::string(device) + "ErrorCode"] = valueOf(boost::json::string(f.id()));
  o[std::string(device) + "ErrorDateAndTime"] = f.bcd(7);
  return o;
}

Result<object> decodeFpError(binReader& r) {
  fieldReader f(r);
  object o = errorHead(f, "Fp");
  o["PumpProtocolId"] = f.id();
  // Six characters kept with their trailing blanks ("E01   "), or empty when fewer than six are
  // left.
  o["PumpErrorCode"] = r.getASCII(6).value_or("");
  return f.result(std::move(o));
}

Result<object> decodeTgError(binReader& r) {
  fieldReader f(r);
  return f.result(errorHead(f, "Tg"));
}

// Each entry is an id and a name of exactly 12 characters, padded with blanks. An entry lacking
// either part ends the list, and the grades before it are kept.
Result<object> decodeParameterSet(binReader& r) {
  fieldReader f(r);
  object o;
  o["GroupId"] = f.byte();
  o["ParamId"] = f.byte();
  array grades;
  const std::uint8_t n = f.count();
  for (std::uint8_t i = 0; i < n; ++i) {
    auto id = r.getID2();
    if (!id) break;
    auto name = r.getASCII(12);
    if (!name) break;
    grades.push_back(object{{"FcGradeId", *id}, {"FcGradeName", trimTrailingBlanks(*name)}});
  }
  o["Grades"] = std::move(grades);
  return f.result(std::move(o));
}

// Every read is optional, so a bare reject still decodes, with code "00H" and rejected message
// "0000H". In 00 15 00 00 02 12 the rejected code is 0015H, the reject code 02H and the extra
// information 12H.
Result<object> decodeReject(binReader& r) {
  fieldReader f(r);
  f.byte();
  const std::uint16_t rejected = f.bin16();
  f.byte();
  const std::uint8_t code = f.byte();
  object o{{"RejectCode", valueOf(boost::json::string(hexCode(code)))},
           {"RejectedExtendedMsgCode", hexCode16(rejected)}};
  // The key appears only if a byte is left, so a client can tell absent information from 00H.
  if (r.remaining() > 0) o["RejectInfo"] = hexCode(f.byte());
  return o;
}

// One code and one sub-code at the head apply to all entries, which then hold only a length byte
// and their data part.
Result<object> decodeMulti(binReader& r) {
  fieldReader f(r);
  f.byte();
  const std::uint16_t code = f.bin16() & 0x7FFF;
  const auto& names = binRespName();
  auto it = names.find(code);
  // A code outside the table leaves the name empty, and the entries are then listed with an empty
  // name and empty data.
  const std::string name = it == names.end() ? std::string() : it->second;
  const std::uint8_t subc = f.byte();
  const std::uint8_t n = f.count();
  array messages;
  for (std::uint8_t i = 0; i < n; ++i) {
    auto len = r.getByte();
    if (!len) break;
    auto entry = r.getN(*len);
    if (!entry) break;
    // An entry may itself be a multi-message. The recursion ends because each inner data part is
    // at most 255 bytes and shorter than the one around it.
    auto data = decodeBinaryResponse(name, code, subc, *entry);
    // The length byte has already set where the next entry starts, so one that fails to decode is
    // dropped without ending the list.
    if (!data) continue;
    messages.push_back(object{{"name", name}, {"subCode", hexCode(subc)}, {"data", std::move(*data)}});
  }
  return f.result(object{{"messages", std::move(messages)}});
}

// The replies whose data part is the pump id alone.
bool isPumpCommandReply(std::string_view name) {
  for (std::string_view n : {"open_Fp_resp", "close_Fp_resp", "authorize_Fp_resp", "cancel_FpAuth_resp",
                             "clear_FpError_resp", "clear_TgError_resp", "clear_FpSupTrans_resp",
                             "unlock_FpSupTrans_resp"}) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace

// The layout is picked by name and, where it varies, by sub-code. Bytes left over after the last
// field of a layout are ignored.
Result<object> decodeBinaryResponse(std::string_view name, std::uint16_t /*baseEXTC*/, std::uint8_t subc,
                                    std::string_view data) {
  binReader r(data);
  if (name == "FcLogon_resp") return decodeFcLogon(r);
  if (name == "FcStatus_resp") return decodeFcStatus(r, subc);
  if (name == "FpStatus_resp") return decodeFpStatus(r, subc);
  if (name == "FcPriceSet_resp") return decodeFcPriceSet(r);
  if (name == "FpSupTrans_resp") return decodeFpSupTrans(r);
  if (name == "FpSupTransBufStatus_resp") return decodeTransBuf(r);
  if (name == "FpGradeTotals_resp") return decodeFpGradeTotals(r, subc);
  if (name == "FpErrorMsg_resp") return decodeFpError(r);
  if (name == "TgErrorMsg_resp") return decodeTgError(r);
  if (name == "FcParameterSet_resp") return decodeParameterSet(r);
  if (name == "RejectMessage_resp") return decodeReject(r);
  if (name == "MultiMessage_resp") return decodeMulti(r);
  fieldReader f(r);
  if (name == "FpFuellingData_resp") {
    object o;
    o["FpId"] = f.id();
    o["Vol_e"] = f.amount(5);
    o["Money_e"] = f.amount(5);
    return f.result(std::move(o));
  }
  if (name == "FcPriceSetStatus_resp") {
    object o;
    o["FcPriceSetId"] = f.id();
    o["FcPriceSetDateAndTime"] = f.bcd(7);
    return f.result(std::move(o));
  }
  if (name == "change_FcPriceSet_resp") return f.result(object{{"FcPriceSetId", f.id()}});
  if (isPumpCommandReply(name)) return f.result(object{{"FpId", f.id()}});
  // Reached for a name with no layout, such as the empty one `decodeMulti` passes for an unlisted
  // code.
  return object{};
}

// The second byte selects the form. 0x00 has a five-byte head with the code and sub-code; 0x80 and
// 0xFE stand for a fixed code and may end right there. The APC byte in front is not looked at.
Result<message> decodeAppMessage(std::string_view appMsg) {
  if (appMsg.size() < 2) return Fail("doms: binary message too short");
  const auto u = [&](std::size_t i) { return static_cast<std::uint8_t>(appMsg[i]); };
  std::uint16_t code = 0;
  std::uint8_t subc = 0;
  std::string_view data;
  switch (u(1)) {
    case 0x00:
      if (appMsg.size() < 5) return Fail("doms: extended response too short");
      // The low byte comes first and the top bit is not part of the code: 15 80 is 0x8015 and
      // becomes 0x0015.
      code = static_cast<std::uint16_t>((u(2) | u(3) << 8) & 0x7FFF);
      subc = u(4);
      data = appMsg.substr(5);
      break;
    case 0x80:
    case 0xFE:
      code = u(1) == 0x80 ? 0x0000 : 0x007E;
      // Without a third byte the sub-code stays 0 and the data empty, which is how the two bytes
      // 01 80 decode as a reject.
      if (appMsg.size() > 2) {
        subc = u(2);
        data = appMsg.substr(3);
      }
      break;
    default: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02X", u(1));
      return Fail(std::string("doms: unexpected binary message code 0x") + buf);
    }
  }
  const auto& names = binRespName();
  auto it = names.find(code);
  if (it == names.end()) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", code);
    return Fail(std::string("doms: unknown response extended code 0x") + buf);
  }
  auto body = decodeBinaryResponse(it->second, code, subc, data);
  // The wrapped text keeps the cause behind the message name, so the log shows which reply was cut
  // short.
  if (!body) return Fail(Error::Wrap(body.error(), "doms: decode " + it->second));

  message m;
  m.Name = it->second;
  m.SubCode = hexCode(subc);
  // Set for every decoded message, whichever name it has; the correlation id is left at its
  // default.
  m.Solicited = true;
  m.Data = platform::RawJSON(boost::json::serialize(*body));
  return m;
}

}  // namespace DOMS
