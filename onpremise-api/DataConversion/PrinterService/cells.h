// The printed texts of report cells, shared by the report converters: money, quantities of pieces, dates,
// clock times and durations. Times show the wall clock of the zone the value carries.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include <google/protobuf/repeated_ptr_field.h>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/report_period.h"

namespace PrinterService::cells {

// Two decimals, half to even ("-1.50").
std::string Money(std::int64_t amount);
// Hundredths of a piece as the shortest plain decimal: 250 gives "2.5", 100 "1", 5 "0.05", -50 "-0.5".
std::string Pieces(std::int64_t hundredths);
// day.month.year hours:minutes ("05.03.2026 14:07").
std::string DateTime(const platform::Time& t);
// day.month.year ("31.12.2025").
std::string Date(const platform::Time& t);
// hours:minutes:seconds ("09:05:07").
std::string Clock(const platform::Time& t);
// Whole hours (unbounded), minutes and seconds, two digits at least each ("08:05:03", "125:00:00").
std::string Duration(platform::Duration d);

// The printer-service period with the two texts unchanged.
PrintService::TimePeriod Period(const DataStructures::TimePeriod& period);

inline void Add(google::protobuf::RepeatedPtrField<std::string>* cells, std::string text) {
  cells->Add(std::move(text));
}

}  // namespace PrinterService::cells
