/*
 * Pins the stored JSON text of cash-register and gas-station journal events, and the database keys
 * made from them. Events are built in memory or as small JSON texts, passed through platform::json
 * Encode and Decode, and compared with exact text or with the original value. The two event kinds
 * share the key form but differ in reading: a cash-register event fails on an unknown action or
 * absent data, while a gas-station event accepts both. The last tests cover how keys sort as plain
 * text and that each listed action has a payload reader.
 */
#include "libs/CommonLib/DataStructures/journal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "libs/CommonLib/DataStructures/gas_station_journal.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace CommonLib::DataStructures {
namespace {

using test_support::At;
using test_support::Id;

// Shared as the tail of the expected keys. The golden event text below spells the same value out,
// so the two must change together.
constexpr std::string_view kUuid = "0b9e3c1a-5d2f-4e8a-9c7b-1f2e3d4c5b6a";

TEST(JournalOptionData, GoldenTextEncodesExactlyAndDecodesBack) {
  const std::string golden = R"({"option_id":"65a1b2c3d4e5f60718293a4b","option_name":"Mleko \u0026 med"})";
  const JournalOptionData option{Id("65a1b2c3d4e5f60718293a4b"), "Mleko & med"};
  EXPECT_EQ(platform::json::Encode(option).value(), golden);
  auto back = platform::json::Decode<JournalOptionData>(golden);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  EXPECT_EQ(*back, option);
  // Default fields are written, not left out: a zero id becomes 24 zeros and an empty name an
  // empty string.
  EXPECT_EQ(platform::json::Encode(JournalOptionData{}).value(),
            R"({"option_id":"000000000000000000000000","option_name":""})");
}

TEST(JournalEvent, StoredTextHasTheKeysInOrderWithTheLineProductNested) {
  JournalEvent event;
  event.UUID = std::string(kUuid);
  event.Action = std::string(Journal::ProductNameUpdated);
  event.Data = JournalProductNameUpdatedData{{"line-1", Id("65a1b2c3d4e5f60718293a4b"), "Kava"}, "Kava", "Kava <velika>"};
  event.Timestamp = At("2025-03-01T10:15:30.5+01:00");
  event.CashRegisterId = Id("65a1b2c3d4e5f60718293a01");
  event.CashRegisterName = "BL1";
  event.EmployeeId = Id("65a1b2c3d4e5f60718293a02");
  event.EmployeeName = "Ana";
  event.TableId = Id("65a1b2c3d4e5f60718293a03");
  event.TableName = "T5";
  event.TableIsHidden = true;
  event.OpenTabUUID = "tab-1";
  const std::string golden =
      R"({"uuid":"0b9e3c1a-5d2f-4e8a-9c7b-1f2e3d4c5b6a","action":"product_name_updated",)"
      R"("data":{"JournalProductData":{"product_uuid":"line-1","product_id":"65a1b2c3d4e5f60718293a4b",)"
      R"("product_name":"Kava"},"old_value":"Kava","new_value":"Kava \u003cvelika\u003e"},)"
      R"("timestamp":"2025-03-01T10:15:30.5+01:00","cash_register_id":"65a1b2c3d4e5f60718293a01",)"
      R"("cash_register_name":"BL1","employee_id":"65a1b2c3d4e5f60718293a02","employee_name":"Ana",)"
      R"("table_id":"65a1b2c3d4e5f60718293a03","table_name":"T5","table_is_hidden":true,"open_tab_uuid":"tab-1"})";
  // The whole text is compared, so reordering the encoded fields or renaming a key fails here even
  // if the event would still read back.
  EXPECT_EQ(platform::json::Encode(event).value(), golden);
  auto back = platform::json::Decode<JournalEvent>(golden);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, event);
  EXPECT_EQ(back->GetDatabaseKey(), "2025-03-01T10:15:30.5+01:00-" + std::string(kUuid));
}

TEST(JournalEvent, EmptyPayloadsAndAbsentListsAndReferencesKeepTheirForms) {
  // Data is left at its default, which must encode as an empty object; a stored cash-register
  // event without the data key would not read back.
  JournalEvent opened;
  opened.Action = std::string(Journal::TableOpened);
  const auto text = platform::json::Encode(opened).value();
  EXPECT_NE(text.find(R"("data":{})"), std::string::npos) << text;

  JournalEvent notes;
  notes.Action = std::string(Journal::OrderNotesUpdated);
  // An absent note is written as null, while an empty description inside a present note stays as
  // an empty string.
  notes.Data = OrderNoteUpdatedJournalEventPayload{std::nullopt, JournalBillNote{"Alergija", ""}};
  EXPECT_EQ(EncodeJournalEventData(notes.Data).value(),
            R"({"old_value":null,"new_value":{"title":"Alergija","description":""}})");
  // Lists that were never set are written as null, not as [].
  EXPECT_EQ(EncodeJournalEventData(JournalEventData(JournalOrderBillSplitData{})).value(),
            R"({"original_order_bill_uuids":null,"new_order_bills":null})");
  auto back = platform::json::Decode<JournalEvent>(platform::json::Encode(notes).value());
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, notes);
}

// How a stored cash-register event reads back, and how it fails; nothing is reported by the reader.
TEST(JournalEvent, ReadingChoosesThePayloadByTheAction) {
  // Created before the reads, so that the count at the end covers them all.
  test_support::ReportCollector reports;
  // Empty data leaves the key out entirely, which is a different case from passing the text null:
  // that gives "data":null.
  auto stored = [](std::string_view action, std::string_view data) {
    std::string text = R"({"uuid":"u1","action":")" + std::string(action) + "\"";
    if (!data.empty()) text += R"(,"data":)" + std::string(data);
    return text + R"(,"timestamp":"2025-06-01T12:00:00Z"})";
  };

  // The payload of this action has no fields, so members it doesn't know are ignored.
  auto opened = platform::json::Decode<JournalEvent>(stored("table_opened", R"({"anything":[1,2]})"));
  ASSERT_TRUE(opened) << opened.error().Message();
  EXPECT_TRUE(std::holds_alternative<JournalEmptyData>(opened->Data));

  // A null payload still takes the type chosen by the action, with all fields at their defaults
  // and a zero id.
  auto added = platform::json::Decode<JournalEvent>(stored("product_added", "null"));
  ASSERT_TRUE(added) << added.error().Message();
  ASSERT_TRUE(std::holds_alternative<JournalProductData>(added->Data));
  EXPECT_EQ(std::get<JournalProductData>(added->Data), JournalProductData{});
  EXPECT_TRUE(std::get<JournalProductData>(added->Data).ProductId.IsZero());

  auto unknown = platform::json::Decode<JournalEvent>(stored("table_reserved", "{}"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "unknown action: table_reserved");

  // The data key is required even for an action whose payload is empty. The next reads fail on a
  // number as id, a string as payload and an array as the whole event.
  EXPECT_FALSE(platform::json::Decode<JournalEvent>(stored("table_opened", "")));
  EXPECT_FALSE(platform::json::Decode<JournalEvent>(stored("product_added", R"({"product_id":5})")));
  EXPECT_FALSE(platform::json::Decode<JournalEvent>(stored("product_added", R"("text")")));
  EXPECT_FALSE(platform::json::Decode<JournalEvent>("[]"));
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(GasStationJournalEvent, ReadingForgivesAMissingPayloadAndAnUnknownType) {
  test_support::ReportCollector reports;
  auto stored = [](std::string_view type, std::string_view data) {
    std::string text = R"({"uuid":"g1","type":")" + std::string(type) + "\"";
    if (!data.empty()) text += R"(,"data":)" + std::string(data);
    return text + R"(,"timestamp":"2025-06-01T12:00:00Z","fuel_pump_id":"3"})";
  };

  // An unknown type keeps its payload as a map of raw JSON values, so encoding the event again
  // gives back the same data.
  auto unknown = platform::json::Decode<GasStationJournalEvent>(stored("nozzle_lifted", R"({"nozzle":2,"x":"y"})"));
  ASSERT_TRUE(unknown) << unknown.error().Message();
  const auto* generic = std::get_if<platform::Map<platform::RawJSON>>(&unknown->Data);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->size(), 2u);
  EXPECT_EQ(platform::json::Encode(*unknown).value().find(R"("data":{"nozzle":2,"x":"y"})") != std::string::npos,
            true);

  // Absent data gives monostate, whereas null below gives a default payload of the type's own
  // record; callers can tell the two apart.
  auto missing = platform::json::Decode<GasStationJournalEvent>(stored("transaction_collected", ""));
  ASSERT_TRUE(missing) << missing.error().Message();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(missing->Data));
  EXPECT_EQ(missing->FuelPumpId, "3");

  auto null = platform::json::Decode<GasStationJournalEvent>(stored("transaction_collected", "null"));
  ASSERT_TRUE(null) << null.error().Message();
  EXPECT_EQ(std::get<GasStationJournalTransactionData>(null->Data), GasStationJournalTransactionData{});

  // The tolerance has limits: a known type still needs a payload that fits its record, and an
  // unknown type still needs an object, not an array.
  EXPECT_FALSE(platform::json::Decode<GasStationJournalEvent>(stored("prices_updated", R"({"old_value":"1"})")));
  EXPECT_FALSE(platform::json::Decode<GasStationJournalEvent>(stored("nozzle_lifted", "[1]")));
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(JournalEvent, DatabaseKeyIsTheTimestampInItsOwnOffsetAndTheUuid) {
  // Each key is the expected prefix up to the dash before the uuid. Trailing zeros of the fraction
  // are dropped (.500 becomes .5), nanoseconds are kept, and +00:00 becomes Z.
  const struct {
    std::string_view time;
    std::string_view key;
  } cases[] = {
      {"2025-06-01T12:00:00+02:00", "2025-06-01T12:00:00+02:00-"},
      {"2025-03-01T10:15:30.500+01:00", "2025-03-01T10:15:30.5+01:00-"},
      {"2025-06-01T12:00:00.000000001Z", "2025-06-01T12:00:00.000000001Z-"},
      {"2025-06-01T12:00:00.120-03:30", "2025-06-01T12:00:00.12-03:30-"},
      {"2025-06-01T12:00:00+00:00", "2025-06-01T12:00:00Z-"},
  };
  for (const auto& c : cases) {
    JournalEvent event;
    event.UUID = std::string(kUuid);
    // Reading back chooses the payload by the action, so a known one has to be set. The fuel event
    // below is never decoded and needs no type.
    event.Action = std::string(Journal::OrderOrdered);
    event.Timestamp = At(c.time);
    const std::string want = std::string(c.key) + std::string(kUuid);
    EXPECT_EQ(event.GetDatabaseKey(), want);
    // Read back from the store's text, in whatever offset it was taken, the event names the same key.
    auto back = platform::json::Decode<JournalEvent>(platform::json::Encode(event).value());
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(back->GetDatabaseKey(), want);
    GasStationJournalEvent fuel;
    fuel.UUID = std::string(kUuid);
    fuel.Timestamp = At(c.time);
    EXPECT_EQ(fuel.GetDatabaseKey(), want);
  }
}

TEST(JournalEvent, KeyOrderIsTimeOrderWithinAnOffsetButNotAcrossTheZeroOffsetsFractions) {
  // Keys compare byte by byte, and the order rests on '+' < '.' < digits < 'Z'. So
  // "12:00:00+02:00" sorts before "12:00:00.25+02:00", but "12:00:00Z" after "12:00:00.25Z".
  auto key = [](std::string_view time, std::string_view uuid) { return JournalDatabaseKey(At(time), uuid); };
  // Within one non-zero offset: time order, then uuid order at one instant.
  EXPECT_LT(key("2025-06-01T12:00:00+02:00", "b"), key("2025-06-01T12:00:00.25+02:00", "a"));
  EXPECT_LT(key("2025-06-01T12:00:00.25+02:00", "a"), key("2025-06-01T12:00:00.25+02:00", "b"));
  EXPECT_LT(key("2025-06-01T09:59:59.9+02:00", "z"), key("2025-06-01T10:00:00+02:00", "a"));
  // With offset zero a whole second sorts after its fractions, and .1 after .15.
  EXPECT_LT(key("2025-06-01T12:00:00.25Z", "a"), key("2025-06-01T12:00:00Z", "a"));
  // After the shared ".1" the comparison is '5' against 'Z', so the later instant gets the smaller
  // key.
  EXPECT_LT(key("2025-06-01T12:00:00.15Z", "a"), key("2025-06-01T12:00:00.1Z", "a"));
  // Across offsets the text decides: the hour after the end of summer time sorts before the last one of it.
  EXPECT_GT(At("2025-10-26T02:10:00+01:00"), At("2025-10-26T02:50:00+02:00"));
  // As instants these are 01:10 and 00:50 UTC, yet the texts first differ at the minutes, where
  // '1' is below '5'. A key range spanning an offset change is therefore not in time order.
  EXPECT_LT(key("2025-10-26T02:10:00+01:00", "a"), key("2025-10-26T02:50:00+02:00", "a"));
}

TEST(JournalCodes, ThirtyFourActionsAndEightFuelTypesAllDistinct) {
  // The set drops repeats, so a code entered twice in place of another lowers the count. Adding an
  // action or fuel type means raising the number here.
  EXPECT_EQ(std::set<std::string_view>(Journal::Actions.begin(), Journal::Actions.end()).size(), 34u);
  EXPECT_EQ(std::set<std::string_view>(GasStationJournal::EventTypes.begin(), GasStationJournal::EventTypes.end())
                .size(),
            8u);
  // Calls the payload reader directly for each listed action, so one added to the list without a
  // reader fails here by name. It also requires each payload to accept an object with no members.
  for (std::string_view action : Journal::Actions) {
    EXPECT_TRUE(unmarshalJournalEventDataJSON(action, "{}")) << action;
  }
}

}  // namespace
}  // namespace CommonLib::DataStructures
