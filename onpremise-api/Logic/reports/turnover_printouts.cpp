// The printouts of the turnover statistics: cash register, payment types (by register, by employee,
// together), categories and the end of day with its copy number.
#include <memory>
#include <utility>

#include "onpremise-api/DataConversion/PrinterService/cells.h"
#include "onpremise-api/DataConversion/PrinterService/turnovers.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/reports/printed_message.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

using reports_printing::Built;
using reports_printing::built;
using DataStructures::TimePeriod;
using Inputs = ReportPrintFrame::ReportPrintInputs;

}  // namespace

// The reports here share one shape: printPeriodReport receives the report's name, its type and the
// date texts, and a callback turns the resulting inputs into a printout. The callback captures by
// reference, so it must run before this method returns.
platform::Result<void> Reports::GetCashRegisterTurnover(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                        const std::string& dateStart, const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetCashRegisterTurnover", DataStructures::CashRegisterTurnoverConst}, dateStart,
                           dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
                             // The statistic gets the context, start and end from the inputs, not
                             // the outer ctx or the date texts. The period passed along is used
                             // for the printout alone.
                             auto data = GetCashRegisterTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister,
                                                                          in.Start, in.End);
                             if (!data) return platform::Fail(data.error());
                             // The flag is used twice: above it filters the bills, here it tells
                             // the converter which scope to print. Both uses must have the same
                             // value, or the printout would misstate what was counted.
                             return built(PrinterService::ConvertCashRegisterTurnover(
                                 data->Rows, in.Author, printOnlyForThisCashRegister, period, data->HasConsumptionTax));
                           });
}

platform::Result<void> Reports::GetPaymentTypesTurnover(const platform::Context& ctx, bool printOnlyForThisCashRegister,
                                                        const std::string& dateStart, const std::string& dateEnd) {
  // Three reports in this file share PaymentTypesTurnoverConst, so only the name in front tells
  // them apart.
  return printPeriodReport(ctx, {"GetPaymentTypesTurnover", DataStructures::PaymentTypesTurnoverConst}, dateStart,
                           dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto data = GetPaymentTypesTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister,
                                                                          in.Start, in.End);
                             if (!data) return platform::Fail(data.error());
                             // The converter is shared with the employee report below; the last
                             // argument selects which of the two is printed.
                             return built(PrinterService::ConvertPaymentTypeTurnover(
                                 data->Groups, in.Author, printOnlyForThisCashRegister, period, "payment_type_turnover"));
                           });
}

platform::Result<void> Reports::GetPaymentTypesEmployeeTurnover(const platform::Context& ctx,
                                                                bool printOnlyForThisCashRegister,
                                                                const std::string& dateStart,
                                                                const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetPaymentTypesEmployeeTurnover", DataStructures::PaymentTypesTurnoverConst},
                           dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
                             // The groups here are employees instead of registers but have the
                             // same structure, which is why the same converter can print them.
                             auto data = GetPaymentTypesEmployeeTurnoverStatistic(in.Ctx, printOnlyForThisCashRegister,
                                                                                  in.Start, in.End);
                             if (!data) return platform::Fail(data.error());
                             return built(PrinterService::ConvertPaymentTypeTurnover(
                                 data->Groups, in.Author, printOnlyForThisCashRegister, period,
                                 "employee_and_payment_type_traffic"));
                           });
}

platform::Result<void> Reports::GetPaymentTypesTogether(const platform::Context& ctx, const std::string& dateStart,
                                                        const std::string& dateEnd) {
  // The only report here that names a third setting, PrintAuthor::PrintName; the others leave the
  // author at its default. It has no register flag either, so nothing about register scope reaches
  // the converter.
  return printPeriodReport(
      ctx,
      {"GetPaymentTypesTogether", DataStructures::PaymentTypesTurnoverConst, ReportPrintFrame::PrintAuthor::PrintName},
      dateStart, dateEnd, [&](const Inputs& in, const TimePeriod& period) -> Built {
        auto data = GetPaymentTypesTogetherStatistic(in.Ctx, in.Start, in.End);
        if (!data) return platform::Fail(data.error());
        // This converter takes the period before the author, the reverse of the other converters
        // in this file.
        return built(PrinterService::ConvertPaymentTypeTurnoverTogether(data->Groups, period, in.Author));
      });
}

platform::Result<void> Reports::GetCategoriesTurnover(const platform::Context& ctx, const std::string& dateStart,
                                                      const std::string& dateEnd) {
  return printPeriodReport(ctx, {"GetCategoriesTurnover", DataStructures::CategoriesTurnoverConst}, dateStart, dateEnd,
                           [&](const Inputs& in, const TimePeriod& period) -> Built {
                             auto data = GetCategoriesTurnoverStatistic(in.Ctx, in.Start, in.End);
                             if (!data) return platform::Fail(data.error());
                             // The rows are moved out of the result, so data must not be read
                             // after this call.
                             return built(PrinterService::ConvertCategoriesTurnover(std::move(*data), in.Author, period));
                           });
}

platform::Result<void> Reports::GetEndOfDayTurnover(const platform::Context& ctx, const std::string& dateStart,
                                                    const std::string& dateEnd) {
  return printPeriodReport(
      ctx, {"GetEndOfDayTurnover", DataStructures::EndOfDayTurnoverConst}, dateStart, dateEnd,
      [&](const Inputs& in, const TimePeriod& period) -> Built {
        // The data are fetched before the counter, so a failed statistic returns without touching
        // the copy number.
        auto data = GetEndOfDayTurnoverStatistic(in.Ctx, in.Start, in.End);
        if (!data) return platform::Fail(data.error());
        // The copy number belongs to the business day the data cover.
        const platform::Time day = permissions.canViewHistory(in.Ctx) ? in.Start : businessDay.GetStartEndTime(in.CashRegister).first;
        // The counter is looked up by type and by the date of that day, so printouts for one
        // business day share a counter. A caller with the history right who asks for 1 June uses
        // the counter of 1 June. Without that right the statistic covers the current business day
        // whatever was asked, and in.Start could name a different day than the data, so the start
        // of the current business day is used.
        auto copyNumber = counters.GetCounter(in.Ctx, Counters::CounterTypeEndOfDay, PrinterService::cells::Date(day));
        // Without a copy number the report fails as a whole; no end of day is built with the
        // number left out.
        if (!copyNumber) return platform::Fail(copyNumber.error());
        return built(PrinterService::ConvertEndOfDayTurnover(data->Turnover, in.Author, *copyNumber, period,
                                                             data->HasConsumptionTax));
      });
}

}  // namespace Logic
