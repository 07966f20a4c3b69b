/*
 * Builds header values for report tables by combining localized text with a footer and, for
 * columns of money, a currency sign taken from the request context. GetHeader does the decorating;
 * the other two methods look up the titles and go through it for their money columns. Nothing is
 * kept between calls, so a result depends on the context, the arguments and the localization
 * alone.
 */
#include "onpremise-api/Logic/core/report_columns.h"

#include <string_view>
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

HTMLGenerator::Header ReportColumns::GetHeader(const platform::Context& ctx, const std::string& title,
                                               const std::string& footer) {
  auto span = platform::tracing::StartSpan(ctx, "GetHeader", kSpanType);
  HTMLGenerator::Header header;
  header.Name = title;
  header.Footer = footer;
  // Without currency settings in the context, Append and Prepend keep their defaults and the
  // column gets no sign.
  if (const auto* currency = ctx.ValueAs<DataStructures::CurrencyConfig>(usercontext::CurrencyConfigCtxKey)) {
    if (currency->PrintTextPosition == "right") header.Append = currency->PrintString;
    if (currency->PrintTextPosition == "left") header.Prepend = currency->PrintString;
  }
  return header;
}

HTMLGenerator::Header ReportColumns::GetAmountHeader(const platform::Context& ctx) {
  return GetHeader(ctx, localization.GetLocale(usercontext::GetLocaleCode(ctx), "general.amount"), "SUM");
}

platform::List<HTMLGenerator::Header> ReportColumns::GetVatGroupHeader(const platform::Context& ctx,
                                                                       bool hasConsumptionTax) {
  const auto language = usercontext::GetLocaleCode(ctx);
  auto text = [&](std::string_view key) { return localization.GetLocale(language, key); };
  platform::List<HTMLGenerator::Header> columns;
  // Filled directly rather than through GetHeader, so the rate cells get no currency sign; the
  // footer is the label of the totals row, whose sum stands in the last column.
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

}  // namespace Logic
