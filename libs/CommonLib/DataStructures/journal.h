// Records of the cash-register journal, the audit trail of what staff do to bills, payments, issued bills,
// buyers, tables and returnable packaging: the event `JournalEvent`, its 34 action codes (namespace
// Journal) and the payload record of each code.
//
// Stored form. An event is stored as the JSON object of its keys in table order with its payload under
// "data"; the payload is the record that the action names (Journal::Actions lists the codes, the reader
// in journal.cpp pairs each with its record). Keys are written as listed here; the six line-change payloads
// carry the line's product as a nested object under "JournalProductData"; the empty payload is {}; an
// absent list is null and reads back like an empty one; an absent reference is null.
//
// Reading an event keeps the text of "data" unparsed until the rest is read, then decodes it as the
// record its action names: an action that is not a code fails with "unknown action: <action>", an event
// without "data" fails (the empty text does not decode), "data": null gives the empty value of the named
// record, and a payload of the wrong shape fails with the decoder's error. The reader reports nothing: a
// stored event that cannot be read is named to its reader's caller, who decides what to do with it and
// reports it once (the journal's sending pass moves such records aside).
//
// The database key of an event (GetDatabaseKey) is its timestamp as the JSON writes it (RFC 3339 in the
// time's own offset, the fraction's trailing zeros cut, no fraction when it is zero, "Z" for offset zero),
// a hyphen and the uuid; since a time keeps its offset through the JSON, a decoded event rebuilds the key
// it was stored under. Key order is byte order: time order within one offset, uuid order within one
// instant; with offset zero a whole second sorts after its own fractions ("Z" follows the digits and the
// point); keys of different offsets compare as text, not as instants.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace CommonLib::DataStructures {

// ---- action codes ----

namespace Journal {

inline constexpr std::string_view TableOpened = "table_opened";
inline constexpr std::string_view TableClosed = "table_closed";
inline constexpr std::string_view ProductAdded = "product_added";
inline constexpr std::string_view ProductDeleted = "product_deleted";
inline constexpr std::string_view ProductNotesUpdated = "product_notes_updated";
inline constexpr std::string_view ProductOptionsUpdated = "product_options_updated";
inline constexpr std::string_view ProductQuantityUpdated = "product_quantity_updated";
inline constexpr std::string_view ProductDiscountUpdated = "product_discount_updated";
inline constexpr std::string_view ProductNameUpdated = "product_name_updated";
inline constexpr std::string_view ProductCourseUpdated = "product_course_updated";
inline constexpr std::string_view OrderDiscountUpdated = "order_discount_updated";
inline constexpr std::string_view OrderOrdered = "order_ordered";
inline constexpr std::string_view OrderDeleted = "order_deleted";
inline constexpr std::string_view OrderMovedFromTable = "order_moved_from_table";
inline constexpr std::string_view OrderMovedToTable = "order_moved_to_table";
inline constexpr std::string_view OrderSplit = "order_split";
inline constexpr std::string_view OrderPaid = "order_paid";
inline constexpr std::string_view OrderNotesUpdated = "order_notes_updated";
inline constexpr std::string_view OrderBuyerUpdated = "order_buyer_updated";
inline constexpr std::string_view OrderBuyerDeleted = "order_buyer_deleted";
inline constexpr std::string_view OrderInvoiceNotesUpdated = "order_invoice_notes_updated";
inline constexpr std::string_view OrderProcessPaymentCreated = "order_process_payment_created";
inline constexpr std::string_view OrderProcessPaymentDeleted = "order_process_payment_deleted";
inline constexpr std::string_view OrderInfoReceiptPrinted = "order_info_receipt_printed";
inline constexpr std::string_view OrderDetailsPrinted = "order_details_printed";
inline constexpr std::string_view OrderDetailsIngredientsPrinted = "order_details_ingredients_printed";
inline constexpr std::string_view OrderReprinted = "order_reprinted";
inline constexpr std::string_view IssuedBillBuyerUpdated = "issued_bill_buyer_updated";
inline constexpr std::string_view IssuedBillPaymentUpdated = "issued_bill_payment_updated";
inline constexpr std::string_view IssuedBillReversed = "issued_bill_reversed";
inline constexpr std::string_view EmployeeTransfer = "employee_transfer";
inline constexpr std::string_view BuyerCreated = "buyer_created";
inline constexpr std::string_view BuyerUpdated = "buyer_updated";
inline constexpr std::string_view ReturnablePackagingReturned = "returnable_packaging_returned";

// Every code, in the order above.
inline constexpr std::array Actions = {
    TableOpened,          TableClosed,
    ProductAdded,         ProductDeleted,
    ProductNotesUpdated,  ProductOptionsUpdated,
    ProductQuantityUpdated, ProductDiscountUpdated,
    ProductNameUpdated,   ProductCourseUpdated,
    OrderDiscountUpdated, OrderOrdered,
    OrderDeleted,         OrderMovedFromTable,
    OrderMovedToTable,    OrderSplit,
    OrderPaid,            OrderNotesUpdated,
    OrderBuyerUpdated,    OrderBuyerDeleted,
    OrderInvoiceNotesUpdated, OrderProcessPaymentCreated,
    OrderProcessPaymentDeleted, OrderInfoReceiptPrinted,
    OrderDetailsPrinted,  OrderDetailsIngredientsPrinted,
    OrderReprinted,       IssuedBillBuyerUpdated,
    IssuedBillPaymentUpdated, IssuedBillReversed,
    EmployeeTransfer,     BuyerCreated,
    BuyerUpdated,         ReturnablePackagingReturned,
};

}  // namespace Journal

// ---- payload parts ----

// The payload of the actions that carry nothing; written as {} and read from any object.
struct JournalEmptyData {
  template <int = 0>
  static constexpr auto JsonFields() { return platform::json::Fields(); }
  friend bool operator==(const JournalEmptyData&, const JournalEmptyData&) = default;
};

// A product on a bill (the line's uuid) or at the forecourt.
struct JournalProductData {
  std::string ProductUUID;
  platform::ObjectId ProductId;
  std::string ProductName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductData;
    return Fields(Field<&T::ProductUUID>("product_uuid"), Field<&T::ProductId>("product_id"),
                  Field<&T::ProductName>("product_name"));
  }
  friend bool operator==(const JournalProductData&, const JournalProductData&) = default;
};

// One order option named in a journal event.
struct JournalOptionData {
  platform::ObjectId OptionId;
  std::string OptionName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOptionData;
    return Fields(Field<&T::OptionId>("option_id"), Field<&T::OptionName>("option_name"));
  }
  friend bool operator==(const JournalOptionData&, const JournalOptionData&) = default;
};

struct JournalCourseMenuData {
  platform::ObjectId CourseMenuId;
  std::string CourseMenuName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalCourseMenuData;
    return Fields(Field<&T::CourseMenuId>("course_menu_id"), Field<&T::CourseMenuName>("course_menu_name"));
  }
  friend bool operator==(const JournalCourseMenuData&, const JournalCourseMenuData&) = default;
};

// A product with its quantity (hundredths of a piece).
struct JournalProductDataOrderSplit {
  JournalProductData Product;
  std::int64_t Quantity = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductDataOrderSplit;
    return Fields(Field<&T::Product>("product"), Field<&T::Quantity>("quantity"));
  }
  friend bool operator==(const JournalProductDataOrderSplit&, const JournalProductDataOrderSplit&) = default;
};

struct JournalOrderBillData {
  std::string OrderBillUUID;
  platform::List<JournalProductDataOrderSplit> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderBillData;
    return Fields(Field<&T::OrderBillUUID>("order_bill_uuid"), Field<&T::Products>("products"));
  }
  friend bool operator==(const JournalOrderBillData&, const JournalOrderBillData&) = default;
};

// One payment; amounts are money with 6 implied decimals.
struct JournalPaymentType {
  platform::ObjectId PaymentTypeId;
  std::string PaymentTypeName;
  std::int64_t Amount = 0;
  std::int64_t TipAmount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalPaymentType;
    return Fields(Field<&T::PaymentTypeId>("payment_type_id"), Field<&T::PaymentTypeName>("payment_type_name"),
                  Field<&T::Amount>("amount"), Field<&T::TipAmount>("tip_amount"));
  }
  friend bool operator==(const JournalPaymentType&, const JournalPaymentType&) = default;
};

struct JournalBillNote {
  std::string Title;
  std::string Description;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalBillNote;
    return Fields(Field<&T::Title>("title"), Field<&T::Description>("description"));
  }
  friend bool operator==(const JournalBillNote&, const JournalBillNote&) = default;
};

struct JournalBuyerData {
  platform::ObjectId BuyerId;
  std::string BuyerName;
  std::string BuyerTaxNumber;
  std::string BuyerAddress;
  std::string BuyerCountry;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalBuyerData;
    return Fields(Field<&T::BuyerId>("buyer_id"), Field<&T::BuyerName>("buyer_name"),
                  Field<&T::BuyerTaxNumber>("buyer_tax_number"), Field<&T::BuyerAddress>("buyer_address"),
                  Field<&T::BuyerCountry>("buyer_country"));
  }
  friend bool operator==(const JournalBuyerData&, const JournalBuyerData&) = default;
};

struct JournalReturnablePackagingItem {
  std::string UUID;
  std::string ReturnablePackagingId;  // the packaging's id as 24 hexadecimal digits
  std::int64_t Quantity = 0;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalReturnablePackagingItem;
    return Fields(Field<&T::UUID>("uuid"), Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::Quantity>("quantity"), Field<&T::Name>("name"));
  }
  friend bool operator==(const JournalReturnablePackagingItem&, const JournalReturnablePackagingItem&) = default;
};

// ---- payloads of the line changes: the line's product nested under "JournalProductData" ----

struct JournalProductNameUpdatedData {
  DataStructures::JournalProductData JournalProductData;
  std::string OldValue;
  std::string NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductNameUpdatedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalProductNameUpdatedData&, const JournalProductNameUpdatedData&) = default;
};

struct JournalProductNotesUpdatedData {
  DataStructures::JournalProductData JournalProductData;
  std::string OldValue;
  std::string NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductNotesUpdatedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalProductNotesUpdatedData&, const JournalProductNotesUpdatedData&) = default;
};

// Quantities in hundredths of a piece.
struct JournalProductQuantityChangedData {
  DataStructures::JournalProductData JournalProductData;
  std::int64_t OldValue = 0;
  std::int64_t NewValue = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductQuantityChangedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalProductQuantityChangedData&, const JournalProductQuantityChangedData&) = default;
};

struct JournalProductDiscountUpdatedData {
  DataStructures::JournalProductData JournalProductData;
  std::int64_t OldValue = 0;
  std::string OldDiscountType;
  std::int64_t NewValue = 0;
  std::string NewDiscountType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductDiscountUpdatedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::OldDiscountType>("old_discount_type"), Field<&T::NewValue>("new_value"),
                  Field<&T::NewDiscountType>("new_discount_type"));
  }
  friend bool operator==(const JournalProductDiscountUpdatedData&, const JournalProductDiscountUpdatedData&) = default;
};

struct JournalProductOptionsUpdatedData {
  DataStructures::JournalProductData JournalProductData;
  platform::List<JournalOptionData> OldValue;
  platform::List<JournalOptionData> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductOptionsUpdatedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalProductOptionsUpdatedData&, const JournalProductOptionsUpdatedData&) = default;
};

struct JournalProductCourseUpdatedData {
  DataStructures::JournalProductData JournalProductData;
  std::optional<JournalCourseMenuData> OldValue;
  std::optional<JournalCourseMenuData> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalProductCourseUpdatedData;
    return Fields(Field<&T::JournalProductData>("JournalProductData"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalProductCourseUpdatedData&, const JournalProductCourseUpdatedData&) = default;
};

// ---- payloads of bills, payments, buyers and staff ----

// The bill's discount before and after (hundredths of a percent).
struct JournalOrderDiscountUpdatedData {
  std::int64_t OldValue = 0;
  std::int64_t NewValue = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderDiscountUpdatedData;
    return Fields(Field<&T::OldValue>("old_value"), Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalOrderDiscountUpdatedData&, const JournalOrderDiscountUpdatedData&) = default;
};

// Both move codes: the table the bill left or reached.
struct JournalOrderMovedTableData {
  platform::ObjectId TableId;
  std::string TableName;
  std::string OpenTabUUID;
  bool TableIsHidden = false;
  platform::List<JournalProductDataOrderSplit> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderMovedTableData;
    return Fields(Field<&T::TableId>("table_id"), Field<&T::TableName>("table_name"),
                  Field<&T::OpenTabUUID>("open_tab_uuid"), Field<&T::TableIsHidden>("table_is_hidden"),
                  Field<&T::Products>("products"));
  }
  friend bool operator==(const JournalOrderMovedTableData&, const JournalOrderMovedTableData&) = default;
};

struct JournalOrderBillSplitData {
  platform::List<std::string> OriginalOrderBillUUIDs;
  platform::List<JournalOrderBillData> NewOrderBills;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderBillSplitData;
    return Fields(Field<&T::OriginalOrderBillUUIDs>("original_order_bill_uuids"),
                  Field<&T::NewOrderBills>("new_order_bills"));
  }
  friend bool operator==(const JournalOrderBillSplitData&, const JournalOrderBillSplitData&) = default;
};

struct JournalOrderPaidData {
  std::string IssuedBillUUID;
  std::string BusinessUnitCode;
  std::string CashRegisterId;
  std::string BillIdentifier;  // the bill number in decimal
  platform::List<JournalPaymentType> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderPaidData;
    return Fields(Field<&T::IssuedBillUUID>("issued_bill_uuid"), Field<&T::BusinessUnitCode>("business_unit_code"),
                  Field<&T::CashRegisterId>("cash_register_id"), Field<&T::BillIdentifier>("bill_identifier"),
                  Field<&T::PaymentTypes>("payment_types"));
  }
  friend bool operator==(const JournalOrderPaidData&, const JournalOrderPaidData&) = default;
};

// The payload of "order_notes_updated".
struct OrderNoteUpdatedJournalEventPayload {
  std::optional<JournalBillNote> OldValue;
  std::optional<JournalBillNote> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderNoteUpdatedJournalEventPayload;
    return Fields(Field<&T::OldValue>("old_value"), Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const OrderNoteUpdatedJournalEventPayload&,
                         const OrderNoteUpdatedJournalEventPayload&) = default;
};

// A buyer changed or removed on a bill, or a buyer created or updated: "order_buyer_deleted" means only
// OldValue and "buyer_created" only NewValue.
struct JournalOrderBuyerUpdatedData {
  std::optional<JournalBuyerData> OldValue;
  std::optional<JournalBuyerData> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderBuyerUpdatedData;
    return Fields(Field<&T::OldValue>("old_value"), Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalOrderBuyerUpdatedData&, const JournalOrderBuyerUpdatedData&) = default;
};

struct JournalOrderInvoiceNotesUpdatedData {
  std::string OldValue;
  std::string NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderInvoiceNotesUpdatedData;
    return Fields(Field<&T::OldValue>("old_value"), Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalOrderInvoiceNotesUpdatedData&,
                         const JournalOrderInvoiceNotesUpdatedData&) = default;
};

struct JournalIssuedBillBuyerUpdatedData {
  std::string IssuedBillUUID;
  std::optional<JournalBuyerData> OldValue;
  std::optional<JournalBuyerData> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalIssuedBillBuyerUpdatedData;
    return Fields(Field<&T::IssuedBillUUID>("issued_bill_uuid"), Field<&T::OldValue>("old_value"),
                  Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalIssuedBillBuyerUpdatedData&, const JournalIssuedBillBuyerUpdatedData&) = default;
};

struct JournalIssuedBillPaymentUpdatedData {
  std::string IssuedBillUUID;
  std::int64_t IssuedBillIdentifier = 0;
  platform::ObjectId BusinessUnitId;
  std::string CashRegisterId;
  platform::List<JournalPaymentType> OldValue;
  platform::List<JournalPaymentType> NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalIssuedBillPaymentUpdatedData;
    return Fields(Field<&T::IssuedBillUUID>("issued_bill_uuid"),
                  Field<&T::IssuedBillIdentifier>("issued_bill_identifier"),
                  Field<&T::BusinessUnitId>("business_unit_id"), Field<&T::CashRegisterId>("cash_register_id"),
                  Field<&T::OldValue>("old_value"), Field<&T::NewValue>("new_value"));
  }
  friend bool operator==(const JournalIssuedBillPaymentUpdatedData&,
                         const JournalIssuedBillPaymentUpdatedData&) = default;
};

struct JournalIssuedBillReversedData {
  std::string ReversedIssuedBillUUID;
  std::string NewIssuedBillUUID;
  std::string ReversalReason;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalIssuedBillReversedData;
    return Fields(Field<&T::ReversedIssuedBillUUID>("reversed_issued_bill_uuid"),
                  Field<&T::NewIssuedBillUUID>("new_issued_bill_uuid"), Field<&T::ReversalReason>("reversal_reason"));
  }
  friend bool operator==(const JournalIssuedBillReversedData&, const JournalIssuedBillReversedData&) = default;
};

struct JournalEmployeeTransferData {
  platform::ObjectId OldEmployeeId;
  std::string OldEmployeeName;
  platform::ObjectId NewEmployeeId;
  std::string NewEmployeeName;
  std::int64_t TablesCount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalEmployeeTransferData;
    return Fields(Field<&T::OldEmployeeId>("old_employee_id"), Field<&T::OldEmployeeName>("old_employee_name"),
                  Field<&T::NewEmployeeId>("new_employee_id"), Field<&T::NewEmployeeName>("new_employee_name"),
                  Field<&T::TablesCount>("tables_count"));
  }
  friend bool operator==(const JournalEmployeeTransferData&, const JournalEmployeeTransferData&) = default;
};

struct JournalReturnablePackagingReturnedData {
  std::string UUID;
  std::string Type;
  platform::List<JournalPaymentType> PaymentTypes;
  platform::List<JournalReturnablePackagingItem> ReturnablePackagingItems;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalReturnablePackagingReturnedData;
    return Fields(Field<&T::UUID>("uuid"), Field<&T::Type>("type"), Field<&T::PaymentTypes>("payment_types"),
                  Field<&T::ReturnablePackagingItems>("returnable_packaging_items"));
  }
  friend bool operator==(const JournalReturnablePackagingReturnedData&,
                         const JournalReturnablePackagingReturnedData&) = default;
};

// ---- the event ----

// The payload of an event: one value of the record that its action names.
using JournalEventData =
    std::variant<JournalEmptyData, JournalProductData, JournalProductNotesUpdatedData,
                 JournalProductOptionsUpdatedData, JournalProductQuantityChangedData, JournalProductDiscountUpdatedData,
                 JournalProductNameUpdatedData, JournalProductCourseUpdatedData, JournalOrderDiscountUpdatedData,
                 JournalOrderMovedTableData, JournalOrderBillSplitData, JournalOrderPaidData,
                 OrderNoteUpdatedJournalEventPayload, JournalOrderBuyerUpdatedData, JournalOrderInvoiceNotesUpdatedData,
                 JournalPaymentType, JournalIssuedBillBuyerUpdatedData, JournalIssuedBillPaymentUpdatedData,
                 JournalIssuedBillReversedData, JournalEmployeeTransferData, JournalReturnablePackagingReturnedData>;

// One entry of the cash-register journal.
struct JournalEvent {
  std::string UUID;
  std::string Action;  // a Journal:: code
  JournalEventData Data;
  platform::Time Timestamp;  // when the triggering operation took place, in its own offset
  platform::ObjectId CashRegisterId;
  std::string CashRegisterName;  // the register's text designation
  platform::ObjectId EmployeeId;  // the nil id when none acted
  std::string EmployeeName;
  platform::ObjectId TableId;  // the nil id for events without a table
  std::string TableName;
  bool TableIsHidden = false;
  std::string OpenTabUUID;  // "" for events that belong to no bill

  // The timestamp text, "-" and the uuid (see above).
  std::string GetDatabaseKey() const;

  void WriteJSON(platform::json::Writer& w) const;
  bool ReadJSON(platform::json::Reader& r);
  friend bool operator==(const JournalEvent&, const JournalEvent&) = default;
};

// The database key of an event taken at `timestamp` with `uuid`: both records' GetDatabaseKey.
std::string JournalDatabaseKey(const platform::Time& timestamp, std::string_view uuid);

// The payload that `action` names, decoded from the text of "data" (see above for the failures).
platform::Result<JournalEventData> unmarshalJournalEventDataJSON(std::string_view action, std::string_view text);

// The JSON text of a payload (the record it holds).
platform::Result<std::string> EncodeJournalEventData(const JournalEventData& data);

}  // namespace CommonLib::DataStructures
