// The client's requests: one message each, its body written with the keys in ascending order, and the
// reader of its reply.
#include <algorithm>
#include <functional>

#include "libs/DOMS/client.h"
#include "libs/platform/json/writer.h"

namespace DOMS {
namespace {

using platform::Fail;
using platform::Result;
using valueWriter = std::function<void(platform::json::Writer&)>;

// The writer owns its text, because it runs later, inside body(), when the caller's argument may
// be gone.
valueWriter str(std::string v) {
  return [v = std::move(v)](platform::json::Writer& w) { w.String(v); };
}
valueWriter num(std::int64_t v) {
  return [v](platform::json::Writer& w) { w.Int(v); };
}
// Makes a JSON array by building and running one writer per item. As `each` may itself return a
// list writer, arrays nest: two price groups of two grades come out as [["1","2"],["3","4"]]. No
// items give [].
template <class T>
valueWriter list(std::vector<T> items, std::function<valueWriter(T)> each) {
  return [items = std::move(items), each](platform::json::Writer& w) {
    w.Char('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) w.Char(',');
      each(items[i])(w);
    }
    w.Char(']');
  };
}
// The item type is spelled out because it cannot be deduced through the std::function parameter
// from a plain function such as str.
valueWriter strs(std::vector<std::string> items) { return list<std::string>(std::move(items), str); }

// A key-value body: keys in ascending byte order.
std::string body(std::vector<std::pair<std::string, valueWriter>> fields) {
  // Sorting here lets callers list their fields in any order, as ChangeFcPriceSet does. Equal keys
  // are not merged, so each key should be given once.
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  {
    // The writer lives in its own block and is destroyed before `out` is returned, so anything its
    // destructor might still do to the text is done by then.
    platform::json::Writer w(out);
    w.Char('{');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) w.Char(',');
      w.String(fields[i].first);
      w.Char(':');
      fields[i].second(w);
    }
    w.Char('}');
  }
  return out;
}

// Renders the inner object at once through body(), so its keys are sorted too, and later pastes
// the finished text in unquoted.
valueWriter objectWriter(std::vector<std::pair<std::string, valueWriter>> fields) {
  return [text = body(std::move(fields))](platform::json::Writer& w) { w.Raw(text); };
}

}  // namespace

// For requests whose reply carries nothing the caller needs: the reply's data is dropped, and only
// success or the request's error is passed on.
Result<void> Client::command(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                             std::string_view data) {
  if (auto r = request(ctx, name, subCode, data); !r) return Fail(r.error());
  return {};
}

// The single-reply readers below share this pattern: a failed request returns its own error and
// the parser does not run; otherwise the parser's result, or its error, is the answer.
Result<FpStatus> Client::ReadFpStatus(const platform::Context& ctx, const std::string& fpID) {
  auto r = request(ctx, "FpStatus_req", "03H", body({{"FpId", str(fpID)}}));
  if (!r) return Fail(r.error());
  return parseFpStatus(r->Data.text);
}

// Asks with pump number "00" where ReadFpStatus names a single pump. The answer may be one plain
// status or a MultiMessage_resp holding several, and both end up as a list.
Result<std::vector<FpStatus>> Client::ReadAllFpStatus(const platform::Context& ctx) {
  auto r = request(ctx, "FpStatus_req", "03H", body({{"FpId", str("00")}}));
  if (!r) return Fail(r.error());
  // The reply's name decides how its data is read. A lone status becomes a list of one, and here
  // an unreadable body fails the call.
  if (r->Name != "MultiMessage_resp") {
    auto one = parseFpStatus(r->Data.text);
    if (!one) return Fail(one.error());
    return std::vector<FpStatus>{*one};
  }
  auto bodies = parseMultiBodies(r->Data.text);
  if (!bodies) return Fail(bodies.error());
  std::vector<FpStatus> all;
  for (const auto& b : *bodies) {
    // A message that does not parse as a status is left out and the rest are kept, so the list can
    // be shorter than the number of messages received.
    if (auto s = parseFpStatus(b)) all.push_back(std::move(*s));
  }
  return all;
}

// Opening a pump sends this client's PosId and a fixed operation mode of 0, written as a JSON
// number; closing it sends the pump number alone.
Result<void> Client::OpenFp(const platform::Context& ctx, const std::string& fpID) {
  return command(ctx, "open_Fp_req", "00H",
                 body({{"FpId", str(fpID)}, {"FpOperationModeNo", num(0)}, {"PosId", str(cfg_.PosID)}}));
}

Result<void> Client::CloseFp(const platform::Context& ctx, const std::string& fpID) {
  return command(ctx, "close_Fp_req", "00H", body({{"FpId", str(fpID)}}));
}

// Without a preset the short form 00H goes out with just the two ids. Any preset switches to 01H,
// which carries every limit field, the unused ones as "0".
Result<void> Client::AuthorizeFp(const platform::Context& ctx, const std::string& fpID, const AuthorizeParams& p) {
  if (p.MoneyPreset.empty() && p.VolumePreset.empty()) {
    return command(ctx, "authorize_Fp_req", "00H", body({{"FpId", str(fpID)}, {"PosId", str(cfg_.PosID)}}));
  }
  // Money wins when both presets are given. MoneyPreset "5000" with VolumePreset "200" sends
  // PresetType "02H", MoneyPresetLimit "5000" and VolumePresetLimit "0", so the volume is not
  // sent. With the volume alone the type is "01H" and the money limit "0".
  const bool money = !p.MoneyPreset.empty();
  return command(ctx, "authorize_Fp_req", "01H",
                 body({{"FloorPresetLimit", str("0")},
                       {"FpId", str(fpID)},
                       {"MoneyPresetLimit", str(money ? p.MoneyPreset : "0")},
                       {"PosId", str(cfg_.PosID)},
                       {"PresetType", str(money ? "02H" : "01H")},
                       {"VoidPresetLimit", str("0")},
                       {"VolumePresetLimit", str(money ? "0" : p.VolumePreset)}}));
}

Result<void> Client::CancelFpAuth(const platform::Context& ctx, const std::string& fpID) {
  return command(ctx, "cancel_FpAuth_req", "00H", body({{"FpId", str(fpID)}, {"PosId", str(cfg_.PosID)}}));
}

Result<FpError> Client::ReadFpError(const platform::Context& ctx, const std::string& fpID) {
  auto r = request(ctx, "FpErrorMsg_req", "00H", body({{"FpId", str(fpID)}}));
  if (!r) return Fail(r.error());
  return parseFpError(r->Data.text);
}

// The code is sent just as the caller passes it; the error is not read first to compare.
Result<void> Client::ClearFpError(const platform::Context& ctx, const std::string& fpID, const std::string& code) {
  return command(ctx, "clear_FpError_req", "00H", body({{"FpErrorCode", str(code)}, {"FpId", str(fpID)}}));
}

Result<TgError> Client::ReadTgError(const platform::Context& ctx, const std::string& tgID) {
  auto r = request(ctx, "TgErrorMsg_req", "00H", body({{"TgId", str(tgID)}}));
  if (!r) return Fail(r.error());
  return parseTgError(r->Data.text);
}

Result<void> Client::ClearTgError(const platform::Context& ctx, const std::string& tgID, const std::string& code) {
  return command(ctx, "clear_TgError_req", "00H", body({{"TgErrorCode", str(code)}, {"TgId", str(tgID)}}));
}

Result<std::vector<Grade>> Client::ReadGrades(const platform::Context& ctx) {
  // These three selectors go out as JSON numbers through num, unlike pump ids and codes, which are
  // quoted texts.
  auto r = request(ctx, "FcParameterSet_req", "00H", body({{"GroupId", num(4)}, {"Index", num(0)}, {"ParamId", num(1)}}));
  if (!r) return Fail(r.error());
  return parseGrades(r->Data.text);
}

Result<PriceStatus> Client::ReadPriceStatus(const platform::Context& ctx) {
  auto r = request(ctx, "FcPriceSetStatus_req", "00H", "{}");
  if (!r) return Fail(r.error());
  return parsePriceStatus(r->Data.text);
}

Result<PriceSet> Client::ReadPriceSet(const platform::Context& ctx) {
  auto r = request(ctx, "FcPriceSet_req", "03H", body({{"PriceSetType", str("00H")}}));
  if (!r) return Fail(r.error());
  return parsePriceSet(r->Data.text);
}

// Sends a whole price set and, once the request has succeeded, mirrors it in the local store if
// the client keeps state. The inner lists of Prices must follow the order of GradeIDs and the
// outer list that of PriceGroupIDs, because the three are sent as separate arrays and nothing here
// checks that their lengths agree.
Result<void> Client::ChangeFcPriceSet(const platform::Context& ctx, const PriceSet& set, const std::string& userID) {
  // An empty DateAndTime is sent as fourteen zeros, since the key is always part of the body.
  auto r = command(ctx, "change_FcPriceSet_req", "03H",
                   body({{"UserId", str(userID)},
                         {"FcPriceSetId", str(set.PriceSetID)},
                         {"FcPriceGroupId", strs(set.PriceGroupIDs)},
                         {"FcGradeId", strs(set.GradeIDs)},
                         {"FcPriceGroups", list<std::vector<std::string>>(set.Prices, strs)},
                         {"PriceSetActivationDateAndTime",
                          str(set.DateAndTime.empty() ? "00000000000000" : set.DateAndTime)}}));
  // Leaving here on an error keeps the stored prices as they were, so a failed change does not
  // show up as the current set.
  if (!r) return r;
  if (cfg_.MaintainState) {
    PriceSet cached = set;
    // The user comes from the argument, both in the request and in the stored copy; set.UserID is
    // not used. An empty DateAndTime stays empty in the copy, although zeros were sent.
    cached.UserID = userID;
    store_.setPrices(std::move(cached));
  }
  return {};
}

Result<FcStatus> Client::ReadFcStatus(const platform::Context& ctx) {
  auto r = request(ctx, "FcStatus_req", "02H", "{}");
  if (!r) return Fail(r.error());
  return parseFcStatus(r->Data.text);
}

Result<FpGradeTotals> Client::ReadFpGradeTotals(const platform::Context& ctx, const std::string& fpID) {
  auto r = request(ctx, "FpGradeTotals_req", "01H", body({{"FpId", str(fpID)}}));
  if (!r) return Fail(r.error());
  return parseGradeTotals(r->Data.text);
}

Result<std::vector<TransactionBufferEntry>> Client::ReadTransactionBuffer(const platform::Context& ctx,
                                                                          const std::string& fpID) {
  auto r = request(ctx, "FpSupTransBufStatus_req", "03H", body({{"FpId", str(fpID)}}));
  if (!r) return Fail(r.error());
  return parseTransBuffer(r->Data.text);
}

// Collecting, clearing and unlocking identify a transaction alike: by pump number, TransSeqNo and
// this client's own PosId.
Result<CollectedTransaction> Client::CollectTransaction(const platform::Context& ctx, const std::string& fpID,
                                                        const std::string& transSeqNo) {
  auto r = request(ctx, "FpSupTrans_req", "00H",
                   body({{"FpId", str(fpID)},
                         {"PosId", str(cfg_.PosID)},
                         {"TransParId", strs({"65", "66", "64", "51", "73", "74", "63", "71", "72"})},
                         {"TransSeqNo", str(transSeqNo)}}));
  if (!r) return Fail(r.error());
  return parseCollected(r->Data.text, Decimals());
}

// Volume and money are raw digit texts and go out unscaled, so pass them as the controller wrote
// them, not as formatted amounts: "1234", not "12.34".
Result<void> Client::ClearTransaction(const platform::Context& ctx, const std::string& fpID,
                                      const std::string& transSeqNo, const std::string& volumeRaw,
                                      const std::string& moneyRaw, const std::vector<std::int64_t>& referenceNo) {
  std::vector<std::pair<std::string, valueWriter>> fields{{"FpId", str(fpID)},
                                                          {"Money_e", str(moneyRaw)},
                                                          {"PosId", str(cfg_.PosID)},
                                                          {"TransSeqNo", str(transSeqNo)},
                                                          {"Vol_e", str(volumeRaw)}};
  // References 7 and 8 add "PaymentParameters":{"ReferenceNo":[7,8]}. With none the key is left
  // out instead of being sent with an empty list.
  if (!referenceNo.empty()) {
    fields.push_back({"PaymentParameters", objectWriter({{"ReferenceNo", list<std::int64_t>(referenceNo, num)}})});
  }
  // The optional field was appended last, but body() sorts it in between Money_e and PosId.
  return command(ctx, "clear_FpSupTrans_req", "04H", body(std::move(fields)));
}

Result<void> Client::UnlockTransaction(const platform::Context& ctx, const std::string& fpID,
                                       const std::string& transSeqNo) {
  return command(ctx, "unlock_FpSupTrans_req", "00H",
                 body({{"FpId", str(fpID)}, {"PosId", str(cfg_.PosID)}, {"TransSeqNo", str(transSeqNo)}}));
}

Result<std::pair<std::string, std::string>> Client::ReadFuellingData(const platform::Context& ctx,
                                                                     const std::string& fpID) {
  auto r = request(ctx, "FpFuellingData_req", "01H", body({{"FpId", str(fpID)}}));
  if (!r) return Fail(r.error());
  // Here the parsed value is unwrapped and returned as a fresh Result, with a parse error passed
  // on by hand; the outcome is the same as returning the parser's result directly.
  auto f = parseFuellingData(r->Data.text);
  if (!f) return Fail(f.error());
  return *f;
}

}  // namespace DOMS
