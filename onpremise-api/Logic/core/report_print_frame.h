// ReportPrintFrame: a report printout turns one report's data into one print request for this register's
// printer. They all run the same frame (runReportPrintFrame): a span named after the operation; the
// catalogue set in use (its read failure reported unless the printout says otherwise); the author, read
// by the request's employee id (a request without one fails with the store's "not found"); the cash
// register; the business-day range and the printed period texts of the requested dates, when the
// printout has a period; the printout's own data and message; the encoding (a failure reported); and
// Print on the register's printer with the request's locale, whose result is returned unchanged. The
// first failing step ends the printout and nothing is printed. The frame takes no lock and stores
// nothing.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"

namespace google::protobuf {
class Message;
}
namespace DB {
class Configuration;
class Schema;
}  // namespace DB
namespace DataStructures {
struct CashRegisterWithBusinessUnit;
struct TimePeriod;
}  // namespace DataStructures
namespace Seams {
class PrintDispatcher;
}

namespace Logic {

class BusinessDay;

class ReportPrintFrame {
 public:
  ReportPrintFrame(DB::Schema& schema, DB::Configuration& configuration, const BusinessDay& businessDay,
                   Seams::PrintDispatcher& printer)
      : schema(schema), configuration(configuration), businessDay(businessDay), printer(printer) {}
  ReportPrintFrame(const ReportPrintFrame&) = delete;
  ReportPrintFrame& operator=(const ReportPrintFrame&) = delete;

  // Which of the author's names a printout carries; None reads no employee.
  enum class PrintAuthor { None, Name, PrintName };

  // What distinguishes one report printout in the frame.
  struct ReportPrintSpec {
    std::string_view Operation;   // the span's name
    std::int64_t ReportType = 0;  // the local report type Print is given
    PrintAuthor Author = PrintAuthor::Name;
    bool ReportConfigFailure = true;  // false: a failed configuration read is returned unreported
    // The requested first and last day, year-month-day; absent for a printout without a period.
    std::optional<std::pair<std::string_view, std::string_view>> Period;
  };

  // What the frame has gathered when it asks a printout for its message. Times are zero and the texts
  // empty without a period; the author is "" without an author.
  struct ReportPrintInputs {
    const platform::Context& Ctx;  // the span's context
    const std::string& Database;
    const std::string& Author;
    const DataStructures::CashRegisterWithBusinessUnit& CashRegister;
    platform::Time Start;
    platform::Time End;
    const DataStructures::TimePeriod& Period;
  };

  // A printout's data and message steps: reads its data and builds the printer-service message. Its
  // error ends the printout as it is, unreported by the frame.
  using ReportMessageBuilder =
      std::function<platform::Result<std::unique_ptr<google::protobuf::Message>>(const ReportPrintInputs&)>;

  platform::Result<void> runReportPrintFrame(const platform::Context& ctx, const ReportPrintSpec& spec,
                                             const ReportMessageBuilder& build);

 private:
  DB::Schema& schema;
  DB::Configuration& configuration;
  const BusinessDay& businessDay;
  Seams::PrintDispatcher& printer;
};

}  // namespace Logic
