// GetTimePeriod: the period of a report as it is printed, from the two dates a front end sends.
//
// Both dates are read as four-digit year, two-digit month and two-digit day joined by hyphens
// ("2024-03-05"), exactly: a one-digit month or day, trailing text, month 13 or a day past the month's
// end fail. The start is read first; when it fails the end is not read. The result holds the same
// dates written as two-digit day, two-digit month and four-digit year joined by full stops
// ("05.03.2024"). A date that does not read is reported to the error tracker without breadcrumbs and
// returned; the caller then gets no period.
//
// Thread safety: a pure function; safe from any thread.
#pragma once

#include <string_view>

#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/report_period.h"

namespace DataConversion {

platform::Result<DataStructures::TimePeriod> GetTimePeriod(std::string_view start, std::string_view end);

}  // namespace DataConversion
