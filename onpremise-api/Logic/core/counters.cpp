#include <charconv>
#include <cstdio>
#include <optional>

#include "libs/CommonLib/OrderNumbering/order_numbering.h"
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

namespace {

constexpr std::string_view kDefaultCounterKey = "default";

std::string fourDigitYear(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

// The register's zone; `fallback` when the register names none or one the database does not know.
platform::Zone zoneOr(const std::string& name, const platform::Zone& fallback) {
  if (name.empty()) return fallback;
  auto zone = platform::Zone::Load(name);
  return zone ? *zone : fallback;
}

struct Date {
  int year = 0, month = 0, day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// A date written exactly as year-month-day with four, two and two digits ("2024-3-10" is refused), and
// a real day of the calendar.
platform::Result<Date> parseDate(std::string_view text) {
  const auto refused = [&] {
    return platform::Fail("parsing date \"" + std::string(text) + "\": want year-month-day as 2024-03-10");
  };
  if (text.size() != 10) return refused();
  // The timestamp reader checks the digits, the separators and the day's range for us.
  auto midnight = platform::Time::Parse(std::string(text) + "T00:00:00Z");
  if (!midnight) return refused();
  const auto civil = midnight->Civil();
  return Date{civil.year, civil.month, civil.day};
}

// The business-day boundary at the closing clock on `date` moved by `days` calendar days, in `zone`.
platform::Time closingOn(const Date& date, int days, std::pair<int, int> closing, const platform::Zone& zone) {
  return platform::Time::Date(date.year, date.month, date.day + days, closing.first, closing.second, 0, 0, zone);
}

// The decimal text of an integer held in `value`, of whatever width and signedness.
std::optional<std::string> integerText(const std::any& value) {
  std::optional<std::string> text;
  const auto tryType = [&]<class T>(T*) {
    if (text) return;
    if (const auto* v = std::any_cast<T>(&value)) text = std::to_string(*v);
  };
  tryType(static_cast<signed char*>(nullptr));
  tryType(static_cast<short*>(nullptr));
  tryType(static_cast<int*>(nullptr));
  tryType(static_cast<long*>(nullptr));
  tryType(static_cast<long long*>(nullptr));
  tryType(static_cast<unsigned char*>(nullptr));
  tryType(static_cast<unsigned short*>(nullptr));
  tryType(static_cast<unsigned*>(nullptr));
  tryType(static_cast<unsigned long*>(nullptr));
  tryType(static_cast<unsigned long long*>(nullptr));
  return text;
}

std::string amountText(double value) {
  char buffer[400];  // the longest fixed form of a double with two decimals fits
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, written.ptr);
  for (auto at = text.find(".00"); at != std::string::npos; at = text.find(".00", at)) text.erase(at, 3);
  return text;
}

}  // namespace

platform::Result<std::int64_t> Core::GetCounter(const platform::Context& ctx, std::int64_t type,
                                                      const std::string& key) {
  auto span = platform::tracing::StartSpan(ctx, "GetCounter", kSpanType);
  return GetCounterForYear(span.Ctx(), counterYear(), type, key);
}

std::string Core::counterYear() const {
  // The year of the machine's own clock, as the numbering of fiscal bills expects.
  return fourDigitYear(now().In(platform::Zone::Local()).Civil().year);
}

platform::Result<std::int64_t> Core::GetCounterForYear(const platform::Context& ctx, const std::string& year,
                                                             std::int64_t type, const std::string& key) {
  auto span = platform::tracing::StartSpan(ctx, "GetCounterForYear", kSpanType);
  return db->NextCounterValue(span.Ctx(), year, type, key.empty() ? std::string(kDefaultCounterKey) : key);
}

std::pair<std::string, std::string> Core::orderNumberCounterIdentity(const platform::Time& businessDayStart) {
  const auto day = businessDayStart.Civil();
  char key[32];
  std::snprintf(key, sizeof key, "%04d-%02d-%02d", day.year, day.month, day.day);
  return {fourDigitYear(day.year), key};
}

platform::Result<std::string> Core::allocateOrderNumber(
    const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(ctx, "allocateOrderNumber", kSpanType);
  if (!cashRegister.BusinessUnit.OrderNumberingConfig.Enabled) return std::string();
  const auto [year, key] = orderNumberCounterIdentity(cashRegister.StartOfBusinessDayAt(now()));
  auto sequence = GetCounterForYear(span.Ctx(), year, CounterTypeOrderNumber, key);
  if (!sequence) return platform::Fail(sequence.error());
  return OrderNumbering::Format(cashRegister.OrderPrefix, *sequence);
}

std::pair<int, int> Core::getClosingHourMinuteForRegister(
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  const auto closing = cashRegister.BusinessUnit.ClosingTime.UTC().Civil();
  return {closing.hour, closing.minute};
}

std::pair<platform::Time, platform::Time> Core::GetStartEndTime(
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const {
  const platform::Zone zone = zoneOr(cashRegister.Timezone, platform::Zone::Local());
  const platform::Time start = cashRegister.StartOfBusinessDayAt(now().In(zone));
  const auto day = start.Civil();
  return {start, closingOn(Date{day.year, day.month, day.day}, 1, getClosingHourMinuteForRegister(cashRegister), zone)};
}

platform::Result<std::pair<platform::Time, platform::Time>> Core::ParseStartEndDate(
    const platform::Context& ctx, std::string_view startDate, std::string_view endDate,
    const DataStructures::CashRegisterWithBusinessUnit& cashRegister) const {
  // The dates are read in the register's zone, UTC when it names none; the present moment in the
  // register's zone, the machine's when it names none. An unknown name is a configuration fault worth a
  // report, not a reason to refuse the report.
  platform::Zone datesZone;
  platform::Zone nowZone = platform::Zone::Local();
  if (!cashRegister.Timezone.empty()) {
    auto zone = platform::Zone::Load(cashRegister.Timezone);
    if (zone) {
      datesZone = nowZone = *zone;
    } else {
      CustomSentry::CaptureError(ctx, zone.error());
      datesZone = platform::Zone::Local();
    }
  }

  Date dates[2];
  const std::string_view texts[2] = {startDate, endDate};
  for (int i = 0; i < 2; ++i) {
    auto date = parseDate(texts[i]);
    if (!date) {
      CustomSentry::CaptureError(ctx, date.error());
      return platform::Fail(date.error());
    }
    dates[i] = *date;
  }
  if (dates[0] > dates[1]) return platform::Fail(InternalErrors::ErrStartTimeAfterEndTime);

  const auto closing = getClosingHourMinuteForRegister(cashRegister);
  const auto clock = now().In(nowZone).Civil();
  if (clock.hour * 60 + clock.minute < closing.first * 60 + closing.second) {
    return std::pair{closingOn(dates[0], -1, closing, datesZone), closingOn(dates[1], 0, closing, datesZone)};
  }
  return std::pair{closingOn(dates[0], 0, closing, datesZone), closingOn(dates[1], 1, closing, datesZone)};
}

HTMLGenerator::Header Core::GetHeader(const platform::Context& ctx, const std::string& title,
                                            const std::string& footer) {
  auto span = platform::tracing::StartSpan(ctx, "GetHeader", kSpanType);
  HTMLGenerator::Header header;
  header.Name = title;
  header.Footer = footer;
  if (const auto* currency = ctx.ValueAs<DataStructures::CurrencyConfig>(usercontext::CurrencyConfigCtxKey)) {
    if (currency->PrintTextPosition == "right") header.Append = currency->PrintString;
    if (currency->PrintTextPosition == "left") header.Prepend = currency->PrintString;
  }
  return header;
}

HTMLGenerator::Header Core::GetAmountHeader(const platform::Context& ctx) {
  return GetHeader(ctx, localization->GetLocale(usercontext::GetLocaleCode(ctx), "general.amount"), "SUM");
}

platform::List<HTMLGenerator::Header> Core::GetVatGroupHeader(const platform::Context& ctx,
                                                                   bool hasConsumptionTax) {
  const auto language = usercontext::GetLocaleCode(ctx);
  auto text = [&](std::string_view key) { return localization->GetLocale(language, key); };
  platform::List<HTMLGenerator::Header> columns;
  HTMLGenerator::Header rate;
  rate.Name = text("general.rate");
  rate.Footer = text("general.total") + ":";
  columns.push_back(std::move(rate));
  if (hasConsumptionTax) {
    HTMLGenerator::Header consumption;
    consumption.Name = text("general.consumption");
    columns.push_back(std::move(consumption));
  }
  columns.push_back(GetHeader(ctx, text("general.net"), ""));
  columns.push_back(GetHeader(ctx, text("general.vat"), ""));
  if (hasConsumptionTax) columns.push_back(GetHeader(ctx, text("general.consumption_tax"), ""));
  columns.push_back(GetHeader(ctx, text("general.total"), "SUM"));
  return columns;
}

std::pair<platform::List<DataStructures::Option>, std::map<std::string, std::int64_t>>
Core::removeDuplicateValues(const platform::List<DataStructures::Option>& options) {
  std::pair<platform::List<DataStructures::Option>, std::map<std::string, std::int64_t>> out;
  auto& [kept, quantities] = out;
  for (const auto& option : options) {
    std::string key = option.Id.Hex();
    option.GroupId.AppendHex(key);
    if (quantities.emplace(std::move(key), option.Quantity).second) kept.push_back(option);
  }
  return out;
}

std::vector<std::string> Core::convertToStringArray(std::span<const std::any> values) {
  std::vector<std::string> texts;
  for (const auto& value : values) {
    if (const auto* text = std::any_cast<std::string>(&value)) {
      texts.push_back(*text);
    } else if (const auto* view = std::any_cast<std::string_view>(&value)) {
      texts.emplace_back(*view);
    } else if (const auto* chars = std::any_cast<const char*>(&value)) {
      if (*chars != nullptr) texts.emplace_back(*chars);
    } else if (const auto* amount = std::any_cast<double>(&value)) {
      texts.push_back(amountText(*amount));
    } else if (auto integer = integerText(value)) {
      texts.push_back(std::move(*integer));
    }
  }
  return texts;
}

}  // namespace Logic
