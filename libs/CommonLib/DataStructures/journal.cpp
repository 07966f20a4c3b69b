/*
 * Pairs each journal action with the record type of its payload and uses that table to read stored
 * events; writing needs no table, since the variant already knows which record it holds. Both
 * directions pass through a wire struct that carries the payload as text, so the payload is
 * encoded before the event is written and decoded after the rest of it is read. The key builder
 * also serves the fuel-station journal.
 */
#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/DataStructures/journal_payload.h"

#include <utility>

namespace CommonLib::DataStructures {
namespace {

namespace json = platform::json;
using platform::Fail;
using platform::Result;

// The event as it stands in the store, its payload still text.
struct JournalEventWire {
  // A new member needs a place here, in JsonFields, in the WriteJSON initializer (same order as
  // here) and in ReadJSON; the count checked below does not notice an assignment left out of
  // ReadJSON.
  std::string UUID;
  std::string Action;
  // The record to decode into is known only once "action" is read, and JSON does not fix the order
  // of keys.
  platform::RawJSON Data;
  platform::Time Timestamp;
  platform::ObjectId CashRegisterId;
  std::string CashRegisterName;
  platform::ObjectId EmployeeId;
  std::string EmployeeName;
  platform::ObjectId TableId;
  std::string TableName;
  bool TableIsHidden = false;
  std::string OpenTabUUID;

  template <int = 0>
  static constexpr auto JsonFields() {
    using T = JournalEventWire;
    // Stored events carry these key texts, so a C++ member may be renamed but its key must stay.
    return json::Fields(json::Field<&T::UUID>("uuid"), json::Field<&T::Action>("action"),
                        json::Field<&T::Data>("data"), json::Field<&T::Timestamp>("timestamp"),
                        json::Field<&T::CashRegisterId>("cash_register_id"),
                        json::Field<&T::CashRegisterName>("cash_register_name"),
                        json::Field<&T::EmployeeId>("employee_id"), json::Field<&T::EmployeeName>("employee_name"),
                        json::Field<&T::TableId>("table_id"), json::Field<&T::TableName>("table_name"),
                        json::Field<&T::TableIsHidden>("table_is_hidden"),
                        json::Field<&T::OpenTabUUID>("open_tab_uuid"));
  }
};

// The event's own form is written through its wire form, so the two must keep the same members.
static_assert(json::MemberCount<JournalEvent>() == json::MemberCount<JournalEventWire>(), "every member of the event is in its wire form");

using Decoder = Result<JournalEventData> (*)(std::string_view text);

// Every instance returns the common variant, so readers of different records share one
// function-pointer type and fit in one table.
template <class Payload>
constexpr Decoder decodeAs = DecodePayload<JournalEventData, Payload>;

// Each action with the reader of its payload record.
constexpr std::pair<std::string_view, Decoder> kPayloadReaders[] = {
    {Journal::TableOpened, decodeAs<JournalEmptyData>},
    {Journal::TableClosed, decodeAs<JournalEmptyData>},
    {Journal::ProductAdded, decodeAs<JournalProductData>},
    {Journal::ProductDeleted, decodeAs<JournalProductData>},
    {Journal::ProductNotesUpdated, decodeAs<JournalProductNotesUpdatedData>},
    {Journal::ProductOptionsUpdated, decodeAs<JournalProductOptionsUpdatedData>},
    {Journal::ProductQuantityUpdated, decodeAs<JournalProductQuantityChangedData>},
    {Journal::ProductDiscountUpdated, decodeAs<JournalProductDiscountUpdatedData>},
    {Journal::ProductNameUpdated, decodeAs<JournalProductNameUpdatedData>},
    {Journal::ProductCourseUpdated, decodeAs<JournalProductCourseUpdatedData>},
    {Journal::OrderDiscountUpdated, decodeAs<JournalOrderDiscountUpdatedData>},
    {Journal::OrderOrdered, decodeAs<JournalEmptyData>},
    {Journal::OrderDeleted, decodeAs<JournalEmptyData>},
    {Journal::OrderMovedFromTable, decodeAs<JournalOrderMovedTableData>},
    {Journal::OrderMovedToTable, decodeAs<JournalOrderMovedTableData>},
    {Journal::OrderSplit, decodeAs<JournalOrderBillSplitData>},
    {Journal::OrderPaid, decodeAs<JournalOrderPaidData>},
    {Journal::OrderNotesUpdated, decodeAs<OrderNoteUpdatedJournalEventPayload>},
    {Journal::OrderBuyerUpdated, decodeAs<JournalOrderBuyerUpdatedData>},
    {Journal::OrderBuyerDeleted, decodeAs<JournalOrderBuyerUpdatedData>},
    {Journal::OrderInvoiceNotesUpdated, decodeAs<JournalOrderInvoiceNotesUpdatedData>},
    {Journal::OrderProcessPaymentCreated, decodeAs<JournalPaymentType>},
    {Journal::OrderProcessPaymentDeleted, decodeAs<JournalPaymentType>},
    {Journal::OrderInfoReceiptPrinted, decodeAs<JournalEmptyData>},
    {Journal::OrderDetailsPrinted, decodeAs<JournalEmptyData>},
    {Journal::OrderDetailsIngredientsPrinted, decodeAs<JournalEmptyData>},
    {Journal::OrderReprinted, decodeAs<JournalEmptyData>},
    {Journal::IssuedBillBuyerUpdated, decodeAs<JournalIssuedBillBuyerUpdatedData>},
    {Journal::IssuedBillPaymentUpdated, decodeAs<JournalIssuedBillPaymentUpdatedData>},
    {Journal::IssuedBillReversed, decodeAs<JournalIssuedBillReversedData>},
    {Journal::EmployeeTransfer, decodeAs<JournalEmployeeTransferData>},
    {Journal::BuyerCreated, decodeAs<JournalOrderBuyerUpdatedData>},
    {Journal::BuyerUpdated, decodeAs<JournalOrderBuyerUpdatedData>},
    {Journal::ReturnablePackagingReturned, decodeAs<JournalReturnablePackagingReturnedData>},
};
// Checks the count, not the pairing. A new action needs its code in Actions, a row above and, if
// its record is new, an alternative in JournalEventData.
static_assert(std::size(kPayloadReaders) == Journal::Actions.size(), "every action has its payload record");

}  // namespace

std::string JournalDatabaseKey(const platform::Time& timestamp, std::string_view uuid) {
  std::string key;
  // Room for the longest timestamp, the hyphen and the uuid, so the appends need no second
  // allocation. A whole second at offset zero takes 20 characters; with the hyphen and a
  // 36-character uuid the key has 57.
  key.reserve(platform::Time::kMaxFormatLength + 1 + uuid.size());
  timestamp.AppendFormat(key);
  key.push_back('-');
  key.append(uuid);
  return key;
}

std::string JournalEvent::GetDatabaseKey() const { return JournalDatabaseKey(Timestamp, UUID); }

Result<JournalEventData> unmarshalJournalEventDataJSON(std::string_view action, std::string_view text) {
  for (const auto& [code, read] : kPayloadReaders) {
    // The comparison is exact, so a code that differs only in letter case does not match.
    if (code == action) return read(text);
  }
  // JournalEventData has no generic alternative that could keep an unknown payload, so there is
  // nothing to fall back to.
  return Fail("unknown action: " + std::string(action));
}

Result<std::string> EncodeJournalEventData(const JournalEventData& data) {
  // Each alternative is a record with JsonFields, so one generic lambda serves them all without a
  // null case.
  return std::visit([](const auto& payload) { return json::Encode(payload); }, data);
}

void JournalEvent::WriteJSON(json::Writer& w) const {
  auto data = EncodeJournalEventData(Data);
  // The event has put nothing into w yet, so a payload that fails to encode leaves no half-written
  // record.
  if (!data) return w.Fail(data.error());
  const JournalEventWire wire{UUID,         Action,     platform::RawJSON(std::move(*data)),
                              Timestamp,    CashRegisterId, CashRegisterName,
                              EmployeeId,   EmployeeName,   TableId,
                              TableName,    TableIsHidden,  OpenTabUUID};
  json::WriteRecord(w, json::PlanOf<JournalEventWire>(), &wire);
}

bool JournalEvent::ReadJSON(json::Reader& r) {
  if (r.TryNull()) return true;
  if (r.Failed()) return false;
  JournalEventWire wire;
  // Reads into a local, so a record that fails here leaves the event untouched.
  if (!json::ReadRecord(r, json::PlanOf<JournalEventWire>(), &wire)) return false;
  UUID = std::move(wire.UUID);
  Action = std::move(wire.Action);
  Timestamp = wire.Timestamp;
  CashRegisterId = wire.CashRegisterId;
  CashRegisterName = std::move(wire.CashRegisterName);
  EmployeeId = wire.EmployeeId;
  EmployeeName = std::move(wire.EmployeeName);
  TableId = wire.TableId;
  TableName = std::move(wire.TableName);
  TableIsHidden = wire.TableIsHidden;
  OpenTabUUID = std::move(wire.OpenTabUUID);
  // Uses the member Action, because wire.Action has been moved from by now.
  auto data = unmarshalJournalEventDataJSON(Action, wire.Data.text);
  if (!data) return r.Fail(data.error());
  Data = std::move(*data);
  return true;
}

}  // namespace CommonLib::DataStructures
