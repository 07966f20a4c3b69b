// Open-bill records: the bill (tab) with its lines, their priced and free options, notes, discounts,
// buyer and returnable-packaging lines; the archived copies of removed or closed bills and lines; open
// tables and the tables of a room; the small request bodies of the bill routes.
//
// Every record is a plain value with its JSON field table (libs/platform/json/codec.h). The store keeps
// each record as that JSON text, the front ends send and receive it and the cloud mappers convert it, so
// the keys stay exactly as listed. Two forms look odd and are relied on:
//   - `DeletedOrderBill` and `OrderBillWithPaymentStatus` put the bill's keys at their own level; in
//     `DeletedOrderBill` the archive's "type" hides the bill's own "type", so the bill's `Type` is neither
//     written nor read there (the archive's type already says how the bill ended).
//   - `JournalOrderMovedRequest` is keyed by its field names ("OldValue", "NewValue").
//
// Units kept by the tab engine: line quantities in hundredths (100 = one piece), priced-option quantities
// as whole counts per piece, discounts in hundredths of a percent, amounts with 6 implied decimals.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace DataStructures {

// Keys of a line's custom data under which the station logic puts a forecourt transaction.
inline constexpr std::string_view CustomDataDomsTransactionId = "doms_transaction_id";
inline constexpr std::string_view CustomDataDomsFuelPumpId = "doms_fuel_pump_id";

struct BillNote {
  std::string Title;
  std::string Description;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BillNote;
    return Fields(Field<&T::Title>("title"), Field<&T::Description>("description"));
  }
  friend bool operator==(const BillNote&, const BillNote&) = default;
};

// The buyer as copied onto a bill.
struct BuyerOnBill {
  platform::ObjectId Id;
  std::string Name;
  std::string Address;
  std::string Country;
  std::string TaxNumber;
  std::int64_t PredefinedDiscount = 0;  // hundredths of a percent, applied to every line
  platform::ObjectId PredefinedDiscountId;
  std::string AdditionalInfo;
  std::int64_t Type = 0;  // the buyer type of `Buyer`

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerOnBill;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Address>("address"),
                  Field<&T::Country>("country"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::PredefinedDiscount>("predefined_discount"),
                  Field<&T::PredefinedDiscountId>("predefined_discount_id"),
                  Field<&T::AdditionalInfo>("additional_info"), Field<&T::Type>("type"));
  }
  friend bool operator==(const BuyerOnBill&, const BuyerOnBill&) = default;
};

// A free (unpriced) order option on a line.
struct AdditionalOrderOption {
  std::string Name;
  std::int64_t Quantity = 0;
  platform::ObjectId GroupId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = AdditionalOrderOption;
    return Fields(Field<&T::Name>("name"), Field<&T::Quantity>("quantity"), Field<&T::GroupId>("group_id"));
  }
  friend bool operator==(const AdditionalOrderOption&, const AdditionalOrderOption&) = default;
};

// A priced order option chosen on a line. `Quantity` counts per piece of the line (not hundredths).
struct ProductOrderOptionBill {
  platform::ObjectId ProductId;
  platform::ObjectId GroupId;
  std::string Name;
  std::int64_t TotalPrice = 0;  // Price × Quantity
  std::int64_t Price = 0;       // after discount
  std::int64_t OriginalPrice = 0;
  std::int64_t Discount = 0;
  bool IgnoreOnReceipt = false;
  std::int64_t Quantity = 0;
  platform::Time Timestamp;
  bool DontMultiplyOptionPriceWithQuantity = false;
  bool IgnoreOnReceiptButCountForStock = false;

  // The option as the journal names it: its product id and name.
  CommonLib::DataStructures::JournalOptionData ToJournalOptionData() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductOrderOptionBill;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::GroupId>("group_id"), Field<&T::Name>("name"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::Price>("price"),
                  Field<&T::OriginalPrice>("original_price"), Field<&T::Discount>("discount"),
                  Field<&T::IgnoreOnReceipt>("ignore_on_receipt"), Field<&T::Quantity>("quantity"),
                  Field<&T::Timestamp>("timestamp"),
                  Field<&T::DontMultiplyOptionPriceWithQuantity>("dont_multiply_option_price_with_quantity"),
                  Field<&T::IgnoreOnReceiptButCountForStock>("ignore_on_receipt_but_count_for_stock"));
  }
  friend bool operator==(const ProductOrderOptionBill&, const ProductOrderOptionBill&) = default;
};

// The product as carried on a line.
struct ProductOnBill {
  platform::ObjectId Id;
  std::string Name;
  DataStructures::VATGroup VATGroup;
  ProductSubcategory ProductCategory;
  FreeJSONObject AdditionalOptions;
  platform::List<platform::ObjectId> PrinterIds;
  std::string ExternalId;
  std::string InvoiceName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductOnBill;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::VATGroup>("vat_group"),
                  Field<&T::ProductCategory>("product_category"), Field<&T::AdditionalOptions>("additional_options"),
                  Field<&T::PrinterIds>("printer_ids"), Field<&T::ExternalId>("external_id"),
                  Field<&T::InvoiceName>("invoice_name"));
  }
  friend bool operator==(const ProductOnBill&, const ProductOnBill&) = default;
};

// One line of a bill; also the form of a returnable-packaging line.
struct OrderProducts {
  ProductOnBill Product;
  std::string ProductUUId;
  std::int64_t Quantity = 0;  // hundredths
  std::string Notes;
  std::int64_t Discount = 0;
  bool DiscountCanBeTransferred = false;
  std::string DiscountType;  // "predefined", "max_discount", "modificator" or empty
  platform::List<ProductOrderOptionBill> SelectedOptions;
  std::int64_t TotalPrice = 0;
  std::int64_t Price = 0;
  std::int64_t OriginalPrice = 0;
  bool Printed = false;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  platform::List<AdditionalOrderOption> AdditionalOrderOptions;
  platform::ObjectId BillCreatedBy;
  platform::List<std::string> JoinedProductsUuid;
  std::optional<DataStructures::CourseMenu> CourseMenu;
  platform::ObjectId AddedByEmployee;
  platform::Time PrintedChangeTimestamp;
  bool UserSkippedPrinting = false;
  std::optional<DataStructures::AdditionalProductOptions> AdditionalProductOptions;
  std::optional<ReturnablePackagingItem> ReturnablePackaging;
  std::string ExternalId;
  FreeJSONObject CustomData;

  // True when both lines carry the same custom data: the same keys, every value text, the texts equal.
  // Absent custom data counts as empty; a value of any other JSON kind never matches, not even itself.
  bool IsCustomDataEqual(const OrderProducts& other) const;
  // The forecourt transaction the line sells: its custom data's "doms_transaction_id" text, "" when the
  // key is absent or holds no text. A line with one is a fuel line.
  std::string FuelTransactionId() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderProducts;
    return Fields(Field<&T::Product>("product"), Field<&T::ProductUUId>("product_uuid"),
                  Field<&T::Quantity>("quantity"), Field<&T::Notes>("notes"), Field<&T::Discount>("discount"),
                  Field<&T::DiscountCanBeTransferred>("discount_can_be_transferred"),
                  Field<&T::DiscountType>("discount_type"), Field<&T::SelectedOptions>("selected_options"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::Price>("price"),
                  Field<&T::OriginalPrice>("original_price"), Field<&T::Printed>("printed"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::BillCreatedBy>("bill_created_by"), Field<&T::JoinedProductsUuid>("joined_products_uuid"),
                  Field<&T::CourseMenu>("course_menu", OmitEmpty), Field<&T::AddedByEmployee>("added_by_employee"),
                  Field<&T::PrintedChangeTimestamp>("printed_change_timestamp"),
                  Field<&T::UserSkippedPrinting>("user_skipped_printing"),
                  Field<&T::AdditionalProductOptions>("additional_product_options", OmitEmpty),
                  Field<&T::ReturnablePackaging>("returnable_packaging"), Field<&T::ExternalId>("external_id"),
                  Field<&T::CustomData>("custom_data", OmitEmpty));
  }
  friend bool operator==(const OrderProducts&, const OrderProducts&) = default;
};

// A priced option of a removed or reduced line.
struct DeletedProductOrderOption {
  platform::ObjectId ProductId;
  std::string Name;
  std::int64_t Quantity = 0;  // count per piece
  std::int64_t Price = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DeletedProductOrderOption;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::Name>("name"), Field<&T::Quantity>("quantity"),
                  Field<&T::Price>("price"));
  }
  friend bool operator==(const DeletedProductOrderOption&, const DeletedProductOrderOption&) = default;
};

// A line removed or reduced on an open bill, kept until its change ticket is printed.
struct DeletedOrderProduct {
  platform::ObjectId ProductId;
  std::string ProductUUID;
  std::string Name;
  std::int64_t Quantity = 0;  // taken away, hundredths
  platform::List<DeletedProductOrderOption> OrderOptions;
  platform::List<AdditionalOrderOption> AdditionalOrderOptions;
  std::int64_t OriginalQuantity = 0;
  std::string Notes;
  std::int64_t Price = 0;
  std::optional<DataStructures::CourseMenu> CourseMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DeletedOrderProduct;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::ProductUUID>("product_uuid"),
                  Field<&T::Name>("name"), Field<&T::Quantity>("quantity"), Field<&T::OrderOptions>("order_options"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::OriginalQuantity>("original_quantity"), Field<&T::Notes>("notes"),
                  Field<&T::Price>("price"), Field<&T::CourseMenu>("course_menu", OmitEmpty));
  }
  friend bool operator==(const DeletedOrderProduct&, const DeletedOrderProduct&) = default;
};

// An open bill (tab).
struct OrderBill {
  std::string UUId;
  platform::ObjectId TableId;
  platform::List<OrderProducts> Products;
  std::int64_t Discount = 0;  // hundredths of a percent
  std::int64_t TotalPrice = 0;
  std::optional<BuyerOnBill> Buyer;
  bool NotIssued = false;
  std::string Notes;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  std::optional<DataStructures::BillNote> BillNote;
  std::string InvoiceNote;
  platform::ObjectId BillCreatedBy;          // the cash register
  platform::ObjectId BillCreatedByEmployee;
  platform::List<DeletedOrderProduct> DeletedOrderProducts;
  platform::List<OrderProducts> ReturnablePackagingItems;
  std::string SourceType;
  std::string Type;  // "closed_by_employee" once closed without issuing
  std::string OrderNumber;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderBill;
    return Fields(Field<&T::UUId>("uuid"), Field<&T::TableId>("table_id"), Field<&T::Products>("products"),
                  Field<&T::Discount>("discount"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Buyer>("buyer", OmitEmpty), Field<&T::NotIssued>("not_issued"), Field<&T::Notes>("notes"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::BillNote>("bill_note"), Field<&T::InvoiceNote>("invoice_note"),
                  Field<&T::BillCreatedBy>("bill_created_by"),
                  Field<&T::BillCreatedByEmployee>("bill_created_by_employee"),
                  Field<&T::DeletedOrderProducts>("deleted_order_products"),
                  Field<&T::ReturnablePackagingItems>("returnable_packaging_items"),
                  Field<&T::SourceType>("source_type"), Field<&T::Type>("type"),
                  Field<&T::OrderNumber>("order_number"));
  }
  friend bool operator==(const OrderBill&, const OrderBill&) = default;
};

// The archived copy of a removed or closed bill. The bill's keys stand at the top level.
struct DeletedOrderBill {
  DataStructures::OrderBill OrderBill;
  platform::Time DeletedTimestamp;
  std::optional<DataStructures::Employee> Employee;  // absent on removal by the system
  std::string Type;  // "removed_by_employee", "removed_by_system" or "closed_by_employee"

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DeletedOrderBill;
    return Fields(Inline<&T::OrderBill>(), Field<&T::DeletedTimestamp>("deleted_timestamp"),
                  Field<&T::Employee>("employee"), Field<&T::Type>("type"));
  }
  friend bool operator==(const DeletedOrderBill&, const DeletedOrderBill&) = default;
};

// A line removed from an open bill.
struct DeletedProduct {
  std::string BillUuid;
  DataStructures::Employee Employee;
  OrderProducts Product;
  platform::Time DeletedTime;
  std::optional<DataStructures::CourseMenu> CourseMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DeletedProduct;
    return Fields(Field<&T::BillUuid>("bill_uuid"), Field<&T::Employee>("employee"), Field<&T::Product>("product"),
                  Field<&T::DeletedTime>("deleted_time"), Field<&T::CourseMenu>("course_menu", OmitEmpty));
  }
  friend bool operator==(const DeletedProduct&, const DeletedProduct&) = default;
};

// A table that holds at least one open bill. TotalPrice, NumOfBills and Colors are filled when open
// tables are listed.
struct OpenTable {
  platform::ObjectId TableId;
  platform::ObjectId RoomId;
  std::string RoomName;
  std::string TableName;
  platform::Time Timestamp;
  std::int64_t TotalPrice = 0;
  std::int64_t NumOfBills = 0;
  platform::ObjectId UserId;
  platform::Time LastEditTimestamp;
  bool Hidden = false;
  platform::List<std::string> Colors;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OpenTable;
    return Fields(Field<&T::TableId>("table_id"), Field<&T::RoomId>("room_id"), Field<&T::RoomName>("room_name"),
                  Field<&T::TableName>("table_name"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::NumOfBills>("num_of_bills"),
                  Field<&T::UserId>("user_id"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::Hidden>("hidden"), Field<&T::Colors>("colors"));
  }
  friend bool operator==(const OpenTable&, const OpenTable&) = default;
};

// A table in a room of the work premises, as the cloud defines it.
struct Table {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t ShapeType = 0;
  platform::List<std::int64_t> Chairs;
  double X = 0;
  double Y = 0;
  double XSize = 0;
  double YSize = 0;
  double R = 0;
  bool Hidden = false;
  std::string Color;
  std::int64_t Angle = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Table;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::ShapeType>("shape_type"),
                  Field<&T::Chairs>("chairs"), Field<&T::X>("x"), Field<&T::Y>("y"), Field<&T::XSize>("x_size"),
                  Field<&T::YSize>("y_size"), Field<&T::R>("r"), Field<&T::Hidden>("hidden"),
                  Field<&T::Color>("color"), Field<&T::Angle>("angle"));
  }
  friend bool operator==(const Table&, const Table&) = default;
};

// An open bill with its payment state. The bill's keys stand at the top level.
struct OrderBillWithPaymentStatus {
  DataStructures::OrderBill OrderBill;
  bool PartiallyPayed = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderBillWithPaymentStatus;
    return Fields(Inline<&T::OrderBill>(), Field<&T::PartiallyPayed>("partially_payed"));
  }
  friend bool operator==(const OrderBillWithPaymentStatus&, const OrderBillWithPaymentStatus&) = default;
};

// Request body: replaces a line's priced options.
struct Options {
  platform::List<Option> Options;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::Options;
    return Fields(Field<&T::Options>("options"));
  }
  friend bool operator==(const DataStructures::Options&, const DataStructures::Options&) = default;
};

// Request body: adds a product as a line.
struct OptionsWithAdditionalOptions {
  DataStructures::Options OrderOptions;
  platform::List<AdditionalOrderOption> AdditionalOrderOptions;
  std::int64_t Price = 0;  // typed in for a product without a set price
  bool NoPredefinedPrice = false;
  bool RequiredQuantityInput = false;
  std::int64_t Quantity = 0;  // hundredths
  FreeJSONObject CustomData;
  std::string CustomName;

  // True when the custom data holds both forecourt keys, whatever their values.
  bool IsFuelLine() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OptionsWithAdditionalOptions;
    return Fields(Field<&T::OrderOptions>("order_options"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"), Field<&T::Price>("price", OmitEmpty),
                  Field<&T::NoPredefinedPrice>("no_predefined_price"),
                  Field<&T::RequiredQuantityInput>("required_quantity_input"), Field<&T::Quantity>("quantity"),
                  Field<&T::CustomData>("custom_data", OmitEmpty), Field<&T::CustomName>("custom_name", OmitEmpty));
  }
  friend bool operator==(const OptionsWithAdditionalOptions&, const OptionsWithAdditionalOptions&) = default;
};

// One option line of an order ticket.
struct OrderOption {
  std::string PrintedString;
  std::int64_t Quantity = 0;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderOption;
    return Fields(Field<&T::PrintedString>("printed_string"), Field<&T::Quantity>("quantity"),
                  Field<&T::Name>("name"));
  }
  friend bool operator==(const OrderOption&, const OrderOption&) = default;
};

// Request body: sets a line's course.
struct SelectedCourseMenu {
  std::optional<DataStructures::CourseMenu> CourseMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = SelectedCourseMenu;
    return Fields(Field<&T::CourseMenu>("course_menu", OmitEmpty));
  }
  friend bool operator==(const SelectedCourseMenu&, const SelectedCourseMenu&) = default;
};

// A bill total.
struct Sum {
  std::int64_t TotalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Sum;
    return Fields(Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const Sum&, const Sum&) = default;
};

// Request body: moves bills to another table.
struct MoveTablesRequest {
  platform::List<std::string> Bills;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MoveTablesRequest;
    return Fields(Field<&T::Bills>("bills"));
  }
  friend bool operator==(const MoveTablesRequest&, const MoveTablesRequest&) = default;
};

// Request body: moves an issued bill back onto a table by reversal.
struct MoveTablesReversal {
  std::string ReversalReason;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MoveTablesReversal;
    return Fields(Field<&T::ReversalReason>("reversal_reason"));
  }
  friend bool operator==(const MoveTablesReversal&, const MoveTablesReversal&) = default;
};

// Request body: sets a line's note.
struct Note {
  std::string Note;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::Note;
    return Fields(Field<&T::Note>("note"));
  }
  friend bool operator==(const DataStructures::Note&, const DataStructures::Note&) = default;
};

// Request body: renames a line's product.
struct ProductName {
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ProductName;
    return Fields(Field<&T::Name>("name"));
  }
  friend bool operator==(const ProductName&, const ProductName&) = default;
};

// A bill before and after a table move, for the journal entry of the move; keyed by the field names.
struct JournalOrderMovedRequest {
  OrderBill OldValue;
  OrderBill NewValue;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOrderMovedRequest;
    return Fields(Field<&T::OldValue>("OldValue", NoTag), Field<&T::NewValue>("NewValue", NoTag));
  }
  friend bool operator==(const JournalOrderMovedRequest&, const JournalOrderMovedRequest&) = default;
};

// Extra data of a room charge.
struct AdditionalData {
  std::string CashRegister;
  std::string BusinessPremise;
  std::string InvoiceId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = AdditionalData;
    return Fields(Field<&T::CashRegister>("cash_register"), Field<&T::BusinessPremise>("business_premise"),
                  Field<&T::InvoiceId>("invoice_id"));
  }
  friend bool operator==(const AdditionalData&, const AdditionalData&) = default;
};

}  // namespace DataStructures
