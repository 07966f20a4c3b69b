/*
 * Turns fuel-station events into stored JSON and back through a flat wire record whose payload is
 * raw text. Writing encodes the payload variant first and then the whole record; reading fills the
 * wire record, moves its members out and picks the payload decoder by event type from a constant
 * table. The database key comes from the function that the cash-register journal uses, so both
 * journals share one key format.
 */
#include "libs/CommonLib/DataStructures/gas_station_journal.h"
#include "libs/CommonLib/DataStructures/journal_payload.h"

#include <utility>

namespace CommonLib::DataStructures {
namespace {

namespace json = platform::json;
using platform::Fail;
using platform::Result;

// The event as it stands in the store, its payload still text.
struct GasStationJournalEventWire {
  std::string UUID;
  std::string Type;
  platform::RawJSON Data;
  platform::Time Timestamp;
  platform::ObjectId CashRegisterId;
  std::string CashRegisterName;
  platform::ObjectId EmployeeId;
  std::string EmployeeName;
  std::string FuelPumpId;
  std::string OrderUuid;

  template <int = 0>
  static constexpr auto JsonFields() {
    using T = GasStationJournalEventWire;
    return json::Fields(json::Field<&T::UUID>("uuid"), json::Field<&T::Type>("type"), json::Field<&T::Data>("data"),
                        json::Field<&T::Timestamp>("timestamp"), json::Field<&T::CashRegisterId>("cash_register_id"),
                        json::Field<&T::CashRegisterName>("cash_register_name"),
                        json::Field<&T::EmployeeId>("employee_id"), json::Field<&T::EmployeeName>("employee_name"),
                        json::Field<&T::FuelPumpId>("fuel_pump_id"), json::Field<&T::OrderUuid>("order_uuid"));
  }
};

// The event's own form is written through its wire form, so the two must keep the same members.
static_assert(json::MemberCount<GasStationJournalEvent>() == json::MemberCount<GasStationJournalEventWire>(), "every member of the event is in its wire form");

using GasStationDecoder = Result<GasStationJournalEventData> (*)(std::string_view text);

template <class Payload>
constexpr GasStationDecoder decodeGasStationAs = DecodePayload<GasStationJournalEventData, Payload>;

constexpr std::pair<std::string_view, GasStationDecoder> kGasStationPayloadReaders[] = {
    {GasStationJournal::GasStationOpened, decodeGasStationAs<JournalEmptyData>},
    {GasStationJournal::GasStationClosed, decodeGasStationAs<JournalEmptyData>},
    {GasStationJournal::FuelProductAddedToOrder, decodeGasStationAs<JournalProductData>},
    {GasStationJournal::TransactionCollected, decodeGasStationAs<GasStationJournalTransactionData>},
    {GasStationJournal::TransactionUnlocked, decodeGasStationAs<GasStationJournalTransactionData>},
    {GasStationJournal::TransactionCleared, decodeGasStationAs<GasStationJournalTransactionClearedData>},
    {GasStationJournal::PricesUpdated, decodeGasStationAs<GasStationJournalPricesUpdatedData>},
    {GasStationJournal::ErrorCleared, decodeGasStationAs<JournalEmptyData>},
};
// Compares counts only: a code added to EventTypes stops the build until a row is added above.
static_assert(std::size(kGasStationPayloadReaders) == GasStationJournal::EventTypes.size(),
              "every event type has its payload record");

}  // namespace

std::string GasStationJournalEvent::GetDatabaseKey() const { return JournalDatabaseKey(Timestamp, UUID); }

Result<GasStationJournalEventData> unmarshalGasStationJournalEventData(std::string_view type, std::string_view text) {
  // An event without "data" arrives here with empty text; a JSON null is the text null, which is
  // not empty, and goes on to a decoder.
  if (text.empty()) return GasStationJournalEventData();
  for (const auto& [code, read] : kGasStationPayloadReaders) {
    if (code == type) return read(text);
  }
  // For an unlisted type with the text {"a":1}, the map's entry "a" holds the raw text 1,
  // undecoded.
  return decodeGasStationAs<platform::Map<platform::RawJSON>>(text);
}

Result<std::string> EncodeGasStationJournalEventData(const GasStationJournalEventData& data) {
  return std::visit(
      []<class Payload>(const Payload& payload) -> Result<std::string> {
        // std::monostate has no JsonFields; if constexpr drops the other branch for it, so
        // json::Encode is not instantiated with it.
        if constexpr (std::is_same_v<Payload, std::monostate>) {
          return std::string("null");
        } else {
          return json::Encode(payload);
        }
      },
      data);
}

void GasStationJournalEvent::WriteJSON(json::Writer& w) const {
  auto data = EncodeGasStationJournalEventData(Data);
  if (!data) return w.Fail(data.error());
  // Filled by position, so the order must follow the wire struct; EmployeeName, FuelPumpId and
  // OrderUuid are all strings, and a swap would still compile.
  const GasStationJournalEventWire wire{UUID,           Type,         platform::RawJSON(std::move(*data)),
                                        Timestamp,      CashRegisterId, CashRegisterName,
                                        EmployeeId,     EmployeeName, FuelPumpId,
                                        OrderUuid};
  json::WriteRecord(w, json::PlanOf<GasStationJournalEventWire>(), &wire);
}

bool GasStationJournalEvent::ReadJSON(json::Reader& r) {
  // A JSON null counts as success and leaves the event's members as they were.
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  GasStationJournalEventWire wire;
  if (!json::ReadRecord(r, json::PlanOf<GasStationJournalEventWire>(), &wire)) return false;
  UUID = std::move(wire.UUID);
  Type = std::move(wire.Type);
  Timestamp = wire.Timestamp;
  CashRegisterId = wire.CashRegisterId;
  CashRegisterName = std::move(wire.CashRegisterName);
  EmployeeId = wire.EmployeeId;
  EmployeeName = std::move(wire.EmployeeName);
  FuelPumpId = std::move(wire.FuelPumpId);
  OrderUuid = std::move(wire.OrderUuid);
  // Runs once the record is complete, because "type" may follow "data" in the object.
  auto data = unmarshalGasStationJournalEventData(Type, wire.Data.text);
  // On this failure the other members already hold the new event while Data keeps its former
  // value, so callers should use the event only after true.
  if (!data) return r.Fail(data.error());
  Data = std::move(*data);
  return true;
}

}  // namespace CommonLib::DataStructures
