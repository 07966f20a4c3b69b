// The previews of staff time (work, lunch and total per business day) and of the products each employee
// sold.
#include <string>
#include <string_view>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;

}  // namespace

// The events per day and the page header are both read before the writer is made, so a failed read
// returns its error and never a half-written page. Work, lunch and total come from those reads as
// ready durations; nothing is added up here. employeeId goes to GetTimeEventsPerDay as given, and
// the loop below writes whatever employees come back.
Reports::Preview Reports::GetEmployeesTimePreview(const platform::Context& ctx, const std::string& dateStart,
                                                  const std::string& dateEnd, const platform::ObjectId& employeeId) {
  return runPreviewFrame(ctx, {"GetEmployeesTimePreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto employees = GetTimeEventsPerDay(in.Ctx, in.Start, in.End, employeeId, in.CashRegister);
    if (!employees) return platform::Fail(employees.error());
    auto header = GenerateEmployeesTimeHeader(in.Ctx, in.Start, in.End, in.CashRegister.ClientName);
    if (!header) return platform::Fail(header.error());

    // WriteTable gets its cells as one flat list with no marks between rows, so these six columns
    // and the six cells pushed per day below must stay equal in number and order.
    const std::vector<Header> columns{
        preview::column(label(in, "employee_time.date")),  preview::column(label(in, "employee_time.work")),
        preview::column(label(in, "employee_time.lunch")), preview::column(label(in, "employee_time.start")),
        preview::column(label(in, "employee_time.end")),   preview::column(label(in, "employee_time.together")),
    };
    auto w = HTMLGenerator::New();
    w.GenerateEmployeesTimeHeader(*header);
    w.WriteNL(1);
    w.WriteStringOptionsNL(label(in, "employee_time.work_time_for_employee"), HTMLGenerator::TitleCenter);
    // With no employees at all the page still has its header and title, followed by the message,
    // and is returned early.
    if (employees->empty()) {
      w.WriteStringOptionsNL(label(in, "employee_time.no_events_in_timeframe"), HTMLGenerator::MediumTitleCenter);
      return w.GenerateHTML();
    }
    for (const auto& employee : *employees) {
      w.WriteNL(1);
      w.WriteStringOptionsNL(employee.Employee.Name, HTMLGenerator::MediumTitleLeft);
      // A total of zero replaces the summary and the table with the message, even if the employee
      // has entries in Days. The name above it has already been written, so the employee still
      // shows up.
      if (employee.Total.Total.count() == 0) {
        w.WriteStringOptionsNL(label(in, "employee_time.no_events_in_timeframe"), HTMLGenerator::MediumTitleCenter);
        continue;
      }
      // Neither write in this helper ends the line. The caller wraps the value in EndOfLine or
      // EndOfClosedLine for that, so a new summary line must pass its value wrapped in the same
      // way.
      const auto summary = [&](std::string_view key, const Html& value) {
        w.WriteStringOptionsSameLine(preview::join(label(in, key), ": "), HTMLGenerator::LeftBold);
        w.WriteStringOptionsSameLine(value, HTMLGenerator::Left);
      };
      summary("employee_time.work", Html::EndOfLine(preview::hoursMinutesSeconds(employee.Total.Work.count())));
      summary("employee_time.lunch",
              Html::EndOfClosedLine(preview::hoursMinutesSeconds(employee.Total.Lunch.count())));
      summary("employee_time.together",
              Html::EndOfClosedLine(preview::hoursMinutesSeconds(employee.Total.Total.count())));
      w.WriteNL(1);

      // Made anew per employee, so one employee's days can't run into the next one's table.
      std::vector<Html> rows;
      for (const auto& day : employee.Days) {
        rows.push_back(Html::Bold(preview::dayMonthYear(day.Date)));
        rows.emplace_back(preview::hoursMinutesSeconds(day.Duration.Work.count()));
        rows.emplace_back(preview::hoursMinutesSeconds(day.Duration.Lunch.count()));
        // The start is the first event as listed, not the earliest one searched for, so the column
        // relies on the order of Events. The check comes first because front() on an empty list is
        // undefined.
        rows.emplace_back(day.Events.empty() ? std::string() : preview::clockText(day.Events.front().Timestamp, true));
        // A lone event counts as the start only: one event at 08:00 gives 08:00 and a blank end,
        // while events at 08:00 and 16:00 fill both cells.
        rows.emplace_back(day.Events.size() < 2 ? std::string() : preview::clockText(day.Events.back().Timestamp, true));
        rows.push_back(Html::Bold(preview::hoursMinutesSeconds(day.Duration.Total.count())));
      }
      w.WriteTable(rows, columns, true);
    }
    return w.GenerateHTML();
  });
}

// Groups the sold products under their employee, one table per person. The statistic is read
// before the page is opened, so its error is returned without any page being written.
Reports::Preview Reports::GetMostSoldProductByEmployeePreview(const platform::Context& ctx,
                                                              const std::string& dateStart,
                                                              const std::string& dateEnd) {
  return runPreviewFrame(ctx, {"GetMostSoldProductByEmployeePreview", true, {{dateStart, dateEnd}}},
                         [&](const PreviewInputs& in) -> Preview {
    auto employees = GetMostSoldProductsByEmployee(in.Ctx, in.Start, in.End);
    if (!employees) return platform::Fail(employees.error());
    // Four columns for the four cells pushed per product below: code, name, quantity, price.
    // Changing one side means changing the other.
    const std::vector<Header> columns{
        preview::column(label(in, "products_turnover.product_code"), label(in, "general.total")),
        preview::column(label(in, "products_turnover.product")),
        preview::column(label(in, "general.number"), "", "x"),
        reportColumns.GetHeader(in.Ctx, label(in, "general.price"), "SUM"),
    };
    auto w = openPeriodPreview(in, false, "general.most_sold_product_by_employee");
    if (!w) return platform::Fail(w.error());
    w->WriteNL(2);
    // Without employees a table with no cells is written, so the column headings still appear. The
    // loop after it then has nothing to do.
    if (employees->empty()) w->WriteTable({}, columns, true);
    for (const auto& employee : *employees) {
      w->WriteStringOptionsNL(preview::join(label(in, "general.employee"), ": ", employee.EmployeeName),
                              HTMLGenerator::Title);
      std::vector<Html> cells;
      for (const auto& product : employee.Products) {
        cells.emplace_back(product.ProductCode);
        cells.emplace_back(product.Name);
        cells.emplace_back(std::to_string(product.Quantity));
        cells.emplace_back(NumberRounding::Round(product.TotalPrice));
      }
      w->WriteTable(cells, columns, true);
      w->WriteNL(1);
    }
    return w->GenerateHTML();
  });
}

}  // namespace Logic
