/*
 * Builds the printer messages for stock lists, inventory sheets, working time, schedules,
 * deposits, sold products and open tables. Lists printed as tables become one flat run of cell
 * texts, so a row must add its full number of cells or the rows after it shift. Both stock
 * messages use convertFromDefaultToUnit, which looks a unit up in GetStockTypes and scales the
 * integer stock by its factor. Schedules and deposits are copied into nested messages instead,
 * with their numbers left as numbers.
 */
#include "onpremise-api/DataConversion/PrinterService/stock_and_staff.h"

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/PrinterService/cells.h"

namespace PrinterService {
namespace {

using cells::Add;

// The digits of `value` / 10^decimals, exactly (a stock is an integer of base units).
std::string scaled(std::int64_t value, int decimals) {
  // The sign is set aside first, since -5 / 100 has a whole part of 0 and would lose it. The
  // unsigned magnitude also holds the smallest int64 value.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / divisor);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % divisor);
    text += '.';
    // The remainder has lost its leading zeros: 5 with two decimals needs one zero back to read
    // "0.05". It is below the divisor, so it never has more digits than `decimals` and the
    // subtraction cannot wrap.
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
}

// Counts how often the factor can be divided by ten, 1000 giving 3 and 1 giving 0. The result fits
// powers of ten alone, so a factor of 50 in GetStockTypes would be taken for 10.
int decimalsOf(std::int64_t factor) {
  int decimals = 0;
  for (; factor >= 10; factor /= 10) ++decimals;
  return decimals;
}

}  // namespace

// Each entry holds the unit name to match, the text to print and the number of base units in one
// unit. With 1000 for kg the base is the gram; with 100 for Kos it is a hundredth of a piece.
std::vector<StockType> GetStockTypes() {
  return {{"g", "g", 1},       {"dag", "dag", 10}, {"kg", "kg", 1000}, {"mL", "mL", 1},
          {"dL", "dL", 100},   {"L", "L", 1000},   {"mm", "mm", 1},    {"cm", "cm", 10},
          {"dm", "dm", 100},   {"m", "m", 1000},   {"EUR", "EUR", 1000000}, {"Kos", "kos", 100}};
}

std::pair<std::string, std::string> convertFromDefaultToUnit(std::int64_t stock, const std::string& convertUnit) {
  for (const auto& type : GetStockTypes()) {
    if (type.Type == convertUnit) return {scaled(stock, decimalsOf(type.Factor)), type.Format};
  }
  // An unlisted unit gives no scale, so the stock is not shown, whatever its value.
  return {"0", "/"};
}

// Rows have four cells: product code, name, amount and unit. A group without items still gets its
// heading.
PrintService::Stock ConvertStock(const platform::List<DataStructures::StockGroup>& groups,
                                 const std::string& employeeName, bool current) {
  PrintService::Stock message;
  message.set_author(employeeName);
  for (const auto& group : groups) {
    auto* out = message.add_stock_array();
    out->set_text(group.Name);
    for (const auto& item : group.Items) {
      auto [stock, unit] = convertFromDefaultToUnit(item.Stock, item.Unit);
      Add(out->mutable_body(), item.ProductCode);
      Add(out->mutable_body(), item.Name);
      Add(out->mutable_body(), std::move(stock));
      Add(out->mutable_body(), std::move(unit));
    }
  }
  message.set_current_stock(current);
  return message;
}

// Rows have three cells, with no product code and with underscores where ConvertStock prints the
// amount. The current-stock flag is left unset and so reads as false.
PrintService::Stock ConvertInventorySheet(const platform::List<DataStructures::StockGroup>& groups,
                                          const std::string& employeeName) {
  PrintService::Stock message;
  message.set_author(employeeName);
  for (const auto& group : groups) {
    auto* out = message.add_stock_array();
    out->set_text(group.Name);
    for (const auto& item : group.Items) {
      Add(out->mutable_body(), item.Name);
      Add(out->mutable_body(), std::string(48, '_'));
      Add(out->mutable_body(), convertFromDefaultToUnit(item.Stock, item.Unit).second);
    }
  }
  return message;
}

PrintService::EmployeeTime ConvertEmployeeTime(const platform::List<DataStructures::EmployeeTimePerDay>& employees,
                                               const std::string& employeeName,
                                               const DataStructures::TimePeriod& timePeriod, const platform::Time&) {
  PrintService::EmployeeTime message;
  message.set_author(employeeName);
  *message.mutable_time_period() = cells::Period(timePeriod);
  for (const auto& employee : employees) {
    auto* out = message.add_employee_time_object();
    out->set_employeename(employee.Employee.Name);
    // The totals are taken as given, not added up from the rows, so days left out below do not
    // lower them.
    out->set_work(cells::Duration(employee.Total.Work));
    out->set_lunch(cells::Duration(employee.Total.Lunch));
    out->set_total(cells::Duration(employee.Total.Total));
    for (const auto& day : employee.Days) {
      // Besides leaving out the day, this keeps front() and back() away from an empty list.
      if (day.Events.empty()) continue;
      Add(out->mutable_body(), cells::Date(day.Date));
      Add(out->mutable_body(), cells::Duration(day.Duration.Work));
      Add(out->mutable_body(), cells::Duration(day.Duration.Lunch));
      Add(out->mutable_body(), cells::Clock(day.Events.front().Timestamp));
      // With one event, front and back are the same entry, and the start would print as the end
      // too. The empty text holds the place, so the row keeps its six cells.
      Add(out->mutable_body(), day.Events.size() >= 2 ? cells::Clock(day.Events.back().Timestamp) : std::string());
      Add(out->mutable_body(), cells::Duration(day.Duration.Total));
    }
  }
  return message;
}

// The source and target entries are separate generated types, hence the copying by hand at three
// levels: entry, day and shift.
PrintService::EmployeeScheduleEntry convertScheduleEntry(const TarnoEndpointAPI_gRPC::EmployeeScheduleEntry& entry) {
  PrintService::EmployeeScheduleEntry out;
  out.set_employee_id(entry.employee_id());
  out.set_employee_name(entry.employee_name());
  for (const auto& day : entry.days()) {
    auto* outDay = out.add_days();
    outDay->set_date(day.date());
    outDay->set_weekday(day.weekday());
    outDay->set_date_label(day.date_label());
    for (const auto& shift : day.shifts()) {
      auto* outShift = outDay->add_shifts();
      outShift->set_start(shift.start());
      outShift->set_end(shift.end());
    }
  }
  return out;
}

PrintService::EmployeeScheduleReport ConvertEmployeeScheduleReport(
    const TarnoEndpointAPI_gRPC::EmployeesSchedules* schedules, const std::string& authorId,
    const std::string& author, bool onlyCurrentEmployee) {
  PrintService::EmployeeScheduleReport message;
  message.set_author_id(authorId);
  message.set_author(author);
  message.set_only_current_employee(onlyCurrentEmployee);
  // Null means there is no schedule: the message then carries the author and the flag, and the
  // week fields stay at their defaults.
  if (!schedules) return message;
  message.set_iso_week(schedules->iso_week());
  message.set_week_start_label(schedules->week_start_label());
  message.set_week_end_label(schedules->week_end_label());
  for (const auto& entry : schedules->employees_schedules()) {
    *message.add_employee_schedules() = convertScheduleEntry(entry);
  }
  return message;
}

PrintService::DepositSpecification ConvertDepositSpecification(const DataStructures::DepositSpecification& deposit,
                                                               const DataStructures::DepositSpecificationConfig& config,
                                                               const std::string& employeeName) {
  PrintService::DepositSpecification message;
  message.set_author(employeeName);
  auto* outConfig = message.mutable_config();
  const auto& main = config.DepositSpecificationPaymentType;
  // Calling mutable_ creates the sub-message, and has_ would then report it as present, so it is
  // not touched for a zero id.
  if (!main.PaymentTypeId.IsZero()) {
    outConfig->mutable_deposit_specification_payment_type()->set_payment_type_id(main.PaymentTypeId.Hex());
    outConfig->mutable_deposit_specification_payment_type()->set_show_difference(main.ShowDifference);
  }
  for (const auto& shown : config.PaymentTypesToShowAtClosing) {
    if (shown.PaymentTypeId.IsZero()) continue;
    auto* out = outConfig->add_payment_types_to_show_at_closing();
    out->set_payment_type_id(shown.PaymentTypeId.Hex());
    out->set_show_difference(shown.ShowDifference);
  }
  auto* data = message.mutable_data();
  data->set_start_amount(deposit.Data.StartAmount);
  for (const auto& expense : deposit.Data.Expenses) {
    auto* out = data->add_expenses();
    out->set_name(expense.Name);
    out->set_amount(expense.Amount);
  }
  for (const auto& final : deposit.Data.FinalAmounts) {
    auto* out = data->add_final_amounts();
    out->set_payment_type_id(final.PaymentTypeId.Hex());
    out->set_payment_type_name(final.PaymentTypeName);
    out->set_expected_amount(final.Amount);
    out->set_actual_amount(final.CurrentActualAmount);
    // Actual minus expected: 95 units against 100 give -5, so a shortage is negative.
    out->set_difference(final.CurrentActualAmount - final.Amount);
  }
  data->set_finalization_index(deposit.Data.FinalizationIndex);
  return message;
}

PrintService::MostSoldProductByEmployee ConvertMostSoldProductByEmployee(
    const platform::List<DataStructures::MostSoldProductByEmployee>& employees, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod) {
  PrintService::MostSoldProductByEmployee message;
  message.set_employee_name(employeeName);
  message.set_author(employeeName);
  *message.mutable_time_period() = cells::Period(timePeriod);
  for (const auto& employee : employees) {
    auto* out = message.add_employees();
    out->set_employee_name(employee.EmployeeName);
    for (const auto& product : employee.Products) {
      auto* line = out->add_products();
      line->set_product_code(product.ProductCode);
      line->set_product_name(product.Name);
      line->set_quantity(product.Quantity);
      // The price becomes a money text here, while the quantity above stays a number.
      line->set_price(cells::Money(product.TotalPrice));
    }
  }
  return message;
}

// Rows have five cells: table, number of open tabs, date and time, employee and total. The
// employee argument is set beside the author and does not filter the rows.
PrintService::OpenTablesEmployeePrintout ConvertOpenTablesEmployeePrintout(
    const platform::List<DataStructures::OpenTablePrintout>& tables, const std::string& employee,
    const std::string& author) {
  PrintService::OpenTablesEmployeePrintout message;
  message.set_employee(employee);
  message.set_author(author);
  for (const auto& table : tables) {
    Add(message.mutable_body(), table.TableName);
    Add(message.mutable_body(), std::to_string(table.NumOfOpenTabs));
    Add(message.mutable_body(), cells::DateTime(table.Timestamp));
    Add(message.mutable_body(), table.Employee);
    Add(message.mutable_body(), cells::Money(table.Total));
  }
  return message;
}

}  // namespace PrinterService
