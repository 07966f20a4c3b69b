// Records that carry report figures from the store's report scans to the printouts and previews, the
// print request that travels to a printer through the cloud with its table of local report types, and
// the two messages of the WebSocket channel to the front ends.
//
// All records use the plain JSON form, every key written. Some members have no key of their own and are
// written under their member name ("PaymentType", "TotalPrice"); these records mix such keys with
// lower snake-case keys and both are part of the form. Money has 6 implied decimals, quantities 2,
// percentages are hundredths of a percent; a rate text is the rate in percent with two decimals and a
// percent sign, or "/" when there is no such tax.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// ---- turnover figures ----

// Turnover of a cash register at one tax rate.
struct CashRegisterTurnover {
  std::int64_t Net = 0;
  std::int64_t Tax = 0;
  std::int64_t TotalPrice = 0;
  std::string TaxRate;
  std::int64_t TaxRateProcent = 0;
  std::string ConsumptionRate;
  std::int64_t ConsumptionRateProcent = 0;
  std::int64_t Consumption = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CashRegisterTurnover;
    return Fields(Field<&T::Net>("net"), Field<&T::Tax>("tax"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::TaxRate>("tax_rate"), Field<&T::TaxRateProcent>("tax_rate_procent"),
                  Field<&T::ConsumptionRate>("consumption_rate"),
                  Field<&T::ConsumptionRateProcent>("consumption_rate_procent"),
                  Field<&T::Consumption>("consumption"));
  }
  friend bool operator==(const DataStructures::CashRegisterTurnover&, const DataStructures::CashRegisterTurnover&) = default;
};

// Turnover rows of payment types and their sum.
struct PaymentTypesTurnover {
  platform::List<DataStructures::PaymentTypeObject> PaymentTypes;
  std::int64_t Sum = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypesTurnover;
    return Fields(Field<&T::PaymentTypes>("payment_types"), Field<&T::Sum>("sum"));
  }
  friend bool operator==(const DataStructures::PaymentTypesTurnover&, const DataStructures::PaymentTypesTurnover&) = default;
};

// The turnover of one group; the group's name is written under "cash_register_id".
struct PaymentTypesGroupTurnover {
  platform::List<DataStructures::PaymentTypesTurnover> PaymentTypes;
  std::string GroupName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypesGroupTurnover;
    return Fields(Field<&T::PaymentTypes>("payment_types"), Field<&T::GroupName>("cash_register_id"));
  }
  friend bool operator==(const DataStructures::PaymentTypesGroupTurnover&, const DataStructures::PaymentTypesGroupTurnover&) = default;
};

// Turnover of one payment type at one tax rate, for printouts.
struct PaymentTypesSeparate {
  std::string PaymentType;
  std::int64_t TotalPrice = 0;
  std::int64_t Net = 0;
  std::string TaxRate;
  std::int64_t TaxRateProcent = 0;
  std::string ConsumptionRate;
  std::int64_t ConsumptionRatePercentage = 0;
  std::int64_t Tax = 0;
  std::int64_t Consumption = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypesSeparate;
    return Fields(Field<&T::PaymentType>("PaymentType", NoTag), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Net>("net"), Field<&T::TaxRate>("tax_rate"),
                  Field<&T::TaxRateProcent>("tax_rate_procent"), Field<&T::ConsumptionRate>("consumption_rate"),
                  Field<&T::ConsumptionRatePercentage>("consumption_rate_percentage"), Field<&T::Tax>("tax"),
                  Field<&T::Consumption>("consumption"));
  }
  friend bool operator==(const DataStructures::PaymentTypesSeparate&, const DataStructures::PaymentTypesSeparate&) = default;
};

// A titled block of payment-type rows.
struct PaymentTypeTurnoverArray2 {
  std::string Text;
  platform::List<DataStructures::PaymentTypesSeparate> Body;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypeTurnoverArray2;
    return Fields(Field<&T::Text>("text"), Field<&T::Body>("body"));
  }
  friend bool operator==(const DataStructures::PaymentTypeTurnoverArray2&, const DataStructures::PaymentTypeTurnoverArray2&) = default;
};

// Total of one payment type.
struct TogetherPayments {
  std::string PaymentType;
  std::int64_t TotalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TogetherPayments;
    return Fields(Field<&T::PaymentType>("PaymentType", NoTag), Field<&T::TotalPrice>("TotalPrice", NoTag));
  }
  friend bool operator==(const DataStructures::TogetherPayments&, const DataStructures::TogetherPayments&) = default;
};

// The payment totals of one group, for printouts; the group's name is under "cash_register_id".
struct PaymentTypesGroupTurnoverPrintout2 {
  platform::List<DataStructures::TogetherPayments> Body;
  std::string GroupName;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypesGroupTurnoverPrintout2;
    return Fields(Field<&T::Body>("body"), Field<&T::GroupName>("cash_register_id"));
  }
  friend bool operator==(const DataStructures::PaymentTypesGroupTurnoverPrintout2&, const DataStructures::PaymentTypesGroupTurnoverPrintout2&) = default;
};

// How many bills and reversals a payment type had.
struct PaymentTypeReceiptReversalCount {
  std::string PaymentType;
  std::int64_t ReceiptCount = 0;
  std::int64_t ReversalCount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PaymentTypeReceiptReversalCount;
    return Fields(Field<&T::PaymentType>("payment_type"), Field<&T::ReceiptCount>("receipt_count"),
                  Field<&T::ReversalCount>("reversal_count"));
  }
  friend bool operator==(const DataStructures::PaymentTypeReceiptReversalCount&, const DataStructures::PaymentTypeReceiptReversalCount&) = default;
};

// One product's sold quantity (hundredths) and amount.
struct CategoriesProducts {
  std::string Product;
  std::string ProductCode;
  std::int64_t Quantity = 0;
  std::int64_t TotalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CategoriesProducts;
    return Fields(Field<&T::Product>("product"), Field<&T::ProductCode>("product_code"),
                  Field<&T::Quantity>("quantity"), Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const DataStructures::CategoriesProducts&, const DataStructures::CategoriesProducts&) = default;
};

// Turnover of one product category.
struct CategoriesTurnover {
  std::string Category;
  platform::List<DataStructures::CategoriesProducts> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CategoriesTurnover;
    return Fields(Field<&T::Category>("category"), Field<&T::Products>("products"));
  }
  friend bool operator==(const DataStructures::CategoriesTurnover&, const DataStructures::CategoriesTurnover&) = default;
};

// Everything the end-of-day report shows.
struct EndOfDayTurnover {
  std::string Author;
  platform::List<DataStructures::TogetherPayments> PaymentTypes;
  platform::List<DataStructures::CategoriesProducts> CategoriesTurnover;
  platform::List<DataStructures::PaymentTypesSeparate> VatGroupsTurnover;
  platform::List<DataStructures::PaymentTypeTurnoverArray2> PaymentTypeEmployeeGroups;
  platform::List<DataStructures::OpenTable> OpenTablesTurnover;
  platform::List<std::string> NumberingTurnover;
  platform::List<DataStructures::PaymentTypeReceiptReversalCount> ReceiptReversalCounts;
  bool PrintOnlyCashRegister = false;
  std::int64_t CopyNumber = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::EndOfDayTurnover;
    return Fields(Field<&T::Author>("author"), Field<&T::PaymentTypes>("payment_types"),
                  Field<&T::CategoriesTurnover>("categories_turnover"),
                  Field<&T::VatGroupsTurnover>("vat_groups_turnover"),
                  Field<&T::PaymentTypeEmployeeGroups>("payment_type_employee_groups"),
                  Field<&T::OpenTablesTurnover>("open_tables_turnover"),
                  Field<&T::NumberingTurnover>("numbering_turnover"),
                  Field<&T::ReceiptReversalCounts>("receipt_reversal_counts"),
                  Field<&T::PrintOnlyCashRegister>("print_only_cash_register"), Field<&T::CopyNumber>("copy_number"));
  }
  friend bool operator==(const DataStructures::EndOfDayTurnover&, const DataStructures::EndOfDayTurnover&) = default;
};

// One reversal bill.
struct ReversalBillsTurnover {
  std::string Employee;
  std::int64_t TotalPrice = 0;
  platform::Time Timestamp;
  std::string BillIdentifier;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ReversalBillsTurnover;
    return Fields(Field<&T::Employee>("employee"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::BillIdentifier>("bill_identifier"));
  }
  friend bool operator==(const DataStructures::ReversalBillsTurnover&, const DataStructures::ReversalBillsTurnover&) = default;
};

// One bill with a discount.
struct BillsWithDiscounts {
  std::string Employee;
  std::int64_t DiscountValue = 0;
  std::string BillIdentifier;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::BillsWithDiscounts;
    return Fields(Field<&T::Employee>("employee"), Field<&T::DiscountValue>("discount_value"),
                  Field<&T::BillIdentifier>("bill_identifier"));
  }
  friend bool operator==(const DataStructures::BillsWithDiscounts&, const DataStructures::BillsWithDiscounts&) = default;
};

// One bill with a tip.
struct BillsWithTips {
  std::string Employee;
  std::int64_t TipValue = 0;
  std::string BillIdentifier;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::BillsWithTips;
    return Fields(Field<&T::Employee>("employee"), Field<&T::TipValue>("tip_value"),
                  Field<&T::BillIdentifier>("bill_identifier"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const DataStructures::BillsWithTips&, const DataStructures::BillsWithTips&) = default;
};

// Tips taken with one payment type.
struct TipObject {
  std::string PaymentType;
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TipObject;
    return Fields(Field<&T::PaymentType>("payment_type"), Field<&T::Amount>("amount"));
  }
  friend bool operator==(const DataStructures::TipObject&, const DataStructures::TipObject&) = default;
};

// Tips of one employee.
struct TipPrintouts {
  std::string EmployeeName;
  platform::List<DataStructures::TipObject> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TipPrintouts;
    return Fields(Field<&T::EmployeeName>("employee_name"), Field<&T::PaymentTypes>("payment_types"));
  }
  friend bool operator==(const DataStructures::TipPrintouts&, const DataStructures::TipPrintouts&) = default;
};

// Tips of one cash register.
struct TipCashRegisterPrintouts {
  std::string CashRegister;
  platform::List<DataStructures::TipObject> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TipCashRegisterPrintouts;
    return Fields(Field<&T::CashRegister>("cash_register"), Field<&T::PaymentTypes>("payment_types"));
  }
  friend bool operator==(const DataStructures::TipCashRegisterPrintouts&, const DataStructures::TipCashRegisterPrintouts&) = default;
};

// The products an employee sold.
struct MostSoldProductByEmployee {
  platform::ObjectId Id;
  std::string EmployeeName;
  platform::List<DataStructures::IssuedProduct> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::MostSoldProductByEmployee;
    return Fields(Field<&T::Id>("id"), Field<&T::EmployeeName>("employee_name"), Field<&T::Products>("products"));
  }
  friend bool operator==(const DataStructures::MostSoldProductByEmployee&, const DataStructures::MostSoldProductByEmployee&) = default;
};

// One open table on the open-tables printout.
struct OpenTablePrintout {
  std::string TableName;
  std::int64_t NumOfOpenTabs = 0;
  std::int64_t Total = 0;
  platform::Time Timestamp;
  std::string Employee;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::OpenTablePrintout;
    return Fields(Field<&T::TableName>("table_name"), Field<&T::NumOfOpenTabs>("num_of_open_tabs"),
                  Field<&T::Total>("total"), Field<&T::Timestamp>("timestamp"), Field<&T::Employee>("employee"));
  }
  friend bool operator==(const DataStructures::OpenTablePrintout&, const DataStructures::OpenTablePrintout&) = default;
};

// The period of a report as printed: both dates written day.month.year. No keys of its own.
struct TimePeriod {
  std::string StartTime;
  std::string EndTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimePeriod;
    return Fields(Field<&T::StartTime>("StartTime", NoTag), Field<&T::EndTime>("EndTime", NoTag));
  }
  friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
};

// ---- stock and bill details ----

// Stock of one product.
struct StockItems {
  std::string ProductCode;
  std::string Name;
  std::int64_t Stock = 0;
  std::string Unit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockItems;
    return Fields(Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"), Field<&T::Stock>("stock"),
                  Field<&T::Unit>("unit"));
  }
  friend bool operator==(const DataStructures::StockItems&, const DataStructures::StockItems&) = default;
};

// Stock of one group.
struct StockGroup {
  std::string Name;
  platform::List<DataStructures::StockItems> Items;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockGroup;
    return Fields(Field<&T::Name>("name"), Field<&T::Items>("items"));
  }
  friend bool operator==(const DataStructures::StockGroup&, const DataStructures::StockGroup&) = default;
};

// A stock row with the stock already as text.
struct StockItems2 {
  std::string ProductCode;
  std::string Name;
  std::string Stock;
  std::string Unit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockItems2;
    return Fields(Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"), Field<&T::Stock>("stock"),
                  Field<&T::Unit>("unit"));
  }
  friend bool operator==(const DataStructures::StockItems2&, const DataStructures::StockItems2&) = default;
};

// A titled block of stock rows for printouts.
struct StockArray2 {
  std::string Text;
  platform::List<DataStructures::StockItems2> Body;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::StockArray2;
    return Fields(Field<&T::Text>("text"), Field<&T::Body>("body"));
  }
  friend bool operator==(const DataStructures::StockArray2&, const DataStructures::StockArray2&) = default;
};

// An ingredient used by a bill's products.
struct BillDetailsIngredient {
  std::string Name;
  std::string CategoryName;
  std::int64_t TotalQuantity = 0;
  std::string PackagingUnit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::BillDetailsIngredient;
    return Fields(Field<&T::Name>("name"), Field<&T::CategoryName>("category_name"),
                  Field<&T::TotalQuantity>("total_quantity"), Field<&T::PackagingUnit>("packaging_unit"));
  }
  friend bool operator==(const DataStructures::BillDetailsIngredient&, const DataStructures::BillDetailsIngredient&) = default;
};

// The same row for printouts.
struct PrintBillDetailIngredients {
  std::string Name;
  std::string CategoryName;
  std::int64_t TotalQty = 0;
  std::string PackagingUnit;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintBillDetailIngredients;
    return Fields(Field<&T::Name>("Name", NoTag), Field<&T::CategoryName>("CategoryName", NoTag),
                  Field<&T::TotalQty>("TotalQty", NoTag), Field<&T::PackagingUnit>("PackagingUnit", NoTag));
  }
  friend bool operator==(const DataStructures::PrintBillDetailIngredients&, const DataStructures::PrintBillDetailIngredients&) = default;
};

// ---- order tickets ----

// A line to print on a kitchen or bar ticket.
struct ProductToBePrinted {
  platform::ObjectId ProductId;
  std::string Name;
  std::int64_t Quantity = 0;
  std::int64_t Price = 0;
  std::string Notes;
  platform::List<DataStructures::AdditionalOrderOption> AdditionalOrderOptions;
  platform::List<DataStructures::DeletedProductOrderOption> OrderOptions;
  std::optional<DataStructures::CourseMenu> CourseMenu;
  bool Printed = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ProductToBePrinted;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::Name>("name"), Field<&T::Quantity>("quantity"),
                  Field<&T::Price>("price"), Field<&T::Notes>("notes"),
                  Field<&T::AdditionalOrderOptions>("additional_order_options"),
                  Field<&T::OrderOptions>("order_options"), Field<&T::CourseMenu>("course_menu", OmitEmpty),
                  Field<&T::Printed>("printed"));
  }
  friend bool operator==(const DataStructures::ProductToBePrinted&, const DataStructures::ProductToBePrinted&) = default;
};

// A line as printed.
struct PrintedOrderProduct {
  std::string Product;
  std::int64_t Quantity = 0;
  std::int64_t Price = 0;
  platform::List<std::string> Options;
  std::string Notes;
  std::optional<DataStructures::CourseMenu> CourseMenu;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintedOrderProduct;
    return Fields(Field<&T::Product>("product"), Field<&T::Quantity>("quantity"), Field<&T::Price>("price"),
                  Field<&T::Options>("options"), Field<&T::Notes>("notes"), Field<&T::CourseMenu>("course_menu"));
  }
  friend bool operator==(const DataStructures::PrintedOrderProduct&, const DataStructures::PrintedOrderProduct&) = default;
};

// The lines of one course.
struct CourseMenuPrintout {
  std::string CourseMenu;
  std::string CourseMenuShort;
  std::int64_t CourseMenuIndex = 0;
  platform::List<DataStructures::PrintedOrderProduct> Products;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::CourseMenuPrintout;
    return Fields(Field<&T::CourseMenu>("course_menu"), Field<&T::CourseMenuShort>("course_menu_short"),
                  Field<&T::CourseMenuIndex>("course_menu_index"), Field<&T::Products>("products"));
  }
  friend bool operator==(const DataStructures::CourseMenuPrintout&, const DataStructures::CourseMenuPrintout&) = default;
};

// ---- print request ----

// A print job for a printer of another cash register, sent through the cloud. Type is a local
// report type (below); Data is written as base64.
struct PrintRequest {
  platform::ObjectId PrinterId;
  std::int64_t Type = 0;
  std::string Uuid;
  platform::Bytes Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintRequest;
    return Fields(Field<&T::PrinterId>("printer_id"), Field<&T::Type>("type"), Field<&T::Uuid>("uuid"),
                  Field<&T::Data>("data"));
  }
  friend bool operator==(const DataStructures::PrintRequest&, const DataStructures::PrintRequest&) = default;
};

// ---- WebSocket messages ----

// Change notice pushed to every connected front end: what changed and the id of the changed record.
struct MessageFrontEnd {
  std::string Type;
  std::string Id;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::MessageFrontEnd;
    return Fields(Field<&T::Type>("type"), Field<&T::Id>("id"));
  }
  friend bool operator==(const DataStructures::MessageFrontEnd&, const DataStructures::MessageFrontEnd&) = default;
};

// A message read from a front end's connection.
struct WebSocketMessage {
  std::string Type;
  platform::RawJSON Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WebSocketMessage;
    return Fields(Field<&T::Type>("type"), Field<&T::Data>("data"));
  }
  friend bool operator==(const DataStructures::WebSocketMessage&, const DataStructures::WebSocketMessage&) = default;
};

// Accumulator of the report scans while they add up payment types; never written as JSON.
struct PaymentTypesCashRegisterTurnOverTurnoverMap {
  std::map<std::string, PaymentTypeObject> PaymentTypeCashRegister;
  std::int64_t Sum = 0;
  std::string PaymentTypeName;

  friend bool operator==(const PaymentTypesCashRegisterTurnOverTurnoverMap&,
                         const PaymentTypesCashRegisterTurnOverTurnoverMap&) = default;
};

// Local report types: the numbers that the print dispatcher, the cloud's print requests and the
// printouts use.
inline constexpr std::int64_t InvalidConst = -1;
inline constexpr std::int64_t InvoiceConst = 0;
inline constexpr std::int64_t PrintedOrderConst = 1;
inline constexpr std::int64_t ProductsByEmployeeConst = 2;
inline constexpr std::int64_t EmployeeTurnoverConst = 3;
inline constexpr std::int64_t ProductsTurnoverConst = 4;
inline constexpr std::int64_t CategoriesTurnoverConst = 5;
inline constexpr std::int64_t CashRegisterTurnoverConst = 6;
inline constexpr std::int64_t PaymentTypesTurnoverConst = 7;
inline constexpr std::int64_t ReversalBillsTurnoverConst = 8;
inline constexpr std::int64_t BillsWithDiscountsConst = 9;
inline constexpr std::int64_t StockConst = 10;
inline constexpr std::int64_t EndOfDayTurnoverConst = 11;
inline constexpr std::int64_t RawTextConst = 12;
inline constexpr std::int64_t OpenCashDrawerConst = 13;
inline constexpr std::int64_t TestPrintout = 14;
inline constexpr std::int64_t InformativePrintout = 15;
inline constexpr std::int64_t PrintChangedProducts = 16;
inline constexpr std::int64_t InventorySheetPrintout = 17;
inline constexpr std::int64_t SlipPrintout = 18;
inline constexpr std::int64_t EmployeeTime = 19;
inline constexpr std::int64_t TipsPerPaymentTypesPrintout = 20;
inline constexpr std::int64_t TipWithdrawalSlipPrintout = 21;
inline constexpr std::int64_t BillsWithTipsConst = 22;
inline constexpr std::int64_t MojeKarteSlipPrintout = 23;
inline constexpr std::int64_t ReconciliationPrintout = 24;
inline constexpr std::int64_t ReturnablePackagingPrintout = 25;
inline constexpr std::int64_t ReturnablePackagingStatePrintout = 26;
inline constexpr std::int64_t ReturnablePackagingTurnoverPrintout = 27;
inline constexpr std::int64_t WoltPrintOrder = 28;
inline constexpr std::int64_t PrinterBeep = 29;
inline constexpr std::int64_t MostSoldProductByEmployeePrintout = 30;
inline constexpr std::int64_t IssuedBillsWithNotesPrintout = 31;
inline constexpr std::int64_t OpenTables = 32;
inline constexpr std::int64_t OpenTablesEmployee = 33;
inline constexpr std::int64_t DepositSpecificationPrintout = 34;
inline constexpr std::int64_t BillDetailsPrintout = 35;
inline constexpr std::int64_t BillDetailsIngredientsPrintout = 36;
inline constexpr std::int64_t EmployeeSchedulePrintout = 37;
inline constexpr std::int64_t AllEmployeesSchedulePrintout = 38;
inline constexpr std::int64_t OrderNumberSlipPrintout = 39;

}  // namespace DataStructures
