/*
 * Turns journal events of the cash register and of the fuel station into protobuf messages. For
 * either journal, the converter copies the common fields, then looks the action or type up in a
 * constant table whose entry picks the member of the message's `data` choice and fills it from the
 * payload. An unlisted action, or a payload that cannot be read as the expected record, fails the
 * event, and the list converters then return no list. A new kind of event needs a table entry and,
 * for a new payload shape, a fill function.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/journal_events.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "libs/platform/errors/quote.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"

namespace TarnoStructToGrpc {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using DataConversion::IdToGrpc;
using DataConversion::Repeated;
using platform::Fail;
using platform::Result;

// The payload read as the record `Payload`: the value itself when it holds one, else whatever it holds
// read back through its JSON text (a payload of none reads as JSON null: the record's empty value).
template <class Payload, class Data, class Encode>
Result<Payload> payloadAs(const Data& data, Encode encode) {
  // The common case: the variant already holds the wanted record, which is copied out without
  // touching JSON.
  if (const auto* held = std::get_if<Payload>(&data)) return *held;
  // Otherwise the payload is written as JSON and decoded as the wanted record. An empty payload
  // for an added product, for example, becomes null, then an empty product, and goes out with an
  // id of 24 zeros and no name. Failures of either step reach the caller as a result.
  auto text = encode(data);
  if (!text) return Fail(text.error());
  return platform::json::Decode<Payload>(*text);
}

// This overload and the next choose the encoder by the type of the variant, so a setter names only
// the record it wants. Each journal has its own variant and its own encoder.
template <class Payload>
Result<Payload> payloadAs(const rec::JournalEventData& data) {
  return payloadAs<Payload>(data, rec::EncodeJournalEventData);
}

template <class Payload>
Result<Payload> payloadAs(const rec::GasStationJournalEventData& data) {
  return payloadAs<Payload>(data, rec::EncodeGasStationJournalEventData);
}

// ---- sub-messages ----

void productToGrpc(const rec::JournalProductData& product, pb::JournalProductData* out) {
  // The two identifiers travel differently: the UUID is copied as text, while the product id goes
  // through IdToGrpc and is never empty on the wire.
  out->set_product_uuid(product.ProductUUID);
  out->set_product_id(IdToGrpc(product.ProductId));
  out->set_product_name(product.ProductName);
}

void journalProductsOrderSplitToGrpc(const platform::List<rec::JournalProductDataOrderSplit>& products,
                                     Repeated<pb::JournalProductDataOrderSplit>* out) {
  for (const auto& product : products) {
    // Add appends an empty message and returns a pointer into the list. It is filled in place,
    // which saves building and moving a copy.
    auto* message = out->Add();
    productToGrpc(product.Product, message->mutable_product());
    message->set_quantity(product.Quantity);
  }
}

void journalOrderBillsToGrpc(const platform::List<rec::JournalOrderBillData>& bills,
                             Repeated<pb::JournalOrderBillData>* out) {
  for (const auto& bill : bills) {
    auto* message = out->Add();
    message->set_order_bill_uuid(bill.OrderBillUUID);
    // Each bill carries its own product list, so the same product may appear under several bills,
    // each time with the quantity that belongs there.
    journalProductsOrderSplitToGrpc(bill.Products, message->mutable_products());
  }
}

void journalOptionDataToGrpc(const platform::List<rec::JournalOptionData>& options,
                             Repeated<pb::JournalOptionData>* out) {
  for (const auto& option : options) {
    auto* message = out->Add();
    message->set_option_id(IdToGrpc(option.OptionId));
    message->set_option_name(option.OptionName);
  }
}

void paymentTypeToGrpc(const rec::JournalPaymentType& payment, pb::JournalPaymentType* out) {
  out->set_payment_type_id(IdToGrpc(payment.PaymentTypeId));
  out->set_payment_type_name(payment.PaymentTypeName);
  out->set_amount(payment.Amount);
  out->set_tip_amount(payment.TipAmount);
}

void journalPaymentTypesToGrpc(const platform::List<rec::JournalPaymentType>& payments,
                               Repeated<pb::JournalPaymentType>* out) {
  // Appends to whatever `out` already holds. Callers here pass the list of a member they have just
  // created, so it starts out empty.
  for (const auto& payment : payments) paymentTypeToGrpc(payment, out->Add());
}

void journalOrderMovedTableToGrpc(const rec::JournalOrderMovedTableData& moved, pb::JournalOrderMovedTableData* out) {
  out->set_table_id(IdToGrpc(moved.TableId));
  out->set_table_name(moved.TableName);
  // The record calls this OpenTabUUID and the message order_bill_uuid. The event's own field of
  // that name is mapped in the same way in ConvertJournalEvent.
  out->set_order_bill_uuid(moved.OpenTabUUID);
  out->set_table_is_hidden(moved.TableIsHidden);
  journalProductsOrderSplitToGrpc(moved.Products, out->mutable_products());
}

std::optional<pb::JournalBuyerData> journalBuyerDataToGrpc(const std::optional<rec::JournalBuyerData>& buyer) {
  // No buyer gives no message, which leaves it to the caller whether the field stays unset or is
  // sent empty. The fill functions below make use of both.
  if (!buyer) return std::nullopt;
  pb::JournalBuyerData out;
  out.set_buyer_id(IdToGrpc(buyer->BuyerId));
  out.set_buyer_name(buyer->BuyerName);
  out.set_buyer_tax_number(buyer->BuyerTaxNumber);
  out.set_buyer_address(buyer->BuyerAddress);
  out.set_buyer_country(buyer->BuyerCountry);
  return out;
}

// Takes a course that is known to exist; the caller tests the optional first. billNoteToGrpc below
// works on the same terms.
pb::JournalCourseMenu courseMenuToGrpc(const rec::JournalCourseMenuData& course) {
  pb::JournalCourseMenu out;
  out.set_course_menu_id(IdToGrpc(course.CourseMenuId));
  out.set_course_menu_name(course.CourseMenuName);
  return out;
}

pb::JournalBillNote billNoteToGrpc(const rec::JournalBillNote& note) {
  pb::JournalBillNote out;
  out.set_title(note.Title);
  out.set_description(note.Description);
  return out;
}

// ---- the cash-register journal ----

using Setter = Result<void> (*)(pb::JournalEvent& message, const rec::JournalEventData& data);

// The members of choice `data` that take an EmptyData, whatever the payload holds.
template <pb::EmptyData* (pb::JournalEvent::*Member)()>
Result<void> setEmpty(pb::JournalEvent& message, const rec::JournalEventData&) {
  (message.*Member)();
  // The call above looks as if it had no effect, but mutable_ on a member of a protobuf oneof
  // selects that member. The receiver thus learns which event it is, although the member has no
  // content. The payload is ignored and cannot make the event fail.
  return {};
}

// The members filled by `fill(payload, member)` from the payload read as `Payload`.
template <class Payload, class Member, Member* (pb::JournalEvent::*Mutable)(), auto Fill>
Result<void> setFrom(pb::JournalEvent& message, const rec::JournalEventData& data) {
  // The payload is read before the message is touched, so a payload that cannot be read leaves no
  // half-filled member behind.
  auto payload = payloadAs<Payload>(data);
  if (!payload) return Fail(payload.error());
  // mutable_ selects the member even when Fill then writes nothing, so each listed action ends up
  // with its member set.
  Fill(*payload, (message.*Mutable)());
  return {};
}

// The fill functions from here on are lambdas used as template arguments of setFrom. They must be
// constexpr and capture nothing, and their parameter types must match the Payload and Member named
// in the table, or the table does not compile.
constexpr auto fillProduct = [](const rec::JournalProductData& p, pb::JournalProductData* out) {
  productToGrpc(p, out);
};
// Carries the product along with both texts, so the event can be shown without looking up the
// state before it. The name change below has the same shape but its own record and message types,
// hence a second function.
constexpr auto fillNotes = [](const rec::JournalProductNotesUpdatedData& p, pb::JournalProductNotesUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
constexpr auto fillName = [](const rec::JournalProductNameUpdatedData& p, pb::JournalProductNameUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
constexpr auto fillOptions = [](const rec::JournalProductOptionsUpdatedData& p,
                                pb::JournalProductOptionsUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  // Both lists are sent whole, not as a difference: if options A and B become A and C, the old
  // value holds A and B and the new one A and C.
  journalOptionDataToGrpc(p.OldValue, out->mutable_old_value());
  journalOptionDataToGrpc(p.NewValue, out->mutable_new_value());
};
// The record type says QuantityChanged and the message type QuantityUpdated; both describe the
// same event.
constexpr auto fillQuantity = [](const rec::JournalProductQuantityChangedData& p,
                                 pb::JournalProductQuantityUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
constexpr auto fillLineDiscount = [](const rec::JournalProductDiscountUpdatedData& p,
                                     pb::JournalProductDiscountUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  // The discount's type goes next to its value on both sides, because a change may touch the type,
  // the value or both, and a value cannot be read without its type.
  out->set_old_discount_type(p.OldDiscountType);
  out->set_new_discount_type(p.NewDiscountType);
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
constexpr auto fillCourse = [](const rec::JournalProductCourseUpdatedData& p,
                               pb::JournalProductCourseUpdatedData* out) {
  productToGrpc(p.JournalProductData, out->mutable_product_data());
  // Either side may be missing. An absent old course leaves old_value unset, so the receiver can
  // tell a first assignment from a change, and an absent new course a removal.
  if (p.OldValue) *out->mutable_old_value() = courseMenuToGrpc(*p.OldValue);
  if (p.NewValue) *out->mutable_new_value() = courseMenuToGrpc(*p.NewValue);
};
constexpr auto fillBillDiscount = [](const rec::JournalOrderDiscountUpdatedData& p,
                                     pb::JournalOrderDiscountUpdatedData* out) {
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
// Serves both moving from and moving to a table. The direction lies only in the member the table
// entry selects, not in the data.
constexpr auto fillMoved = [](const rec::JournalOrderMovedTableData& p, pb::JournalOrderMovedTableData* out) {
  journalOrderMovedTableToGrpc(p, out);
};
constexpr auto fillSplit = [](const rec::JournalOrderBillSplitData& p, pb::JournalOrderBillSplitData* out) {
  // The originals are sent as bare UUIDs, while the new bills below carry their products and
  // quantities. A receiver that needs the original lines has to find them by UUID.
  for (const auto& uuid : p.OriginalOrderBillUUIDs) out->add_original_order_bill_uuids(uuid);
  journalOrderBillsToGrpc(p.NewOrderBills, out->mutable_new_order_bills());
};
constexpr auto fillPaid = [](const rec::JournalOrderPaidData& p, pb::JournalOrderPaidData* out) {
  out->set_issued_bill_uuid(p.IssuedBillUUID);
  // The business unit is sent as its code here, copied as it stands, whereas the payment change of
  // an issued bill below sends an id.
  out->set_business_unit_code(p.BusinessUnitCode);
  out->set_cash_register_id(p.CashRegisterId);
  out->set_bill_identifier(p.BillIdentifier);
  journalPaymentTypesToGrpc(p.PaymentTypes, out->mutable_payment_types());
};
constexpr auto fillBillNotes = [](const rec::OrderNoteUpdatedJournalEventPayload& p,
                                  pb::JournalOrderNotesUpdatedData* out) {
  // An absent note is left unset rather than sent empty, so adding, changing and removing a note
  // can be told apart by which sides are present.
  if (p.OldValue) *out->mutable_old_value() = billNoteToGrpc(*p.OldValue);
  if (p.NewValue) *out->mutable_new_value() = billNoteToGrpc(*p.NewValue);
};
// Same steps as fillBuyerUpdated below, but the target message type differs. One is for the buyer
// on an order, the other for a change to the buyer itself; a change to how buyers are sent belongs
// in journalBuyerDataToGrpc, which both use.
constexpr auto fillBillBuyer = [](const rec::JournalOrderBuyerUpdatedData& p, pb::JournalOrderBuyerUpdatedData* out) {
  if (auto old = journalBuyerDataToGrpc(p.OldValue)) *out->mutable_old_value() = std::move(*old);
  if (auto now = journalBuyerDataToGrpc(p.NewValue)) *out->mutable_new_value() = std::move(*now);
};
constexpr auto fillBuyerUpdated = [](const rec::JournalOrderBuyerUpdatedData& p, pb::JournalBuyerUpdatedData* out) {
  if (auto old = journalBuyerDataToGrpc(p.OldValue)) *out->mutable_old_value() = std::move(*old);
  if (auto now = journalBuyerDataToGrpc(p.NewValue)) *out->mutable_new_value() = std::move(*now);
};
// The member is set even without a buyer: it then holds an empty message.
constexpr auto fillNewBuyer = [](const rec::JournalOrderBuyerUpdatedData& p, pb::JournalBuyerData* out) {
  // A created buyer arrives in the same record as a change, with an old and a new side. Only the
  // new side is sent; an old value in the payload is dropped.
  if (auto now = journalBuyerDataToGrpc(p.NewValue)) *out = std::move(*now);
};
// The mirror of fillNewBuyer: for a deleted buyer only the old side is sent. If it is absent, the
// member still goes out, as an empty buyer.
constexpr auto fillOldBuyer = [](const rec::JournalOrderBuyerUpdatedData& p, pb::JournalBuyerData* out) {
  if (auto old = journalBuyerDataToGrpc(p.OldValue)) *out = std::move(*old);
};
constexpr auto fillInvoiceNotes = [](const rec::JournalOrderInvoiceNotesUpdatedData& p,
                                     pb::JournalOrderInvoiceNotesUpdatedData* out) {
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};
// Serves both the creation and the deletion of a payment; as with moved tables, the selected
// member alone says which one happened.
constexpr auto fillPayment = [](const rec::JournalPaymentType& p, pb::JournalPaymentType* out) {
  paymentTypeToGrpc(p, out);
};
constexpr auto fillIssuedBuyer = [](const rec::JournalIssuedBillBuyerUpdatedData& p,
                                    pb::JournalIssuedBillBuyerUpdatedData* out) {
  out->set_issued_bill_uuid(p.IssuedBillUUID);
  if (auto old = journalBuyerDataToGrpc(p.OldValue)) *out->mutable_old_value() = std::move(*old);
  if (auto now = journalBuyerDataToGrpc(p.NewValue)) *out->mutable_new_value() = std::move(*now);
};
constexpr auto fillIssuedPayments = [](const rec::JournalIssuedBillPaymentUpdatedData& p,
                                       pb::JournalIssuedBillPaymentUpdatedData* out) {
  out->set_issued_bill_uuid(p.IssuedBillUUID);
  out->set_issued_bill_identifier(p.IssuedBillIdentifier);
  // Sent through IdToGrpc, so an unset unit shows up as 24 zeros, not as an empty text.
  out->set_business_unit_id(IdToGrpc(p.BusinessUnitId));
  out->set_cash_register_id(p.CashRegisterId);
  // Old and new payments are complete lists. Going from one cash payment to cash plus card gives
  // one old entry and two new ones, with nothing marking which entry was added.
  journalPaymentTypesToGrpc(p.OldValue, out->mutable_old_value());
  journalPaymentTypesToGrpc(p.NewValue, out->mutable_new_value());
};
constexpr auto fillReversed = [](const rec::JournalIssuedBillReversedData& p, pb::JournalIssuedBillReversedData* out) {
  // Two bills are involved: the one being reversed and the new one issued for it. Exchanging the
  // two UUIDs would still compile and would turn the reversal around.
  out->set_reversed_issued_bill_uuid(p.ReversedIssuedBillUUID);
  out->set_new_issued_bill_uuid(p.NewIssuedBillUUID);
  out->set_reversal_reason(p.ReversalReason);
};
constexpr auto fillTransfer = [](const rec::JournalEmployeeTransferData& p, pb::JournalEmployeeTransferData* out) {
  out->set_old_employee_id(IdToGrpc(p.OldEmployeeId));
  out->set_old_employee_name(p.OldEmployeeName);
  out->set_new_employee_id(IdToGrpc(p.NewEmployeeId));
  out->set_new_employee_name(p.NewEmployeeName);
  // Only the number of tables is carried; the event does not say which tables changed hands.
  out->set_tables_count(p.TablesCount);
};
constexpr auto fillPackagingReturned = [](const rec::JournalReturnablePackagingReturnedData& p,
                                          pb::JournalReturnablePackagingReturnedData* out) {
  out->set_uuid(p.UUID);
  out->set_type(p.Type);
  journalPaymentTypesToGrpc(p.PaymentTypes, out->mutable_payment_types());
  for (const auto& item : p.ReturnablePackagingItems) {
    auto* message = out->add_returnable_packaging_items();
    message->set_uuid(item.UUID);
    // Copied as it stands, unlike the product and payment ids, which pass through IdToGrpc; an
    // empty packaging id therefore stays empty.
    message->set_returnable_packaging_id(item.ReturnablePackagingId);
    message->set_quantity(item.Quantity);
    message->set_name(item.Name);
  }
};

using E = pb::JournalEvent;
namespace J = rec::Journal;

// Each action with the member of choice `data` it sets (all 34).
constexpr std::pair<std::string_view, Setter> kJournalSetters[] = {
    {J::TableOpened, setEmpty<&E::mutable_table_opened>},
    {J::TableClosed, setEmpty<&E::mutable_table_closed>},
    {J::ProductAdded, setFrom<rec::JournalProductData, pb::JournalProductData, &E::mutable_product_added, fillProduct>},
    {J::ProductDeleted,
     setFrom<rec::JournalProductData, pb::JournalProductData, &E::mutable_product_deleted, fillProduct>},
    {J::ProductNotesUpdated, setFrom<rec::JournalProductNotesUpdatedData, pb::JournalProductNotesUpdatedData,
                                     &E::mutable_product_notes_updated, fillNotes>},
    {J::ProductOptionsUpdated, setFrom<rec::JournalProductOptionsUpdatedData, pb::JournalProductOptionsUpdatedData,
                                       &E::mutable_product_options_updated, fillOptions>},
    {J::ProductQuantityUpdated, setFrom<rec::JournalProductQuantityChangedData, pb::JournalProductQuantityUpdatedData,
                                        &E::mutable_product_quantity_updated, fillQuantity>},
    {J::ProductDiscountUpdated, setFrom<rec::JournalProductDiscountUpdatedData, pb::JournalProductDiscountUpdatedData,
                                        &E::mutable_product_discount_updated, fillLineDiscount>},
    {J::OrderDiscountUpdated, setFrom<rec::JournalOrderDiscountUpdatedData, pb::JournalOrderDiscountUpdatedData,
                                      &E::mutable_order_discount_updated, fillBillDiscount>},
    {J::OrderOrdered, setEmpty<&E::mutable_order_ordered>},
    {J::OrderDeleted, setEmpty<&E::mutable_order_deleted>},
    {J::OrderMovedFromTable, setFrom<rec::JournalOrderMovedTableData, pb::JournalOrderMovedTableData,
                                     &E::mutable_order_moved_from_table, fillMoved>},
    {J::OrderMovedToTable, setFrom<rec::JournalOrderMovedTableData, pb::JournalOrderMovedTableData,
                                   &E::mutable_order_moved_to_table, fillMoved>},
    {J::OrderSplit,
     setFrom<rec::JournalOrderBillSplitData, pb::JournalOrderBillSplitData, &E::mutable_order_split, fillSplit>},
    {J::OrderPaid, setFrom<rec::JournalOrderPaidData, pb::JournalOrderPaidData, &E::mutable_order_paid, fillPaid>},
    {J::OrderNotesUpdated, setFrom<rec::OrderNoteUpdatedJournalEventPayload, pb::JournalOrderNotesUpdatedData,
                                   &E::mutable_order_notes_updated, fillBillNotes>},
    {J::OrderBuyerUpdated, setFrom<rec::JournalOrderBuyerUpdatedData, pb::JournalOrderBuyerUpdatedData,
                                   &E::mutable_order_buyer_updated, fillBillBuyer>},
    {J::OrderProcessPaymentCreated, setFrom<rec::JournalPaymentType, pb::JournalPaymentType,
                                            &E::mutable_order_process_payment_created, fillPayment>},
    {J::OrderProcessPaymentDeleted, setFrom<rec::JournalPaymentType, pb::JournalPaymentType,
                                            &E::mutable_order_process_payment_deleted, fillPayment>},
    {J::OrderInfoReceiptPrinted, setEmpty<&E::mutable_order_info_receipt_printed>},
    {J::OrderDetailsPrinted, setEmpty<&E::mutable_order_details_printed>},
    {J::OrderDetailsIngredientsPrinted, setEmpty<&E::mutable_order_details_ingredients_printed>},
    {J::ProductCourseUpdated, setFrom<rec::JournalProductCourseUpdatedData, pb::JournalProductCourseUpdatedData,
                                      &E::mutable_product_course_updated, fillCourse>},
    {J::IssuedBillBuyerUpdated, setFrom<rec::JournalIssuedBillBuyerUpdatedData, pb::JournalIssuedBillBuyerUpdatedData,
                                        &E::mutable_issued_bill_buyer_updated, fillIssuedBuyer>},
    {J::IssuedBillPaymentUpdated,
     setFrom<rec::JournalIssuedBillPaymentUpdatedData, pb::JournalIssuedBillPaymentUpdatedData,
             &E::mutable_issued_bill_payment_updated, fillIssuedPayments>},
    {J::IssuedBillReversed, setFrom<rec::JournalIssuedBillReversedData, pb::JournalIssuedBillReversedData,
                                    &E::mutable_issued_bill_reversed, fillReversed>},
    {J::EmployeeTransfer, setFrom<rec::JournalEmployeeTransferData, pb::JournalEmployeeTransferData,
                                  &E::mutable_employee_transfer, fillTransfer>},
    {J::BuyerCreated,
     setFrom<rec::JournalOrderBuyerUpdatedData, pb::JournalBuyerData, &E::mutable_buyer_created, fillNewBuyer>},
    {J::BuyerUpdated, setFrom<rec::JournalOrderBuyerUpdatedData, pb::JournalBuyerUpdatedData,
                              &E::mutable_buyer_updated, fillBuyerUpdated>},
    {J::OrderReprinted, setEmpty<&E::mutable_order_reprinted>},
    {J::ReturnablePackagingReturned,
     setFrom<rec::JournalReturnablePackagingReturnedData, pb::JournalReturnablePackagingReturnedData,
             &E::mutable_returnable_packaging_returned, fillPackagingReturned>},
    {J::OrderBuyerDeleted,
     setFrom<rec::JournalOrderBuyerUpdatedData, pb::JournalBuyerData, &E::mutable_order_buyer_deleted, fillOldBuyer>},
    {J::OrderInvoiceNotesUpdated, setFrom<rec::JournalOrderInvoiceNotesUpdatedData,
                                          pb::JournalOrderInvoiceNotesUpdatedData, &E::mutable_invoice_notes_updated,
                                          fillInvoiceNotes>},
    {J::ProductNameUpdated, setFrom<rec::JournalProductNameUpdatedData, pb::JournalProductNameUpdatedData,
                                    &E::mutable_product_name_updated, fillName>},
};
// Breaks the build when an action is added without an entry here. It compares counts only, so it
// does not notice an entry keyed to the wrong action or one listed twice; that has to be checked
// by hand when the table is edited.
static_assert(std::size(kJournalSetters) == J::Actions.size(), "every action has its member of choice data");

Result<void> setJournalEventData(pb::JournalEvent& message, const rec::JournalEvent& event) {
  // A linear search by the action's text, with the first match deciding. An entry repeating an
  // earlier action would never be reached.
  for (const auto& [action, set] : kJournalSetters) {
    if (action == event.Action) return set(message, event.Data);
  }
  // Reached only by an action missing from the table. It is returned as an error and the event is
  // not sent without data, which would leave the receiver unable to interpret it. Quoting makes an
  // empty action visible in the text.
  return Fail("unhandled journal event action " + platform::Quote(event.Action));
}

// ---- the fuel-station journal ----

using GasSetter = Result<void> (*)(pb::GasStationJournalEvent& message, const rec::GasStationJournalEventData& data);
using G = pb::GasStationJournalEvent;
namespace GJ = rec::GasStationJournal;

// The same idea as setEmpty for the other message type. It is a separate template because a
// pointer to a member of JournalEvent cannot name a member of GasStationJournalEvent.
template <pb::EmptyData* (pb::GasStationJournalEvent::*Member)()>
Result<void> setGasEmpty(pb::GasStationJournalEvent& message, const rec::GasStationJournalEventData&) {
  (message.*Member)();
  return {};
}

template <class Payload, class Member, Member* (pb::GasStationJournalEvent::*Mutable)(), auto Fill>
Result<void> setGasFrom(pb::GasStationJournalEvent& message, const rec::GasStationJournalEventData& data) {
  // As in setFrom, reading comes first and selecting the member second. The variant type of `data`
  // picks the overload with the fuel-station encoder.
  auto payload = payloadAs<Payload>(data);
  if (!payload) return Fail(payload.error());
  Fill(*payload, (message.*Mutable)());
  return {};
}

// Shared by collected and unlocked transactions, which both carry nothing but the transaction id.
constexpr auto fillTransaction = [](const rec::GasStationJournalTransactionData& p,
                                    pb::GasStationJournalTransactionData* out) {
  out->set_transaction_id(p.TransactionId);
};
constexpr auto fillCleared = [](const rec::GasStationJournalTransactionClearedData& p,
                                pb::GasStationJournalTransactionClearedData* out) {
  out->set_transaction_id(p.TransactionId);
  // The product is written by the same helper as in the cash-register journal, so products look
  // alike in both.
  productToGrpc(p.ProductData, out->mutable_product_data());
  out->set_volume(p.Volume);
  out->set_amount(p.Amount);
};
constexpr auto fillPrices = [](const rec::GasStationJournalPricesUpdatedData& p,
                               pb::GasStationJournalPricesUpdatedData* out) {
  // One event describes one product: a price change for three fuels needs three events, each with
  // its own old and new price.
  productToGrpc(p.ProductData, out->mutable_product_data());
  out->set_old_value(p.OldValue);
  out->set_new_value(p.NewValue);
};

// Works like kJournalSetters, with the event's type as key. The entry for fuel added to an order
// reuses the cash-register product record, message and fill function, so a change to fillProduct
// affects both journals.
constexpr std::pair<std::string_view, GasSetter> kGasStationSetters[] = {
    {GJ::FuelProductAddedToOrder,
     setGasFrom<rec::JournalProductData, pb::JournalProductData, &G::mutable_fuel_product_added_to_order, fillProduct>},
    {GJ::GasStationOpened, setGasEmpty<&G::mutable_gas_station_opened>},
    {GJ::GasStationClosed, setGasEmpty<&G::mutable_gas_station_closed>},
    {GJ::PricesUpdated, setGasFrom<rec::GasStationJournalPricesUpdatedData, pb::GasStationJournalPricesUpdatedData,
                                   &G::mutable_prices_updated, fillPrices>},
    {GJ::TransactionCleared,
     setGasFrom<rec::GasStationJournalTransactionClearedData, pb::GasStationJournalTransactionClearedData,
                &G::mutable_transaction_cleared, fillCleared>},
    {GJ::TransactionCollected, setGasFrom<rec::GasStationJournalTransactionData, pb::GasStationJournalTransactionData,
                                          &G::mutable_transaction_collected, fillTransaction>},
    {GJ::ErrorCleared, setGasEmpty<&G::mutable_error_cleared>},
    {GJ::TransactionUnlocked, setGasFrom<rec::GasStationJournalTransactionData, pb::GasStationJournalTransactionData,
                                         &G::mutable_transaction_unlocked, fillTransaction>},
};
// A count check like the one for the cash-register table: a type without an entry stops the build,
// a wrongly keyed entry does not.
static_assert(std::size(kGasStationSetters) == GJ::EventTypes.size(), "every type has its member of choice data");

Result<void> setGasStationJournalEventData(pb::GasStationJournalEvent& message,
                                           const rec::GasStationJournalEvent& event) {
  for (const auto& [type, set] : kGasStationSetters) {
    if (type == event.Type) return set(message, event.Data);
  }
  // A type outside the table fails the event, just as an unknown action does in the other journal.
  return Fail("unhandled gas station journal event type " + platform::Quote(event.Type));
}

}  // namespace

// The context is unnamed because nothing here uses it; the list converter opens the only span. The
// common fields are set first and the choice member last, and an error there discards the message.
Result<pb::JournalEvent> ConvertJournalEvent(const platform::Context&, const rec::JournalEvent& event) {
  pb::JournalEvent message;
  message.set_uuid(event.UUID);
  message.set_timestamp(DataConversion::TimeToMillis(event.Timestamp));
  // The action goes out as text in addition to the selected member of `data`. Both come from the
  // same field, so they agree.
  message.set_action(event.Action);
  message.set_cash_register_id(IdToGrpc(event.CashRegisterId));
  message.set_cash_register_name(event.CashRegisterName);
  message.set_employee_id(IdToGrpc(event.EmployeeId));
  message.set_employee_name(event.EmployeeName);
  message.set_table_id(IdToGrpc(event.TableId));
  message.set_table_name(event.TableName);
  message.set_order_bill_uuid(event.OpenTabUUID);
  message.set_table_is_hidden(event.TableIsHidden);
  // The setter returns a result without a value, so only its error matters. The message itself has
  // been changed through the reference.
  if (auto set = setJournalEventData(message, event); !set) return Fail(set.error());
  return message;
}

Result<Repeated<pb::JournalEvent>> ConvertJournalEvents(const platform::Context& ctx,
                                                        const platform::List<rec::JournalEvent>& events) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertJournalEvents", DataConversion::SpanTypeDataConversion);
  // The lambda adds the span's context to the per-event call, which ConvertEachToGrpc makes with
  // the event alone. It captures by reference, which holds because the conversion finishes before
  // this function returns.
  return DataConversion::ConvertEachToGrpc<pb::JournalEvent>(
             events, [&](const rec::JournalEvent& event) { return ConvertJournalEvent(span.Ctx(), event); })
      .ToResult();
}

// Follows ConvertJournalEvent, but identifies the event by type and carries a pump and an order
// where the other carries a table and an open tab.
Result<pb::GasStationJournalEvent> ConvertGasStationJournalEvent(const platform::Context&,
                                                                 const rec::GasStationJournalEvent& event) {
  pb::GasStationJournalEvent message;
  message.set_uuid(event.UUID);
  message.set_type(event.Type);
  message.set_timestamp(DataConversion::TimeToMillis(event.Timestamp));
  message.set_cash_register_id(IdToGrpc(event.CashRegisterId));
  message.set_cash_register_name(event.CashRegisterName);
  message.set_employee_id(IdToGrpc(event.EmployeeId));
  message.set_employee_name(event.EmployeeName);
  message.set_fuel_pump_id(event.FuelPumpId);
  // Copied without a test, so an event that has nothing to do with an order sends whatever the
  // record holds, normally an empty text.
  message.set_order_uuid(event.OrderUuid);
  if (auto set = setGasStationJournalEventData(message, event); !set) return Fail(set.error());
  return message;
}

Result<Repeated<pb::GasStationJournalEvent>> ConvertGasStationJournalEvents(
    const platform::Context& ctx, const platform::List<rec::GasStationJournalEvent>& events) {
  auto span =
      platform::tracing::StartSpan(ctx, "ConvertGasStationJournalEvents", DataConversion::SpanTypeDataConversion);
  // One unreadable event fails the whole batch, so a caller that must get the others through has
  // to convert them one at a time.
  return DataConversion::ConvertEachToGrpc<pb::GasStationJournalEvent>(
             events,
             [&](const rec::GasStationJournalEvent& event) { return ConvertGasStationJournalEvent(span.Ctx(), event); })
      .ToResult();
}

}  // namespace TarnoStructToGrpc
