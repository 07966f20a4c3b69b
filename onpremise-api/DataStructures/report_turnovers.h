// Turnover figures that the store's report scans hand to the printouts and previews: per cash register
// and tax rate, per payment type and group, per category and product, the end-of-day report, the lists
// of reversals, discounts and tips, the products each employee sold and the open tables; and the
// accumulator in which the scans add payment types up.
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
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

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

// Accumulator of the report scans while they add up payment types; never written as JSON.
struct PaymentTypesCashRegisterTurnOverTurnoverMap {
  std::map<std::string, PaymentTypeObject> PaymentTypeCashRegister;
  std::int64_t Sum = 0;
  std::string PaymentTypeName;

  friend bool operator==(const PaymentTypesCashRegisterTurnOverTurnoverMap&,
                         const PaymentTypesCashRegisterTurnOverTurnoverMap&) = default;
};

}  // namespace DataStructures
