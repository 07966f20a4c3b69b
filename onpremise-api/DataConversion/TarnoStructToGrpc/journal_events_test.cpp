/*
 * Checks the conversion of journal events to gRPC messages against two tables, one per journal,
 * whose rows pair an event code and its payload with the expected member of the message and its
 * text form. The main test wraps each row in an event, sends it through JSON and back, converts
 * the decoded copy and compares the result with the row. It then compares the codes seen with the
 * published code lists, so the tables and the lists must stay in step. The remaining tests cover
 * absent buyers, payloads held as a different record, batches that fail and timestamps with
 * different offsets.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/journal_events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/json/codec.h"
#include "testing/support/values.h"

namespace TarnoStructToGrpc {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using namespace CommonLib::DataStructures;
using test_support::At;
using test_support::Id;

// The member set in the message's choice `data`: its name and its text form ("" when none is set).
template <class Message>
std::pair<std::string, std::string> chosen(const Message& message) {
  // The choice is looked up by name through reflection, which lets one helper serve both message
  // types. The message must have a oneof called "data".
  const auto* oneof = Message::descriptor()->FindOneofByName("data");
  const auto* field = Message::GetReflection()->GetOneofFieldDescriptor(message, oneof);
  // Protobuf returns a null field when no member of the oneof is set. This return has to come
  // before GetMessage, which needs a real field.
  if (field == nullptr) return {"", ""};
  // GetMessage works here because the members are messages, not scalars. The text form lists
  // fields by field number and leaves out plain fields that hold their default, so a set but empty
  // member also gives "" and only the name tells it from an unset choice.
  return {field->name(), Message::GetReflection()->GetMessage(message, field).ShortDebugString()};
}

// This record and the text below describe the same product, and many rows reuse both. Change them
// together.
const JournalProductData kProduct{"line-1", Id("0000000000000000000000a1"), "Kava"};
constexpr std::string_view kProductText =
    R"(product_uuid: "line-1" product_id: "0000000000000000000000a1" product_name: "Kava")";
// The amount and the tip differ, so a conversion that swapped the two would show in the text:
// 12'500'000 must come out as amount and 500'000 as tip_amount.
const JournalPaymentType kCash{Id("0000000000000000000000b1"), "Gotovina", 12'500'000, 500'000};
constexpr std::string_view kCashText =
    R"(payment_type_id: "0000000000000000000000b1" payment_type_name: "Gotovina" amount: 12500000 tip_amount: 500000)";
// The two buyers differ in every field, so a row that holds both reveals an old and a new value
// that were exchanged, or a single field taken from the wrong one.
const JournalBuyerData kBuyerA{Id("0000000000000000000000e1"), "Podjetje A", "SI111", "Ulica 1", "SI"};
// The compiler joins the two raw literals into one string. The space at the end of the first keeps
// the tax number and the address apart, as the text form does.
constexpr std::string_view kBuyerAText =
    R"(buyer_id: "0000000000000000000000e1" buyer_name: "Podjetje A" buyer_tax_number: "SI111" )"
    R"(buyer_address: "Ulica 1" buyer_country: "SI")";
const JournalBuyerData kBuyerB{Id("0000000000000000000000e2"), "Podjetje B", "HR222", "Trg 2", "HR"};
constexpr std::string_view kBuyerBText =
    R"(buyer_id: "0000000000000000000000e2" buyer_name: "Podjetje B" buyer_tax_number: "HR222" )"
    R"(buyer_address: "Trg 2" buyer_country: "HR")";

// Joins literals, views and strings alike, which operator+ does not do for a string and a
// string_view. The parts are copied into the result, so they need to live only until the call
// returns.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out += p;
  return out;
}

// One type serves both tables, since the journals differ only in the type that holds the payload.
template <class Payload>
struct Row {
  // A view that owns nothing. The round-trip test keeps these views in a set after the rows
  // themselves are destroyed, so they must refer to characters that outlive the table, as the
  // journal's constants do.
  std::string_view code;
  Payload payload;
  std::string member;  // the member of choice `data`
  std::string text;    // its text form
};

// Holds a row for each cash-register action; an action added to Journal::Actions needs one here
// too, or the round-trip test fails. The expected text follows the field order of the message, not
// of the record: the discount row is built as 1000, "percentage", 500, "amount", but its text
// gives both types first and then both values.
std::vector<Row<JournalEventData>> cashRegisterRows() {
  // The product as a nested field, the form in which the rows that change one property of a
  // product begin their text.
  const std::string product = cat({"product_data { ", kProductText, " }"});
  // The same product as a line with quantity 200, shared by the row that moves an order from a
  // table and the row that splits one.
  const std::string split = cat({"products { product { ", kProductText, " } quantity: 200 }"});
  // Default values vanish from the text: a discount going from 0 to 1500 leaves just "new_value:
  // 1500", and a false table_is_hidden is not printed. A nil id does appear, as its 24 zeros,
  // which the option "Led" shows. Deleting an order's buyer sends the old buyer (A), while
  // creating one sends the new buyer (B) even though the payload holds both.
  return {
      {Journal::TableOpened, JournalEmptyData{}, "table_opened", ""},
      {Journal::TableClosed, JournalEmptyData{}, "table_closed", ""},
      {Journal::ProductAdded, kProduct, "product_added", std::string(kProductText)},
      {Journal::ProductDeleted, kProduct, "product_deleted", std::string(kProductText)},
      {Journal::ProductNotesUpdated, JournalProductNotesUpdatedData{kProduct, "", "brez sladkorja"},
       "product_notes_updated", product + R"( new_value: "brez sladkorja")"},
      {Journal::ProductOptionsUpdated,
       JournalProductOptionsUpdatedData{kProduct, platform::List<JournalOptionData>::Empty(),
                                        {{Id("0000000000000000000000c1"), "Mleko"}, {{}, "Led"}}},
       "product_options_updated",
       product + R"( new_value { option_id: "0000000000000000000000c1" option_name: "Mleko" })" +
           R"( new_value { option_id: "000000000000000000000000" option_name: "Led" })"},
      {Journal::ProductQuantityUpdated, JournalProductQuantityChangedData{kProduct, 100, 250},
       "product_quantity_updated", product + " old_value: 100 new_value: 250"},
      {Journal::ProductDiscountUpdated, JournalProductDiscountUpdatedData{kProduct, 1000, "percentage", 500, "amount"},
       "product_discount_updated",
       product + R"( old_discount_type: "percentage" new_discount_type: "amount" old_value: 1000 new_value: 500)"},
      {Journal::ProductNameUpdated, JournalProductNameUpdatedData{kProduct, "Kava", "Kava velika"},
       "product_name_updated", product + R"( old_value: "Kava" new_value: "Kava velika")"},
      {Journal::ProductCourseUpdated,
       JournalProductCourseUpdatedData{kProduct, std::nullopt,
                                       JournalCourseMenuData{Id("0000000000000000000000d1"), "Glavna"}},
       "product_course_updated",
       product + R"( new_value { course_menu_id: "0000000000000000000000d1" course_menu_name: "Glavna" })"},
      {Journal::OrderDiscountUpdated, JournalOrderDiscountUpdatedData{0, 1500}, "order_discount_updated",
       "new_value: 1500"},
      {Journal::OrderOrdered, JournalEmptyData{}, "order_ordered", ""},
      {Journal::OrderDeleted, JournalEmptyData{}, "order_deleted", ""},
      {Journal::OrderMovedFromTable,
       JournalOrderMovedTableData{Id("0000000000000000000000f1"), "T1", "tab-0", true, {{kProduct, 200}}},
       "order_moved_from_table",
       R"(table_id: "0000000000000000000000f1" table_name: "T1" order_bill_uuid: "tab-0" table_is_hidden: true )" +
           split},
      {Journal::OrderMovedToTable, JournalOrderMovedTableData{Id("0000000000000000000000f2"), "T2", "tab-1", false, {}},
       "order_moved_to_table", R"(table_id: "0000000000000000000000f2" table_name: "T2" order_bill_uuid: "tab-1")"},
      {Journal::OrderSplit, JournalOrderBillSplitData{{"tab-1"}, {{"tab-2", {{kProduct, 200}}}}}, "order_split",
       R"(original_order_bill_uuids: "tab-1" new_order_bills { order_bill_uuid: "tab-2" )" + split + " }"},
      {Journal::OrderPaid, JournalOrderPaidData{"ib-1", "PP1", "BL1", "42", {kCash}}, "order_paid",
       cat({R"(issued_bill_uuid: "ib-1" business_unit_code: "PP1" cash_register_id: "BL1" bill_identifier: "42" )",
            "payment_types { ", kCashText, " }"})},
      {Journal::OrderNotesUpdated, OrderNoteUpdatedJournalEventPayload{std::nullopt, JournalBillNote{"Alergija", "oreski"}},
       "order_notes_updated", R"(new_value { title: "Alergija" description: "oreski" })"},
      {Journal::OrderBuyerUpdated, JournalOrderBuyerUpdatedData{kBuyerA, kBuyerB}, "order_buyer_updated",
       cat({"old_value { ", kBuyerAText, " } new_value { ", kBuyerBText, " }"})},
      {Journal::OrderBuyerDeleted, JournalOrderBuyerUpdatedData{kBuyerA, std::nullopt}, "order_buyer_deleted",
       std::string(kBuyerAText)},
      {Journal::OrderInvoiceNotesUpdated, JournalOrderInvoiceNotesUpdatedData{"", "Hvala"}, "invoice_notes_updated",
       R"(new_value: "Hvala")"},
      {Journal::OrderProcessPaymentCreated, kCash, "order_process_payment_created", std::string(kCashText)},
      {Journal::OrderProcessPaymentDeleted, kCash, "order_process_payment_deleted", std::string(kCashText)},
      {Journal::OrderInfoReceiptPrinted, JournalEmptyData{}, "order_info_receipt_printed", ""},
      {Journal::OrderDetailsPrinted, JournalEmptyData{}, "order_details_printed", ""},
      {Journal::OrderDetailsIngredientsPrinted, JournalEmptyData{}, "order_details_ingredients_printed", ""},
      {Journal::OrderReprinted, JournalEmptyData{}, "order_reprinted", ""},
      {Journal::IssuedBillBuyerUpdated, JournalIssuedBillBuyerUpdatedData{"ib-1", std::nullopt, kBuyerB},
       "issued_bill_buyer_updated", cat({R"(issued_bill_uuid: "ib-1" new_value { )", kBuyerBText, " }"})},
      {Journal::IssuedBillPaymentUpdated,
       JournalIssuedBillPaymentUpdatedData{"ib-1", 42, Id("000000000000000000000011"), "BL1", {kCash}, {}},
       "issued_bill_payment_updated",
       cat({R"(issued_bill_uuid: "ib-1" issued_bill_identifier: 42 business_unit_id: "000000000000000000000011" )",
            R"(cash_register_id: "BL1" old_value { )", kCashText, " }"})},
      {Journal::IssuedBillReversed, JournalIssuedBillReversedData{"ib-1", "ib-2", "napaka"}, "issued_bill_reversed",
       R"(reversed_issued_bill_uuid: "ib-1" new_issued_bill_uuid: "ib-2" reversal_reason: "napaka")"},
      {Journal::EmployeeTransfer,
       JournalEmployeeTransferData{Id("000000000000000000000021"), "Ana", Id("000000000000000000000022"), "Bor", 3},
       "employee_transfer",
       R"(old_employee_id: "000000000000000000000021" old_employee_name: "Ana" )"
       R"(new_employee_id: "000000000000000000000022" new_employee_name: "Bor" tables_count: 3)"},
      {Journal::BuyerCreated, JournalOrderBuyerUpdatedData{kBuyerA, kBuyerB}, "buyer_created", std::string(kBuyerBText)},
      {Journal::BuyerUpdated, JournalOrderBuyerUpdatedData{kBuyerA, kBuyerB}, "buyer_updated",
       cat({"old_value { ", kBuyerAText, " } new_value { ", kBuyerBText, " }"})},
      {Journal::ReturnablePackagingReturned,
       JournalReturnablePackagingReturnedData{
           "rp-1", "returned_returnable_packaging", {kCash}, {{"i-1", "000000000000000000000031", 200, "Steklenica"}}},
       "returnable_packaging_returned",
       cat({R"(uuid: "rp-1" type: "returned_returnable_packaging" payment_types { )", kCashText, " } ",
            R"(returnable_packaging_items { uuid: "i-1" returnable_packaging_id: "000000000000000000000031" )",
            R"(quantity: 200 name: "Steklenica" })"})},
  };
}

// The fuel-station counterpart, compared with GasStationJournal::EventTypes. It reuses the empty
// and the product record of the cash-register journal, so a change to how those convert can show
// up in both tables.
std::vector<Row<GasStationJournalEventData>> gasStationRows() {
  // Each transaction row has its own id, and the cleared one has a volume of 30'500'000 and an
  // amount of 45'000'000, so mixed-up values do not pass unnoticed.
  return {
      {GasStationJournal::GasStationOpened, JournalEmptyData{}, "gas_station_opened", ""},
      {GasStationJournal::GasStationClosed, JournalEmptyData{}, "gas_station_closed", ""},
      {GasStationJournal::FuelProductAddedToOrder, kProduct, "fuel_product_added_to_order", std::string(kProductText)},
      {GasStationJournal::TransactionCollected, GasStationJournalTransactionData{"tx-1"}, "transaction_collected",
       R"(transaction_id: "tx-1")"},
      {GasStationJournal::TransactionUnlocked, GasStationJournalTransactionData{"tx-2"}, "transaction_unlocked",
       R"(transaction_id: "tx-2")"},
      {GasStationJournal::TransactionCleared, GasStationJournalTransactionClearedData{"tx-3", kProduct, 30'500'000, 45'000'000},
       "transaction_cleared",
       cat({R"(transaction_id: "tx-3" product_data { )", kProductText, " } volume: 30500000 amount: 45000000"})},
      {GasStationJournal::PricesUpdated, GasStationJournalPricesUpdatedData{kProduct, 1'500'000, 1'550'000},
       "prices_updated", cat({"product_data { ", kProductText, " } old_value: 1500000 new_value: 1550000"})},
      {GasStationJournal::ErrorCleared, JournalEmptyData{}, "error_cleared", ""},
  };
}

// The same instant as 09:15:30.123456789 UTC. The one-hour offset and the digits below the
// millisecond are there to show that neither reaches the message.
constexpr std::string_view kAt = "2025-03-01T10:15:30.123456789+01:00";
// Written in UTC with exactly three decimals, so the expected number itself does not depend on any
// truncation.
const std::int64_t kAtMillis = At("2025-03-01T09:15:30.123Z").UnixMilli();

// Puts any action and payload together without checking that they match, which lets the tests
// build unknown codes and mismatched payloads. The employee and table ids are left at nil on
// purpose: the round-trip test expects 24 zeros for both.
JournalEvent cashRegisterEvent(std::string_view action, JournalEventData data) {
  JournalEvent e;
  e.UUID = "0b9e3c1a-5d2f-4e8a-9c7b-1f2e3d4c5b6a";
  e.Action = std::string(action);
  e.Data = std::move(data);
  e.Timestamp = At(kAt);
  e.CashRegisterId = Id("000000000000000000000041");
  e.CashRegisterName = "BL1";
  e.EmployeeName = "Ana";  // the nil employee id goes out as 24 zeros
  e.TableName = "";
  e.OpenTabUUID = "tab-1";
  return e;
}

// Unlike the cash-register event, this one has a real employee id, so the tests see both a nil id
// and a filled one go out.
GasStationJournalEvent gasStationEvent(std::string_view type, GasStationJournalEventData data) {
  GasStationJournalEvent e;
  e.UUID = "8c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e";
  e.Type = std::string(type);
  e.Data = std::move(data);
  e.Timestamp = At(kAt);
  e.CashRegisterId = Id("000000000000000000000041");
  e.CashRegisterName = "BL1";
  e.EmployeeId = Id("000000000000000000000042");
  e.FuelPumpId = "3";
  e.OrderUuid = "tab-9";
  return e;
}

// Every code: stored, read back, its key rebuilt, and converted into its member with every field.
TEST(JournalConversion, EveryCodeRoundTripsTheStoreAndFillsItsMember) {
  // Gathers the codes that the rows cover, for the comparison after the loop.
  std::set<std::string_view> cashCodes;
  for (const auto& row : cashRegisterRows()) {
    // All rows run through the same assertions, so the code is added to each failure message to
    // tell which row failed.
    SCOPED_TRACE(row.code);
    cashCodes.insert(row.code);
    const JournalEvent event = cashRegisterEvent(row.code, row.payload);
    // The decoded copy, not the event built above, is what goes to the converter below. That
    // proves the payload is still usable after it has been through its JSON form.
    auto back = platform::json::Decode<JournalEvent>(platform::json::Encode(event).value());
    // ASSERT leaves the whole test at the first row that fails, because the lines below
    // dereference the result. The EXPECT checks let the loop go on.
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, event);
    EXPECT_EQ(back->GetDatabaseKey(), event.GetDatabaseKey());

    auto message = ConvertJournalEvent(platform::Context(), *back);
    ASSERT_TRUE(message) << message.error().Message();
    // Name and text are compared as a pair, since for actions without payload the text is "" and
    // the name alone shows that the right member was set.
    EXPECT_EQ(chosen(*message), std::make_pair(row.member, row.text));
    EXPECT_EQ(message->action(), row.code);
    EXPECT_EQ(message->uuid(), event.UUID);
    EXPECT_EQ(message->timestamp(), kAtMillis);
    EXPECT_EQ(message->cash_register_id(), "000000000000000000000041");
    EXPECT_EQ(message->cash_register_name(), "BL1");
    EXPECT_EQ(message->employee_id(), "000000000000000000000000");
    EXPECT_EQ(message->employee_name(), "Ana");
    EXPECT_EQ(message->table_id(), "000000000000000000000000");
    EXPECT_EQ(message->order_bill_uuid(), "tab-1");
  }
  // As sets, order and repeats do not matter, but the comparison works both ways: a listed action
  // without a row fails, and so does a row whose code is not listed.
  EXPECT_EQ(cashCodes, std::set<std::string_view>(Journal::Actions.begin(), Journal::Actions.end()));

  std::set<std::string_view> fuelCodes;
  for (const auto& row : gasStationRows()) {
    SCOPED_TRACE(row.code);
    fuelCodes.insert(row.code);
    const GasStationJournalEvent event = gasStationEvent(row.code, row.payload);
    auto back = platform::json::Decode<GasStationJournalEvent>(platform::json::Encode(event).value());
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, event);
    EXPECT_EQ(back->GetDatabaseKey(), event.GetDatabaseKey());

    auto message = ConvertGasStationJournalEvent(platform::Context(), *back);
    ASSERT_TRUE(message) << message.error().Message();
    EXPECT_EQ(chosen(*message), std::make_pair(row.member, row.text));
    EXPECT_EQ(message->type(), row.code);
    EXPECT_EQ(message->timestamp(), kAtMillis);
    EXPECT_EQ(message->employee_id(), "000000000000000000000042");
    EXPECT_EQ(message->fuel_pump_id(), "3");
    EXPECT_EQ(message->order_uuid(), "tab-9");
  }
  EXPECT_EQ(fuelCodes,
            std::set<std::string_view>(GasStationJournal::EventTypes.begin(), GasStationJournal::EventTypes.end()));
}

TEST(JournalConversion, BuyerMembersAreSetEvenWithoutABuyerAndOtherReferencesStayUnset) {
  auto created = ConvertJournalEvent({}, cashRegisterEvent(Journal::BuyerCreated, JournalOrderBuyerUpdatedData{}));
  ASSERT_TRUE(created);
  // Presence has to be checked on its own: the getter of an unset member returns an empty default
  // message, which would pass the size check below as well.
  EXPECT_TRUE(created->has_buyer_created());
  // Zero bytes means that not even the id was written. A nil id sent as 24 zeros would take at
  // least 26 bytes: tag, length and the digits.
  EXPECT_EQ(created->buyer_created().ByteSizeLong(), 0u);
  auto deleted = ConvertJournalEvent({}, cashRegisterEvent(Journal::OrderBuyerDeleted, JournalOrderBuyerUpdatedData{}));
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted->has_order_buyer_deleted());
  auto updated = ConvertJournalEvent({}, cashRegisterEvent(Journal::OrderBuyerUpdated, JournalOrderBuyerUpdatedData{}));
  ASSERT_TRUE(updated);
  EXPECT_TRUE(updated->has_order_buyer_updated());
  // The member itself is set, but both references inside it must be absent rather than present and
  // empty.
  EXPECT_FALSE(updated->order_buyer_updated().has_old_value());
  EXPECT_FALSE(updated->order_buyer_updated().has_new_value());
}

TEST(JournalConversion, ThePayloadIsReadAsTheRecordItsCodeNames) {
  // An empty action looks no further than its code.
  auto opened = ConvertJournalEvent({}, cashRegisterEvent(Journal::TableOpened, kProduct));
  ASSERT_TRUE(opened);
  EXPECT_EQ(chosen(*opened), std::make_pair(std::string("table_opened"), std::string()));
  // A payload held as another record is read through its keys: the same keys fill the member...
  auto deleted = ConvertJournalEvent({}, cashRegisterEvent(Journal::OrderBuyerDeleted,
                                                           JournalIssuedBillBuyerUpdatedData{"ib-1", kBuyerA, {}}));
  // The held record has one field more than the one the action names, the bill "ib-1", and this
  // does not make the conversion fail.
  ASSERT_TRUE(deleted) << deleted.error().Message();
  EXPECT_EQ(deleted->order_buyer_deleted().buyer_name(), "Podjetje A");
  // ...and keys of the wrong kind fail with the decoder's error.
  EXPECT_FALSE(ConvertJournalEvent(
      {}, cashRegisterEvent(Journal::OrderDiscountUpdated, JournalOrderInvoiceNotesUpdatedData{"a", "b"})));
  // A fuel-station event stored without payload goes out with empty values.
  auto collected = ConvertGasStationJournalEvent({}, gasStationEvent(GasStationJournal::TransactionCollected, {}));
  ASSERT_TRUE(collected) << collected.error().Message();
  EXPECT_TRUE(collected->has_transaction_collected());
  EXPECT_EQ(collected->transaction_collected().transaction_id(), "");
}

TEST(JournalConversion, ABatchConvertsWholeOrNotAtAll) {
  platform::List<GasStationJournalEvent> fuel;
  const auto opened = gasStationEvent(GasStationJournal::GasStationOpened, JournalEmptyData{});
  // The hundred entries are copies of one event with the same UUID, so the batch must accept
  // repeats.
  for (int i = 0; i < 100; ++i) fuel.push_back(opened);
  auto all = ConvertGasStationJournalEvents({}, fuel);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 100);
  // The bad event is the fiftieth, with good ones on both sides. The result must be the error, not
  // the 49 events before it.
  fuel[49].Type = "nozzle_lifted";
  // A payload that matches no known record. The expected error still names the event type, not the
  // payload.
  fuel[49].Data = platform::Map<platform::RawJSON>{{"nozzle", platform::RawJSON("2")}};
  auto none = ConvertGasStationJournalEvents({}, fuel);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message(), R"(unhandled gas station journal event type "nozzle_lifted")");

  platform::List<JournalEvent> cash{cashRegisterEvent(Journal::OrderOrdered, JournalEmptyData{}),
                                    cashRegisterEvent("order_\"x\"", JournalEmptyData{})};
  auto failed = ConvertJournalEvents({}, cash);
  ASSERT_FALSE(failed);
  // The action is order_"x". The message puts quotes around it and a backslash before each inner
  // quote, which the raw literal spells out as they appear.
  EXPECT_EQ(failed.error().Message(), R"(unhandled journal event action "order_\"x\"")");
  // An empty batch is a success with an empty list, not an error.
  EXPECT_TRUE(ConvertJournalEvents({}, {}).value().empty());
}

TEST(JournalConversion, TimesGoOutAsTruncatedUnixMillisecondsWhateverTheirOffset) {
  // In UTC the three are 09:15:30.123999999, .123 and .1235. Rounding would turn the first into
  // .124, so the shared expected value holds only if the extra digits are cut off. The last one
  // also has an offset with half an hour in it: 04:45 plus 4:30 is 09:15.
  for (std::string_view at : {"2025-03-01T10:15:30.123999999+01:00", "2025-03-01T09:15:30.123Z",
                              "2025-03-01T04:45:30.1235-04:30"}) {
    auto event = cashRegisterEvent(Journal::OrderOrdered, JournalEmptyData{});
    event.Timestamp = At(at);
    EXPECT_EQ(ConvertJournalEvent({}, event)->timestamp(), kAtMillis) << at;
  }
}

}  // namespace
}  // namespace TarnoStructToGrpc
