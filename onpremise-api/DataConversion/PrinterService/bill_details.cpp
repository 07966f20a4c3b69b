/*
 * Copies one open bill into a protobuf message in a single pass: the header, then one repeated
 * entry for each product line, deleted line and ingredient, in the order of the input lists. No
 * amount is computed, rounded or checked against another, so the totals are those the bill already
 * carries. Only the adder of a product line is resolved here, through the map; the other names
 * arrive ready to print.
 */
#include "onpremise-api/DataConversion/PrinterService/bill_details.h"

namespace PrinterService {
namespace {

// A time that was never set prints as 0, not as the far past.
std::int64_t unixOrZero(const platform::Time& t) { return t.IsZero() ? 0 : t.Unix(); }

}  // namespace

PrintService::BillDetails ConvertBillDetails(const DataStructures::OrderBill& bill,
                                             const platform::List<DataStructures::DeletedProduct>& deletedProducts,
                                             const std::string& businessUnitName, const std::string& tableName,
                                             std::int64_t tableOpenedAt, const std::string& createdByEmployeeName,
                                             const std::string& author,
                                             const std::map<std::string, std::string>& employeesMap,
                                             const platform::List<DataStructures::BillDetailsIngredient>& ingredients) {
  PrintService::BillDetails details;
  details.set_author(author);

  // Asking for the mutable header creates it, so the message has a header even when every value in
  // it is zero or empty.
  auto* header = details.mutable_header();
  header->set_created_at_timestamp(bill.Timestamp.Unix());
  header->set_discount(bill.Discount);
  // A bill without a note gives an empty string, as one without a buyer does below. Only the
  // note's description is sent, not its title.
  header->set_notes(bill.BillNote ? bill.BillNote->Description : std::string());
  header->set_total_price(bill.TotalPrice);
  header->set_business_unit_name(businessUnitName);
  header->set_table_name(tableName);
  header->set_table_opened_at_timestamp(tableOpenedAt);
  header->set_created_by_employee_name(createdByEmployeeName);
  header->set_buyer_name(bill.Buyer ? bill.Buyer->Name : std::string());

  for (const auto& line : bill.Products) {
    auto* item = details.add_items();
    item->set_product_name(line.Product.Name);
    item->set_quantity(line.Quantity);
    item->set_price(line.Price);
    item->set_discount(line.Discount);
    item->set_total_price(line.TotalPrice);
    item->set_added_at_timestamp(line.Timestamp.Unix());
    // The map is const, so it is searched with find; on a miss the setter is skipped and the field
    // keeps its protobuf default.
    if (auto found = employeesMap.find(line.AddedByEmployee.Hex()); found != employeesMap.end()) {
      item->set_employee_name(found->second);
    }
    item->set_printed(line.Printed);
    item->set_printed_timestamp(unixOrZero(line.PrintedChangeTimestamp));
    item->set_notes(line.Notes);
  }

  // A deleted entry wraps the whole former line, hence Product.Product for the name. The employee
  // is the one named in the deletion record, not the line's adder, and needs no lookup.
  for (const auto& deleted : deletedProducts) {
    auto* item = details.add_deleted_items();
    item->set_product_name(deleted.Product.Product.Name);
    item->set_quantity(deleted.Product.Quantity);
    item->set_price(deleted.Product.Price);
    item->set_discount(deleted.Product.Discount);
    item->set_total_price(deleted.Product.TotalPrice);
    item->set_deleted_at_timestamp(deleted.DeletedTime.Unix());
    item->set_employee_name(deleted.Employee.Name);
  }

  for (const auto& ingredient : ingredients) {
    auto* out = details.add_ingredients();
    out->set_name(ingredient.Name);
    out->set_category_name(ingredient.CategoryName);
    out->set_total_quantity(ingredient.TotalQuantity);
    out->set_packaging_unit(ingredient.PackagingUnit);
  }
  return details;
}

}  // namespace PrinterService
