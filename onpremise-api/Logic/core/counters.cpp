/*
 * Picks the counter a number comes from and leaves the counting to the store. GetCounter adds the
 * machine's current year and allocateOrderNumber the year and date of the business day; both then
 * go through GetCounterForYear, which asks the store for the next value. No sequence is held here.
 */
#include "onpremise-api/Logic/core/counters.h"

#include <cstdio>

#include "libs/CommonLib/OrderNumbering/order_numbering.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"

namespace Logic {

namespace {

constexpr std::string_view kDefaultCounterKey = "default";

std::string fourDigitYear(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

}  // namespace

platform::Result<std::int64_t> Counters::GetCounter(const platform::Context& ctx, std::int64_t type,
                                                    const std::string& key) {
  auto span = platform::tracing::StartSpan(ctx, "GetCounter", kSpanType);
  return GetCounterForYear(span.Ctx(), counterYear(), type, key);
}

std::string Counters::counterYear() const {
  // The year of the machine's own clock, as the numbering of fiscal bills expects.
  return fourDigitYear(clock.now().In(platform::Zone::Local()).Civil().year);
}

platform::Result<std::int64_t> Counters::GetCounterForYear(const platform::Context& ctx, const std::string& year,
                                                           std::int64_t type, const std::string& key) {
  auto span = platform::tracing::StartSpan(ctx, "GetCounterForYear", kSpanType);
  // The empty key is replaced before the store sees it, so "" and "default" draw from one
  // sequence.
  return configuration.NextCounterValue(span.Ctx(), year, type, key.empty() ? std::string(kDefaultCounterKey) : key);
}

// Year and key come from the same date, so a business day that starts on 31 December 2024 stays
// under "2024" and "2024-12-31" even after midnight.
std::pair<std::string, std::string> Counters::orderNumberCounterIdentity(const platform::Time& businessDayStart) {
  const auto day = businessDayStart.Civil();
  char key[32];
  std::snprintf(key, sizeof key, "%04d-%02d-%02d", day.year, day.month, day.day);
  return {fourDigitYear(day.year), key};
}

platform::Result<std::string> Counters::allocateOrderNumber(
    const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(ctx, "allocateOrderNumber", kSpanType);
  if (!cashRegister.BusinessUnit.OrderNumberingConfig.Enabled) return std::string();
  // The start of the business day, not the present moment, picks the counter, so orders taken
  // after midnight continue the sequence of the day still running.
  const auto [year, key] = orderNumberCounterIdentity(cashRegister.StartOfBusinessDayAt(clock.now()));
  auto sequence = GetCounterForYear(span.Ctx(), year, CounterTypeOrderNumber, key);
  if (!sequence) return platform::Fail(sequence.error());
  // The sequence is passed on as counted; its printed form is left to Format.
  return OrderNumbering::Format(cashRegister.OrderPrefix, *sequence);
}

}  // namespace Logic
