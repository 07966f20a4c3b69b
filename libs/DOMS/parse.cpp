/*
 * Turns the JSON body text of controller messages into the client's own types. A parser decodes
 * the body into a private struct that mirrors the JSON keys, then copies the fields into its
 * result; a decoding error is passed on as it is. Amounts, volumes and dates stay the text the
 * controller sent, while numbers of decimals are checked against kMaxDecimals before they are
 * handed out. Nothing is kept between calls, so the functions can be called in any order and from
 * any thread.
 */
#include "libs/DOMS/parse.h"

#include <array>
#include <optional>

#include "libs/DOMS/shapes.h"
#include "libs/DOMS/transport.h"
#include "libs/platform/json/codec.h"

namespace DOMS {
namespace {

using platform::Fail;
using platform::List;
using platform::Result;
using namespace platform::json;

// The decimals a reply reports, refused beyond kMaxDecimals: no raw value could have that many places,
// and scaling by them would only build a text of that length. The names are the reply's own keys.
Result<Decimals> reportedDecimals(std::int64_t price, std::string_view priceKey, std::int64_t volume,
                                  std::string_view volumeKey, std::int64_t money, std::string_view moneyKey) {
  // Checked in the order price, volume, money, and the first one too large is named. With a limit
  // of 18, the values 2, 25 and 1 of a controller status give "doms: DecimalPositionInVol 25
  // beyond 18 decimals"; a value of exactly 18 passes.
  for (const auto& [value, key] : {std::pair{price, priceKey}, std::pair{volume, volumeKey}, std::pair{money, moneyKey}}) {
    if (value > kMaxDecimals) {
      return Fail("doms: " + std::string(key) + " " + std::to_string(value) + " beyond " +
                  std::to_string(kMaxDecimals) + " decimals");
    }
  }
  // Filled by position: price, volume, money. All three have the same type, so a swapped pair
  // would compile and scale amounts wrongly.
  return Decimals{price, volume, money};
}

// Decodes a body into one of the structs below. An empty text is not a JSON value and would fail
// to decode, so it is read as {}, an object without keys.
template <class T>
Result<T> decodeBody(std::string_view body) {
  return platform::json::Decode<T>(body.empty() ? std::string_view("{}") : body);
}

// The figures of a fuelling within a status body. They are texts, copied on without conversion.
struct supplPars {
  std::string FuellingDataVol_e, FuellingDataMon_e, CurrentFlowRate, FcGradeId;
  static constexpr auto JsonFields() {
    return Fields(Field<&supplPars::FuellingDataVol_e>("FuellingDataVol_e"),
                  Field<&supplPars::FuellingDataMon_e>("FuellingDataMon_e"),
                  Field<&supplPars::CurrentFlowRate>("CurrentFlowRate"), Field<&supplPars::FcGradeId>("FcGradeId"));
  }
};

// The optional member tells a status without supplementary parameters from one whose parameters
// are empty texts; parseFpStatus fills in the fuelling data only when the object was there.
struct statusBody {
  std::string FpId, SmId;
  enumValue FpMainState;
  bitFlags FpSubStates;
  std::string FpLockId, FcGradeId;
  std::optional<supplPars> FpSupplStatusPars;
  static constexpr auto JsonFields() {
    return Fields(Field<&statusBody::FpId>("FpId"), Field<&statusBody::SmId>("SmId"),
                  Field<&statusBody::FpMainState>("FpMainState"), Field<&statusBody::FpSubStates>("FpSubStates"),
                  Field<&statusBody::FpLockId>("FpLockId"), Field<&statusBody::FcGradeId>("FcGradeId"),
                  Field<&statusBody::FpSupplStatusPars>("FpSupplStatusPars"));
  }
};

// Money and volume can come under two keys each, with and without the _e ending. Both are decoded,
// and parseTransBuffer picks one.
struct bufferElement {
  std::string TransSeqNo, SmId, TransLockId;
  bitFlags TransInfoMask;
  std::string MoneyDue_e, MoneyDue, Vol_e, Vol, FcGradeId;
  static constexpr auto JsonFields() {
    return Fields(Field<&bufferElement::TransSeqNo>("TransSeqNo"), Field<&bufferElement::SmId>("SmId"),
                  Field<&bufferElement::TransLockId>("TransLockId"),
                  Field<&bufferElement::TransInfoMask>("TransInfoMask"),
                  Field<&bufferElement::MoneyDue_e>("MoneyDue_e"), Field<&bufferElement::MoneyDue>("MoneyDue"),
                  Field<&bufferElement::Vol_e>("Vol_e"), Field<&bufferElement::Vol>("Vol"),
                  Field<&bufferElement::FcGradeId>("FcGradeId"));
  }
};

// The pump id stands once beside the list, not in its elements, so parseTransBuffer copies it into
// the entries.
struct bufferBody {
  std::string FpId;
  List<bufferElement> TransInSupBuffer;
  static constexpr auto JsonFields() {
    return Fields(Field<&bufferBody::FpId>("FpId"), Field<&bufferBody::TransInSupBuffer>("TransInSupBuffer"));
  }
};

struct priceStatusBody {
  std::string FcPriceSetId, FcPriceSetDateAndTime;
  static constexpr auto JsonFields() {
    return Fields(Field<&priceStatusBody::FcPriceSetId>("FcPriceSetId"),
                  Field<&priceStatusBody::FcPriceSetDateAndTime>("FcPriceSetDateAndTime"));
  }
};

// The decimals that belong to one transaction. The key says Quantity where the controller status
// says Vol; both end up as the volume of Decimals. The initialisers give a key missing from the
// reply a defined value.
struct transDecimals {
  std::int64_t DecimalPositionInQuantity = 0, DecimalPositionInMoney = 0, DecimalPositionInPrice = 0;
  static constexpr auto JsonFields() {
    return Fields(Field<&transDecimals::DecimalPositionInQuantity>("DecimalPositionInQuantity"),
                  Field<&transDecimals::DecimalPositionInMoney>("DecimalPositionInMoney"),
                  Field<&transDecimals::DecimalPositionInPrice>("DecimalPositionInPrice"));
  }
};

// The amounts are raw texts that mean something only together with TransDecimals, which is why
// parseCollected returns the decimals in the same result.
struct transPars {
  std::string Vol_e, Money_e, Price_e, FcGradeId, FinishDate, FinishTime, TransSeqNo;
  transDecimals TransDecimals;
  bitFlags TransTerminationStatus;
  enumValue TransErrorCode;
  static constexpr auto JsonFields() {
    return Fields(Field<&transPars::Vol_e>("Vol_e"), Field<&transPars::Money_e>("Money_e"),
                  Field<&transPars::Price_e>("Price_e"), Field<&transPars::FcGradeId>("FcGradeId"),
                  Field<&transPars::FinishDate>("FinishDate"), Field<&transPars::FinishTime>("FinishTime"),
                  Field<&transPars::TransSeqNo>("TransSeqNo"), Field<&transPars::TransDecimals>("TransDecimals"),
                  Field<&transPars::TransTerminationStatus>("TransTerminationStatus"),
                  Field<&transPars::TransErrorCode>("TransErrorCode"));
  }
};

struct collectedBody {
  std::string FpId, TransSeqNo;
  transPars TransPars;
  static constexpr auto JsonFields() {
    return Fields(Field<&collectedBody::FpId>("FpId"), Field<&collectedBody::TransSeqNo>("TransSeqNo"),
                  Field<&collectedBody::TransPars>("TransPars"));
  }
};

struct gradeElement {
  std::string FcGradeId, FcGradeName;
  static constexpr auto JsonFields() {
    return Fields(Field<&gradeElement::FcGradeId>("FcGradeId"), Field<&gradeElement::FcGradeName>("FcGradeName"));
  }
};

struct gradesBody {
  List<gradeElement> Grades;
  static constexpr auto JsonFields() { return Fields(Field<&gradesBody::Grades>("Grades")); }
};

// FcPriceGroups is a list of lists of price texts; parsePriceSet keeps that nesting and the order
// of the rows.
struct priceSetBody {
  std::string UserId, FcPriceSetId;
  List<std::string> FcPriceGroupId, FcGradeId;
  List<List<std::string>> FcPriceGroups;
  std::string FcPriceSetDateAndTime;
  static constexpr auto JsonFields() {
    return Fields(Field<&priceSetBody::UserId>("UserId"), Field<&priceSetBody::FcPriceSetId>("FcPriceSetId"),
                  Field<&priceSetBody::FcPriceGroupId>("FcPriceGroupId"),
                  Field<&priceSetBody::FcGradeId>("FcGradeId"), Field<&priceSetBody::FcPriceGroups>("FcPriceGroups"),
                  Field<&priceSetBody::FcPriceSetDateAndTime>("FcPriceSetDateAndTime"));
  }
};

// The decimals the controller reports for itself, as opposed to those of a single transaction in
// transDecimals. The key names differ between the two, so reportedDecimals is given the names to
// use in its error.
struct currencySettings {
  std::string CurrencyCode;
  std::int64_t DecimalPositionInPrice = 0, DecimalPositionInVol = 0, DecimalPositionInMoney = 0;
  static constexpr auto JsonFields() {
    return Fields(Field<&currencySettings::CurrencyCode>("CurrencyCode"),
                  Field<&currencySettings::DecimalPositionInPrice>("DecimalPositionInPrice"),
                  Field<&currencySettings::DecimalPositionInVol>("DecimalPositionInVol"),
                  Field<&currencySettings::DecimalPositionInMoney>("DecimalPositionInMoney"));
  }
};

// Exists only for the nesting: the currency settings lie two levels deep, at
// FcStatusPars.FcCurrencySettings.
struct statusPars {
  currencySettings FcCurrencySettings;
  static constexpr auto JsonFields() { return Fields(Field<&statusPars::FcCurrencySettings>("FcCurrencySettings")); }
};

struct fcStatusBody {
  bitFlags FcStatus1Flags, FcStatus2Flags;
  statusPars FcStatusPars;
  static constexpr auto JsonFields() {
    return Fields(Field<&fcStatusBody::FcStatus1Flags>("FcStatus1Flags"),
                  Field<&fcStatusBody::FcStatus2Flags>("FcStatus2Flags"),
                  Field<&fcStatusBody::FcStatusPars>("FcStatusPars"));
  }
};

struct gradeOption {
  std::int64_t FpGradeOptionNo = 0;
  std::string FcGradeId, FpGradeVolTotal, FpGradeMoneyTotal;
  static constexpr auto JsonFields() {
    return Fields(Field<&gradeOption::FpGradeOptionNo>("FpGradeOptionNo"), Field<&gradeOption::FcGradeId>("FcGradeId"),
                  Field<&gradeOption::FpGradeVolTotal>("FpGradeVolTotal"),
                  Field<&gradeOption::FpGradeMoneyTotal>("FpGradeMoneyTotal"));
  }
};

struct totalsBody {
  std::string FpId, FpGrandVolTotal, FpGrandMoneyTotal;
  List<gradeOption> FpGradeOptions;
  static constexpr auto JsonFields() {
    return Fields(Field<&totalsBody::FpId>("FpId"), Field<&totalsBody::FpGrandVolTotal>("FpGrandVolTotal"),
                  Field<&totalsBody::FpGrandMoneyTotal>("FpGrandMoneyTotal"),
                  Field<&totalsBody::FpGradeOptions>("FpGradeOptions"));
  }
};

// An enumValue supplies both the code and its selected name, so the parser needs no table of error
// names.
struct fpErrorBody {
  std::string FpId;
  enumValue FpErrorCode;
  std::string FpErrorDateAndTime, PumpProtocolId, PumpErrorCode;
  static constexpr auto JsonFields() {
    return Fields(Field<&fpErrorBody::FpId>("FpId"), Field<&fpErrorBody::FpErrorCode>("FpErrorCode"),
                  Field<&fpErrorBody::FpErrorDateAndTime>("FpErrorDateAndTime"),
                  Field<&fpErrorBody::PumpProtocolId>("PumpProtocolId"),
                  Field<&fpErrorBody::PumpErrorCode>("PumpErrorCode"));
  }
};

struct tgErrorBody {
  std::string TgId;
  enumValue TgErrorCode;
  std::string TgErrorDateAndTime, TgErrorMsgTxt;
  static constexpr auto JsonFields() {
    return Fields(Field<&tgErrorBody::TgId>("TgId"), Field<&tgErrorBody::TgErrorCode>("TgErrorCode"),
                  Field<&tgErrorBody::TgErrorDateAndTime>("TgErrorDateAndTime"),
                  Field<&tgErrorBody::TgErrorMsgTxt>("TgErrorMsgTxt"));
  }
};

struct fuellingBody {
  std::string Vol_e, Money_e;
  static constexpr auto JsonFields() {
    return Fields(Field<&fuellingBody::Vol_e>("Vol_e"), Field<&fuellingBody::Money_e>("Money_e"));
  }
};

// The elements are whole messages of the transport's type, and their Data keeps the inner body as
// text, to be decoded later by the parser that fits it.
struct multiBody {
  List<message> messages;
  static constexpr auto JsonFields() { return Fields(Field<&multiBody::messages>("messages")); }
};

// Copies the decoder's list into the plain vector used by the public types, so that those do not
// depend on the JSON library.
std::vector<std::string> plain(const List<std::string>& l) { return l.Items(); }

}  // namespace

// Reads codes of the form 0, one upper-case hex digit, H. "09H" gives index 9, Fuelling, and "0DH"
// gives index 13, the last name. "0EH" lies past the table, so it is returned unchanged, as is a
// text of another form; the caller never gets an error.
std::string mainStateName(std::string_view code) {
  // The position in the table is the value of the hex digit, so an entry inserted or moved would
  // rename the states after it.
  static constexpr std::array<std::string_view, 14> names{
      "Unconfigured",  "Closed",        "Idle",       "Error",          "Calling",
      "PreAuthorized", "Starting",      "Starting_paused", "Starting_terminated", "Fuelling",
      "Fuelling_paused", "Fuelling_terminated", "Unavailable", "Unavailable_and_calling"};
  static constexpr std::string_view digits = "0123456789ABCDEF";
  if (code.size() == 3 && code[0] == '0' && code[2] == 'H') {
    const auto n = digits.find(code[1]);
    if (n != std::string_view::npos && n < names.size()) return std::string(names.at(n));
  }
  return std::string(code);
}

// The main state is kept twice, as the code sent and as its name, so a code without a name still
// reaches the caller.
Result<FpStatus> parseFpStatus(std::string_view body) {
  auto b = decodeBody<statusBody>(body);
  if (!b) return Fail(b.error());
  FpStatus s;
  s.FpID = b->FpId;
  s.ServiceModeID = b->SmId;
  s.MainState = b->FpMainState.Value;
  s.MainStateName = mainStateName(s.MainState);
  s.LockID = b->FpLockId;
  s.GradeID = b->FcGradeId;
  const bitFlags& f = b->FpSubStates;
  // Has takes the mask of a bit, not its number. The flags are set by position, so the members of
  // FpSubStates must stay in the order of the masks 1 to 128.
  s.SubStates = FpSubStates{f.Has(1), f.Has(2), f.Has(4), f.Has(8), f.Has(16), f.Has(32), f.Has(64), f.Has(128)};
  if (b->FpSupplStatusPars) {
    const supplPars& p = *b->FpSupplStatusPars;
    // The grade in the status itself wins, and the supplementary one only fills a gap. This must
    // come before the next line, which copies the settled grade into the fuelling data: an empty
    // grade with a supplementary "02" gives "02" in both places, while "01" with "02" gives "01"
    // in both.
    if (s.GradeID.empty()) s.GradeID = p.FcGradeId;
    s.Fuelling = FuellingData{p.FuellingDataVol_e, p.FuellingDataMon_e, p.CurrentFlowRate, s.GradeID};
  }
  return s;
}

// A buffer without transactions is a success with an empty vector. The pump id is then lost from
// the result, and transBufFpID recovers it.
Result<std::vector<TransactionBufferEntry>> parseTransBuffer(std::string_view body) {
  auto b = decodeBody<bufferBody>(body);
  if (!b) return Fail(b.error());
  std::vector<TransactionBufferEntry> entries;
  for (const bufferElement& e : b->TransInSupBuffer) {
    // The choice between the two keys is made separately for money and volume, so one entry may
    // take MoneyDue_e and, where Vol_e is empty, Vol.
    entries.push_back(TransactionBufferEntry{b->FpId, e.TransSeqNo, e.SmId, e.TransLockId,
                                             e.MoneyDue_e.empty() ? e.MoneyDue : e.MoneyDue_e,
                                             e.Vol_e.empty() ? e.Vol : e.Vol_e, e.FcGradeId, e.TransInfoMask.Has(2)});
  }
  return entries;
}

// Expects the entries parseTransBuffer made from this same body. The body is decoded a second time
// only when there are none; if that fails the result is an empty id and not an error, so the
// caller must allow for one.
std::string transBufFpID(std::string_view body, const std::vector<TransactionBufferEntry>& entries) {
  if (!entries.empty()) return entries.front().FpID;
  auto b = decodeBody<bufferBody>(body);
  return b ? b->FpId : std::string();
}

Result<PriceStatus> parsePriceStatus(std::string_view body) {
  auto b = decodeBody<priceStatusBody>(body);
  if (!b) return Fail(b.error());
  return PriceStatus{b->FcPriceSetId, b->FcPriceSetDateAndTime};
}

// The fallback is for a reply that reports no decimals. Decimals beyond the limit are not replaced
// by it: they fail the whole transaction.
Result<CollectedTransaction> parseCollected(std::string_view body, const Decimals& fallback) {
  auto b = decodeBody<collectedBody>(body);
  if (!b) return Fail(b.error());
  const transPars& p = b->TransPars;
  auto reported = reportedDecimals(p.TransDecimals.DecimalPositionInPrice, "DecimalPositionInPrice",
                                   p.TransDecimals.DecimalPositionInQuantity, "DecimalPositionInQuantity",
                                   p.TransDecimals.DecimalPositionInMoney, "DecimalPositionInMoney");
  if (!reported) return Fail(reported.error());
  Decimals d = *reported;
  // The three positions are compared together. If a single one differs from the empty Decimals,
  // the reported set is kept whole and nothing is mixed in from the fallback.
  if (d == Decimals{}) d = fallback;
  return CollectedTransaction{b->FpId,     b->TransSeqNo, p.Vol_e, p.Money_e, p.Price_e,
                              p.FcGradeId, p.FinishDate,  p.FinishTime, d,  p.TransTerminationStatus.Has(1),
                              p.TransErrorCode.Value};
}

Result<std::vector<Grade>> parseGrades(std::string_view body) {
  auto b = decodeBody<gradesBody>(body);
  if (!b) return Fail(b.error());
  std::vector<Grade> grades;
  for (const auto& g : b->Grades) grades.push_back(Grade{g.FcGradeId, g.FcGradeName});
  return grades;
}

// The prices start empty in the initialiser, with the user id after them, and are then added row
// by row in the order received.
Result<PriceSet> parsePriceSet(std::string_view body) {
  auto b = decodeBody<priceSetBody>(body);
  if (!b) return Fail(b.error());
  PriceSet set{b->FcPriceSetId, b->FcPriceSetDateAndTime, plain(b->FcPriceGroupId), plain(b->FcGradeId), {}, b->UserId};
  for (const auto& group : b->FcPriceGroups) set.Prices.push_back(plain(group));
  return set;
}

// Has no fallback, unlike parseCollected: the decimals are returned as reported, and replacing
// them is left to the caller. Decimals beyond the limit refuse the whole status, currency and
// flags included.
Result<FcStatus> parseFcStatus(std::string_view body) {
  auto b = decodeBody<fcStatusBody>(body);
  if (!b) return Fail(b.error());
  const currencySettings& c = b->FcStatusPars.FcCurrencySettings;
  const bitFlags& f1 = b->FcStatus1Flags;
  auto d = reportedDecimals(c.DecimalPositionInPrice, "DecimalPositionInPrice", c.DecimalPositionInVol,
                            "DecimalPositionInVol", c.DecimalPositionInMoney, "DecimalPositionInMoney");
  if (!d) return Fail(d.error());
  // The flags are set by position and come from two fields: the first four from FcStatus1Flags,
  // whose masks jump from 4 to 128, and the last from FcStatus2Flags.
  return FcStatus{c.CurrencyCode, *d,
                  FcStatusFlags{f1.Has(1), f1.Has(2), f1.Has(4), f1.Has(128), b->FcStatus2Flags.Has(32)}};
}

// Totals are passed on as text and nothing is summed or compared, so the grand totals need not
// agree with the grades.
Result<FpGradeTotals> parseGradeTotals(std::string_view body) {
  auto b = decodeBody<totalsBody>(body);
  if (!b) return Fail(b.error());
  FpGradeTotals t{b->FpId, b->FpGrandVolTotal, b->FpGrandMoneyTotal, {}};
  for (const auto& o : b->FpGradeOptions) {
    t.Grades.push_back(FpGradeTotal{o.FpGradeOptionNo, o.FcGradeId, o.FpGradeVolTotal, o.FpGradeMoneyTotal});
  }
  return t;
}

Result<FpError> parseFpError(std::string_view body) {
  auto b = decodeBody<fpErrorBody>(body);
  if (!b) return Fail(b.error());
  return FpError{b->FpId,         b->FpErrorCode.Value, b->FpErrorCode.SelectedName(), b->FpErrorDateAndTime,
                 b->PumpProtocolId, b->PumpErrorCode};
}

Result<TgError> parseTgError(std::string_view body) {
  auto b = decodeBody<tgErrorBody>(body);
  if (!b) return Fail(b.error());
  return TgError{b->TgId, b->TgErrorCode.Value, b->TgErrorCode.SelectedName(), b->TgErrorDateAndTime,
                 b->TgErrorMsgTxt};
}

// Returns volume first, then money. Both are plain strings, so a caller that swaps them gets no
// help from the compiler.
Result<std::pair<std::string, std::string>> parseFuellingData(std::string_view body) {
  auto b = decodeBody<fuellingBody>(body);
  if (!b) return Fail(b.error());
  return std::pair{b->Vol_e, b->Money_e};
}

// Splits a combined message into the bodies it carries, in their order. Only the texts are
// returned, without the names of the inner messages, so the caller must already know which parser
// they need.
Result<std::vector<std::string>> parseMultiBodies(std::string_view body) {
  auto b = decodeBody<multiBody>(body);
  if (!b) return Fail(b.error());
  std::vector<std::string> bodies;
  for (const message& m : b->messages) bodies.push_back(m.Data.text);
  return bodies;
}

}  // namespace DOMS
