// The staff-schedule previews of one week as the cloud keeps it: the caller's own days, or everyone's
// shifts day by day.
#include <cstdio>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using HTMLGenerator::Header;
using HTMLGenerator::Html;

using Lookup = std::function<std::string(std::string_view)>;

// A year-month-day text as midnight in `zone`; the present moment for any text that is not such a date.
platform::Time parseScheduleDate(const std::string& text, const platform::Zone& zone, const platform::Time& present) {
  int year = 0;
  int month = 0;
  int day = 0;
  // Receives any character left after the day, which raises the count of fields read from 3 to 4.
  char rest = 0;
  // Each test catches what the others let through. "2024-05-1x" has the right length but reads as
  // four fields. "  2024-5-1" also has ten characters and reads as three fields, because the scan
  // skips leading blanks, but its dashes are not at positions 4 and 7.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 ||
      text[4] != '-' || text[7] != '-') {
    return present;
  }
  const auto midnight = platform::Time::Date(year, month, day, 0, 0, 0, 0, zone);
  const auto civil = midnight.Civil();
  // Out-of-range fields would carry over into another date.
  if (civil.year != year || civil.month != month || civil.day != day) return present;
  return midnight;
}

// The weekday name is translated here, while the date beside it is the cloud's own label, written
// as it came.
std::string scheduleDayLabel(const Lookup& text, const pb::EmployeeScheduleDay& day) {
  static constexpr std::string_view kDays[] = {"employee_schedule.day_mon", "employee_schedule.day_tue",
                                               "employee_schedule.day_wed", "employee_schedule.day_thu",
                                               "employee_schedule.day_fri", "employee_schedule.day_sat",
                                               "employee_schedule.day_sun"};
  const int weekday = day.weekday();
  // Weekdays count from 1 for Monday to 7 for Sunday, so 1 picks index 0 and 7 picks index 6.
  // Anything else, including the 0 of a field that was never set, gets the unknown-day text
  // instead of reading outside the array.
  const std::string_view key = weekday >= 1 && weekday <= 7 ? kDays[weekday - 1] : "employee_schedule.day_unknown";
  return preview::join(text(key), " ", day.date_label());
}

// "/" for a day without shifts, else each shift as start-end, joined by ", " in the cloud's order.
std::string shiftsText(const pb::EmployeeScheduleDay& day) {
  if (day.shifts().empty()) return "/";
  std::string out;
  for (const auto& shift : day.shifts()) {
    // The text is non-empty once a shift has been added, since each one writes at least its dash,
    // so the separator goes before every shift but the first: "08:00-12:00, 14:00-18:00".
    if (!out.empty()) out += ", ";
    out += preview::join(shift.start(), "-", shift.end());
  }
  return out;
}

// Days may be listed without any shifts, so the presence of days does not make a schedule. Both
// writers use this to choose between a table and a notice.
bool anyShift(const pb::EmployeeScheduleEntry& entry) {
  for (const auto& day : entry.days()) {
    if (!day.shifts().empty()) return true;
  }
  return false;
}

// Only the first entry counts: the cloud sends the caller's alone.
void writeOwnSchedule(HTMLGenerator::Writer& w, const Lookup& text, const std::string& employeeName,
                      const pb::EmployeesSchedules& week) {
  // The check for an empty list has to come first, because entry 0 may only be read when there is
  // one.
  if (week.employees_schedules().empty() || !anyShift(week.employees_schedules(0))) {
    w.WriteStringOptionsNL(text("employee_schedule.no_schedule_entered"), HTMLGenerator::Left);
    return;
  }
  w.WriteStringOptionsNL(employeeName, HTMLGenerator::LeftBold);
  const std::vector<Header> columns{preview::column(text("employee_schedule.table_day")),
                                    preview::column(text("employee_schedule.table_shifts"))};
  std::vector<Html> cells;
  // Once there is any shift in the week, all the days are listed, and those without shifts show
  // "/".
  for (const auto& day : week.employees_schedules(0).days()) {
    cells.emplace_back(scheduleDayLabel(text, day));
    cells.emplace_back(shiftsText(day));
  }
  w.WriteTable(cells, columns, true);
}

// The days of the first entry, each with the employees who have shifts on that date. Days are matched
// across employees by their date, not by their place in the lists, which the cloud need not keep alike.
void writeEveryonesSchedule(HTMLGenerator::Writer& w, const Lookup& text, const pb::EmployeesSchedules& week) {
  bool anyone = false;
  for (const auto& entry : week.employees_schedules()) anyone = anyone || anyShift(entry);
  // Past this point at least one entry exists, which makes reading entry 0 below valid.
  if (!anyone) {
    w.WriteStringOptionsNL(text("employee_schedule.no_schedules_entered"), HTMLGenerator::Left);
    return;
  }
  const std::vector<Header> columns{preview::column(text("employee_schedule.table_name")),
                                    preview::column(text("employee_schedule.table_shifts"))};
  // The first entry supplies the day headings and their order, even where that employee has no
  // shifts on the day.
  for (const auto& day : week.employees_schedules(0).days()) {
    w.WriteStringOptionsNL(scheduleDayLabel(text, day), HTMLGenerator::MediumTitleLeft);
    std::vector<Html> cells;
    for (const auto& entry : week.employees_schedules()) {
      for (const auto& their : entry.days()) {
        // A day of the same date but without shifts is passed over and the search goes on, so an
        // employee who is off that day gets no row rather than a "/".
        if (their.date() != day.date() || their.shifts().empty()) continue;
        cells.emplace_back(entry.employee_name());
        cells.emplace_back(shiftsText(their));
        // At most one row for each employee under a day: the first matching day with shifts is
        // taken.
        break;
      }
    }
    // Others may have shifts in the week while nobody has any on this day; the day then keeps its
    // heading and gets a notice in place of a table.
    if (cells.empty()) {
      w.WriteStringOptionsNL(text("employee_schedule.no_schedule_entered"), HTMLGenerator::Left);
    } else {
      w.WriteTable(cells, columns, true);
    }
    w.WriteNL(1);
  }
}

}  // namespace

// Both schedule previews run through here and differ only in the flag, which selects the data
// fetched, the header's register line, the title and the writer. It does not use runPreviewFrame:
// the cash register and the employee come with the schedule data, and the callers open the span.
Reports::Preview Reports::employeeSchedulePreview(const platform::Context& ctx, const std::string& weekStart,
                                                  bool onlyCurrentEmployee) {
  auto data = getEmployeeScheduleData(ctx, weekStart, onlyCurrentEmployee);
  if (!data) return platform::Fail(data.error());
  const std::string language = usercontext::GetLocaleCode(ctx);
  const Lookup text = [&](std::string_view key) { return localization.GetLocale(language, key); };
  // An absent answer reads as an empty week.
  static const pb::EmployeesSchedules kNoWeek;
  // A reference, not a copy: it points into data or to the static empty week, and both last until
  // the page is written. With the empty week neither date parses, so the header falls back on the
  // present moment and the writers put out their notice.
  const pb::EmployeesSchedules& week = data->Schedules ? *data->Schedules : kNoWeek;
  const auto zone = usercontext::GetCashRegisterTimezone(ctx);
  // Read once, so that a start and an end which both fail to parse become the same moment.
  const auto present = clock.now();
  const auto start = parseScheduleDate(week.week_start(), zone, present);
  const auto end = parseScheduleDate(week.week_end(), zone, present);
  const auto& cashRegister = data->CashRegister;
  auto header = GenerateReportHeader(ctx, cashRegister.BusinessUnit.Name, cashRegister.ClientName,
                                     cashRegister.CashRegisterId, start, end, cashRegister.BusinessUnit.Id,
                                     onlyCurrentEmployee);
  if (!header) return platform::Fail(header.error());

  auto w = HTMLGenerator::New();
  w.GenerateReportHeader(*header);
  w.WriteStringOptionsNL(text(onlyCurrentEmployee ? "employee_schedule.title_own" : "employee_schedule.title_all"),
                         HTMLGenerator::TitleCenter);
  // The span in brackets uses the cloud's labels as they are, independent of the dates parsed for
  // the header, so it stays as sent even when those fall back on the present.
  w.WriteStringOptionsNL(preview::join(text("employee_schedule.week"), " ", std::to_string(week.iso_week()), " (",
                                       week.week_start_label(), " - ", week.week_end_label(), ")"),
                         HTMLGenerator::MediumTitleLeft);
  w.WriteNL(1);
  if (onlyCurrentEmployee) {
    writeOwnSchedule(w, text, data->Employee.Name, week);
  } else {
    writeEveryonesSchedule(w, text, week);
  }
  return w.GenerateHTML();
}

// The inner call gets the span's context, so its look-ups run under this operation; the same holds
// for the preview of all employees.
Reports::Preview Reports::GetEmployeeSchedulePreview(const platform::Context& ctx, const std::string& weekStart) {
  auto span = platform::tracing::StartSpan(ctx, "GetEmployeeSchedulePreview", kSpanType);
  return employeeSchedulePreview(span.Ctx(), weekStart, true);
}

Reports::Preview Reports::GetAllEmployeesSchedulePreview(const platform::Context& ctx, const std::string& weekStart) {
  auto span = platform::tracing::StartSpan(ctx, "GetAllEmployeesSchedulePreview", kSpanType);
  return employeeSchedulePreview(span.Ctx(), weekStart, false);
}

}  // namespace Logic
