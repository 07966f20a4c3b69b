/*
 * Flattens turnover records into printer messages by appending text cells one after another to
 * repeated string fields. The order of the Add calls is therefore the column order, and a reader
 * can only split a list into rows by knowing how many cells a row has. addRateRow serves both the
 * cash-register and the end-of-day report, and addPaymentRows both payment-type reports, so a
 * change to either alters two printouts. The category report sorts its input before writing cells;
 * the other reports write rows as they come.
 */
#include "onpremise-api/DataConversion/PrinterService/turnovers.h"

#include <algorithm>

#include "onpremise-api/DataConversion/PrinterService/cells.h"
#include "onpremise-api/foundation/Localization/collation.h"

namespace PrinterService {
namespace {

using cells::Add;
using cells::Money;
using Cells = google::protobuf::RepeatedPtrField<std::string>;

// One tax-rate row as the cash-register and end-of-day reports print it.
template <class Row>
void addRateRow(Cells* out, const Row& row, bool hasConsumptionTax) {
  // The flag decides the row width, 4 or 6 cells, so it must be the same for all rows of a list
  // and match the has_consumption_tax value the callers put in the message.
  Add(out, row.TaxRate);
  if (hasConsumptionTax) Add(out, row.ConsumptionRate);
  Add(out, Money(row.Net));
  Add(out, Money(row.Tax));
  // The rate "/" prints a zero amount whatever Consumption holds. The cell is still written,
  // because leaving it out would shift the total and every following row by one column.
  if (hasConsumptionTax) Add(out, Money(row.ConsumptionRate == "/" ? 0 : row.Consumption));
  Add(out, Money(row.TotalPrice));
}

// The comparator must stay a strict "less than" (< 0), as std::stable_sort requires; with <= 0,
// equal names would break it. Entries whose names compare equal keep their input order.
template <class Rows, class Name>
void sortBySlovenianName(Rows& rows, Name name) {
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return Localization::CompareSlovenian(name(a), name(b)) < 0;
  });
}

}  // namespace

PrintService::CashRegisterTurnover ConvertCashRegisterTurnover(
    const platform::List<DataStructures::CashRegisterTurnover>& rows, const std::string& employeeName,
    bool printOnlyForThisCashRegister, const DataStructures::TimePeriod& timePeriod, bool hasConsumptionTax) {
  PrintService::CashRegisterTurnover message;
  message.set_author(employeeName);
  // Two rows give 8 cells in the body, or 12 with consumption tax; no rows leave the body empty
  // while the other fields are still set.
  for (const auto& row : rows) addRateRow(message.mutable_body(), row, hasConsumptionTax);
  message.set_print_only_cash_register(printOnlyForThisCashRegister);
  *message.mutable_time_period() = cells::Period(timePeriod);
  message.set_has_consumption_tax(hasConsumptionTax);
  return message;
}

// Reorders the caller's list in place. The accessor returns a reference, so comparisons do not
// copy the names.
void sortCategories(platform::List<DataStructures::CategoriesTurnover>& categories) {
  sortBySlovenianName(categories, [](const DataStructures::CategoriesTurnover& c) -> const std::string& {
    return c.Category;
  });
}

void sortProducts(platform::List<DataStructures::CategoriesProducts>& products) {
  sortBySlovenianName(products, [](const DataStructures::CategoriesProducts& p) -> const std::string& {
    return p.Product;
  });
}

// Takes the categories by value because both sorts work in place on this parameter.
PrintService::CategoriesTurnover ConvertCategoriesTurnover(platform::List<DataStructures::CategoriesTurnover> categories,
                                                           const std::string& employeeName,
                                                           const DataStructures::TimePeriod& timePeriod) {
  PrintService::CategoriesTurnover message;
  message.set_author(employeeName);
  sortCategories(categories);
  // The loop variable is a non-const reference because sortProducts reorders the category's own
  // product list, which has to happen before its cells are written below.
  for (auto& category : categories) {
    sortProducts(category.Products);
    auto* out = message.add_categories();
    out->set_text(category.Category);
    // A category with two products gives 6 cells; one without products still appears, with its
    // name and an empty body.
    for (const auto& product : category.Products) {
      Add(out->mutable_body(), product.Product);
      Add(out->mutable_body(), cells::Pieces(product.Quantity));
      Add(out->mutable_body(), Money(product.TotalPrice));
    }
  }
  *message.mutable_time_period() = cells::Period(timePeriod);
  return message;
}

PrintService::EndOfDayTurnover ConvertEndOfDayTurnover(const DataStructures::EndOfDayTurnover& turnover,
                                                       const std::string& employeeName, std::int64_t copyNumber,
                                                       const DataStructures::TimePeriod& timePeriod,
                                                       bool hasConsumptionTax) {
  PrintService::EndOfDayTurnover message;
  auto* object = message.mutable_end_of_day_turnover();
  for (const auto& row : turnover.PaymentTypes) {
    Add(object->mutable_payment_types(), row.PaymentType);
    Add(object->mutable_payment_types(), Money(row.TotalPrice));
  }
  // The category's name travels in Product here; quantities are not printed.
  for (const auto& row : turnover.CategoriesTurnover) {
    Add(object->mutable_categories_turnover(), row.Product);
    Add(object->mutable_categories_turnover(), Money(row.TotalPrice));
  }
  // Uses the same flag that is stored in the message further down; the two must agree for these
  // rows to be split correctly.
  for (const auto& row : turnover.VatGroupsTurnover) addRateRow(object->mutable_vat_groups_turnover(), row, hasConsumptionTax);
  for (const auto& group : turnover.PaymentTypeEmployeeGroups) {
    auto* out = object->add_payment_type_employee_groups();
    out->set_text(group.Text);
    // The scan puts the payment type's name in TaxRate in these rows.
    for (const auto& row : group.Body) {
      Add(out->mutable_body(), row.TaxRate);
      Add(out->mutable_body(), Money(row.TotalPrice));
    }
  }
  // Rows of 3 cells: table name, number of bills as a plain integer text, total.
  for (const auto& table : turnover.OpenTablesTurnover) {
    Add(object->mutable_open_tables_turnover(), table.TableName);
    Add(object->mutable_open_tables_turnover(), std::to_string(table.NumOfBills));
    Add(object->mutable_open_tables_turnover(), Money(table.TotalPrice));
  }
  // These texts are copied one to one, so any row structure comes from the input and not from this
  // loop.
  for (const auto& text : turnover.NumberingTurnover) Add(object->mutable_numbering_turnover(), text);
  object->set_copy_number(copyNumber);
  // Unlike the sections above, the counts travel as typed fields of their own message, not as text
  // cells.
  for (const auto& count : turnover.ReceiptReversalCounts) {
    auto* out = object->add_receipt_reversal_counts();
    out->set_payment_type(count.PaymentType);
    out->set_receipt_count(count.ReceiptCount);
    out->set_reversal_count(count.ReversalCount);
  }
  message.set_author(employeeName);
  *message.mutable_time_period() = cells::Period(timePeriod);
  message.set_has_consumption_tax(hasConsumptionTax);
  message.set_print_only_cash_register(false);
  return message;
}

namespace {

// Only appends and never clears, so repeated calls on the same list put the groups one behind the
// other; the combined report relies on this.
void addPaymentRows(Cells* out, const DataStructures::PaymentTypesGroupTurnoverPrintout2& group) {
  for (const auto& row : group.Body) {
    Add(out, row.PaymentType);
    Add(out, Money(row.TotalPrice));
  }
}

}  // namespace

PrintService::PaymentTypesTurnover ConvertPaymentTypeTurnover(
    const platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>& groups, const std::string& employeeName,
    bool printOnlyThisCashRegister, const DataStructures::TimePeriod& timePeriod, const std::string& reportTitleKey) {
  PrintService::PaymentTypesTurnover message;
  message.set_author(employeeName);
  for (const auto& group : groups) {
    // One object per group, even when the group has no rows; without groups the message has no
    // object at all.
    auto* object = message.add_payment_type_turnover();
    object->set_name(group.GroupName);
    addPaymentRows(object->mutable_body(), group);
  }
  message.set_print_only_cash_register(printOnlyThisCashRegister);
  message.set_type("BLAGAJNA: ");
  message.set_report_title_key(reportTitleKey);
  *message.mutable_time_period() = cells::Period(timePeriod);
  return message;
}

PrintService::PaymentTypesTurnover ConvertPaymentTypeTurnoverTogether(
    const platform::List<DataStructures::PaymentTypesGroupTurnoverPrintout2>& groups,
    const DataStructures::TimePeriod& timePeriod, const std::string& author) {
  PrintService::PaymentTypesTurnover message;
  message.set_author(author);
  // Created before the loop, so there is exactly one object even when the groups are empty, and
  // all groups share its body.
  auto* object = message.add_payment_type_turnover();
  // Two groups that both contain the same payment type, with one row each, give two separate rows
  // (4 cells), not one summed row.
  for (const auto& group : groups) addPaymentRows(object->mutable_body(), group);
  message.set_print_only_cash_register(false);
  message.set_report_title_key("payment_type_turnover");
  *message.mutable_time_period() = cells::Period(timePeriod);
  return message;
}

PrintService::ReturnablePackagingTurnover ConvertReturnablePackagingTurnover(
    const platform::List<DataStructures::ReturnablePackagingTurnover>& turnover, const std::string& author,
    bool printOnlyForThisCashRegister) {
  PrintService::ReturnablePackagingTurnover message;
  // Each entry is written twice: as a name and price row in the summary list, and as an object of
  // its own that holds its packaging rows. An entry without packaging keeps the object with an
  // empty body.
  for (const auto& entry : turnover) {
    Add(message.mutable_payment_types(), entry.Name);
    Add(message.mutable_payment_types(), Money(entry.Price));
    auto* perType = message.add_returnable_packaging_payment_type();
    perType->set_payment_type(entry.Name);
    for (const auto& packaging : entry.Packaging) {
      Add(perType->mutable_body(), packaging.Name);
      // The issued quantity carries 6 implied decimals, like money.
      Add(perType->mutable_body(), Money(packaging.IssuedQty));
      Add(perType->mutable_body(), Money(packaging.TotalIssuedPrice));
    }
  }
  message.set_print_only_cash_register(printOnlyForThisCashRegister);
  message.set_author(author);
  return message;
}

}  // namespace PrinterService
