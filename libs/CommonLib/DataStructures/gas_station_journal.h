// Records of the fuel-station journal, what happens at the forecourt: the event `GasStationJournalEvent`,
// its 8 event types (namespace GasStationJournal) and their payload records. A twin of the cash-register
// journal (journal.h) without tables and bills: the same stored form, the same database key and key order.
//
// Reading differs from the cash-register journal in what it forgives: an event without "data" reads with
// no payload (std::monostate), and an event whose type is not a code reads with its payload kept as a
// generic JSON object, so it fails only when it is converted for the cloud. "data": null gives the empty
// value of the record that the type names; a payload of the wrong shape fails with the decoder's error. The
// reader reports nothing.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace CommonLib::DataStructures {

namespace GasStationJournal {

inline constexpr std::string_view GasStationOpened = "gas_station_opened";
inline constexpr std::string_view GasStationClosed = "gas_station_closed";
inline constexpr std::string_view FuelProductAddedToOrder = "fuel_product_added_to_order";
inline constexpr std::string_view TransactionCollected = "transaction_collected";
inline constexpr std::string_view TransactionUnlocked = "transaction_unlocked";
inline constexpr std::string_view TransactionCleared = "transaction_cleared";
inline constexpr std::string_view PricesUpdated = "prices_updated";
inline constexpr std::string_view ErrorCleared = "error_cleared";

// Every type, in the order above.
inline constexpr std::array EventTypes = {GasStationOpened,   GasStationClosed,    FuelProductAddedToOrder,
                                          TransactionCollected, TransactionUnlocked, TransactionCleared,
                                          PricesUpdated,      ErrorCleared};

}  // namespace GasStationJournal

struct GasStationJournalTransactionData {
  std::string TransactionId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&GasStationJournalTransactionData::TransactionId>("transaction_id"));
  }
  friend bool operator==(const GasStationJournalTransactionData&, const GasStationJournalTransactionData&) = default;
};

// Volume and amount with six implied decimals, as the forecourt's transaction holds them.
struct GasStationJournalTransactionClearedData {
  std::string TransactionId;
  JournalProductData ProductData;
  std::int64_t Volume = 0;
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = GasStationJournalTransactionClearedData;
    return Fields(Field<&T::TransactionId>("transaction_id"), Field<&T::ProductData>("product_data"),
                  Field<&T::Volume>("volume"), Field<&T::Amount>("amount"));
  }
  friend bool operator==(const GasStationJournalTransactionClearedData&,
                         const GasStationJournalTransactionClearedData&) = default;
};

// The fuel product's price before and after (money).
struct GasStationJournalPricesUpdatedData {
  JournalProductData ProductData;
  std::int64_t OldValue = 0;
  std::int64_t NewValue = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = GasStationJournalPricesUpdatedData;
    return Fields(Field<&T::ProductData>("product_data"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const GasStationJournalPricesUpdatedData&,
                         const GasStationJournalPricesUpdatedData&) = default;
};

// The payload of an event: none (std::monostate, written as null), the record its type names, or, for a
// type that is not a code, the object as it was stored.
using GasStationJournalEventData =
    std::variant<std::monostate, JournalEmptyData, JournalProductData, GasStationJournalTransactionData,
                 GasStationJournalTransactionClearedData, GasStationJournalPricesUpdatedData,
                 platform::Map<platform::RawJSON>>;

// One entry of the fuel-station journal.
struct GasStationJournalEvent {
  std::string UUID;
  std::string Type;  // a GasStationJournal:: code
  GasStationJournalEventData Data;
  platform::Time Timestamp;
  platform::ObjectId CashRegisterId;
  std::string CashRegisterName;
  platform::ObjectId EmployeeId;
  std::string EmployeeName;
  std::string FuelPumpId;  // "" when none
  std::string OrderUuid;   // "" when none

  // The timestamp text, "-" and the uuid, as for JournalEvent.
  std::string GetDatabaseKey() const;

  void WriteJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const GasStationJournalEvent&, const GasStationJournalEvent&) = default;
};

// The payload that `type` names, decoded from the text of "data" (see above); the empty text gives none.
platform::Result<GasStationJournalEventData> unmarshalGasStationJournalEventData(std::string_view type,
                                                                                 std::string_view text);

// The JSON text of a payload: the record it holds, null for none.
platform::Result<std::string> EncodeGasStationJournalEventData(const GasStationJournalEventData& data);

}  // namespace CommonLib::DataStructures
