/*
 * Converts payment types and payments to and from JSON and keeps two ways of describing an
 * integration in step: older flags and top-level keys, and a type name with its typed data.
 * Reading a payment goes through LegacyIntegrationRead, which collects the record and the older
 * keys in one pass, and MergeLegacyPaymentIntegrationData then settles on one
 * PaymentIntegrationData. That union picks its member by the type name and keeps the data of an
 * unknown type as raw JSON. Writing a bill payment derives the older keys again. The Populate
 * methods fill the newer fields from the older ones, and the Sync methods go the other way. The
 * rest builds terminal settings from a gRPC message and reads single values from them.
 */
#include "onpremise-api/DataStructures/payment_types.h"

#include <array>
#include <initializer_list>
#include <span>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/sentry/capture.h"

namespace DataStructures {

namespace pi = CommonLib::PaymentIntegrations;
namespace json = platform::json;

namespace {

// ---- field-table helpers ----

// A copy of a record's field table with the named keys left out when empty.
template <std::size_t N>
constexpr std::array<json::FieldDesc, N> omittingEmpty(std::array<json::FieldDesc, N> fields,
                                                       std::initializer_list<std::string_view> keys) {
  for (auto& field : fields) {
    for (std::string_view key : keys) {
      // The flag is added to those the field already has. A key that matches no field changes
      // nothing and gives no error, so a key renamed in the record has to be renamed in the
      // caller's list too.
      if (field.key == key) field.flags |= json::OmitEmpty;
    }
  }
  return fields;
}

// ProcessPayments' own form: "integration_data" left out when absent.
std::span<const json::FieldDesc> ownProcessPaymentsFields() {
  // Static because the function returns a span, which only points at the table. The table has to
  // outlive each plan built from it.
  static const auto fields = omittingEmpty(json::kFieldsOf<ProcessPayments>, {"integration_data"});
  return fields;
}

// A record read together with the older top-level integration keys. An older key that the record also
// has ("integration_type" of a bill payment) is read here, the outer key hiding the inner one.
template <class Rec>
struct LegacyIntegrationRead {
  Rec Base;
  std::string IntegrationType;
  std::optional<PosPaymentData> PosData;
  std::optional<MojeKarteTransactionData> MojeKarteData;
  std::optional<KastrelCashlessTransactionData> CashlessData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using T = LegacyIntegrationRead;
    // Base's keys stand at the same level as the older ones. Where both have "integration_type",
    // the value lands in the wrapper and Base's own field is not filled, so the reader has to copy
    // it back.
    return json::Fields(json::Inline<&T::Base>(), json::Field<&T::IntegrationType>("integration_type"),
                        json::Field<&T::PosData>("pos_data"),
                        json::Field<&T::MojeKarteData>("moje_karte_transaction_data"),
                        json::Field<&T::CashlessData>("kastrel_cashless_transaction_data"));
  }

  // Moves the older parts out of this object, so it is meant to be called once, after the record
  // has been read.
  std::optional<PaymentIntegrationData> Merged(std::optional<PaymentIntegrationData> data) {
    return MergeLegacyPaymentIntegrationData(IntegrationType, std::move(data), std::move(PosData),
                                             std::move(MojeKarteData), std::move(CashlessData));
  }
};

// One plan for each record type, built on first use and then shared. It carries the name of Rec,
// not of the wrapper.
template <class Rec>
const json::Plan& legacyPlan() {
  static const json::Plan plan =
      json::BuildPlan(json::TypeName<Rec>(), std::span<const json::FieldDesc>(json::kFieldsOf<LegacyIntegrationRead<Rec>>));
  return plan;
}

// Gives the member only if the type name matches and the variant really holds that member. A union
// with the right name but null data holds std::monostate and gives nullptr. The pointer points
// into `data` and is valid only while that object lives and keeps its value.
template <class Member>
const Member* member(const PaymentIntegrationData& data, std::string_view type) {
  if (data.IntegrationType != type) return nullptr;
  return std::get_if<Member>(&data.Data);
}

// The union as it stands in the JSON, before its data is typed.
struct IntegrationDataWire {
  std::string IntegrationType;
  // Kept as raw text because "data" may come before "integration_type" in the object, and its type
  // is known only once both have been read.
  platform::RawJSON Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using T = IntegrationDataWire;
    return json::Fields(json::Field<&T::IntegrationType>("integration_type"), json::Field<&T::Data>("data"));
  }
};

// Decodes the text on its own and stores it in `out` only on success. An error is reported to
// Sentry and also handed to the outer reader, so that a bad member fails the whole record instead
// of leaving an integration without data.
template <class Member>
bool decodeMember(json::Reader& r, std::string_view text, PaymentIntegrationData::Value& out) {
  auto decoded = json::Decode<Member>(text);
  if (!decoded) {
    platform::sentry::CaptureException(decoded.error());
    return r.Fail(decoded.error());
  }
  out = std::move(*decoded);
  return true;
}

// The value of `key` in a JSON object given as text, as text; empty when absent, null or not an object.
std::string objectValueText(const platform::RawJSON& object, std::string_view key) {
  if (object.text.empty()) return {};
  json::Reader r(object.text);
  if (r.Peek() != json::Kind::Object) return {};
  std::string result;
  // Runs through the whole object even after a match. If the key occurs twice, the last one
  // counts, which is why the result is cleared at each match.
  r.ReadObject([&](std::string_view k) {
    if (k != key) return r.Skip();
    result.clear();
    switch (r.Peek()) {
      case json::Kind::String:
        return r.ReadString(result);
      case json::Kind::Number: {
        // A number goes through a double and is written anew, so the result is its value and not
        // its original spelling. Whole numbers up to 2^53 keep their exact value this way.
        double number = 0;
        if (!r.ReadDouble(number, "float64")) return false;
        json::Writer w(result);
        w.Double(number);
        return true;
      }
      case json::Kind::Bool: {
        bool flag = false;
        if (!r.ReadBool(flag)) return false;
        result = flag ? "true" : "false";
        return true;
      }
      case json::Kind::Null:
        // The result was cleared above and stays empty, so null looks the same as a missing key.
        return r.TryNull();
      default:
        // An object or array is returned as compact JSON text.
        return r.CopyCompact(result);
    }
  });
  // A failure anywhere in the object discards a value that was already found, so a partly read
  // object gives an empty string.
  if (r.Failed()) return {};
  return result;
}

template <class Config>
platform::RawJSON providerData(const Config& config) {
  // If encoding fails, the data is empty text, which objectValueText treats as an object without
  // the key.
  return platform::RawJSON(json::Encode(config).value_or(std::string()));
}

// The card-service rule that a payment type and a payment line share. Only the legacy flag names the card
// scheme here: a slip is printed for what the front ends marked as such.
bool cardService(bool myCardsIntegration, std::string_view integrationType) {
  return myCardsIntegration || integrationType == pi::kIntegrationKastrelCashless;
}

}  // namespace

// ---- PaymentType ----

bool PaymentType::IsPosIntegration() const { return IntegrationType == pi::kIntegrationPos || PosIntegration; }

// Wider than IsCardServiceIntegration, which does not accept this type name without the flag. Once
// SyncLegacyIntegrationFields has run, the flag follows the type and both agree on it.
bool PaymentType::IsMojeKarteIntegration() const {
  return IntegrationType == pi::kIntegrationMojeKarte || MyCardsIntegration;
}

bool PaymentType::IsCashlessIntegration() const { return IntegrationType == pi::kIntegrationKastrelCashless; }

bool PaymentType::IsCardServiceIntegration() const { return cardService(MyCardsIntegration, IntegrationType); }

// A config in the older field wins; the generic IntegrationConfig is consulted only when that
// field is absent.
std::optional<DataStructures::MyCardsConfig> PaymentType::GetMyCardsConfig() const {
  if (MyCardsConfig) return MyCardsConfig;
  return pi::GetMyCardsIntegrationConfig(IntegrationType, IntegrationConfig);
}

std::optional<CashlessConfig> PaymentType::GetCashlessConfig() const {
  return pi::GetCashlessIntegrationConfig(IntegrationType, IntegrationConfig);
}

// Sets both flags from the type, which clears them as well. With PosIntegration true and an empty
// type, the flag would be lost, so older records need PopulateIntegrationFromLegacyFields first.
void PaymentType::SyncLegacyIntegrationFields() {
  PosIntegration = IntegrationType == pi::kIntegrationPos;
  MyCardsIntegration = IntegrationType == pi::kIntegrationMojeKarte;
}

// Does nothing once a type is set, so repeated calls do not overwrite it. Card flag and card
// config must both be present to give the card type, and they win over the POS flag. Otherwise the
// POS flag alone is enough. In that second branch the config is cleared, whether or not a type was
// found.
void PaymentType::PopulateIntegrationFromLegacyFields() {
  if (!IntegrationType.empty()) return;
  if (MyCardsIntegration && MyCardsConfig) {
    IntegrationType = pi::kIntegrationMojeKarte;
    IntegrationConfig = pi::MarshalIntegrationConfigFromMyCards(MyCardsConfig);
    return;
  }
  if (PosIntegration) IntegrationType = pi::kIntegrationPos;
  IntegrationConfig = platform::RawJSON();
}

platform::Result<void> PaymentType::ApplyIntegrationConfig(std::string_view integrationType,
                                                           const std::optional<DataStructures::MyCardsConfig>& myCards,
                                                           const std::optional<CashlessConfig>& cashless) {
  IntegrationType = integrationType;
  // The new config is stored and the flags are synced only after the config has been accepted.
  auto config = pi::ApplyIntegrationConfig(integrationType, myCards, cashless);
  if (!config) return platform::Fail(config.error());
  IntegrationConfig = std::move(*config);
  SyncLegacyIntegrationFields();
  return {};
}

// The same steps as ApplyIntegrationConfig, but the config comes as the bytes of a message instead
// of typed values.
platform::Result<void> PaymentType::ApplyIntegrationConfigFromGrpc(std::string_view integrationType,
                                                                   std::string_view bytes) {
  IntegrationType = integrationType;
  auto config = pi::ApplyIntegrationConfigFromBytes(integrationType, bytes);
  if (!config) return platform::Fail(config.error());
  IntegrationConfig = std::move(*config);
  SyncLegacyIntegrationFields();
  return {};
}

// ---- PaymentIntegrationData ----

const PosPaymentData* PaymentIntegrationData::GetPosData() const {
  return member<PosPaymentData>(*this, pi::kIntegrationPos);
}
const MojeKarteTransactionData* PaymentIntegrationData::GetMojeKarteTransactionData() const {
  return member<MojeKarteTransactionData>(*this, pi::kIntegrationMojeKarte);
}
const KastrelCashlessTransactionData* PaymentIntegrationData::GetKastrelCashlessTransactionData() const {
  return member<KastrelCashlessTransactionData>(*this, pi::kIntegrationKastrelCashless);
}

// These free functions take the optional union directly, so callers need no check of their own: an
// absent union gives an empty type or nullptr.
std::string GetIntegrationType(const std::optional<PaymentIntegrationData>& data) {
  return data ? data->IntegrationType : std::string();
}
// The pointer refers into the caller's optional. Do not pass a temporary and keep the result,
// since it would point at a destroyed object.
const PosPaymentData* GetPosData(const std::optional<PaymentIntegrationData>& data) {
  return data ? data->GetPosData() : nullptr;
}
const MojeKarteTransactionData* GetMojeKarteTransactionData(const std::optional<PaymentIntegrationData>& data) {
  return data ? data->GetMojeKarteTransactionData() : nullptr;
}
const KastrelCashlessTransactionData* GetKastrelCashlessTransactionData(
    const std::optional<PaymentIntegrationData>& data) {
  return data ? data->GetKastrelCashlessTransactionData() : nullptr;
}

// Written by hand because the form of "data" depends on which member the variant holds. Both keys
// are written in any case; a default union gives {"integration_type":"","data":null}.
void PaymentIntegrationData::WriteJSON(json::Writer& w) const {
  w.Raw("{\"integration_type\":");
  w.String(IntegrationType);
  w.Raw(",\"data\":");
  std::visit(
      [&w]<class M>(const M& value) {
        if constexpr (std::is_same_v<M, std::monostate>) {
          w.Null();
        } else {
          json::Codec<M>::Write(w, value);
        }
      },
      Data);
  w.Char('}');
}

// Reads in two steps: first the type name and the raw data, then the data as the member that the
// name selects. A JSON null counts as success and leaves the object as it was.
bool PaymentIntegrationData::ReadJSON(json::Reader& r) {
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  static const json::Plan plan =
      json::BuildPlan("PaymentIntegrationData", std::span<const json::FieldDesc>(json::kFieldsOf<IntegrationDataWire>));
  IntegrationDataWire wire;
  if (!json::ReadRecord(r, plan, &wire)) return false;
  IntegrationType = std::move(wire.IntegrationType);
  // Resets the member first, so that data from an earlier value cannot remain under the new type
  // name.
  Data = std::monostate();
  const std::string& text = wire.Data.text;
  // Missing data, null data and data without a type name all leave the union without a member. In
  // the last case the type is kept empty and the data is dropped, as nothing says how to read it.
  if (text.empty() || text == "null" || IntegrationType.empty()) return true;
  if (IntegrationType == pi::kIntegrationPos) return decodeMember<PosPaymentData>(r, text, Data);
  if (IntegrationType == pi::kIntegrationMojeKarte) return decodeMember<MojeKarteTransactionData>(r, text, Data);
  if (IntegrationType == pi::kIntegrationKastrelCashless) {
    return decodeMember<KastrelCashlessTransactionData>(r, text, Data);
  }
  // A type this code does not know keeps its data as raw JSON, so it can be written out again
  // instead of being lost.
  Data = std::move(wire.Data);
  return true;
}

// The first match wins: a union with a type name, then cashless, card and POS data, and last a
// bare type name. With both card and POS data present, the result is the card union and the POS
// data is dropped. A union without a type name counts as absent. A bare name gives a union with
// null data, and with nothing at all the result is absent.
std::optional<PaymentIntegrationData> MergeLegacyPaymentIntegrationData(
    std::string_view integrationType, std::optional<PaymentIntegrationData> data,
    std::optional<PosPaymentData> posData, std::optional<MojeKarteTransactionData> mojeKarteData,
    std::optional<KastrelCashlessTransactionData> cashlessData) {
  if (data && !data->IntegrationType.empty()) return data;
  if (cashlessData) return PaymentIntegrationData{std::string(pi::kIntegrationKastrelCashless), std::move(*cashlessData)};
  if (mojeKarteData) return PaymentIntegrationData{std::string(pi::kIntegrationMojeKarte), std::move(*mojeKarteData)};
  if (posData) return PaymentIntegrationData{std::string(pi::kIntegrationPos), std::move(*posData)};
  if (!integrationType.empty()) return PaymentIntegrationData{std::string(integrationType), std::monostate()};
  return std::nullopt;
}

// ---- PaymentTypeOnBill ----

bool PaymentTypeOnBill::IsCardServiceIntegration() const { return cardService(MyCardsIntegration, IntegrationType); }

// Completes the type name and the union from each other. If both are already named, they are left
// alone, even when the names differ.
void PaymentTypeOnBill::PopulateIntegrationFromLegacyFields() {
  const bool unionTyped = IntegrationData && !IntegrationData->IntegrationType.empty();
  if (!IntegrationType.empty() && unionTyped) return;
  if (!unionTyped) {
    // No older data is passed, so the result is either a union with the bare type name and null
    // data, or nothing when that name is empty too.
    IntegrationData = MergeLegacyPaymentIntegrationData(IntegrationType, std::move(IntegrationData), std::nullopt,
                                                        std::nullopt, std::nullopt);
  }
  if (IntegrationType.empty() && IntegrationData) IntegrationType = IntegrationData->IntegrationType;
  // The flags are the last resort, and the card flag comes before the POS flag. A type found here
  // fills only IntegrationType; the union has been settled by then and stays absent.
  if (IntegrationType.empty()) {
    if (MyCardsIntegration) {
      IntegrationType = pi::kIntegrationMojeKarte;
    } else if (PosIntegration) {
      IntegrationType = pi::kIntegrationPos;
    }
  }
}

// Only raises flags and never clears one, unlike the method of the same name on PaymentType. A
// flag set on an old bill therefore survives a type that does not match it.
void PaymentTypeOnBill::SyncLegacyIntegrationFields() {
  if (IntegrationType == pi::kIntegrationPos) PosIntegration = true;
  if (IntegrationType == pi::kIntegrationMojeKarte) MyCardsIntegration = true;
}

namespace {

// A bill payment as written: its own keys with the legacy flags derived from the type, then "pos_data".
struct PaymentTypeOnBillOut {
  PaymentTypeOnBill Base;
  std::optional<PosPaymentData> PosData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using T = PaymentTypeOnBillOut;
    return json::Fields(json::Inline<&T::Base>(), json::Field<&T::PosData>("pos_data"));
  }
};

}  // namespace

void PaymentTypeOnBill::WriteJSON(json::Writer& w) const {
  static const json::Plan plan =
      json::BuildPlan("PaymentTypeOnBill", std::span<const json::FieldDesc>(json::kFieldsOf<PaymentTypeOnBillOut>));
  // Works on a copy, as the method is const and the derived flags must not end up in the record
  // itself. A flag is written as true if it was set or if the type implies it. The POS data is
  // repeated under the older top-level key, taken from the union.
  PaymentTypeOnBillOut out{*this, std::nullopt};
  out.Base.PosIntegration = PosIntegration || IntegrationType == pi::kIntegrationPos;
  out.Base.MyCardsIntegration = MyCardsIntegration || IntegrationType == pi::kIntegrationMojeKarte;
  if (const PosPaymentData* pos = GetPosData()) out.PosData = *pos;
  json::WriteRecord(w, plan, &out);
}

bool PaymentTypeOnBill::ReadJSON(json::Reader& r) {
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  // Starts from the current values, including the type in the wrapper. That type is copied back
  // after reading, so starting it empty would erase the record's type when the key is missing. The
  // record is assigned only at the end, so a failed read leaves it unchanged.
  LegacyIntegrationRead<PaymentTypeOnBill> in{*this, IntegrationType, {}, {}, {}};
  if (!json::ReadRecord(r, legacyPlan<PaymentTypeOnBill>(), &in)) return false;
  // The wrapper's key hid the one in Base, so the type is moved over here. It is copied and not
  // moved out, because Merged still needs it on the next line.
  in.Base.IntegrationType = in.IntegrationType;
  in.Base.IntegrationData = in.Merged(std::move(in.Base.IntegrationData));
  *this = std::move(in.Base);
  return true;
}

// ---- ProcessPayments ----

void ProcessPayments::PopulateIntegrationFromLegacyFields() {
  // Turns a union without a type name into an absent one, and WriteJSON then leaves out its key.
  if (!IntegrationData || IntegrationData->IntegrationType.empty()) IntegrationData.reset();
}

void ProcessPayments::WriteJSON(json::Writer& w) const {
  static const json::Plan plan = json::BuildPlan("ProcessPayments", ownProcessPaymentsFields());
  json::WriteRecord(w, plan, this);
}

// Uses the record's own field table, without the extra rule that WriteJSON applies to
// "integration_data". EncodePlain gives the same form as a string.
void ProcessPayments::WritePlainJSON(json::Writer& w) const { json::WriteRecord(w, json::PlanOf<ProcessPayments>(), this); }

bool ProcessPayments::ReadJSON(json::Reader& r) {
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  // The older type starts empty, as this record has no such field to seed it from or copy it back
  // to. It serves only the merge, for instance when the JSON names a type but has no data.
  LegacyIntegrationRead<ProcessPayments> in{*this, {}, {}, {}, {}};
  if (!json::ReadRecord(r, legacyPlan<ProcessPayments>(), &in)) return false;
  in.Base.IntegrationData = in.Merged(std::move(in.Base.IntegrationData));
  *this = std::move(in.Base);
  return true;
}

platform::Result<std::string> EncodePlain(const ProcessPayments& payment) {
  std::string out;
  {
    json::Writer w(out);
    payment.WritePlainJSON(w);
    // The error is checked after the flush, while the writer still exists. The block then ends the
    // writer before `out`, which it writes into, is returned.
    w.Flush();
    if (w.Failed()) return platform::Fail(w.Err());
  }
  return out;
}

// ---- ProcessPaymentsFrontend ----

void ProcessPaymentsFrontend::WriteJSON(json::Writer& w) const {
  using T = ProcessPaymentsFrontend;
  static const auto fields = [] {
    json::FieldDesc payments = json::Inline<&T::ProcessPayments>();
    // Gives the embedded payment the same table that ProcessPayments::WriteJSON uses. Without this
    // the payment's keys would follow the plain form, and an absent "integration_data" would be
    // handled differently here than in a payment on its own.
    payments.innerFields = ownProcessPaymentsFields;
    return json::Fields(payments, json::Field<&T::PaymentType>("payment_type"));
  }();
  static const json::Plan plan = json::BuildPlan("ProcessPaymentsFrontend", fields);
  json::WriteRecord(w, plan, this);
}

bool ProcessPaymentsFrontend::ReadJSON(json::Reader& r) {
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  LegacyIntegrationRead<ProcessPaymentsFrontend> in{*this, {}, {}, {}, {}};
  if (!json::ReadRecord(r, legacyPlan<ProcessPaymentsFrontend>(), &in)) return false;
  // The union sits one level deeper, in the embedded payment. Moving it out and assigning back
  // through the same reference works because Merged takes its argument by value, so the old value
  // has left before the new one arrives.
  auto& data = in.Base.ProcessPayments.IntegrationData;
  data = in.Merged(std::move(data));
  *this = std::move(in.Base);
  return true;
}

// ---- PosIntegrationConfiguration ----

std::string PosIntegrationConfiguration::GetTid() const { return objectValueText(Data, "tid"); }
// The keys in Data depend on the provider. A provider without this setting gives an empty string,
// not an error.
std::string PosIntegrationConfiguration::GetIpAddress() const { return objectValueText(Data, "ip_address"); }
std::string PosIntegrationConfiguration::GetPassword() const { return objectValueText(Data, "password"); }

// Copies the common fields and encodes the provider's part as JSON, chosen by the message's oneof.
// The result is absent for a null message and for a oneof that is unset or holds a case not listed
// here.
std::optional<PosIntegrationConfiguration> FromProto(const TarnoEndpointAPI_gRPC::PosIntegrationConfiguration* message) {
  using Message = TarnoEndpointAPI_gRPC::PosIntegrationConfiguration;
  if (message == nullptr) return std::nullopt;
  PosIntegrationConfiguration config;
  config.PosIntegration = message->pos_integration();
  config.Provider = message->provider();
  switch (message->data_case()) {
    case Message::kTandrix: {
      TandrixIntegrationConfiguration tandrix;
      // A terminal id that does not parse is passed over and leaves TerminalId at its default, so
      // the rest of the settings are still returned.
      if (auto id = platform::ObjectId::FromHex(message->tandrix().terminal_id())) tandrix.TerminalId = *id;
      config.Data = providerData(tandrix);
      break;
    }
    case Message::kBesteron:
      config.Data = providerData(
          BesteronPOSIntegrationConfiguration{message->besteron().ip_address(), message->besteron().tid()});
      break;
    case Message::kHobex:
      config.Data = providerData(HobexPOSIntegrationConfiguration{
          message->hobex().ip_address(), message->hobex().tid(), message->hobex().password()});
      break;
    case Message::kMyPos:
      config.Data = providerData(MyPosPOSIntegrationConfiguration{message->my_pos().ip_address()});
      break;
    case Message::kWorldline:
      config.Data = providerData(WorldlinePOSIntegrationConfiguration{});
      break;
    // An explicit "none" is a valid answer: the config is returned with empty Data. An unset oneof
    // goes to the default branch instead and gives no config.
    case Message::kNone:
      break;
    default:
      return std::nullopt;
  }
  return config;
}

}  // namespace DataStructures
